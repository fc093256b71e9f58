// The pages "历史告警" and "自动保存TSBS数据" on a test host: answer frames fed to the session
// one by one, the buttons through a transfer, the recent-records dialog, erase, clear and save.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include "common/text_codec.h"
#include "records/record_model.h"
#include "records/record_texts.h"
#include "records/records_feature.h"
#include "support/record_frames.h"
#include "support/test_host.h"
#include "widgets/frozen_column_view.h"
#include "widgets/string_grid.h"

namespace qor::test {
namespace {

using records::BatchHeader;
using records::HistoryForm;
using records::RecordGridModel;
using Kind = ScriptedPrompts::Kind;

// Object names of the history page's buttons, in the order enabled() returns them when all are on.
const QStringList kHistoryButtons{"GetHisAlarm", "SaveHisAlarm", "ClearHisAlarm", "ClearLookData",
                                  "GetanyHisAlarm"};
const QStringList kAutoButtons{"GetAutoTSBSData", "SaveAutoTSBSData", "ClearAutoTSBSData",
                               "ClearTSBSlookData"};

// Each test starts with the records feature installed on a started test host and the session
// logged in; sent is the list of frames the host wrote.
class RecordsPagesTest : public testing::Test {
  protected:
    void SetUp() override {
        host.install(&records::MakeRecordsFeature);
        host.startUp();
        // Record answers pass the validator only after the login.
        logIn();
    }

