// The ADC feature in the real window: the page and its grids, the single read, the periodic
// reading's guard, period and lock on other controls, and the bytes of the ADC log.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include "bms/adc_readings.h"
#include "common/csv_writer.h"
#include "common/text_codec.h"
#include "support/frames.h"
#include "support/test_files.h"
#include "widgets/colours.h"
#include "widgets/control_names.h"
#include "window_fixture.h"

namespace qor::test {
namespace {

// A 0x84 answer with these counts.
Bytes AdcAnswer(const bms::AdcCounts& counts) {
    Bytes payload{0};
    const auto encoded = bms::EncodeAdc(counts);
    payload.insert(payload.end(), encoded.begin(), encoded.end());
    return ResponseFrame(0, 0x84, payload);
}

bms::AdcCounts Counts(std::uint16_t first) {
    bms::AdcCounts counts{};
    for (std::size_t k = 0; k < counts.size(); ++k)
        counts[k] = static_cast<std::uint16_t>(first + 7 * k);
    return counts;
}

class AdcPageTest : public WindowFixture {
  protected:
    void SetUp() override {
        WindowFixture::SetUp();
        start();
        grid = [this](const char* name) { return window->findChild<QTableWidget*>(name); };
        box = window->findChild<QCheckBox*>("CB_AutoReadADC");
        interval = window->findChild<QLineEdit*>("CB_AutoReadADCInterval");
        timer = window->findChild<QTimer*>("Timer2");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(interval, nullptr);
        ASSERT_NE(timer, nullptr);
    }
    void receive(const Bytes& frame) { window->session().ReceiveData(frame.data(), frame.size()); }
    void logIn() { window->session().state.LoggedIn = true; }
    QString logPath() const { return bms::AdcLogPath(dataDir, QDate::currentDate()); }
    QString cell(const char* name, int row, int column) {
        return grid(name)->item(row, column)->text();
    }
    // Every name of the lock that this window has, with its enabled state.
    std::vector<std::pair<std::string_view, bool>> lockStates() {
        std::vector<std::pair<std::string_view, bool>> states;
        for (const widgets::ControlName& control : widgets::kAdcReadLocked) {
            const QString name =
                QString::fromLatin1(control.name.data(), qsizetype(control.name.size()));
            if (auto* widget = window->findChild<QWidget*>(name))
                states.emplace_back(control.name, widget->isEnabled());
        }
        return states;
    }

