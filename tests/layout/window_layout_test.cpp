// The window holds still: every page, in both languages and at the window sizes it is used at,
// before and after a full read from the virtual module whose values are the widest (and
// then the narrowest) their descriptions allow. A visible control that overlaps another one,
// a text wider than its control (and not elided on purpose), a page that is cut without a
// scroll bar, and any control that moved or changed its size because values arrived fail.
// The screenshots stay in the build tree (QOR_SHOTS_DIR), named
// <before|after>-<page>-<lang>-<values>-<width>x<height>[-x<scale>].png.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "../e2e/module_window_fixture.h"
#include "app/language.h"
#include "bms/run_history.h"
#include "protocol/field_table.h"
#include "telemetry/telemetry_fields.h"
#if __has_include("widgets/elided_label.h")
#include "widgets/elided_label.h"
// Defined only when the header exists, so CutTexts can check an ElidedLabel by its tip instead of
// measuring it like a plain QLabel.
#define QOR_HAS_ELIDED_LABEL 1
#endif
#include "widgets/gauge.h"
#include "widgets/lamp_widget.h"
#include "widgets/page_scroller.h"
#include "widgets/string_grid.h"

namespace qor::test {
namespace {

using app::Language;

// The second test parameter: Widest makes the module answer each field at the longest value of its
// wire type, and Narrowest makes it answer with zeros and empty texts.
enum class Values { Widest, Narrowest };

// The screens the window is used on, in device pixels; QOR_LAYOUT_SIZES ("1280x800,...")
// narrows the list (the run under QT_SCALE_FACTOR takes the 1280 x 800 screen only).
std::vector<QSize> Screens() {
    // A wanted list of "1280x800,1920x1080" gives two sizes. An entry that does not split into
    // exactly two parts at 'x' is skipped, and a part that is not a number becomes 0 through
    // toInt.
    std::vector<QSize> screens;
    const QString wanted = qEnvironmentVariable("QOR_LAYOUT_SIZES");
    for (const QString& size : wanted.split(u',', Qt::SkipEmptyParts)) {
        const QStringList wh = size.split(u'x');
        if (wh.size() == 2) screens.emplace_back(wh[0].toInt(), wh[1].toInt());
    }
    // An unset or unparsable variable falls back to these three screens.
    if (screens.empty()) screens = {{1024, 740}, {1280, 800}, {1920, 1080}};
    return screens;
}

// Gives the object name if there is one, otherwise the class name joined by '@' to the nearest
// named ancestor (for example "QLabel@TS_Info"), and the bare class name only when no ancestor has
// a name.
QString Name(const QWidget* w) {
    if (!w->objectName().isEmpty()) return w->objectName();
    QString path = QLatin1String(w->metaObject()->className());
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) return path + u'@' + p->objectName();
    return path;
}

// A part of a compound control (a grid's viewport or scroll bar, a combo box's line edit):
// the compound control is what is checked.
bool IsPartOfControl(const QWidget* w, const QWidget* page) {
    // The walk stops at the page, so a page that is itself a scroll area or a page's own parents
    // never make a widget a part.
    for (const QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QLineEdit*>(p))
            return true;
    return false;
}

// The controls a person sees on `page`: labels, buttons, edits, grids, lamps, gauges, bars
// and group boxes, not the plain containers that only hold a layout.
std::vector<QWidget*> Controls(QWidget* page) {
    std::vector<QWidget*> controls;
    for (QWidget* w : page->findChildren<QWidget*>()) {
        // isVisibleTo asks about visibility relative to the page, so hidden widgets are dropped
        // even when the page is not the current tab. Top-level windows and parts of compound
        // controls are skipped too.
        if (w->isWindow() || !w->isVisibleTo(page) || IsPartOfControl(w, page)) continue;
        if (qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
            qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
            qobject_cast<QAbstractItemView*>(w) || qobject_cast<QProgressBar*>(w) ||
            qobject_cast<QGroupBox*>(w) || qobject_cast<QScrollBar*>(w) ||
            qobject_cast<QAbstractScrollArea*>(w) || qobject_cast<widgets::LampWidget*>(w) ||
            qobject_cast<widgets::Gauge*>(w))
            controls.push_back(w);
    }
    // This list is recomputed in each checker, and visit also builds it for the geometry, so every
    // check sees the controls as they are after the last Settle.
    return controls;
}

// The widget's rectangle in the page's coordinates: its origin is mapped up through its parents,
// and its size is kept as it is.
QRect OnPage(const QWidget* w, const QWidget* page) {
    return QRect(w->mapTo(page, QPoint(0, 0)), w->size());
}

// This is a strict ancestor test: the walk starts at the parent, so a widget is not its own
// ancestor.
bool IsAncestor(const QWidget* ancestor, const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (p == ancestor) return true;
    return false;
}

// Two visible controls of which neither holds the other and whose rectangles share a pixel.
QStringList Overlaps(QWidget* page) {
    QStringList overlaps;
    const std::vector<QWidget*> controls = Controls(page);
    // Each unordered pair is checked once, since j starts after i: n controls give n(n-1)/2
    // comparisons.
    for (std::size_t i = 0; i < controls.size(); ++i) {
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            QWidget* a = controls[i];
            QWidget* b = controls[j];
            // A group box and the controls inside it always overlap, so a pair in which one
            // control nests the other is skipped.
            if (IsAncestor(a, b) || IsAncestor(b, a)) continue;
            const QRect common = OnPage(a, page).intersected(OnPage(b, page));
            // QRect's intersection of two rectangles that only touch is empty. For example, 0,0
            // 10x10 and 10,0 10x10 share no pixel because the first one's right edge is 9.
            if (common.isEmpty()) continue;
            overlaps << QStringLiteral("%1 and %2 share %3x%4 at %5,%6")
                            .arg(Name(a), Name(b))
                            .arg(common.width())
                            .arg(common.height())
                            .arg(common.x())
                            .arg(common.y());
        }
    }
    return overlaps;
}

