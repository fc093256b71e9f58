// The status line and the three logs: line formats and colours, the 20-line spill of the
// result log, save-and-clear, and a log file that cannot be written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextFragment>

#include "common/language.h"
#include "common/text_codec.h"
#include "support/frames.h"
#include "widgets/colours.h"
#include "widgets/log_view.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

// Reads the whole file and decodes it with common::FromGbk. A file that cannot be opened, such as
// a spill file that was never written, yields an empty QString, so callers compare text instead of
// handling errors.
QString ReadGbk(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? common::FromGbk(file.readAll()) : QString();
}

// Judges a line by the foreground colour of the first fragment in its block, that is, the colour
// of its first characters.
QColor LineColour(const widgets::LogView* view, int line) {
    const QTextBlock block = view->document()->findBlockByNumber(line);
    return block.begin().fragment().charFormat().foreground().color();
}

QString LineText(const widgets::LogView* view, int line) {
    return view->document()->findBlockByNumber(line).text();
}

class LogsTest : public WindowFixture {
  protected:
    // Each test in this suite begins with the window already built by start(), which runs after
    // the fixture's own SetUp.
    void SetUp() override {
        WindowFixture::SetUp();
        start();
    }
};

// Checked on the shown window: the colour must survive the tool bar's own background role.
TEST_F(LogsTest, statusLineTakesColourAndFourBlanks) {
    // A false flag selects kFailureColour, and the text is shown with four leading spaces, as the
    // expectations below check.
    window->ShowStatus(false, "尚未注册，请先注册后通讯...");
    window->show();
    // The colour is read only once the window is exposed, so the check holds on the styled, shown
    // tool bar and not just on the unshown widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_EQ(statusText(), "    尚未注册，请先注册后通讯...");
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
    EXPECT_FALSE(window->statusLine()->isHidden());
    window->ShowStatus(true, "串口打开成功！");
    EXPECT_EQ(statusColour(), widgets::kSuccessColour);
    // Plain text means any markup in a status message is shown literally.
    EXPECT_EQ(window->statusLine()->textFormat(), Qt::PlainText);
}

TEST_F(LogsTest, resultLinesAreStampedColouredAndPlain) {
    // A true flag gives kLogGreen in the log, and a false flag gives kFailureColour.
    window->AddResultLine("注册成功！", true);
    // The tags must show up as literal text in the log, not as formatting.
    window->AddResultLine("<b>查询SBS数据</b>失败！校验和错误", false);
    const widgets::LogView* log = window->resultLog();
    ASSERT_EQ(log->lineCount(), 2);
    // Result lines carry a full date and time in 【】 followed by two spaces. The anchors at both
    // ends allow nothing else on the line.
    const QRegularExpression stamp("^【\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d】  注册成功！$");
    EXPECT_TRUE(stamp.match(LineText(log, 0)).hasMatch()) << LineText(log, 0).toStdString();
    EXPECT_TRUE(LineText(log, 1).endsWith("】  <b>查询SBS数据</b>失败！校验和错误"));
    EXPECT_EQ(LineColour(log, 0), widgets::kLogGreen);
    EXPECT_EQ(LineColour(log, 1), widgets::kFailureColour);
}

TEST_F(LogsTest, extStatusWritesTheStatusLineAndAStampedLine) {
    // This call takes a colour rather than a flag. kSuccessColour becomes kLogGreen in the ext
    // log, and the same text also goes to the status line.
    window->ShowExtStatus(widgets::kSuccessColour, "外部成功");
    window->ShowExtStatus(widgets::kFailureColour, "外部失败");
    const widgets::LogView* log = window->extLog();
    ASSERT_EQ(log->lineCount(), 2);
    // The ext log's stamp holds only the time, unlike the result log's date and time.
    EXPECT_TRUE(QRegularExpression("^【\\d\\d:\\d\\d:\\d\\d】  外部成功$")
                    .match(LineText(log, 0))
                    .hasMatch());
    EXPECT_EQ(LineColour(log, 0), widgets::kLogGreen);
    EXPECT_EQ(LineColour(log, 1), widgets::kFailureColour);
    // The status line keeps only the latest ext message.
    EXPECT_EQ(statusText(), "    外部失败");
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
}

