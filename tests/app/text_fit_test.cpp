// Every text the window shows fits its control: each page and the frame around them in both
// languages with the window really at 1024 x 740 (a page larger than that scrolls), with
// records, a long version answer and the maintenance view on. A label, button, group
// caption, grid caption or grid cell whose text is wider than its own control is cut at both
// ends (the grids centre their texts and never elide); one that is only scrolled out of view
// is not.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include "app/language.h"
#include "support/record_frames.h"
#include "widgets/elided_label.h"
#include "widgets/page_scroller.h"
#include "widgets/string_grid.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

using app::Language;

// The controls of `page` showing a text wider than their room, as "name: text (needs/has)".
QStringList ClippedTexts(QWidget* page) {
    QStringList clipped;
    const auto report = [&clipped](const QWidget* w, const QString& what, const QString& text,
                                   int needs, int has) {
        if (needs <= has) return;
        const QString name = w->objectName().isEmpty()
                                 ? QLatin1String(w->metaObject()->className()) + u'@' +
                                       w->parentWidget()->objectName()
                                 : w->objectName();
        clipped << QStringLiteral("%1 %2 \"%3\" needs %4 px, has %5")
                       .arg(name, what, text)
                       .arg(needs)
                       .arg(has);
    };
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(page) || w->width() <= 0) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
                continue;
            // A status panel that gives way elides on purpose, with its whole text as the tip.
            if (auto* elided = qobject_cast<widgets::ElidedLabel*>(w);
                elided && elided->fullTip().startsWith(elided->text()))
                continue;
            const int room =
                label->contentsRect().width() - 2 * label->margin() - std::max(label->indent(), 0);
            report(w, "label", label->text(), label->fontMetrics().horizontalAdvance(label->text()),
                   room);
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = button->rect();
            const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const QString text = QString(button->text()).remove(u'&');
            report(w, "button", text, button->fontMetrics().horizontalAdvance(text), room.width());
        } else if (auto* check = qobject_cast<QAbstractButton*>(w);
                   check && !check->text().isEmpty() && check->inherits("QCheckBox")) {
            report(w, "check box", check->text(), check->sizeHint().width(), check->width());
        } else if (auto* group = qobject_cast<QGroupBox*>(w); group && !group->title().isEmpty()) {
            report(w, "group caption", group->title(),
                   group->fontMetrics().horizontalAdvance(group->title()) + 16, group->width());
        } else if (auto* grid = qobject_cast<QTableView*>(w); grid && grid->model()) {
            const QAbstractItemModel* model = grid->model();
            for (int c = 0; c < model->columnCount(); ++c) {
                if (grid->isColumnHidden(c)) continue;
                const int has = grid->columnWidth(c);
                if (!grid->horizontalHeader()->isHidden()) {
                    const QString caption = model->headerData(c, Qt::Horizontal).toString();
                    report(w, QStringLiteral("caption %1").arg(c), caption,
                           widgets::HeaderWidthFor(grid, caption), has);
                }
                // The rows that hold something (the growing grids start with 300 empty ones).
                for (int r = 0; r < model->rowCount(); ++r) {
                    const QString text = model->data(model->index(r, c)).toString();
                    if (grid->isRowHidden(r) || text.isEmpty()) continue;
                    // A grid that elides a long text on purpose shows all of it as the tip.
                    if (grid->textElideMode() != Qt::ElideNone &&
                        model->data(model->index(r, c), Qt::ToolTipRole).toString() == text)
                        continue;
                    report(w, QStringLiteral("cell %1,%2").arg(r).arg(c), text,
                           widgets::CellWidthFor(grid, text), has);
                }
            }
        }
    }
    return clipped;
}

// The controls placed on `page` that reach past its edges: a page is at least as large as
// what it shows, so they could not even be scrolled to.
QStringList BeyondThePage(QWidget* page) {
    QStringList beyond;
    for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!w->isWindow() && w->isVisibleTo(page) && !page->rect().contains(w->geometry()))
            beyond << QStringLiteral("%1 at %2,%3 %4x%5 on a page of %6x%7")
                          .arg(w->objectName())
                          .arg(w->x())
                          .arg(w->y())
                          .arg(w->width())
                          .arg(w->height())
                          .arg(page->width())
                          .arg(page->height());
    return beyond;
}