    // Looks the grid view up by object name and returns its model, or null when the view is
    // missing or its model is no RecordGridModel.
    RecordGridModel* model(const char* grid) {
        auto* view = host.control<QTableView>(grid);
        return view ? qobject_cast<RecordGridModel*>(view->model()) : nullptr;
    }
    RecordGridModel* history() { return model("SG_HisAlarm"); }
    RecordGridModel* autoRecords() { return model("SG_AutoTSBSData"); }
    QPushButton* button(const QString& name) { return host.control<QPushButton>(name); }
    void click(const QString& name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    void receive(const Bytes& frame) { host.receive(frame); }
    // Names of the buttons among `names` that are enabled.
    QStringList enabled(const QStringList& names) {
        QStringList on;
        for (const QString& n : names)
            if (button(n)->isEnabled()) on << n;
        return on;
    }
    std::vector<records::HistoryRecord> histories(int first, int count) {
        std::vector<records::HistoryRecord> list;
        for (int k = first; k < first + count; ++k) list.push_back(NumberedHistory(k));
        return list;
    }
    // Sets the session's login flag directly, with no login exchange.
    void logIn() { host.session().state.LoggedIn = true; }

    TestHost host;
    // These references bind to members of host, which is declared first and so is already
    // constructed.
    ScriptedPrompts& prompts = host.scriptedPrompts();
    std::vector<Bytes>& sent = host.written;
};

TEST_F(RecordsPagesTest, pagesShowTheirGridsWithCaptionsWidthsAndThreeHundredRows) {
    struct Case {
        const char* grid;
        int columns;
        std::vector<int> widths;
        QString caption7;
    };
    // The widths cover the first ten columns; the history grid has 29 columns and the auto grid
    // 28.
    const Case cases[] = {
        {"SG_HisAlarm", 29, {64, 103, 99, 67, 66, 63, 66, 112, 64, 64}, "       告 警 类 型"},
        {"SG_AutoTSBSData", 28, {64, 102, 64, 64, 64, 64, 117, 61, 64, 64}, "环境温度"},
    };
    for (const Case& c : cases) {
        auto* view = host.control<QTableView>(c.grid);
        ASSERT_NE(view, nullptr) << c.grid;
        RecordGridModel* m = model(c.grid);
        // 300 grid rows before any record arrives.
        EXPECT_EQ(m->gridRowCount(), 300) << c.grid;
        EXPECT_EQ(m->columnCount(), c.columns);
        // The given widths are minimums: a column is wider only where its caption needs it.
        for (std::size_t col = 0; col < c.widths.size(); ++col) {
            const int column = static_cast<int>(col);
            EXPECT_EQ(view->columnWidth(column),
                      std::max(c.widths[col],
                               widgets::HeaderWidthFor(
                                   view, m->headerData(column, Qt::Horizontal).toString())))
                << c.grid << col;
        }
        EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "    序  号 ");
        // Row 0 holds the column captions, so cell (0, 7) is column 7's caption and records start
        // at row 1.
        EXPECT_EQ(m->cellText(0, 7), c.caption7);
        EXPECT_EQ(m->cellText(1, 0), "");
    }
    EXPECT_EQ(button("ClearHisAlarm")->text(), "擦除FLASh所有记录数据");
    EXPECT_EQ(button("GetAutoTSBSData")->text(), "读取TSBS数据");
}

// Column 0 (the record number) stays in place while the other columns scroll sideways, and
// follows the records up and down.
TEST_F(RecordsPagesTest, theFirstColumnStaysWhileTheOthersScrollSideways) {
    for (const char* name : {"SG_HisAlarm", "SG_AutoTSBSData"}) {
        SCOPED_TRACE(name);
        // frozen is the view that shows column 0 alone; the checks below compare its columns,
        // position and vertical scroll with those of the main view.
        auto* view = qobject_cast<widgets::FrozenColumnView*>(host.control<QTableView>(name));
        ASSERT_NE(view, nullptr);
        QTableView* frozen = view->frozenColumn();
        view->resize(400, 300);
        // The page is shown and events are processed so the views get their geometry before any
        // scrolling.
        host.showPage(
            host.page(name == std::string("SG_HisAlarm") ? "TS_HisAlarm" : "TS_AutoTSBSData"));
        view->show();
        QTest::qWait(10);
        EXPECT_FALSE(frozen->isColumnHidden(0));
        for (int column = 1; column < view->model()->columnCount(); ++column)
            EXPECT_TRUE(frozen->isColumnHidden(column)) << column;
        EXPECT_EQ(frozen->columnWidth(0), view->columnWidth(0));
        const QPoint place = frozen->pos();
        // Scrolling fully right moves the main view but not the frozen column.
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        EXPECT_EQ(frozen->pos(), place);
        EXPECT_GT(view->horizontalScrollBar()->value(), 0);
        // Scrolling down must bring the frozen column to the same vertical position.
        view->verticalScrollBar()->setValue(200);
        EXPECT_EQ(frozen->verticalScrollBar()->value(), view->verticalScrollBar()->value());
    }
}

TEST_F(RecordsPagesTest, twelveRecordsArriveInThreeFramesAndTheLastOneEndsTheTransfer) {
    // Total 12, delivered 5, count 5: rows 1 to 5 are filled and the grid grows to 13, the caption
    // row plus 12; every button is off while the transfer runs.
    receive(HistoryAnswer({12, 5, 5}, histories(1, 5)));
    EXPECT_TRUE(enabled(kHistoryButtons).isEmpty());
    EXPECT_EQ(history()->gridRowCount(), 13);
    EXPECT_EQ(history()->cellText(5, 0), "5");
    EXPECT_EQ(history()->cellText(6, 0), "");
    receive(HistoryAnswer({12, 10, 5}, histories(6, 5)));
    EXPECT_TRUE(enabled(kHistoryButtons).isEmpty());
    // No message appears until the transfer completes.
    EXPECT_TRUE(prompts.texts(Kind::Message).isEmpty());
    // Delivered 12 equals the total, so this frame ends the transfer: all buttons come back and
    // one success message appears.
    receive(HistoryAnswer({12, 12, 2}, histories(11, 2)));
    EXPECT_EQ(enabled(kHistoryButtons), kHistoryButtons);
    for (int row = 1; row <= 12; ++row) {
        EXPECT_EQ(history()->cellText(row, 0), QString::number(row));
        EXPECT_EQ(history()->cellText(row, 4), QString::number(-row));  // -1000 * k mA
    }
    ASSERT_EQ(prompts.texts(Kind::Message), QStringList{"历史告警记录查询成功!"});
    // The success box does not wait for the user.
    EXPECT_EQ(prompts.asked.back().wait, widgets::Wait::No);
    // LastCommandCode is back at 0 once the transfer ends.
    EXPECT_EQ(host.session().state.LastCommandCode, 0);
}

TEST_F(RecordsPagesTest, anEmptyLogLeavesTheCaptionRowAndSucceedsAtOnce) {
    // A total of 0 leaves only the caption row and completes with the first frame.
    receive(HistoryAnswer({0, 0, 0}, {}));
    EXPECT_EQ(history()->gridRowCount(), 1);
    EXPECT_EQ(prompts.texts(Kind::Message), QStringList{"历史告警记录查询成功!"});
    EXPECT_EQ(enabled(kHistoryButtons), kHistoryButtons);
}

TEST_F(RecordsPagesTest, statusTextsFollowTheFormTheFrameArrivedIn) {
    struct Case {
        HistoryForm form;
        std::uint8_t code;
        std::uint32_t protection;
        std::uint32_t fault;
        QString text;
    };
    // The same record is sent in each form: with zero words the long form shows 关机 and the short
    // form nothing; fault 1 in the short form lands on word bit 19 and shows that bit's name.
    const Case cases[] = {
        {HistoryForm::Long, 0x99, 0, 0, "关机"},
        {HistoryForm::Short, 0x99, 0, 0, ""},
        {HistoryForm::Long, 0xAD, 1, 2, "Pack过压保护    温度传感器故障  "},
        {HistoryForm::Short, 0xAD, 1, 1, "Pack过压保护   电压传感器故障  "},
    };
    for (const Case& c : cases) {
        records::HistoryRecord r = NumberedHistory(1);
        r.protection = c.protection;
        r.fault = c.fault;
        receive(HistoryAnswer({1, 1, 1}, {r}, c.form, c.code));
        // Each case overwrites row 1, since every frame has total, delivered and count 1.
        EXPECT_EQ(history()->cellText(1, 7), c.text) << int{c.code};
    }
}

TEST_F(RecordsPagesTest, aHistoryFrameFromAnotherAddressChangesNothing) {
    // The last argument gives the answer an address other than the session's, so the frame is
    // dropped: 300 empty rows, buttons on and no message.
    receive(HistoryAnswer({3, 3, 3}, histories(1, 3), HistoryForm::Long, 0x99, 3));
    EXPECT_EQ(history()->gridRowCount(), 300);
    EXPECT_EQ(history()->cellText(1, 0), "");
    EXPECT_EQ(enabled(kHistoryButtons), kHistoryButtons);
    EXPECT_TRUE(prompts.texts(Kind::Message).isEmpty());
}

TEST_F(RecordsPagesTest, theAutoPageDisablesItsReadButtonAfterTheFirstFrame) {
    // Total 7 with 5 delivered: all four auto buttons go off and the grid grows to 8 rows.
    receive(AutoAnswer({7, 5, 5}, {NumberedAuto(1), NumberedAuto(2), NumberedAuto(3),
                                   NumberedAuto(4), NumberedAuto(5)}));
    EXPECT_TRUE(enabled(kAutoButtons).isEmpty());
    EXPECT_EQ(autoRecords()->gridRowCount(), 8);
    // Auto cells are unscaled, so record 3's current shows as -300.
    EXPECT_EQ(autoRecords()->cellText(3, 3), "-300");
    receive(AutoAnswer({7, 7, 2}, {NumberedAuto(6), NumberedAuto(7)}));
    EXPECT_EQ(enabled(kAutoButtons), kAutoButtons);
    EXPECT_EQ(autoRecords()->cellText(7, 0), "7");
    EXPECT_EQ(prompts.texts(Kind::Message), QStringList{"自动保存TSBS记录查询成功!"});
    EXPECT_EQ(prompts.asked.back().wait, widgets::Wait::No);
}

TEST_F(RecordsPagesTest, aSingleCompleteAutoFrameFillsItsRowsAndEnablesAllFour) {
    // Delivered equals total in this one frame, so it fills rows 1 to 3 and ends the transfer at
    // once.
    receive(AutoAnswer({3, 3, 3}, {NumberedAuto(1), NumberedAuto(2), NumberedAuto(3)}));
    EXPECT_EQ(autoRecords()->gridRowCount(), 4);
    EXPECT_EQ(autoRecords()->cellText(3, 0), "3");
    EXPECT_EQ(enabled(kAutoButtons), kAutoButtons);
    EXPECT_EQ(prompts.texts(Kind::Message), QStringList{"自动保存TSBS记录查询成功!"});
}

TEST_F(RecordsPagesTest, recentRecordsDialogChecksTheRangeAndSendsNineBytesToAddressZero) {
    struct Case {
        QString text;
        bool sent;
        std::uint8_t n;
        Kind refusal;
    };
    // 256 is accepted and sent as its low byte 0; 0 and 12 are sent as they are; 257 and -1 get
    // the range message, and text that is no number gets an error prompt.
    const Case cases[] = {
        {"256", true, 0, Kind::Message}, {"0", true, 0, Kind::Message},
        {"12", true, 12, Kind::Message}, {"257", false, 0, Kind::Message},
        {"-1", false, 0, Kind::Message}, {"abc", false, 0, Kind::Error},
    };
    logIn();
    // Even with address 5 selected, the request is expected at address zero.
    host.session().selectAddress(5);
    // Set beforehand and checked at the end to show that the dialog leaves LastCommandCode alone.
    host.session().state.LastCommandCode = 0x03;
    auto* dialog = host.control<QDialog>("TGetHisSet");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "读取部分记录设置");
    for (const Case& c : cases) {
        sent.clear();
        prompts.asked.clear();
        click("GetanyHisAlarm");
        ASSERT_TRUE(dialog->isVisible());
        dialog->findChild<QLineEdit*>("GetHisSetNum")->setText(c.text);
        click("GetHis1");
        if (c.sent) {
            // The last byte is the 8-bit sum of the first eight, e.g. for n 12: 0 + 5 + 1 + 45 +
            // 85 + 170 + 12 = 318, kept as 62.
            const std::uint8_t sum =
                static_cast<std::uint8_t>(0x00 + 0x05 + 0x01 + 0x2D + 0x55 + 0xAA + c.n);
            ASSERT_EQ(sent.size(), 1u) << c.text.toStdString();
            EXPECT_EQ(sent[0], (Bytes{0x00, 0x00, 0x05, 0x01, 0x2D, 0x55, 0xAA, c.n, sum}));
            EXPECT_FALSE(dialog->isVisible());
            // One confirmation question comes before the request is sent.
            EXPECT_EQ(prompts.texts(Kind::Question).size(), 1);
        } else {
            EXPECT_TRUE(sent.empty()) << c.text.toStdString();
            EXPECT_TRUE(dialog->isVisible());
            ASSERT_FALSE(prompts.asked.empty());
            EXPECT_EQ(prompts.asked.back().kind, c.refusal);
            if (c.refusal == Kind::Message) {
                EXPECT_EQ(prompts.asked.back().text, "读取部分记录条数范围为0~256,请重新设置!");
            }
            // The dialog stays open on a refusal; hiding it lets the next case's click open it
            // afresh.
            dialog->hide();
        }
    }
    EXPECT_EQ(host.session().state.LastCommandCode, 0x03);
}

TEST_F(RecordsPagesTest, answeringNoKeepsTheDialogOpenAndSendsNothing) {
    logIn();
    // The confirmation is answered No, so no request goes out and the dialog stays open.
    prompts.questionAnswers = {widgets::Answer::No};
    click("GetanyHisAlarm");
    auto* dialog = host.control<QDialog>("TGetHisSet");
    dialog->findChild<QLineEdit*>("GetHisSetNum")->setText("5");
    click("GetHis1");
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(dialog->isVisible());
    dialog->hide();
}

TEST_F(RecordsPagesTest, readButtonsPassTheLoginGateAndAskFirst) {
    struct Case {
        const char* button;
        std::uint8_t code;
    };
    // Each read button sends one request whose fifth byte is its code, 0x19 for history and 0x21
    // for auto records.
    for (const Case c : {Case{"GetHisAlarm", 0x19}, Case{"GetAutoTSBSData", 0x21}}) {
        // Logged out, the click neither asks nor sends.
        host.session().state.LoggedIn = false;
        sent.clear();
        prompts.asked.clear();
        click(c.button);
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(prompts.texts(Kind::Question).isEmpty());
        logIn();
        // Logged in, the first click is answered No and sends nothing; the second click sends the
        // request.
        prompts.questionAnswers = {widgets::Answer::No};
        click(c.button);
        EXPECT_TRUE(sent.empty());
        click(c.button);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0][4], c.code);
        EXPECT_TRUE(prompts.texts(Kind::Question)
                        .constLast()
                        .endsWith("在未出现数据查询成功提示前，请勿进行其他查询!"));
    }
    // Logged out, the recent-records button does not open its dialog.
    host.session().state.LoggedIn = false;
    sent.clear();
    click("GetanyHisAlarm");
    EXPECT_FALSE(host.control<QDialog>("TGetHisSet")->isVisible());
}

