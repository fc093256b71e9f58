// The page "    ADC参数    " (TS_TADC): the grids of the port and cell voltages (SG_VADC), the
// charge and discharge currents (SG_CADC) and the temperatures (SG_TADC) as raw converter
// counts, the read button, the periodic-reading box with its period and the timer Timer2.
// It only copies counts into its cells and cell texts out of them.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

#include "bms/adc_readings.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace qor::bms {

class AdcPage : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("    ADC参数    ");

    explicit AdcPage(QWidget* parent = nullptr);

    // Every count into its cell as decimal text.
    void showCounts(const AdcCounts& counts);
    // The texts of the 27 value cells in answer order.
    std::array<QString, kAdcCount> cellTexts() const;

    QTableWidget* grid(AdcGrid grid) const;
    QPushButton* readButton() const { return read_; }      // B_ReadADC
    QCheckBox* autoReadBox() const { return autoRead_; }   // CB_AutoReadADC
    QLineEdit* intervalEdit() const { return interval_; }  // CB_AutoReadADCInterval
    QTimer* timer() const { return timer_; }               // Timer2

  private:
    QTableWidget* makeGrid(AdcGrid grid, const char* name, int columnWidth);

    std::array<QTableWidget*, 3> grids_{};
    QPushButton* read_ = nullptr;
    QCheckBox* autoRead_ = nullptr;
    QLineEdit* interval_ = nullptr;
    QTimer* timer_ = nullptr;
};

}  // namespace qor::bms
