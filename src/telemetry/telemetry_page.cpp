/*
 * Builds the telemetry page in the constructor: a value grid holding the fields in two caption,
 * value and unit column groups, a hidden cell-statistics grid, query controls, and groups of
 * status lamps and battery gauges. Each lamp is registered by object name in lamps_ and, when a
 * lamp rule exists for its name, under that rule's status word in wordLamps_, so each show method
 * repaints only the lamps of the word it receives. FieldCell places each field from its index in
 * TelemetryFields. The gauges share battery_: showBattState resets it from the state value, and
 * showAlarm, showProtection and showFail then adjust it, so within one update showBattState has to
 * come first or it discards their colouring.
 */
#include "telemetry/telemetry_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "common/value_description.h"
#include "telemetry/status_bits.h"
#include "telemetry/telemetry_fields.h"
#include "widgets/captions.h"
#include "widgets/colours.h"
#include "widgets/gauge.h"
#include "widgets/lamp_widget.h"
#include "widgets/string_grid.h"

namespace qor::telemetry {
namespace {

// Six columns: caption, value and unit for the first 19 fields, then the same three for the rest.
constexpr int kGridColumns = 6;
constexpr int kGridRows = 19;
// Indices 0..18 (PACK to I) fill column 1; index 19 onward starts again at row 0 of column 4.
constexpr int kValueRowsColumn1 = 19;  // PACK, BATT, V1..V16, I go down column 1
// The 18 fields from T1 to TotalDiscSOC take rows 0..17 of column 4, which leaves row 18 for the
// record time.
constexpr int kTimeCellRow = 18;
constexpr int kTimeCellColumn = 4;

// Passes the view's size, since a string_view need not end in a terminator.
QString Text(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Grid cell of field `index` of the column order: PACK..I in column 1, T1..TotalDiscSOC in
// column 4.
QPoint FieldCell(std::size_t index) {
    const int i = static_cast<int>(index);
    // Worked example: index 18 (I) maps to column 1 row 18, index 19 (T1) to column 4 row 0, and
    // index 36 (TotalDiscSOC) to column 4 row 17.
    return i < kValueRowsColumn1 ? QPoint(1, i) : QPoint(4, i - kValueRowsColumn1);
}

// An unknown name yields kTelemetryValueCount, which FieldCell maps to column 4 row 18, the record
// time cell.
std::size_t FieldIndex(std::string_view name) {
    return FindTelemetryField(name);
}

QLabel* AddLabel(QWidget* parent, const QString& text, const char* objectName = nullptr) {
    auto* label = new QLabel(text, parent);
    // A null objectName leaves the label unnamed.
    if (objectName) label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

// A caption that follows the language.
QLabel* AddLabel(QWidget* parent, TrText text, const char* objectName = nullptr) {
    // Creates an empty label and hands the text to widgets::SetText.
    QLabel* label = AddLabel(parent, QString(), objectName);
    widgets::SetText(label, text);
    return label;
}

// A text of this feature's cores (a literal marked in the "telemetry" context).
TrText CoreText(std::string_view literal) {
    // Passes only data() and drops the size, so the view must end right before a terminator.
    return {"telemetry", literal.data()};
}

}  // namespace

TelemetryPage::TelemetryPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TS_TSBS"));
    // The value grid with the query controls and the cell statistics below it, then the
    // alarm and protection lamps, the fail, other and balance lamps, and the battery state,
    // side by side. Every control is sized for its widest text when the page is built; the
    // extra room of a larger window stays right of and below them.
    // Built in the order of the controls' creation (their tab and reading order).
    QWidget* values = buildValueGrid();
    QWidget* detail = buildDetailGrid();
    QWidget* alarms = buildAlarmProtectionGroup();
    QWidget* fail = buildFailGroup();
    QWidget* others = buildOthersGroup();
    QWidget* balance = buildBalanceGroup();
    QWidget* battery = buildBatteryGroup();
    QWidget* query = buildQueryControls();

    auto* page = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(values, 0, Qt::AlignLeft | Qt::AlignTop);
    auto* below = new QHBoxLayout;
    below->addWidget(query, 0, Qt::AlignTop);
    below->addWidget(detail, 0, Qt::AlignTop);
    below->addStretch(1);
    left->addLayout(below);
    left->addStretch(1);
    page->addLayout(left);
    page->addWidget(alarms);
    auto* middle = new QVBoxLayout;
    middle->addWidget(fail);
    middle->addWidget(others);
    middle->addWidget(balance);
    middle->addStretch(1);
    page->addLayout(middle);
    page->addWidget(battery);
    page->addStretch(1);

    // Created stopped and parented to the page; the page only sets its interval, so starting it is
    // left to its user.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setInterval(kTimerStartIntervalMs);
}

// Fills a 6 by 19 grid and gives caption columns a width of 90 and unit columns 60. It then writes
// each field's caption to the left of its value cell and its unit to the right, and widens the
// value columns to fit.
QWidget* TelemetryPage::buildValueGrid() {
    valueGrid_ = new QTableWidget(this);
    valueGrid_->setObjectName(QStringLiteral("SG_TSBS"));
    widgets::StyleStringGrid(valueGrid_, 100, 20);
    widgets::FillStringGrid(valueGrid_, kGridColumns, kGridRows);
    valueGrid_->setColumnWidth(0, 90);
    valueGrid_->setColumnWidth(3, 90);
    valueGrid_->setColumnWidth(2, 60);
    valueGrid_->setColumnWidth(5, 60);
    valueGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    valueGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const auto fields = TelemetryFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QPoint cell = FieldCell(i);
        // For example, PACK's value cell is column 1 row 0, so its caption goes to column 0 and
        // its unit to column 2 of row 0; the calls take row before column.
        widgets::SetItemText(valueGrid_, cell.y(), cell.x() - 1, CoreText(fields[i].caption));
        widgets::SetItemText(valueGrid_, cell.y(), cell.x() + 1, CoreText(fields[i].unit));
    }
    widgets::SetItemText(valueGrid_, kTimeCellRow, kTimeCellColumn - 1,
                         CoreText(kRecordTimeCaption));
    // The record time is the longest value; a smaller font keeps it on one line in its cell.
    QFont timeFont = valueGrid_->font();
    const QString longest = QStringLiteral("2000-00-00 00-00-00");
    const int room = valueGrid_->columnWidth(kTimeCellColumn) - 4;
    // Shrinks in 0.5-point steps until the sample fits in the column width less 4 pixels or the
    // size reaches 6 points; for example, 9 points may step through 8.5, 8 and 7.5 before it fits.
    while (timeFont.pointSizeF() > 6 && QFontMetrics(timeFont).horizontalAdvance(longest) > room)
        timeFont.setPointSizeF(timeFont.pointSizeF() - 0.5);
    QTableWidgetItem* timeCell = valueGrid_->item(kTimeCellRow, kTimeCellColumn);
    timeCell->setFont(timeFont);
    // Where the smallest font is not small enough, the column grows for the time.
    timeCell->setText(longest);
    // Sizes the cell with the longest sample in place, then clears it so no placeholder time shows
    // before data arrives.
    widgets::FitCaptionCell(valueGrid_, kTimeCellRow, kTimeCellColumn);
    timeCell->setText(QString());
    // Room for the widest value of each field (the record time has its smaller font).
    const auto described = TelemetryDescriptions();
    for (std::size_t i = 0; i < described.size(); ++i)
        widgets::ReserveColumn(valueGrid_, FieldCell(i).x(), common::WidestText(described[i]));
    return valueGrid_;
}

QWidget* TelemetryPage::buildDetailGrid() {
    detailGrid_ = new QTableWidget(this);
    detailGrid_->setObjectName(QStringLiteral("Detailinfo"));
    widgets::StyleStringGrid(detailGrid_, 64, 20);
    // Three columns (caption, value, unit) by four rows: average, spread, highest cell and lowest
    // cell.
    widgets::FillStringGrid(detailGrid_, 3, 4);
    detailGrid_->setColumnWidth(0, 85);
    detailGrid_->setColumnWidth(1, 46);
    detailGrid_->setColumnWidth(2, 51);
    detailGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detailGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const TrText captions[] = {
        QOR_TEXT("telemetry", "电芯电压平均值"), QOR_TEXT("telemetry", "最大压差值"),
        QOR_TEXT("telemetry", "最高电压电芯"), QOR_TEXT("telemetry", "最低电压电芯")};
    const TrText units[] = {QOR_TEXT("telemetry", " 【mV】"), QOR_TEXT("telemetry", " 【mV】"),
                            QOR_TEXT("telemetry", " 【节】"), QOR_TEXT("telemetry", " 【节】")};
    for (int r = 0; r < 4; ++r) {
        widgets::SetItemText(detailGrid_, r, 0, captions[r]);
        widgets::SetItemText(detailGrid_, r, 2, units[r]);
    }
    // The average and the spread in mV, the highest and lowest cell's number.
    for (const QString& widest :
         {QStringLiteral("65535"), QString::fromStdString(CellNumberText(16))})
        widgets::ReserveColumn(detailGrid_, 1, widest);
    detailGrid_->hide();  // the maintenance view shows it
    return detailGrid_;
}

// Registers the lamp under its object name for lookup by name. When FindLampRule knows the name,
// it is also listed under the rule's status word, so paintWordLamps recolours it from that word's
// bits. Lamps without a rule can only be reached by name.
widgets::LampWidget* TelemetryPage::addLamp(QWidget* parent, std::string_view name) {
    auto* lamp = new widgets::LampWidget(parent);
    const QString objectName = Text(name);
    lamp->setObjectName(objectName);
    lamps_.insert(objectName, lamp);
    if (const LampRule* rule = FindLampRule(name))
        wordLamps_[static_cast<std::size_t>(rule->word)].emplace_back(lamp, rule);
    return lamp;
}

QWidget* TelemetryPage::buildAlarmProtectionGroup() {
    auto* group = new QGroupBox(this);
    widgets::SetText(group, QOR_TEXT("telemetry", "告警         信     息          保护"));
    group->setObjectName(QStringLiteral("TeGroupBox3"));
    widgets::SetToolTip(group, QOR_TEXT("telemetry", "左列黄灯告警，右列红灯保护"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);

    // The rows of bits 16..19 carry these always-OK lamps in the alarm column, in order.
    const auto alwaysOk = AlwaysOkAlarmProtectionLamps();
    int row = 0;
    for (const StatusBit& bit : AlarmProtectionBits()) {
        // Bits without a page label get no row, so row counts only labelled bits.
        if (bit.pageLabel.empty()) continue;
        auto* label = AddLabel(group, CoreText(bit.pageLabel));
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, row, 1);
        label->setVisible(!bit.rowHidden);
        // A first lamp is created for any use other than None, but only Shown and AlwaysOk lamps
        // are placed in column 0, and only Shown lamps are visible; lamps with any other use exist
        // only for lookup by name.
        if (bit.lamp.use != LampUse::None) {
            widgets::LampWidget* lamp = addLamp(group, bit.lamp.shape);
            if (bit.lamp.use == LampUse::Shown || bit.lamp.use == LampUse::AlwaysOk)
                grid->addWidget(lamp, row, 0);
            lamp->setVisible(bit.lamp.use == LampUse::Shown);
        }
        // For bits 16 to 19, an always-OK lamp from the list takes column 0 of the row, indexed
        // bit - 16, so bit 18 uses the third entry; it is visible whenever the row is.
        if (bit.bit >= 16 && bit.bit < 16 + 4 && bit.bit - 16u < alwaysOk.size()) {
            widgets::LampWidget* lamp = addLamp(group, alwaysOk[bit.bit - 16u]);
            grid->addWidget(lamp, row, 0);
            lamp->setVisible(!bit.rowHidden);
        }
        // The second lamp sits in column 2 and is visible only when it is marked Shown.
        if (bit.secondLamp.use != LampUse::None) {
            widgets::LampWidget* lamp = addLamp(group, bit.secondLamp.shape);
            grid->addWidget(lamp, row, 2);
            lamp->setVisible(bit.secondLamp.use == LampUse::Shown);
        }
        ++row;
    }
    // Entries from the fifth on have no row: they are created hidden and unplaced, and can be
    // reached only by name.
    for (std::size_t i = 4; i < alwaysOk.size(); ++i) addLamp(group, alwaysOk[i])->hide();
    grid->setColumnStretch(1, 1);
    // Stretch below the last row keeps the lamps packed at the top of the group.
    grid->setRowStretch(row, 1);
    return group;
}

QWidget* TelemetryPage::buildFailGroup() {
    auto* group = new QGroupBox(this);
    widgets::SetText(group, QOR_TEXT("telemetry", "失效状态"));
    group->setObjectName(QStringLiteral("TeGroupBox1"));
    widgets::SetToolTip(group, QOR_TEXT("telemetry", "绿灯正常，红灯失效"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    int row = 0;
    for (const StatusBit& bit : FailBits()) {
        if (bit.pageLabel.empty()) continue;
        auto* label = AddLabel(group, CoreText(bit.pageLabel));
        grid->addWidget(label, row, 0);
        label->setVisible(!bit.rowHidden);
        if (bit.lamp.use != LampUse::None) {
            widgets::LampWidget* lamp = addLamp(group, bit.lamp.shape);
            grid->addWidget(lamp, row, 1);
            // A lamp shows only when it is marked Shown and its row is not hidden.
            lamp->setVisible(bit.lamp.use == LampUse::Shown && !bit.rowHidden);
        }
        ++row;
    }
    grid->setColumnStretch(0, 1);
    return group;
}

QWidget* TelemetryPage::buildOthersGroup() {
    auto* group = new QGroupBox(this);
    widgets::SetText(group, QOR_TEXT("telemetry", "其他信息"));
    group->setObjectName(QStringLiteral("TeGroupBox5"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setVerticalSpacing(2);
    int row = 0;
    // Unlike the other groups, every Others bit gets a row, even one with an empty label, and
    // every lamp is placed and left visible.
    for (const StatusBit& bit : OthersBits()) {
        grid->addWidget(AddLabel(group, CoreText(bit.pageLabel)), row, 0);
        widgets::LampWidget* lamp = addLamp(group, bit.lamp.shape);
        const QString name = lamp->objectName();
        if (name == QLatin1String("S_Adjusted_V") || name == QLatin1String("S_Adjusted_C") ||
            name == QLatin1String("S_Chg_Limit"))
            widgets::SetToolTip(lamp, QOR_TEXT("telemetry", "未校准红灯亮，已校准灭"));
        grid->addWidget(lamp, row, 1);
        ++row;
    }
    grid->setColumnStretch(0, 1);
    return group;
}

QWidget* TelemetryPage::buildBalanceGroup() {
    auto* group = new QGroupBox(this);
    widgets::SetText(group, QOR_TEXT("telemetry", "均衡信息"));
    group->setObjectName(QStringLiteral("TeEffectGroupBox2"));
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 4, 8, 4);
    // Four lamps per row, labelled with the row's first lamp number; for example, k = 6 gives row
    // 1 and grid column 2, and row 1's label reads 5.
    for (std::size_t k = 1; k <= kBalanceLampCount; ++k) {
        const int row = static_cast<int>((k - 1) / 4);
        const int column = static_cast<int>((k - 1) % 4);
        if (column == 0) grid->addWidget(AddLabel(group, QString::number(k)), row, 0);
        const std::string name = "Bls" + std::to_string(k);
        grid->addWidget(addLamp(group, name), row, column + 1);
    }
    // Hidden until a caller shows it; its lamps are still registered and repainted by showBalance.
    group->hide();
    return group;
}

QWidget* TelemetryPage::buildBatteryGroup() {
    auto* group = new QGroupBox(this);
    widgets::SetText(group, QOR_TEXT("telemetry", "电池状态"));
    group->setObjectName(QStringLiteral("TeGroupBox4"));

    auto* column = new QVBoxLayout(group);
    auto* states = new QGridLayout;
    // Charging, discharging, full, idle from the top.
    constexpr std::uint8_t kOrder[] = {1, 2, 4, 0};
    int row = 0;
    for (const std::uint8_t value : kOrder) {
        const StatusBit* state = FindStatusBit(BattStateValues(), value);
        // A value missing from the state table is skipped without leaving an empty row.
        if (!state) continue;
        // The lamps take their object names from the state table; showBattState later fetches
        // S_ChgStatus, S_DisStatus, S_FullStatus and S_IdleStatus by name.
        states->addWidget(addLamp(group, state->lamp.shape), row, 0);
        states->addWidget(AddLabel(group, CoreText(state->pageLabel)), row, 1);
        ++row;
    }
    states->setColumnStretch(1, 1);
    column->addLayout(states);
    column->addSpacing(8);

    // The battery: its positive pole sits on the body, which shows the SOC.
    positiveGauge_ = new widgets::Gauge(group);
    positiveGauge_->setObjectName(QStringLiteral("BatPositiveCG"));
    positiveGauge_->setShowText(false);
    positiveGauge_->setForeColour(widgets::ToQColor(kGaugeFore));
    positiveGauge_->setBackColour(widgets::ToQColor(kWhite));
    positiveGauge_->setFixedSize(30, 12);

    runStateGauge_ = new widgets::Gauge(group);
    runStateGauge_->setObjectName(QStringLiteral("TSBS_BatRunState"));
    // Shows the SOC as a 0..100 percent fill with its text; paintGauges recolours its background
    // from battery_.
    runStateGauge_->setRange(0, 100);
    runStateGauge_->setForeColour(widgets::ToQColor(kGaugeFore));
    runStateGauge_->setBackColour(widgets::ToQColor(kWhite));
    runStateGauge_->setShowText(true);
    // Wide enough for "100%" in the gauge's font.
    runStateGauge_->setFixedWidth(
        std::max(70, runStateGauge_->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 8));
    runStateGauge_->setMinimumHeight(200);
    auto* battery = new QVBoxLayout;
    battery->setSpacing(0);
    battery->addWidget(positiveGauge_, 0, Qt::AlignHCenter);
    battery->addWidget(runStateGauge_, 1, Qt::AlignHCenter);
    column->addLayout(battery, 1);

    // A hidden second SOC display that showSoc keeps in step with the gauge.
    socBar_ = new QProgressBar(group);
    socBar_->setObjectName(QStringLiteral("PB_SOC"));
    socBar_->setRange(0, 100);
    socBar_->setValue(0);
    widgets::SetToolTip(socBar_, QOR_TEXT("telemetry", "剩余容量"));
    socBar_->hide();
    column->addWidget(socBar_);

    socLabel_ = AddLabel(group, QStringLiteral("SOC-0%"), "L_SOC");
    // "SOC-100%" fits before any value arrives.
    socLabel_->setMinimumWidth(
        socLabel_->fontMetrics().horizontalAdvance(QStringLiteral("SOC-100%")));
    socLabel_->hide();
    column->addWidget(socLabel_);
    return group;
}

QWidget* TelemetryPage::buildQueryControls() {
    auto* box = new QWidget(this);
    box->setObjectName(QStringLiteral("LenGroupBox2"));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(6, 6, 6, 6);

    grid->addWidget(AddLabel(box, QOR_TEXT("telemetry", "单次查询："), "TeLabel7"), 0, 0);
    queryButton_ = new QPushButton(box);
    widgets::SetText(queryButton_, QOR_TEXT("telemetry", "执行"));
    queryButton_->setObjectName(QStringLiteral("B_Query"));
    queryButton_->setMinimumSize(75, 28);
    grid->addWidget(queryButton_, 0, 1, Qt::AlignLeft);

    grid->addWidget(AddLabel(box, QOR_TEXT("telemetry", "自动轮询："), "TeLabel31"), 1, 0);
    auto* periodGroup = new QGroupBox(box);
    periodGroup->setObjectName(QStringLiteral("TeGroupBox15"));
    grid->addWidget(periodGroup, 1, 1);
    auto* row = new QHBoxLayout(periodGroup);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(
        AddLabel(periodGroup, QOR_TEXT("telemetry", "      周期设置："), "TeScrollingLabel3"));
    // Editable, starting at 1; reading and checking the typed text is left to the page's user.
    intervalBox_ = new QComboBox(periodGroup);
    intervalBox_->setObjectName(QStringLiteral("CB_AutoQueryInterval"));
    intervalBox_->setEditable(true);
    intervalBox_->setEditText(QStringLiteral("1"));
    intervalBox_->setMinimumWidth(48);
    row->addWidget(intervalBox_);
    row->addWidget(AddLabel(periodGroup, QOR_TEXT("telemetry", "【S】"), "TeScrollingLabel4"));
    autoQueryBox_ = new QCheckBox(periodGroup);
    widgets::SetText(autoQueryBox_, QOR_TEXT("telemetry", "执行"));
    autoQueryBox_->setObjectName(QStringLiteral("CB_AutoQuery"));
    row->addWidget(autoQueryBox_);
    return box;
}

// Takes column before row, the reverse of QTableWidget::item.
void TelemetryPage::setCell(int column, int row, const QString& text) {
    valueGrid_->item(row, column)->setText(text);
}

QString TelemetryPage::cellText(int column, int row) const {
    const QTableWidgetItem* item = valueGrid_->item(row, column);
    // Returns an empty string for a cell without an item or outside the grid.
    return item ? item->text() : QString();
}

widgets::LampWidget* TelemetryPage::lamp(std::string_view name) const {
    // Null when no lamp has that object name.
    return lamps_.value(Text(name));
}

void TelemetryPage::paintWordLamps(StatusWord word, std::uint32_t value) {
    // Only the lamps that addLamp registered under this word are touched; each gets the LampColour
    // of its rule for the whole word value.
    for (const auto& [lamp, rule] : wordLamps_[static_cast<std::size_t>(word)])
        lamp->setColour(widgets::ToQColor(LampColour(*rule, value)));
}

void TelemetryPage::paintGauges() {
    const auto back = [this](const GaugeBack& b) {
        // A background marked paletteLight follows the widget palette's Light colour; otherwise it
        // uses the fixed rgb.
        return b.paletteLight ? palette().color(QPalette::Light) : widgets::ToQColor(b.rgb);
    };
    runStateGauge_->setBackColour(back(battery_.runState));
    positiveGauge_->setBackColour(back(battery_.positive));
}

void TelemetryPage::showValues(const std::array<std::string, kTelemetryValueCount>& texts,
                               const QString& recordTime) {
    // The record time is written even when fewer texts arrive.
    setCell(kTimeCellColumn, kTimeCellRow, recordTime);
    // Texts are written only up to T8; the status words and SOC counters after it are left to
    // their own show calls, which also repaint lamps and gauges.
    const std::size_t last = FieldIndex("T8");
    for (std::size_t i = 0; i <= last && i < texts.size(); ++i) {
        const QPoint cell = FieldCell(i);
        setCell(cell.x(), cell.y(),
                QString::fromLatin1(texts[i].data(), qsizetype(texts[i].size())));
    }
}

void TelemetryPage::showOthers(std::uint32_t others) {
    const QPoint cell = FieldCell(FieldIndex("Others"));
    setCell(cell.x(), cell.y(), QString::number(others));
    paintWordLamps(StatusWord::Others, others);
}

void TelemetryPage::showCellStatistics(const CellStatisticsResult& result) {
    // Fills value column 1 only; captions and units were set when the grid was built.
    detailGrid_->item(0, 1)->setText(QString::number(result.average));
    detailGrid_->item(1, 1)->setText(QString::number(result.difference));
    detailGrid_->item(2, 1)->setText(QString::fromStdString(CellNumberText(result.highestCell)));
    detailGrid_->item(3, 1)->setText(QString::fromStdString(CellNumberText(result.lowestCell)));
}

void TelemetryPage::showBattState(std::uint16_t battState) {
    const QPoint cell = FieldCell(FieldIndex("BattState"));
    setCell(cell.x(), cell.y(), QString::number(battState));
    // Replaces battery_ wholesale, discarding the colours that earlier showAlarm, showProtection
    // or showFail calls applied.
    battery_ = StateColours(battState);
    lamps_.value(QStringLiteral("S_ChgStatus"))->setColour(widgets::ToQColor(battery_.charge));
    lamps_.value(QStringLiteral("S_DisStatus"))->setColour(widgets::ToQColor(battery_.discharge));
    lamps_.value(QStringLiteral("S_FullStatus"))->setColour(widgets::ToQColor(battery_.full));
    lamps_.value(QStringLiteral("S_IdleStatus"))->setColour(widgets::ToQColor(battery_.idle));
    paintGauges();
}

void TelemetryPage::showAlarm(std::uint32_t alarm) {
    const QPoint cell = FieldCell(FieldIndex("Alarm"));
    setCell(cell.x(), cell.y(), QString::number(alarm));
    paintWordLamps(StatusWord::Alarm, alarm);
    // Adjusts the shared battery_ colours for the alarm bits, then repaints both gauges from them.
    ApplyAlarmToGauges(battery_, alarm);
    paintGauges();
}

void TelemetryPage::showBalance(std::uint32_t balance) {
    const QPoint cell = FieldCell(FieldIndex("Balance"));
    setCell(cell.x(), cell.y(), QString::number(balance));
    paintWordLamps(StatusWord::Balance, balance);
}

void TelemetryPage::showProtection(std::uint32_t protection) {
    const QPoint cell = FieldCell(FieldIndex("Protection"));
    setCell(cell.x(), cell.y(), QString::number(protection));
    paintWordLamps(StatusWord::Protection, protection);
    // Protection and fail both go through ApplyFaultToGauges, each on top of whatever battery_
    // already holds.
    ApplyFaultToGauges(battery_, protection);
    paintGauges();
}

void TelemetryPage::showFail(std::uint32_t fail) {
    const QPoint cell = FieldCell(FieldIndex("Fail"));
    setCell(cell.x(), cell.y(), QString::number(fail));
    paintWordLamps(StatusWord::Fail, fail);
    ApplyFaultToGauges(battery_, fail);
    paintGauges();
}

void TelemetryPage::showSoc(std::uint16_t soc, std::uint32_t socHealth, std::uint32_t discTimes,
                            std::uint32_t totalDiscSoc) {
    const QPoint socCell = FieldCell(FieldIndex("SOC"));
    setCell(socCell.x(), socCell.y(), QString::number(soc));
    // The gauge and label take the raw value while the bar is capped at its maximum; for example,
    // soc 120 shows "SOC-120%" but a bar at 100.
    runStateGauge_->setProgress(soc);
    socBar_->setValue(std::min<int>(soc, socBar_->maximum()));
    socLabel_->setText(QStringLiteral("SOC-%1%").arg(soc));
    const std::pair<const char*, std::uint32_t> counters[] = {
        {"SOCHealth", socHealth}, {"DiscTimes", discTimes}, {"TotalDiscSOC", totalDiscSoc}};
    // The three counters only get their grid cells, in decimal.
    for (const auto& [name, value] : counters) {
        const QPoint cell = FieldCell(FieldIndex(name));
        setCell(cell.x(), cell.y(), QString::number(value));
    }
}

}  // namespace qor::telemetry