TEST_F(RecordsPagesTest, eraseAsksThenSendsAndEmptiesTheGridEvenWhenNotSent) {
    struct Case {
        const char* button;
        const char* grid;
        std::uint8_t code;
        bool loggedIn;
    };
    // Once confirmed, erase empties the grid even when logged out, but a request is sent only when
    // logged in; 0x1A and 0x22 are the fifth bytes of the two erase requests.
    const Case cases[] = {{"ClearHisAlarm", "SG_HisAlarm", 0x1A, true},
                          {"ClearHisAlarm", "SG_HisAlarm", 0x1A, false},
                          {"ClearAutoTSBSData", "SG_AutoTSBSData", 0x22, true}};
    for (const Case& c : cases) {
        host.session().state.LoggedIn = c.loggedIn;
        // Refilled to 300 rows in each case so that the drop to the single caption row is visible.
        model(c.grid)->setGridRowCount(300);
        sent.clear();
        prompts.questionAnswers = {widgets::Answer::No};
        click(c.button);
        // Answering No leaves both the grid and the link untouched.
        EXPECT_EQ(model(c.grid)->gridRowCount(), 300);
        EXPECT_TRUE(sent.empty());
        click(c.button);
        EXPECT_EQ(model(c.grid)->gridRowCount(), 1) << c.button;
        EXPECT_EQ(sent.size(), c.loggedIn ? 1u : 0u);
        if (!sent.empty()) {
            EXPECT_EQ(sent[0][4], c.code);
        }
    }
}

