/*
 * Builds the system-control page as a grid of named group boxes and keeps pointers to the edits
 * and grids that the feature fills and reads. The small helpers create each control with its
 * objectName and a "bms" caption. CounterGrid builds the caption/value/unit tables for the life
 * and history counters. Edit and column widths are reserved from the value descriptions in
 * system_control_texts, so each box fits the widest text it can show. valueColumn reads back
 * column 1 of a counter grid and needs a grid built by CounterGrid with its four rows.
 */
#include "bms/system_control_page.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "bms/run_history.h"
#include "bms/system_control_texts.h"
#include "common/value_description.h"
#include "widgets/captions.h"
#include "widgets/string_grid.h"

namespace qor::bms {

namespace {

// Captions are source texts of the "bms" context.
QGroupBox* Group(const char* name, const char* caption) {
    // The box is created without a parent and is owned by whatever widget or layout it is later
    // added to, so every helper result is placed into a layout below.
    auto* box = new QGroupBox;
    widgets::SetText(box, {"bms", caption});
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// The objectName is the handle by which the feature finds the button, so renaming it changes what
// the feature can look up.
QPushButton* Button(const char* name, const char* caption) {
    auto* b = new QPushButton;
    widgets::SetText(b, {"bms", caption});
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Edits get no caption here; their caption and unit are separate labels placed beside them.
QLineEdit* Edit(const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* Label(const char* text) {
    auto* label = new QLabel;
    widgets::SetText(label, {"bms", text});
    return label;
}

// One row of a counter grid: the caption for column 0 and the unit for column 2, both "bms" source
// texts. The history's last row has an empty unit.
struct GridRow {
    const char* caption;
    const char* unit;
};

// A fixed grid of captions (column 0), values (column 1) and units (column 2); only the value
// column can be edited.
QTableWidget* CounterGrid(const char* name, int columns, std::array<int, 3> widths,
                          const std::array<GridRow, 4>& rows) {
    auto* grid = new QTableWidget;
    grid->setObjectName(QString::fromLatin1(name));
    widgets::StyleStringGrid(grid, 64, 25);
    widgets::FillStringGrid(grid, columns, static_cast<int>(rows.size()));
    // Only the first three columns get explicit widths, so the life grid's fourth column keeps its
    // default width.
    for (int c = 0; c < 3; ++c) grid->setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    // Columns beyond 2, such as the life grid's fourth, get no text but are still made read-only
    // by the inner loop.
    for (int r = 0; r < grid->rowCount(); ++r) {
        widgets::SetItemText(grid, r, 0, {"bms", rows[static_cast<std::size_t>(r)].caption});
        widgets::SetItemText(grid, r, 2, {"bms", rows[static_cast<std::size_t>(r)].unit});
        for (int c = 0; c < columns; ++c) {
            // Relies on FillStringGrid having created an item in every cell of the requested
            // columns and rows.
            QTableWidgetItem* item = grid->item(r, c);
            if (c == 1)
                item->setFlags(item->flags() | Qt::ItemIsEditable);
            else
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        }
    }
    // AnyKeyPressed lets typing start an edit in the value cell at once; the flags set above keep
    // the other columns from opening an editor.
    grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    // Strong focus lets the grid take keyboard focus, which the key-press edit triggers need.
    grid->setFocusPolicy(Qt::StrongFocus);
    // With both scroll bars off, the grid shows its fixed rows and columns without scrolling.
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return grid;
}

}  // namespace

SystemControlPage::SystemControlPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TS_Monitor"));
    // The outer grid holds three columns of boxes plus an I/O row; every position is assigned at
    // the end of the constructor.
    auto* layout = new QGridLayout(this);

    // Over-current protection delays, typed in ms.
    QGroupBox* delays = Group("GB_Disprotime", QOR_TRANSLATE_NOOP("bms", "过流保护延时设置"));
    {
        auto* g = new QGridLayout(delays);
        // The names follow the order of delays_ and of DelayDescriptions, so index i ties together
        // one delay's edit, caption and unit.
        const char* names[] = {"Ch1ctime", "Ch2ctime", "Dis1ctime", "Dis2ctime"};
        // Captions and unit of the delays' descriptions (literals, so .data() ends in zero).
        const auto described = DelayDescriptions();
        for (int i = 0; i < 4; ++i) {
            const auto& d = described[static_cast<std::size_t>(i)];
            delays_[static_cast<std::size_t>(i)] = Edit(names[i]);
            // Each delay edit is sized for the description's widest text, "6553500".
            widgets::ReserveEdit(delays_[static_cast<std::size_t>(i)], common::WidestText(d));
            g->addWidget(Label(d.caption.data()), i, 0);
            g->addWidget(delays_[static_cast<std::size_t>(i)], i, 1);
            g->addWidget(Label(d.unit.data()), i, 2);
        }
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(Button("B_Checkdistime", QOR_TRANSLATE_NOOP("bms", "查询时间")));
        buttons->addWidget(Button("Loadvalues", QOR_TRANSLATE_NOOP("bms", "导入默认值")));
        buttons->addWidget(Button("B_Setdistime", QOR_TRANSLATE_NOOP("bms", "设置时间")));
        // The buttons span all three columns in row 4, below the four delay rows.
        g->addLayout(buttons, 4, 0, 1, 3);
    }

    // Rated capacity; the discrete BMS edition shows it.
    QGroupBox* capacity = Group("TeGroupBox34", QOR_TRANSLATE_NOOP("bms", "产品额定容量修改"));
    {
        auto* g = new QGridLayout(capacity);
        capacity_ = Edit("Capdis");
        // The only capacity description; its widest text "-2147483" sizes the edit.
        const auto& described = CapacityDescriptions()[0];
        widgets::ReserveEdit(capacity_, common::WidestText(described));
        g->addWidget(Label(described.caption.data()), 0, 0);
        g->addWidget(capacity_, 0, 1);
        g->addWidget(Label(described.unit.data()), 0, 2);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(Button("Getcap", QOR_TRANSLATE_NOOP("bms", "查询")));
        buttons->addWidget(Button("Setcap", QOR_TRANSLATE_NOOP("bms", "设置")));
        g->addLayout(buttons, 1, 0, 1, 3);
    }

    QGroupBox* limit = Group("GB_Chlimitset", QOR_TRANSLATE_NOOP("bms", "充电限流回路设置"));
    {
        auto* g = new QHBoxLayout(limit);
        g->addWidget(Button("Openchlimit", QOR_TRANSLATE_NOOP("bms", "开启限流回路")));
        g->addWidget(Button("Closechlimit", QOR_TRANSLATE_NOOP("bms", "关闭限流回路")));
        // Named by the maintenance view only; it sends nothing.
        QPushButton* get = Button("Getchlimit", QOR_TRANSLATE_NOOP("bms", "查询限流回路"));
        // This button is hidden inside its box, so it stays hidden even if the current-limit box
        // is shown.
        get->hide();
        g->addWidget(get);
    }
    // The whole current-limit box starts hidden.
    limit->hide();

    QGroupBox* life = Group("TeEffectGroupBox5", QOR_TRANSLATE_NOOP("bms", "容量寿命"));
    {
        auto* g = new QVBoxLayout(life);
        // Four columns but three widths (caption 160, value 100, unit 50); the fourth column gets
        // no text.
        life_ = CounterGrid(
            "SG_Life", 4, {160, 100, 50},
            {{{QOR_TRANSLATE_NOOP("bms", "剩余容量"), QOR_TRANSLATE_NOOP("bms", "【%】")},
              {QOR_TRANSLATE_NOOP("bms", "容量保持率"), QOR_TRANSLATE_NOOP("bms", "【%】")},
              {QOR_TRANSLATE_NOOP("bms", "放电次数"), QOR_TRANSLATE_NOOP("bms", "【Times】")},
              {QOR_TRANSLATE_NOOP("bms", "放电总容量"), QOR_TRANSLATE_NOOP("bms", "【AH】")}}});
        // The remaining capacity is a signed 16-bit value, the others unsigned 32-bit ones.
        widgets::ReserveColumn(
            life_, 1, QString::fromUtf8(protocol::WidestDecimal(protocol::FieldType::U32)));
        g->addWidget(life_);
        // The life box has only the set button; there is no read button here.
        g->addWidget(Button("B_SetLife", QOR_TRANSLATE_NOOP("bms", "修改容量寿命")));
    }

    QGroupBox* history = Group("GB_History", QOR_TRANSLATE_NOOP("bms", "历史记录"));
    {
        auto* g = new QVBoxLayout(history);
        // Three columns: caption, value and unit. The unit column is also widened below for the
        // exit-reason texts.
        history_ = CounterGrid(
            "SG_History", 3, {160, 60, 90},
            {{{QOR_TRANSLATE_NOOP("bms", "累计运行时间"), QOR_TRANSLATE_NOOP("bms", "【min】")},
              {QOR_TRANSLATE_NOOP("bms", "本次运行时间"), QOR_TRANSLATE_NOOP("bms", "【min】")},
              {QOR_TRANSLATE_NOOP("bms", "累计运行次数"), QOR_TRANSLATE_NOOP("bms", "【Times】")},
              {QOR_TRANSLATE_NOOP("bms", "上次退出原因"), ""}}});
        // Four signed 32-bit counters; the last one's text in either language.
        for (const auto& d : RunHistoryDescriptions())
            widgets::ReserveColumn(history_, 1, common::WidestText(d));
        // The lambda captures only the grid pointer. It reserves column 2 width for the "records"
        // translation of each listed exit reason, including 255 and -1.
        widgets::BindCaption(history_, QStringLiteral("widest reason"), [grid = history_] {
            for (const std::int32_t reason : {0, 1, 2, 3, 4, 5, 6, 7, 8, 255, -1})
                widgets::ReserveColumn(grid, 2, widgets::Tr("records", ExitReasonText(reason)));
        });
        g->addWidget(history_);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(Button("B_GetHistory", QOR_TRANSLATE_NOOP("bms", "获取历史记录")));
        buttons->addWidget(Button("B_SetHistory", QOR_TRANSLATE_NOOP("bms", "修改历史记录")));
        g->addLayout(buttons);
    }

    QGroupBox* switches = Group("GB_ChgDisCtrl", QOR_TRANSLATE_NOOP("bms", "充放电及蜂鸣器控制"));
    {
        auto* g = new QGridLayout(switches);
        g->addWidget(Button("B_OpenChg", QOR_TRANSLATE_NOOP("bms", "打开充电管")), 0, 0);
        g->addWidget(Button("B_CloseChg", QOR_TRANSLATE_NOOP("bms", "关闭充电管")), 0, 1);
        g->addWidget(Button("B_OpenDis", QOR_TRANSLATE_NOOP("bms", "打开放电管")), 1, 0);
        g->addWidget(Button("B_CloseDis", QOR_TRANSLATE_NOOP("bms", "关闭放电管")), 1, 1);
        g->addWidget(Button("B_OpenSpeaker", QOR_TRANSLATE_NOOP("bms", "开启蜂鸣器")), 2, 0);
        g->addWidget(Button("B_CloseSpeaker", QOR_TRANSLATE_NOOP("bms", "关闭蜂鸣器")), 2, 1);
    }
    // The switch and buzzer box starts hidden.
    switches->hide();

    QGroupBox* version = Group("GB_SoftVersion", QOR_TRANSLATE_NOOP("bms", "可编程器版本信息"));
    {
        auto* g = new QVBoxLayout(version);
        // This grid is built by hand rather than with CounterGrid: it is 4×4, and its cell flags
        // and edit triggers are left as the grid helpers make them.
        version_ = new QTableWidget;
        version_->setObjectName(QStringLiteral("SG_SoftVersion"));
        widgets::StyleStringGrid(version_, 100, 25);
        widgets::FillStringGrid(version_, 4, 4);
        const char* heads[] = {
            QOR_TRANSLATE_NOOP("bms", "主版本号"), QOR_TRANSLATE_NOOP("bms", "次版本号"),
            QOR_TRANSLATE_NOOP("bms", "修订版本号"), QOR_TRANSLATE_NOOP("bms", "编译时间")};
        // Row 0 holds the four column heads and row 2 the hardware and function captions; rows 1
        // and 3 get no caption here.
        for (int c = 0; c < 4; ++c) widgets::SetItemText(version_, 0, c, {"bms", heads[c]});
        widgets::SetItemText(version_, 2, 0, QOR_TEXT("bms", "硬件版本"));
        widgets::SetItemText(version_, 2, 1, QOR_TEXT("bms", "功能版本"));
        version_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        version_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The numbers and the build date get room for their widest text. The hardware and
        // function texts (up to 30 and 40 bytes from the module) are elided in their cells,
        // with the whole text as the cell's tip.
        const auto described = VersionDescriptions(false);
        // With the short form there are four descriptions, so columns 0..3 are sized for main,
        // minor, revision and the build date "65535.255.255" in turn.
        for (int c = 0; c < 4; ++c)
            widgets::ReserveColumn(version_, c,
                                   common::WidestText(described[static_cast<std::size_t>(c)]));
        // Right elision applies to every cell of the version grid, not only to the hardware and
        // function cells.
        version_->setTextElideMode(Qt::ElideRight);
        g->addWidget(version_);
        g->addWidget(Button("B_GetVer", QOR_TRANSLATE_NOOP("bms", "获取软件版本")));
    }

    QGroupBox* clock = Group("GB_SysTime", QOR_TRANSLATE_NOOP("bms", "系统时间设置"));
    {
        auto* g = new QGridLayout(clock);
        // The names are in the clock block's field order, with the weekday third; this order
        // matches clockEdits and ReadClockTexts.
        const char* names[] = {"YearEdit", "MonthEdit", "WeekEdit", "DayEdit",
                               "HourEdit", "MinEdit",   "SecEdit"};
        const char* captions[] = {QOR_TRANSLATE_NOOP("bms", "年"),
                                  QOR_TRANSLATE_NOOP("bms", "月"),
                                  QOR_TRANSLATE_NOOP("bms", "星           期"),
                                  QOR_TRANSLATE_NOOP("bms", "日"),
                                  QOR_TRANSLATE_NOOP("bms", "时"),
                                  QOR_TRANSLATE_NOOP("bms", "分"),
                                  QOR_TRANSLATE_NOOP("bms", "秒")};
        for (int i = 0; i < 7; ++i) {
            clock_[static_cast<std::size_t>(i)] = Edit(names[i]);
            // Each field of the clock block is at most a 16-bit number.
            widgets::ReserveEdit(
                clock_[static_cast<std::size_t>(i)],
                QString::fromUtf8(protocol::WidestDecimal(protocol::FieldType::U16)));
            g->addWidget(Label(captions[i]), i, 0);
            g->addWidget(clock_[static_cast<std::size_t>(i)], i, 1);
        }
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(Button("GetNowDate", QOR_TRANSLATE_NOOP("bms", "获取当前时间")));
        buttons->addWidget(Button("Sysdate_Get", QOR_TRANSLATE_NOOP("bms", "获取系统时间")));
        buttons->addWidget(Button("SysDate_Set", QOR_TRANSLATE_NOOP("bms", "设置系统时间")));
        // The clock buttons sit in row 7 under the seven field rows and span both columns.
        g->addLayout(buttons, 7, 0, 1, 2);
    }

    // Named by the maintenance view only; hidden while it is on.
    QGroupBox* io = Group("TeEffectGroupBox3", QOR_TRANSLATE_NOOP("bms", "I/O状态"));
    // The I/O box is an empty box that starts hidden.
    io->hide();

    // An empty placeholder with no layout of its own; the serial-number controls are put into it
    // from outside this page.
    serialArea_ = new QWidget;
    serialArea_->setObjectName(QStringLiteral("SerialNumberArea"));

    layout->addWidget(delays, 0, 0);
    layout->addWidget(capacity, 0, 1);
    layout->addWidget(limit, 0, 2);
    layout->addWidget(life, 1, 0);
    layout->addWidget(history, 1, 1);
    layout->addWidget(switches, 1, 2);
    layout->addWidget(version, 2, 0);
    layout->addWidget(clock, 2, 1);
    layout->addWidget(serialArea_, 2, 2);
    layout->addWidget(io, 3, 0);
    // The stretch goes to the empty row 4 and the empty column 3, so the boxes stay packed at the
    // top left when the page grows.
    layout->setRowStretch(4, 1);
    layout->setColumnStretch(3, 1);
}

// Returns the raw cell texts of rows 0..3 without parsing them. It needs an item in column 1 of
// each of those rows, as CounterGrid provides.
std::array<QString, 4> SystemControlPage::valueColumn(const QTableWidget* grid) {
    std::array<QString, 4> texts;
    for (int r = 0; r < 4; ++r) texts[static_cast<std::size_t>(r)] = grid->item(r, 1)->text();
    return texts;
}

}  // namespace qor::bms
