// The page "    系统控制    " (TS_Monitor): the group boxes of the protection settings (delays,
// rated capacity, current-limit loop, capacity and life counters), the run history, the
// switch and buzzer buttons, the version grid, the module clock and the place of the serial-
// number controls, each named as the rest of the tool knows it. The page holds no logic: the
// feature finds its controls by objectName and copies values in and out.
#pragma once

#include <QString>
#include <QWidget>
#include <array>

class QGroupBox;
class QLineEdit;
class QTableWidget;

namespace qor::bms {

class SystemControlPage : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("    系统控制    ");

    explicit SystemControlPage(QWidget* parent = nullptr);

    // Ch1ctime, Ch2ctime, Dis1ctime, Dis2ctime.
    std::array<QLineEdit*, 4> delayEdits() const { return delays_; }
    // YearEdit, MonthEdit, WeekEdit, DayEdit, HourEdit, MinEdit, SecEdit (the clock block's
    // order).
    std::array<QLineEdit*, 7> clockEdits() const { return clock_; }
    QLineEdit* capacityEdit() const { return capacity_; }   // Capdis
    QTableWidget* lifeGrid() const { return life_; }        // SG_Life
    QTableWidget* historyGrid() const { return history_; }  // SG_History
    QTableWidget* versionGrid() const { return version_; }  // SG_SoftVersion
    // The free place in the right column where the serial-number controls go.
    QWidget* serialNumberArea() const { return serialArea_; }

    // Column 1 texts of a counter grid, rows 0..3.
    static std::array<QString, 4> valueColumn(const QTableWidget* grid);

  private:
    std::array<QLineEdit*, 4> delays_{};
    std::array<QLineEdit*, 7> clock_{};
    QLineEdit* capacity_ = nullptr;
    QTableWidget* life_ = nullptr;
    QTableWidget* history_ = nullptr;
    QTableWidget* version_ = nullptr;
    QWidget* serialArea_ = nullptr;
};

}  // namespace qor::bms