TEST_F(RecordsPagesTest, clearEmptiesTheRowsAndEnablesTheReadButton) {
    // Both transfers stay incomplete, with delivered below total, so the page buttons stay off.
    receive(HistoryAnswer({12, 5, 5}, histories(1, 5)));
    receive(AutoAnswer({9, 5, 5}, {NumberedAuto(1), NumberedAuto(2), NumberedAuto(3),
                                   NumberedAuto(4), NumberedAuto(5)}));
    click("ClearLookData");  // disabled during the transfer: the click does nothing
    EXPECT_EQ(history()->gridRowCount(), 13);
    // Enabled by hand so that the click reaches the handler.
    button("ClearLookData")->setEnabled(true);
    click("ClearLookData");
    EXPECT_EQ(history()->gridRowCount(), 1);
    EXPECT_TRUE(button("GetHisAlarm")->isEnabled());
    // After a clear the read button is on again and save is off.
    EXPECT_FALSE(button("SaveHisAlarm")->isEnabled());
    button("ClearTSBSlookData")->setEnabled(true);
    click("ClearTSBSlookData");
    EXPECT_EQ(autoRecords()->gridRowCount(), 1);
    EXPECT_TRUE(button("GetAutoTSBSData")->isEnabled());
    // A later transfer starts from empty rows.
    receive(HistoryAnswer({12, 12, 2}, histories(11, 2)));
    EXPECT_EQ(history()->cellText(1, 0), "");
    EXPECT_EQ(history()->cellText(12, 0), "12");
}