// The smallest screen the window is used on.
constexpr QSize kSmallScreen(1024, 740);

class TextFitTest : public WindowFixture, public testing::WithParamInterface<Language> {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ApplyLanguage(GetParam());
        start();
        prompts.inputAnswers.push_back(QStringLiteral("864209753!qrst"));
        window->findChild<QAction*>("M_ConvertEdition")->trigger();
        ASSERT_TRUE(window->MaintenanceView());
        window->resize(kSmallScreen);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Nothing in the window asks for more room than that: a page larger than its room
        // scrolls.
        ASSERT_EQ(window->size(), kSmallScreen);
    }
    void TearDown() override {
        app::ApplyLanguage(Language::Chinese);
        WindowFixture::TearDown();
    }
    void receive(const Bytes& frame) { window->session().ReceiveData(frame.data(), frame.size()); }
};

TEST_P(TextFitTest, noPageCutsAText) {
    window->session().state.LoggedIn = true;
    // Records with their times and several alarm types each, in both record grids.
    std::vector<records::HistoryRecord> history;
    std::vector<records::AutoRecord> saved;
    for (int k = 1; k <= 5; ++k) {
        records::HistoryRecord h = NumberedHistory(k);
        h.start = {2024, 12, 28, 6, 23, 59, 58};
        h.end = {2024, 12, 31, 6, 23, 59, 59};
        h.protection = 0x7u << k;
        h.fault = 0x3u;
        history.push_back(h);
        records::AutoRecord a = NumberedAuto(k);
        a.protection = 0x7u << k;
        a.fault = 0x3u;
        saved.push_back(a);
    }
    receive(HistoryAnswer({5, 5, 5}, history));
    receive(AutoAnswer({5, 5, 5}, saved));
    // A long version answer: hardware and function texts of full length.
    Bytes version{0, 0x01, 0x80, 2, 0, 3, 0, 0xE8, 0x07, 12, 28};
    version.resize(81, 0);
    const QByteArray hardware = "BMS-16S-150A-CAN-RS485-HW-V2.3";
    const QByteArray function = "F-BALANCE-HEATING-BLUETOOTH-LCD-V1.07.3";
    std::copy(hardware.begin(), hardware.begin() + 29, version.begin() + 11);
    std::copy(function.begin(), function.begin() + 39, version.begin() + 41);
    receive(ResponseFrame(0, 0x86, version));

    auto* pages = window->findChild<QTabWidget*>("PC_All");
    ASSERT_NE(pages, nullptr);
    int checked = 0;
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i)) continue;
        pages->setCurrentIndex(i);
        QCoreApplication::processEvents();
        QWidget* page = widgets::PageAt(pages, i);
        SCOPED_TRACE(page->objectName().toStdString());
        EXPECT_EQ(window->size(), kSmallScreen) << "the page made the window grow";
        if (const QByteArray folder = qgetenv("QOR_TEXT_FIT_SHOTS"); !folder.isEmpty())
            window->grab().save(QStringLiteral("%1/%2-%3.png")
                                    .arg(QString::fromLocal8Bit(folder), page->objectName(),
                                         app::LanguageCode(GetParam())));
        const QStringList clipped = ClippedTexts(page);
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
        const QStringList beyond = BeyondThePage(page);
        EXPECT_TRUE(beyond.isEmpty()) << beyond.join(u'\n').toStdString();
        ++checked;
    }
    EXPECT_GE(checked, 8) << "every page of the maintenance view";
    // The frame around the pages. The status line is of a fixed size whatever it says.
    for (const char* frame : {"ToolStrip", "StatusBar1"}) {
        SCOPED_TRACE(frame);
        QStringList clipped = ClippedTexts(window->findChild<QWidget*>(frame));
        clipped.removeIf([](const QString& line) { return line.startsWith(u"L_Info "); });
        EXPECT_TRUE(clipped.isEmpty()) << clipped.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, TextFitTest,
                         testing::Values(Language::Chinese, Language::English),
                         [](const testing::TestParamInfo<Language>& language) {
                             return app::LanguageCode(language.param).toStdString();
                         });

}  // namespace
}  // namespace qor::test