// The texts wider than the room their control gives them. A grid that elides on purpose
// (its cell's tip holds the whole text) and a status panel that elides with its tip pass.
QStringList CutTexts(QWidget* root) {
    QStringList cut;
    // A text is reported only when it needs more pixels than it has, so an exact fit passes.
    const auto report = [&cut](const QWidget* w, const QString& what, const QString& text,
                               int needs, int has) {
        if (needs > has)
            cut << QStringLiteral("%1 %2 \"%3\" needs %4 px, has %5")
                       .arg(Name(w), what, text)
                       .arg(needs)
                       .arg(has);
    };
    for (QWidget* w : Controls(root)) {
#ifdef QOR_HAS_ELIDED_LABEL
        if (auto* elided = qobject_cast<widgets::ElidedLabel*>(w)) {
            // An elided label is never measured. It fails only when it is elided and its full tip
            // does not begin with its shown text, and the continue keeps it out of the QLabel
            // branch below.
            if (elided->isElided() && !elided->fullTip().startsWith(elided->text()))
                cut << Name(w) + QStringLiteral(" elides \"%1\" without a tip").arg(elided->text());
            continue;
        }
#endif
        if (auto* label = qobject_cast<QLabel*>(w)) {
            // Empty, word-wrapped and rich-text labels are skipped, because their width is not the
            // advance of one line of plain text.
            if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
                continue;
            // The room is the contents width less the margin on both sides and the indent, with a
            // negative indent counted as 0. For example, contents 100 px, margin 2 and indent -1
            // give 96 px.
            const int room =
                label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
            report(w, "label", label->text(), label->fontMetrics().horizontalAdvance(label->text()),
                   room);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // The style reports the button's contents rectangle for its current size, so the frame
            // and padding are not counted as room.
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = button->rect();
            const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            // The '&' mnemonic marker is not drawn, so it is removed before the text is measured.
            const QString text = QString(button->text()).remove(u'&');
            report(w, "button", text, button->fontMetrics().horizontalAdvance(text), room.width());
        } else if (auto* check = qobject_cast<QAbstractButton*>(w);
                   check && !check->text().isEmpty() && check->inherits("QCheckBox")) {
            // A check box's size hint already includes its indicator, so it is compared with the
            // width the box actually got.
            report(w, "check box", check->text(), check->sizeHint().width(), check->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty()) {
            // The caption needs the title's advance plus a 16 px allowance, measured against the
            // whole group box width.
            report(w, "group caption", group->title(),
                   group->fontMetrics().horizontalAdvance(group->title()) + 16, group->width());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w); edit && !edit->text().isEmpty()) {
            // The room is the width less 2 px on each side and the style's frame width on each
            // side. For example, 80 px wide with a frame width of 1 gives 74 px.
            const int room =
                edit->width() - 2 * 2 -
                2 * edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
            report(w, "edit", edit->text(), edit->fontMetrics().horizontalAdvance(edit->text()),
                   room);
        } else if (auto* grid = qobject_cast<QTableView*>(w); grid && grid->model()) {
            const QAbstractItemModel* model = grid->model();
            // In a grid that elides, a cell whose tooltip equals its text passes unmeasured. Every
            // other non-empty cell in a visible row and column is measured.
            const bool elides = grid->textElideMode() != Qt::ElideNone;
            for (int c = 0; c < model->columnCount(); ++c) {
                if (grid->isColumnHidden(c)) continue;
                const int has = grid->columnWidth(c);
                // Column captions are measured only when the horizontal header is shown, through
                // widgets::HeaderWidthFor, against the same column width as the cells.
                if (!grid->horizontalHeader()->isHidden()) {
                    const QString caption = model->headerData(c, Qt::Horizontal).toString();
                    report(w, QStringLiteral("caption %1").arg(c), caption,
                           widgets::HeaderWidthFor(grid, caption), has);
                }
                for (int r = 0; r < model->rowCount(); ++r) {
                    const QModelIndex index = model->index(r, c);
                    const QString text = model->data(index).toString();
                    if (grid->isRowHidden(r) || text.isEmpty()) continue;
                    if (elides && model->data(index, Qt::ToolTipRole).toString() == text) continue;
                    // A cell's own FontRole font is used when the model gives one, so a bold cell
                    // is measured in bold.
                    const QFont font = model->data(index, Qt::FontRole).isValid()
                                           ? model->data(index, Qt::FontRole).value<QFont>()
                                           : grid->font();
                    // The need is the advance plus the focus-frame margin plus 1 on each side,
                    // plus 1 px when grid lines are shown. For example, advance 50 and metric 2
                    // with a grid give 57.
                    const int margin =
                        grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
                    report(w, QStringLiteral("cell %1,%2").arg(r).arg(c), text,
                           QFontMetrics(font).horizontalAdvance(text) + 2 * margin +
                               (grid->showGrid() ? 1 : 0),
                           has);
                }
            }
        }
    }
    return cut;
}