TEST_F(RecordsPagesTest, saveWritesTheGridAndReplacesAFileOnlyWhenTheDialogConfirmed) {
    // Total and delivered are both 2, so the transfer completes and the grid holds two records.
    receive(HistoryAnswer({2, 2, 2}, histories(1, 2)));
    const QString path = host.dataDir() + "/Alarm_Data/mine.csv";
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents\r\n");
    }
    // Cancelled (the dialog's replace question answered No ends the dialog too).
    click("SaveHisAlarm");
    {
        // No file answer is scripted, so the save dialog is cancelled and the old file keeps its
        // bytes.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "old contents\r\n");
    }
    ASSERT_EQ(prompts.texts(Kind::SaveFile), QStringList{"保存警告记录至"});
    // Confirmed: the file is written anew.
    prompts.fileAnswers = {path};
    click("SaveHisAlarm");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // Splitting on LF gives the header, the two rows and the empty piece after the final CR LF.
    ASSERT_EQ(lines.size(), 4);  // header, two rows, nothing after the last CR LF
    EXPECT_TRUE(lines[0].startsWith(common::ToGbk(QStringLiteral("  序号,  开始时间,"))));
    EXPECT_TRUE(lines[2].startsWith("2,2014-3-5 9:7:2 ,"));
    // A successful save shows no message of its own.
    EXPECT_TRUE(prompts.texts(Kind::Message).size() == 1) << "only the transfer's box";
}