TEST_F(LogsTest, twentyFirstResultLineSpillsIntoInformationFile) {
    // Twenty lines fill the view without spilling, so no spill file exists yet.
    for (int i = 1; i <= 20; ++i) window->AddResultLine(QStringLiteral("行%1").arg(i), true);
    EXPECT_EQ(window->resultLog()->lineCount(), 20);
    EXPECT_FALSE(QFile::exists(infoFile(common::kResultSpillSuffix)));

    // The 21st line sets off the spill whatever its flag: all 21 lines are appended to the spill
    // file, and the view is emptied.
    window->AddResultLine("行21", false);
    EXPECT_TRUE(window->resultLog()->isEmpty());
    const QString text = ReadGbk(infoFile(common::kResultSpillSuffix));
    // The file holds 21 lines, each ending in CRLF, then one more CRLF. Splitting on CRLF gives 21
    // texts, an empty part for the extra line end and an empty tail: 23 parts.
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 23) << text.toStdString();  // 21 lines, the line end, ""
    EXPECT_TRUE(lines[0].endsWith("】  行1"));
    EXPECT_TRUE(lines[20].endsWith("】  行21"));
    EXPECT_TRUE(lines[21].isEmpty());
    // A spill writes only the spill file, never the save-and-clear file.
    EXPECT_FALSE(QFile::exists(infoFile(common::kResultLogSuffix)));

    // A second batch of 21 appends rather than overwrites. Each spill adds 22 line ends (21 lines
    // plus the blank one), so there are 44 in all.
    for (int i = 1; i <= 21; ++i) window->AddResultLine("again", true);
    EXPECT_EQ(ReadGbk(infoFile(common::kResultSpillSuffix)).count("\r\n"), 44);
}

// The window composes a result line in its language for the view and in Chinese for its file:
// the English window shows English while Information.txt gets the same Chinese lines as in
// the Chinese window.
TEST_F(LogsTest, theEnglishWindowShowsEnglishAndSpillsTheChineseLines) {
    // A reply frame with a single zero status byte. Its bytes are copied into a QByteArray, the
    // type Comm1ReceiveData takes.
    const Bytes status{0x00};
    const Bytes loginAck = ResponseFrame(0, 0x81, status);
    const QByteArray burst(reinterpret_cast<const char*>(loginAck.data()),
                           static_cast<qsizetype>(loginAck.size()));
    // Stamps differ between runs, so every 【…】 span is cut out before texts are compared.
    const auto withoutStamps = [](QString text) {
        return text.remove(QRegularExpression("【[^】]*】"));
    };
    QString shown[2];
    QString files[2];
    for (const common::Language language : {common::Language::Chinese, common::Language::English}) {
        // Slot 0 holds the Chinese run and slot 1 the English run.
        const int i = language == common::Language::English ? 1 : 0;
        ASSERT_TRUE(common::ApplyLanguage(language));
        // Removing the spill file first leaves each run's file with only its own 21 lines.
        QFile::remove(infoFile(common::kResultSpillSuffix));
        for (int n = 0; n < 21; ++n) {
            // Setting LastCommandCode before every frame lets each of the 21 replies add a result
            // line, so the 21st one spills.
            window->session().state.LastCommandCode = 0x01;
            // The view is read just before the 21st reply, while it still holds 20 lines. Index 19
            // is the 20th line; after the reply the spill empties the view.
            if (n == 20) shown[i] = LineText(window->resultLog(), 19);
            window->Comm1ReceiveData(burst);
        }
        files[i] = ReadGbk(infoFile(common::kResultSpillSuffix));
    }
    // Chinese is restored so that the language choice does not leak into later tests.
    common::ApplyLanguage(common::Language::Chinese);
    EXPECT_TRUE(files[0].contains("注册")) << files[0].toStdString();
    // Without stamps, the English run's file equals the Chinese run's, because the file always
    // gets the Chinese text.
    EXPECT_EQ(withoutStamps(files[1]), withoutStamps(files[0]));
    EXPECT_TRUE(withoutStamps(shown[0]).contains("注册")) << shown[0].toStdString();
    EXPECT_FALSE(withoutStamps(shown[1]).contains("注册")) << shown[1].toStdString();
    EXPECT_NE(withoutStamps(shown[1]), withoutStamps(shown[0]));
}

