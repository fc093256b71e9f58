// The command line writes the window's files byte for byte: the same module read by the
// window (then TB_Save) and by `qorbms read ... -o` gives identical .bms and .kb files.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <sstream>

#include "cli/commands.h"
#include "module_window_fixture.h"
#include "support/test_files.h"

namespace qor::test {
namespace {

// Each test starts with a module holding known parameters and a known calibration block, a
// logged-in window and a fresh folder for the files both sides write.
class CliFilesE2eTest : public ModuleWindowFixture {
  protected:
    void SetUp() override {
        ModuleWindowFixture::SetUp();
        bms::ParameterValues values{};
        // The parameters run 2900, 2907, 2914, …, so a value saved under the wrong name changes
        // the file.
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = 2900 + 7 * int(i);
        // One negative parameter checks that both sides write negative numbers the same way.
        values[29] = -80000;
        bms::KbBlock block;
        block.voltageK.fill(10012);
        // 40000 does not fit a signed 16-bit value: 40000 − 65536 = −25536, which the calibration
        // test expects to find in both .kb files.
        block.voltageK[3] = 40000;
        block.charge = {10100, -12, 10200, 7};
        block.discharge = {9900, 25, 9800, -3};
        block.temperatureK.fill(10000);
        block.temperatureK[0] = 9950;
        module->withState([&](sim::ModuleState& s) {
            s.parameters = values;
            s.kbBlock = block;
        });
        click("TB_COMSwitch");
        click("TB_LOG");
        ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn(); }, kAnswerWaitMs));
        dir = FreshQDir("files");
    }

    // The window reads with `button`, waits for `cell` to fill, and saves on `page`.
    void windowSaves(const char* button, const char* grid, int row, int column, const char* page,
                     const QString& file) {
        QTest::mouseClick(window->findChild<QPushButton*>(button), Qt::LeftButton);
        auto* table = window->findChild<QTableWidget*>(grid);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !table->item(row, column)->text().isEmpty(); }, 3000));
        window->showPage(window->page(page));
        // The queued name answers the save dialog, so TB_SaveClick writes the shown page to `file`
        // without a prompt.
        prompts.fileAnswers.push_back(file);
        window->TB_SaveClick();
        ASSERT_TRUE(QFile::exists(file));
    }

    int cli(std::vector<std::string> args) {
        // Resetting the window is what frees the port, so every window save has to come before the
        // first command-line run.
        window.reset();  // the window's port closes; the command line opens it
        args.insert(args.end(), {"--port", module->devicePath(), "--baud", "115200"});
        std::vector<char*> argv;
        // `args` is taken by value and holds the strings alive, so the char pointers stay valid
        // for the whole call.
        for (std::string& a : args) argv.push_back(a.data());
        std::ostringstream out;
        std::ostringstream err;
        const int status = cli::RunModuleVerb(static_cast<int>(argv.size()), argv.data(), out, err);
        // The command line's error text is shown when the run does not end with status 0.
        EXPECT_EQ(status, 0) << err.str();
        return status;
    }

    QString dir;
};

TEST_F(CliFilesE2eTest, parameterFileIsTheWindows) {
    windowSaves("B_ReadBMS", "SG_TBMS", 0, 1, "TS_TBMS", dir + "/window.bms");
    cli({"read", "params", "-o", (dir + "/cli.bms").toStdString()});
    EXPECT_EQ(ReadBytes(dir + "/cli.bms"), ReadBytes(dir + "/window.bms"));
}

TEST_F(CliFilesE2eTest, calibrationFileIsTheWindows) {
    windowSaves("B_ReadKB", "SG_VKB", 1, 3, "TS_Adjust", dir + "/window.kb");
    cli({"read", "kb", "-o", (dir + "/cli.kb").toStdString()});
    EXPECT_EQ(ReadBytes(dir + "/cli.kb"), ReadBytes(dir + "/window.kb"));
    EXPECT_TRUE(ReadBytes(dir + "/cli.kb").contains("\t-25536\t"));
}

TEST_F(CliFilesE2eTest, historyFilesAreTheWindows) {
    module->withState([](sim::ModuleState& s) {
        s.historyCount = 12;
        // Both history lists get several records, so the comparison covers more than one line per
        // file.
        s.autoRecordCount = 7;
    });
    const struct {
        const char* read;
        const char* success;
        const char* save;
        const char* file;
    } pages[] = {
        {"GetHisAlarm", "历史告警记录查询成功!", "SaveHisAlarm", "/window-history.csv"},
        {"GetAutoTSBSData", "自动保存TSBS记录查询成功!", "SaveAutoTSBSData", "/window-auto.csv"},
    };
    for (const auto& p : pages) {
        QTest::mouseClick(window->findChild<QPushButton*>(p.read), Qt::LeftButton);
        // The window reads history in many answers, so the success message can take up to eight
        // seconds to appear.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return prompts.texts(ScriptedPrompts::Kind::Message).contains(p.success); },
            8000))
            << p.read;
        prompts.fileAnswers.push_back(dir + p.file);
        QTest::mouseClick(window->findChild<QPushButton*>(p.save), Qt::LeftButton);
        ASSERT_TRUE(QFile::exists(dir + p.file)) << p.save;
    }
    // This run resets the window; the second run below passes the same port and baud arguments
    // itself.
    cli({"history", "-o", (dir + "/cli-history.csv").toStdString()});
    EXPECT_EQ(ReadBytes(dir + "/cli-history.csv"), ReadBytes(dir + "/window-history.csv"));
    std::vector<std::string> args{"history", "--auto-saved", "-o",
                                  (dir + "/cli-auto.csv").toStdString()};
    args.insert(args.end(), {"--port", module->devicePath(), "--baud", "115200"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream out, err;
    ASSERT_EQ(cli::RunModuleVerb(static_cast<int>(argv.size()), argv.data(), out, err), 0)
        << err.str();
    EXPECT_EQ(ReadBytes(dir + "/cli-auto.csv"), ReadBytes(dir + "/window-auto.csv"));
}

}  // namespace
}  // namespace qor::test