    std::function<QTableWidget*(const char*)> grid;
    QCheckBox* box = nullptr;
    QLineEdit* interval = nullptr;
    QTimer* timer = nullptr;
};

TEST_F(AdcPageTest, pageHoldsTheGridsAndControlsAndIsHiddenAtStartUp) {
    QWidget* page = window->page("TS_TADC");
    ASSERT_NE(page, nullptr);
    const int index = window->pageControl()->indexOf(page);
    EXPECT_EQ(window->pageControl()->tabText(index), "    ADC参数    ");
    EXPECT_FALSE(window->pageControl()->isTabVisible(index));

    const struct {
        const char* name;
        int columns;
        int rows;
    } grids[] = {{"SG_VADC", 10, 4}, {"SG_CADC", 3, 2}, {"SG_TADC", 9, 2}};
    for (const auto& g : grids) {
        ASSERT_NE(grid(g.name), nullptr) << g.name;
        EXPECT_EQ(grid(g.name)->columnCount(), g.columns) << g.name;
        EXPECT_EQ(grid(g.name)->rowCount(), g.rows) << g.name;
        EXPECT_EQ(grid(g.name)->editTriggers(), QAbstractItemView::NoEditTriggers) << g.name;
        EXPECT_TRUE(page->isAncestorOf(grid(g.name))) << g.name;
    }
    EXPECT_EQ(cell("SG_VADC", 0, 1), "端口电压");
    EXPECT_EQ(cell("SG_VADC", 2, 9), "第【16】个电压");
    EXPECT_EQ(cell("SG_CADC", 0, 2), "放电电流");
    EXPECT_EQ(cell("SG_TADC", 1, 0), "采样值");
    EXPECT_EQ(grid("SG_TADC")->item(1, 3)->textAlignment(), Qt::AlignCenter);

    EXPECT_EQ(window->findChild<QPushButton*>("B_ReadADC")->text(), "查询ADC");
    EXPECT_EQ(box->text(), "自动查询");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(interval->text(), "1");
    EXPECT_FALSE(timer->isActive());
}

TEST_F(AdcPageTest, answerFillsTheCellsAndWithoutPeriodicReadingLogsNothing) {
    logIn();
    bms::AdcCounts counts = Counts(100);
    counts[0] = 13330;
    counts[16] = 65535;
    receive(AdcAnswer(counts));
    EXPECT_EQ(cell("SG_VADC", 1, 1), "13330");
    EXPECT_EQ(cell("SG_VADC", 1, 2), QString::number(counts[1]));
    EXPECT_EQ(cell("SG_VADC", 3, 2), QString::number(counts[9]));
    EXPECT_EQ(cell("SG_VADC", 3, 9), "65535");
    EXPECT_EQ(cell("SG_VADC", 3, 1), "");
    EXPECT_EQ(cell("SG_CADC", 1, 1), QString::number(counts[17]));
    EXPECT_EQ(cell("SG_CADC", 1, 2), QString::number(counts[18]));
    EXPECT_EQ(cell("SG_TADC", 1, 1), QString::number(counts[19]));
    EXPECT_EQ(cell("SG_TADC", 1, 8), QString::number(counts[26]));
    EXPECT_FALSE(QFile::exists(logPath()));

    // A shorter answer is refused by the validator: the cells keep their values.
    Bytes shortPayload{0};
    shortPayload.resize(1 + 2 * 26, 0x11);
    receive(ResponseFrame(0, 0x84, shortPayload));
    EXPECT_EQ(cell("SG_VADC", 1, 1), "13330");
}

TEST_F(AdcPageTest, readButtonNeedsTheLoginAndSendsTheAdcRequest) {
    auto* read = window->findChild<QPushButton*>("B_ReadADC");
    read->click();
    EXPECT_EQ(statusText(), "    尚未注册，请先注册后通讯...");
    EXPECT_EQ(window->session().state.LastCommandCode, 0);
    logIn();
    read->click();
    EXPECT_EQ(window->session().state.LastCommandCode, 0x04);
}

TEST_F(AdcPageTest, tickingBeforeLoginIsRefusedAndChangesNothing) {
    const auto before = lockStates();
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(statusText(), "    尚未连接，无法自动查询！");
    EXPECT_EQ(statusColour(), widgets::kFailureColour);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(lockStates(), before);
    EXPECT_FALSE(QFile::exists(logPath()));
}

TEST_F(AdcPageTest, periodComesFromTheEditAndTheFirstRequestWaitsOneInterval) {
    logIn();
    const struct {
        const char* text;
        int ms;  // 0: the timer does not run
    } cases[] = {{"1", 1000}, {"3", 3000}, {"abc", 10000}, {"", 10000}, {"0", 0}, {"-2", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        interval->setText(QString::fromLatin1(c.text));
        window->session().state.LastCommandCode = 0;
        box->click();
        ASSERT_TRUE(box->isChecked());
        EXPECT_EQ(timer->isActive(), c.ms > 0);
        if (c.ms > 0) {
            EXPECT_EQ(timer->interval(), c.ms);
        }
        EXPECT_EQ(window->session().state.LastCommandCode, 0) << "nothing is sent at the tick";
        box->click();
        EXPECT_FALSE(timer->isActive());
    }
}

TEST_F(AdcPageTest, runningReadingLocksTheOtherControlsUntilUnticked) {
    logIn();
    const auto before = lockStates();
    ASSERT_EQ(before.size(), widgets::kAdcReadLocked.size()) << "every locked name exists";

    box->click();
    for (const auto& [name, enabled] : lockStates()) EXPECT_FALSE(enabled) << name;
    EXPECT_TRUE(box->isEnabled()) << "the box stays to stop the reading";

    box->click();
    for (const auto& [name, enabled] : lockStates()) EXPECT_TRUE(enabled) << name;
    EXPECT_TRUE(box->isEnabled());
}

TEST_F(AdcPageTest, logGetsTheHeaderOnceAndOneLinePerAnswer) {
    logIn();
    box->click();
    ASSERT_TRUE(QFile::exists(logPath()));
    const QByteArray header = common::CsvLine(bms::AdcLogHeader());
    EXPECT_EQ(ReadBytes(logPath()), header) << "the header is written when the file is made";

    const bms::AdcCounts first = Counts(1000);
    receive(AdcAnswer(first));
    const bms::AdcCounts second = Counts(2000);
    receive(AdcAnswer(second));
    box->click();
    EXPECT_EQ(OpenHandleCount(logPath()), 0) << "unticking closes the log";

    // A period later the same day appends to the same file without a second header.
    box->click();
    const bms::AdcCounts third = Counts(3000);
    receive(AdcAnswer(third));
    box->click();
    receive(AdcAnswer(Counts(4000)));  // after the period: shown, not logged
    EXPECT_EQ(cell("SG_VADC", 1, 1), "4000");

    const QStringList lines =
        common::FromGbk(ReadBytes(logPath())).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0] + "\r\n", common::FromGbk(header));
    const bms::AdcCounts* expected[] = {&first, &second, &third};
    for (int i = 0; i < 3; ++i) {
        const QStringList fields = lines[i + 1].split(',');
        ASSERT_EQ(fields.size(), 29) << "28 fields, each followed by a comma";
        EXPECT_TRUE(fields.last().isEmpty());
        EXPECT_TRUE(QTime::fromString(fields[0], "HH:mm:ss").isValid()) << fields[0].toStdString();
        for (std::size_t k = 0; k < bms::kAdcCount; ++k)
            EXPECT_EQ(fields[int(k) + 1], QString::number((*expected[i])[k])) << i << " " << k;
    }
    EXPECT_TRUE(ReadBytes(logPath()).endsWith(",\r\n"));
}

TEST_F(AdcPageTest, logThatCannotBeOpenedIsReportedAndReadingGoesOn) {
    struct Case {
        const char* name;
        void (*block)(const QString& dataDir, const QString& path);
        const char* status;
    };
    const Case cases[] = {
        {"a folder where the file belongs",
         [](const QString&, const QString& path) { QDir().mkpath(path); },
         "打开数据记录文件出错！"},
        {"a file where the ADC folder belongs",
         [](const QString& dir, const QString&) {
             QDir(dir + "/ADC").removeRecursively();
             WriteBytes(dir + "/ADC", "not a folder");
         },
         "创建ADC记录文件出错！"},
    };
    logIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.block(dataDir, logPath());
        box->click();
        ASSERT_TRUE(box->isChecked());
        EXPECT_EQ(statusText(), "    " + QString::fromUtf8(c.status));
        EXPECT_EQ(statusColour(), widgets::kFailureColour);
        EXPECT_TRUE(timer->isActive());
        receive(AdcAnswer(Counts(500)));
        EXPECT_EQ(cell("SG_VADC", 1, 1), "500");
        EXPECT_FALSE(QFileInfo(logPath()).isFile());
        box->click();
    }
}

TEST_F(AdcPageTest, portLostAndShutDownEndTheReadingAndCloseTheLog) {
    logIn();
    box->click();
    ASSERT_EQ(OpenHandleCount(logPath()), 1);
    window->commPortLost(QStringLiteral("device gone"));
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(OpenHandleCount(logPath()), 0);
    for (const auto& [name, enabled] : lockStates()) EXPECT_TRUE(enabled) << name;
    logIn();
    receive(AdcAnswer(Counts(700)));
    EXPECT_EQ(cell("SG_VADC", 1, 1), "700");
    EXPECT_EQ(ReadBytes(logPath()), common::CsvLine(bms::AdcLogHeader())) << "only the header";

    logIn();
    box->click();
    ASSERT_EQ(OpenHandleCount(logPath()), 1);
    window->FormClose();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(OpenHandleCount(logPath()), 0);
}

}  // namespace
}  // namespace qor::test