// Controls that lie partly outside the page (they could not be scrolled to), and a page that
// is larger than its room without the scroll bar that reaches the rest.
QStringList Unreachable(QWidget* page, const QScrollArea* scroller) {
    QStringList unreachable;
    // The whole rectangle must lie inside the page, so a control that sticks out by a single pixel
    // is reported.
    for (QWidget* w : Controls(page))
        if (!page->rect().contains(OnPage(w, page)))
            unreachable << QStringLiteral("%1 reaches past the page").arg(Name(w));
    // A page not wrapped in a scroll area gets only the containment check above.
    if (!scroller) return unreachable;
    const QSize room = scroller->viewport()->size();
    // Each direction is checked separately: a page wider than the viewport needs a visible
    // horizontal bar, and one taller needs a vertical bar.
    if (page->width() > room.width() && !scroller->horizontalScrollBar()->isVisible())
        unreachable << QStringLiteral("page %1 px wide in %2 px without a scroll bar")
                           .arg(page->width())
                           .arg(room.width());
    if (page->height() > room.height() && !scroller->verticalScrollBar()->isVisible())
        unreachable << QStringLiteral("page %1 px high in %2 px without a scroll bar")
                           .arg(page->height())
                           .arg(room.height());
    return unreachable;
}

using Geometry = std::map<QWidget*, QRect>;