TEST_F(LogsTest, saveAndClearOnEmptyViewsCreatesNoFile) {
    // Saving and clearing two empty views must leave the Info folder empty and the views
    // unchanged.
    window->PM_SaveInfoClick();
    window->PM_SaveCommDataClick();
    EXPECT_TRUE(QDir(dataDir + "/Info").isEmpty());
    EXPECT_TRUE(window->resultLog()->isEmpty());
    EXPECT_TRUE(window->commDataLog()->isEmpty());
}

TEST_F(LogsTest, saveAndClearAppendsTheTextThenEmptiesTheView) {
    window->AddResultLine("一", true);
    // Triggering the view's save action takes the same path as the context-menu item.
    window->resultLog()->saveAction()->trigger();
    window->AddResultLine("二", true);
    window->resultLog()->saveAction()->trigger();
    EXPECT_TRUE(window->resultLog()->isEmpty());
    const QStringList lines = ReadGbk(infoFile(common::kResultLogSuffix)).split("\r\n");
    // Each save appends its line, a line end and a blank line. "一", "", "二", "" and the empty tail
    // make five parts.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].endsWith("】  一"));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_TRUE(lines[2].endsWith("】  二"));
}

// A folder standing where the spill file belongs makes every write fail (also for root).
TEST_F(LogsTest, unwritableSpillKeepsTheViewReportsOnceAndRetries) {
    // A folder made at the spill path makes opening that path as a file fail.
    const QString spill = infoFile(common::kResultSpillSuffix);
    ASSERT_TRUE(QDir().mkpath(spill));
    for (int i = 1; i <= 21; ++i) window->AddResultLine(QStringLiteral("行%1").arg(i), true);
    // After a failed spill, the view keeps all 21 lines instead of being cleared.
    EXPECT_EQ(window->resultLog()->lineCount(), 21);
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
    // The failure message names the path that could not be written.
    EXPECT_TRUE(statusText().contains(spill)) << statusText().toStdString();

    // Overwriting the status line makes a repeated failure report visible.
    window->ShowStatus(true, "其他消息");
    // Past 20 lines, every new line tries the spill again. It fails again, and the view keeps
    // growing.
    window->AddResultLine("行22", true);
    EXPECT_EQ(window->resultLog()->lineCount(), 22);
    EXPECT_EQ(statusText(), "    其他消息");  // reported once until a write succeeds

    ASSERT_TRUE(QDir(spill).removeRecursively());
    // With the folder gone, the next line spills all 23 lines at once, and the view empties.
    window->AddResultLine("行23", true);
    EXPECT_TRUE(window->resultLog()->isEmpty());
    const QStringList lines = ReadGbk(spill).split("\r\n");
    // 23 lines plus the blank line end and the empty tail give 25 parts.
    ASSERT_EQ(lines.size(), 25);
    EXPECT_TRUE(lines[22].endsWith("】  行23"));

    // After a success the next failure is reported again.
    ASSERT_TRUE(QFile::remove(spill));
    // Writes fail again here. Because a write succeeded in between, this failure is shown on the
    // status line once more.
    ASSERT_TRUE(QDir().mkpath(spill));
    for (int i = 1; i <= 21; ++i) window->AddResultLine("x", true);
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
}

TEST_F(LogsTest, unwritableSaveKeepsTheView) {
    // A folder at the save-and-clear file's path makes the save fail.
    ASSERT_TRUE(QDir().mkpath(infoFile(common::kResultLogSuffix)));
    window->AddResultLine("保留", true);
    window->PM_SaveInfoClick();
    // A failed save leaves the line in the view and reports in the failure colour.
    EXPECT_EQ(window->resultLog()->lineCount(), 1);
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
}

}  // namespace
}  // namespace qor::test