TEST_F(RecordsPagesTest, saveOffersADatedNameInTheRecordsFolder) {
    struct Case {
        const char* button;
        QString folder;
        QString suffix;
        QString filter;
    };
    const Case cases[] = {
        {"SaveHisAlarm", "Alarm_Data", "_全部历史告警记录.csv", "历史警告记录(*.csv)"},
        {"SaveAutoTSBSData", "AutoTSBS_Data", "_自动保存TSBS记录.csv", "自动保存TSBS记录(*.csv)"},
    };
    for (const Case& c : cases) {
        prompts.fileOffers.clear();
        click(c.button);  // cancelled
        ASSERT_EQ(prompts.fileOffers.size(), 1u);
        // The scripted prompts record each offer as the proposed path and the filter, joined by |.
        const QStringList offered = prompts.fileOffers[0].split(u'|');
        ASSERT_EQ(offered.size(), 2);
        EXPECT_EQ(offered[1], c.filter);
        const QString prefix = host.dataDir() + "/" + c.folder + "/";
        ASSERT_TRUE(offered[0].startsWith(prefix)) << offered[0].toStdString();
        const QString name = offered[0].mid(prefix.size());
        ASSERT_TRUE(name.endsWith(c.suffix)) << name.toStdString();
        // The start of the name must parse with the dashed pattern and lie within five seconds of
        // now.
        const QDateTime stamp = QDateTime::fromString(name.chopped(c.suffix.size()),
                                                      QStringLiteral("yyyy-MM-dd HH-mm-ss"));
        ASSERT_TRUE(stamp.isValid()) << name.toStdString();
        EXPECT_LE(std::abs(stamp.secsTo(QDateTime::currentDateTime())), 5);
    }
}

TEST_F(RecordsPagesTest, saveFailuresShowTheirBoxes) {
    struct Case {
        const char* button;
        const char* caption;
    };
    for (const Case c : {Case{"SaveHisAlarm", "保存警告记录至"},
                         Case{"SaveAutoTSBSData", "保存自动保存TSBS记录至"}}) {
        // A directory at the chosen path makes creating the file fail.
        const QString path = host.dataDir() + "/folder-" + c.button + ".csv";
        ASSERT_TRUE(QDir().mkpath(path));
        prompts.asked.clear();
        prompts.fileAnswers = {path};
        click(c.button);
        EXPECT_EQ(prompts.texts(Kind::SaveFile), QStringList{c.caption});
        // Both pages show the same failure text.
        EXPECT_EQ(prompts.texts(Kind::Message),
                  QStringList{"创建历史警告记录文件出错！ Is a directory"});
    }
}

}  // namespace
}  // namespace qor::test
