// The telemetry page TS_TSBS: the value grid SG_TSBS, the status lamps, the battery drawn by
// two gauges, the cell statistics grid and the query controls. The page only copies values
// into its controls; TelemetryController decides what to show and when.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "telemetry/cell_statistics.h"
#include "telemetry/module_telemetry.h"
#include "telemetry/telemetry_view_rules.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;

namespace qor::widgets {
class Gauge;
class LampWidget;
}  // namespace qor::widgets

namespace qor::telemetry {

class TelemetryPage : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("   遥测    ");
    static constexpr int kTimerStartIntervalMs = kAutoQueryFirstIntervalMs;

    explicit TelemetryPage(QWidget* parent = nullptr);

    // The steps of one decoded answer, in the order the decoder runs them.
    // Step 1: PACK, BATT, V1..V16, I, T1..T8 from the texts of TelemetryTexts, and the
    // record time in (4,18).
    void showValues(const std::array<std::string, kTelemetryValueCount>& texts,
                    const QString& recordTime);
    void showOthers(std::uint32_t others);                        // step 2
    void showCellStatistics(const CellStatisticsResult& result);  // step 3
    void showBattState(std::uint16_t battState);                  // step 4
    void showAlarm(std::uint32_t alarm);                          // step 5
    void showBalance(std::uint32_t balance);                      // step 6
    void showProtection(std::uint32_t protection);                // step 7
    void showFail(std::uint32_t fail);                            // step 8
    void showSoc(std::uint16_t soc, std::uint32_t socHealth, std::uint32_t discTimes,
                 std::uint32_t totalDiscSoc);  // step 9

    QTableWidget* valueGrid() const { return valueGrid_; }    // SG_TSBS
    QTableWidget* detailGrid() const { return detailGrid_; }  // Detailinfo
    QString cellText(int column, int row) const;
    QPushButton* queryButton() const { return queryButton_; }         // B_Query
    QCheckBox* autoQueryBox() const { return autoQueryBox_; }         // CB_AutoQuery
    QComboBox* intervalBox() const { return intervalBox_; }           // CB_AutoQueryInterval
    QTimer* queryTimer() const { return timer_; }                     // Timer1
    widgets::Gauge* runStateGauge() const { return runStateGauge_; }  // TSBS_BatRunState
    widgets::Gauge* positiveGauge() const { return positiveGauge_; }  // BatPositiveCG
    QProgressBar* socBar() const { return socBar_; }                  // PB_SOC
    QLabel* socLabel() const { return socLabel_; }                    // L_SOC
    // Any lamp by objectName (status, balance and battery-state lamps); nullptr when none.
    widgets::LampWidget* lamp(std::string_view name) const;

  private:
    QWidget* buildValueGrid();
    QWidget* buildDetailGrid();
    QWidget* buildAlarmProtectionGroup();
    QWidget* buildFailGroup();
    QWidget* buildOthersGroup();
    QWidget* buildBalanceGroup();
    QWidget* buildBatteryGroup();
    QWidget* buildQueryControls();
    widgets::LampWidget* addLamp(QWidget* parent, std::string_view name);
    void setCell(int column, int row, const QString& text);
    void paintWordLamps(StatusWord word, std::uint32_t value);
    void paintGauges();

    QTableWidget* valueGrid_ = nullptr;
    QTableWidget* detailGrid_ = nullptr;
    QPushButton* queryButton_ = nullptr;
    QCheckBox* autoQueryBox_ = nullptr;
    QComboBox* intervalBox_ = nullptr;
    QTimer* timer_ = nullptr;
    widgets::Gauge* runStateGauge_ = nullptr;
    widgets::Gauge* positiveGauge_ = nullptr;
    QProgressBar* socBar_ = nullptr;
    QLabel* socLabel_ = nullptr;
    QHash<QString, widgets::LampWidget*> lamps_;
    // Lamps of each status word with their rule, in table order.
    std::array<std::vector<std::pair<widgets::LampWidget*, const LampRule*>>, 5> wordLamps_;
    BatteryStateColours battery_;  // the colours steps 4, 5, 7 and 8 leave
};

}  // namespace qor::telemetry