// Lets the layouts place everything after a resize, a page change or an answer.
void Settle() {
    // Three rounds are run because one layout pass can post further layout requests for nested
    // layouts and the scroll area.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Parameterised on language and values, so the same test runs four times.
class WindowLayoutTest : public ModuleWindowFixture,
                         public testing::WithParamInterface<std::tuple<Language, Values>> {
  protected:
    void SetUp() override {
        // The language is applied before the fixture builds the window, so the window's texts come
        // up in that language.
        app::ApplyLanguage(std::get<0>(GetParam()));
        ModuleWindowFixture::SetUp();
        // If the fixture's SetUp stopped on a fatal assertion, there is no window or module to
        // work with.
        if (HasFatalFailure()) return;
        // The values are set before logging in, so every later answer of the module already
        // carries the extremes.
        setModuleValues();
        click("TB_COMSwitch");
        click("TB_LOG");
        ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));
        // The answer is queued before the action is triggered, so the input prompt that the action
        // raises gets it. The next line asserts that the maintenance view was reached.
        prompts.inputAnswers.push_back(QStringLiteral("864209753!qrst"));
        window->findChild<QAction*>("M_ConvertEdition")->trigger();
        ASSERT_TRUE(window->MaintenanceView());
        pages = window->findChild<QTabWidget*>("PC_All");
        ASSERT_NE(pages, nullptr);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        ModuleWindowFixture::TearDown();
        // Chinese is restored after the fixture is torn down, because the other tests in the
        // process compare Chinese texts.
        app::ApplyLanguage(Language::Chinese);
    }
    // Two history records, two automatic records and a 150 ms stream gap keep the two streamed
    // reads of fullRead short.
    void adjustModule(sim::SimOptions& options) override {
        options.historyCount = 2;
        options.autoRecords = 2;
        options.streamGapMs = 150;
    }

    bool widest() const { return std::get<1>(GetParam()) == Values::Widest; }
    // For example, the language code followed by "-widest". It goes into every screenshot name.
    QString label() const {
        return app::LanguageCode(std::get<0>(GetParam())) +
               (widest() ? QStringLiteral("-widest") : QStringLiteral("-narrowest"));
    }

    // Every value the module answers at the end of its range: the widest text of its wire
    // type, or 0 and empty texts.
    void setModuleValues() {
        const bool w = widest();
        // The value with the most digits (and the sign) of each wire type.
        const auto extreme = [w](protocol::FieldType type) -> std::int64_t {
            // For Narrowest, every wire type answers 0.
            if (!w) return 0;
            switch (type) {
                case protocol::FieldType::U8:
                    return 255;
                case protocol::FieldType::I16:
                    return -32768;
                case protocol::FieldType::U16:
                    return 65535;
                case protocol::FieldType::I32:
                    // -2147483648: eleven characters with the sign.
                    return std::numeric_limits<std::int32_t>::min();
                case protocol::FieldType::U32:
                    // U32 leaves the switch and reaches the final return, 4294967295. So does any
                    // type the switch does not name.
                    break;
            }
            return std::numeric_limits<std::uint32_t>::max();
        };
        // The telemetry starts value-initialised, then each field is set by its index in the
        // TelemetryFields order with the extreme of that field's own type.
        telemetry::ModuleTelemetry t{};
        const auto fields = telemetry::TelemetryFields();
        for (std::size_t i = 0; i < fields.size(); ++i)
            telemetry::SetTelemetryValue(t, i, extreme(fields[i].type));
        module->setFixedTelemetry(t);
        // The rest of the module's state is changed in place inside withState. Parameter i takes
        // the extreme of the type listed for it at the same index of kBmsParameterSet.
        module->withState([&](sim::ModuleState& s) {
            for (std::size_t i = 0; i < s.parameters.size(); ++i)
                s.parameters[i] = static_cast<std::int32_t>(extreme(bms::kBmsParameterSet[i].type));
            for (auto& k : s.kbBlock.voltageK) k = w ? 65535 : 0;
            for (bms::CurrentKb* c : {&s.kbBlock.charge, &s.kbBlock.discharge}) {
                c->k = c->sk = w ? 65535 : 0;
                c->b = c->sb = w ? std::numeric_limits<std::int32_t>::min() : 0;
            }
            for (auto& k : s.kbBlock.temperatureK) k = w ? 65535 : 0;
            s.overCurrentDelays = w ? bms::OverCurrentDelays{65535, 65535, 65535, 65535}
                                    : bms::OverCurrentDelays{0, 0, 0, 0};
            s.ratedCapacityMah = w ? std::numeric_limits<std::int32_t>::max() : 0;
            s.runHistory = w ? bms::RunHistory{std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::min(), -1}
                             : bms::RunHistory{0, 0, 0, 0};
            // Widest gives the version numbers their 16- and 8-bit maxima and fills its two texts
            // and the serial number with 'W'. Narrowest uses an empty VersionBlock and zero bytes.
            s.version = w ? bms::VersionBlock{65535, 65535, 65535, 65535, 255, 255, {}, {}}
                          : bms::VersionBlock{};
            if (w) {
                s.version.hardware.fill('W');
                s.version.function.fill('W');
                s.serialNumber.fill('W');
            } else {
                s.serialNumber.fill(0);
            }
        });
    }

    // Clicks a page's button and waits until its answer was handled (the status line, or the
    // box that ends a record stream, says so).
    void read(const char* name, bool stream = false) {
        auto* button = window->findChild<QPushButton*>(name);
        ASSERT_NE(button, nullptr) << name;
        // The status line is cleared first, so the previous answer's text cannot satisfy the wait
        // for this one.
        window->statusLine()->clear();
        const std::size_t boxes = prompts.asked.size();
        button->click();
        const bool done = QTest::qWaitFor(
            [&] {
                // A streamed read counts as done when a new prompt box was asked, waiting up to
                // 8000 ms. Any other read is done when the status line has text and the session's
                // LastCommandCode is back at 0.
                return stream ? prompts.asked.size() > boxes
                              : !statusText().trimmed().isEmpty() &&
                                    window->session().state.LastCommandCode == 0;
            },
            stream ? 8000 : kAnswerWaitMs);
        // EXPECT rather than ASSERT, so one slow read still lets the remaining reads and the
        // layout checks run.
        EXPECT_TRUE(done) << name;
    }

    // Ten single reads, then the two record streams, one after another, each waiting for its own
    // end.
    void fullRead() {
        for (const char* name :
             {"B_Query", "B_ReadBMS", "B_ReadKB", "B_ReadADC", "B_Checkdistime", "Getcap",
              "Sysdate_Get", "B_GetVer", "B_GetHistory", "B_ReadSerialNum"})
            read(name);
        read("GetHisAlarm", true);
        read("GetAutoTSBSData", true);
    }

    // Shows the window as large as `screen` (device pixels), then every page in turn: checks
    // it, saves its picture and returns where each of its controls sits.
    std::map<QString, Geometry> visit(QSize screen, const QString& when) {
        std::map<QString, Geometry> shown;
        const qreal scale = window->devicePixelRatioF();
        // The screen is given in device pixels and the window is sized in logical pixels. For
        // example, 1280x800 at a ratio of 2 resizes to 640x400.
        window->resize(QSize(qRound(screen.width() / scale), qRound(screen.height() / scale)));
        Settle();
        const QString shots = QStringLiteral(QOR_SHOTS_DIR);
        QDir().mkpath(shots);
        // The tag is empty at scale 1 and something like "-x1.5" otherwise, so scaled runs do not
        // overwrite the unscaled pictures.
        const QString scaleTag =
            scale == 1 ? QString() : QStringLiteral("-x%1").arg(scale, 0, 'g', 3);
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i)) continue;
            pages->setCurrentIndex(i);
            Settle();
            // PageAt gives the page itself, while the tab's widget may be the scroll area around
            // it. The cast gives null when the page is not wrapped.
            QWidget* page = widgets::PageAt(pages, i);
            const auto* scroller = qobject_cast<const QScrollArea*>(pages->widget(i));
            const QString where = QStringLiteral("%1 %2 at %3x%4%5")
                                      .arg(when, page->objectName())
                                      .arg(screen.width())
                                      .arg(screen.height())
                                      .arg(scaleTag);
            SCOPED_TRACE(where.toStdString());
            window->grab().save(QStringLiteral("%1/%2-%3-%4-%5x%6%7.png")
                                    .arg(shots, when, page->objectName(), label())
                                    .arg(screen.width())
                                    .arg(screen.height())
                                    .arg(scaleTag));
            const QStringList overlaps = Overlaps(page);
            EXPECT_TRUE(overlaps.isEmpty()) << overlaps.join(u'\n').toStdString();
            const QStringList cut = CutTexts(page);
            EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
            const QStringList unreachable = Unreachable(page, scroller);
            EXPECT_TRUE(unreachable.isEmpty()) << unreachable.join(u'\n').toStdString();
            // From 1280 x 800 up every page shows all it holds without scrolling.
            if (scroller && scale == 1 && screen.width() >= 1280) {
                EXPECT_TRUE(page->width() <= scroller->viewport()->width() &&
                            page->height() <= scroller->viewport()->height())
                    << "page " << page->width() << "x" << page->height() << " in "
                    << scroller->viewport()->width() << "x" << scroller->viewport()->height();
            }
            // Positions are keyed by page name and widget pointer, so the later comparison matches
            // the same widgets after the read.
            Geometry& geometry = shown[page->objectName()];
            for (QWidget* w : Controls(page)) geometry[w] = OnPage(w, page);
        }
        // The status bar's panels give way and elide with their whole text as the tip.
        const QStringList cut = CutTexts(window->statusBar());
        EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
        return shown;
    }

    QTabWidget* pages = nullptr;
};

// All screens are visited before a single full read, then each screen is visited again and
// compared with its own earlier positions.
TEST_P(WindowLayoutTest, aFullReadMovesNothingAndEveryPageFits) {
    const std::vector<QSize> screens = Screens();
    std::vector<std::map<QString, Geometry>> before;
    for (const QSize& screen : screens) before.push_back(visit(screen, QStringLiteral("before")));
    fullRead();
    for (std::size_t s = 0; s < screens.size(); ++s) {
        const std::map<QString, Geometry> after = visit(screens[s], QStringLiteral("after"));
        for (const auto& [page, controls] : after) {
            const auto was = before[s].find(page);
            // A page not shown before the read, and below that a control that only appeared after
            // it, have nothing to compare with and are skipped.
            if (was == before[s].end()) continue;
            QStringList moved;
            for (const auto& [control, rect] : controls) {
                const auto old = was->second.find(control);
                if (old != was->second.end() && old->second != rect)
                    moved << QStringLiteral("%1 from %2,%3 %4x%5 to %6,%7 %8x%9")
                                 .arg(Name(control))
                                 .arg(old->second.x())
                                 .arg(old->second.y())
                                 .arg(old->second.width())
                                 .arg(old->second.height())
                                 .arg(rect.x())
                                 .arg(rect.y())
                                 .arg(rect.width())
                                 .arg(rect.height());
            }
            EXPECT_TRUE(moved.isEmpty()) << page.toStdString() << " at " << screens[s].width()
                                         << "x" << screens[s].height() << ":\n"
                                         << moved.join(u'\n').toStdString();
        }
    }
}

// The four combinations of two languages and two value sets. The name generator produces a name
// such as the language code followed by "_widest".
INSTANTIATE_TEST_SUITE_P(LanguagesAndValues, WindowLayoutTest,
                         testing::Combine(testing::Values(Language::Chinese, Language::English),
                                          testing::Values(Values::Widest, Values::Narrowest)),
                         [](const testing::TestParamInfo<std::tuple<Language, Values>>& test) {
                             return app::LanguageCode(std::get<0>(test.param)).toStdString() +
                                    (std::get<1>(test.param) == Values::Widest ? "_widest"
                                                                               : "_narrowest");
                         });

}  // namespace
}  // namespace qor::test
