// The ADC feature on a test host: the single read, the 0x84 answer into the grids, the periodic
// reading's period and the bytes of the ADC log.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "bms/adc_feature.h"
#include "bms/adc_readings.h"
#include "common/csv_writer.h"
#include "common/text_codec.h"
#include "support/frames.h"
#include "support/test_files.h"
#include "support/test_host.h"

namespace qor::test {
namespace {

// A 0x84 answer with these counts.
Bytes AdcAnswer(const bms::AdcCounts& counts) {
    // Status byte 0 followed by the encoded counts, framed with address 0 and command 0x84.
    Bytes payload{0};
    const auto encoded = bms::EncodeAdc(counts);
    payload.insert(payload.end(), encoded.begin(), encoded.end());
    return ResponseFrame(0, 0x84, payload);
}

// Each count is first plus 7 per index. For example, Counts(100) gives counts[1] = 107 and
// counts[9] = 163, so a count shown in a neighbour's cell is caught.
bms::AdcCounts Counts(std::uint16_t first) {
    bms::AdcCounts counts{};
    for (std::size_t k = 0; k < counts.size(); ++k)
        counts[k] = static_cast<std::uint16_t>(first + 7 * k);
    return counts;
}

// Installs only the ADC feature on the test host and finds its box, interval edit and Timer2; if
// any of them is missing, each test stops in SetUp.
class AdcFeatureTest : public testing::Test {
  protected:
    void SetUp() override {
        host.install(&bms::MakeAdcFeature);
        host.startUp();
        box = host.control<QCheckBox>("CB_AutoReadADC");
        interval = host.control<QLineEdit>("CB_AutoReadADCInterval");
        timer = host.control<QTimer>("Timer2");
        ASSERT_NE(box, nullptr);
        ASSERT_NE(interval, nullptr);
        ASSERT_NE(timer, nullptr);
    }
    QTableWidget* grid(const char* name) const { return host.control<QTableWidget>(name); }
    void receive(const Bytes& frame) { host.receive(frame); }
    void logIn() { host.session().state.LoggedIn = true; }
    // Today's log in the host's data folder, the file the feature writes while the box is ticked.
    QString logPath() const { return bms::AdcLogPath(host.dataDir(), QDate::currentDate()); }
    // The item must exist at that cell, since item() returns null for an empty one.
    QString cell(const char* name, int row, int column) {
        return grid(name)->item(row, column)->text();
    }

    TestHost host;
    QCheckBox* box = nullptr;
    QLineEdit* interval = nullptr;
    QTimer* timer = nullptr;
};

TEST_F(AdcFeatureTest, answerFillsTheCellsAndWithoutPeriodicReadingLogsNothing) {
    logIn();
    bms::AdcCounts counts = Counts(100);
    counts[0] = 13330;
    counts[16] = 65535;
    receive(AdcAnswer(counts));
    // Count 0 lands in row 1, column 1 of SG_VADC, counts 1 to 8 follow along row 1, and counts 9
    // to 16 fill row 3 from column 2, so row 3, column 1 stays empty.
    EXPECT_EQ(cell("SG_VADC", 1, 1), "13330");
    EXPECT_EQ(cell("SG_VADC", 1, 2), QString::number(counts[1]));
    EXPECT_EQ(cell("SG_VADC", 3, 2), QString::number(counts[9]));
    EXPECT_EQ(cell("SG_VADC", 3, 9), "65535");
    EXPECT_EQ(cell("SG_VADC", 3, 1), "");
    EXPECT_EQ(cell("SG_CADC", 1, 1), QString::number(counts[17]));
    EXPECT_EQ(cell("SG_CADC", 1, 2), QString::number(counts[18]));
    EXPECT_EQ(cell("SG_TADC", 1, 1), QString::number(counts[19]));
    EXPECT_EQ(cell("SG_TADC", 1, 8), QString::number(counts[26]));
    // With the box unticked an answer is only shown, and no log file is made.
    EXPECT_FALSE(QFile::exists(logPath()));

    // A shorter answer is refused by the validator: the cells keep their values.
    Bytes shortPayload{0};
    // 53 bytes: the status and 26 counts, one count short of the 27 a full answer carries.
    shortPayload.resize(1 + 2 * 26, 0x11);
    receive(ResponseFrame(0, 0x84, shortPayload));
    EXPECT_EQ(cell("SG_VADC", 1, 1), "13330");
}

TEST_F(AdcFeatureTest, readButtonNeedsTheLoginAndSendsTheAdcRequest) {
    auto* read = host.control<QPushButton>("B_ReadADC");
    read->click();
    // Before login the click is refused with this status, and LastCommandCode stays 0; after login
    // the request goes out with code 0x04.
    EXPECT_EQ(host.statusText(), "尚未注册，请先注册后通讯...");
    EXPECT_EQ(host.session().state.LastCommandCode, 0);
    logIn();
    read->click();
    EXPECT_EQ(host.session().state.LastCommandCode, 0x04);
}

TEST_F(AdcFeatureTest, periodComesFromTheEditAndTheFirstRequestWaitsOneInterval) {
    logIn();
    const struct {
        const char* text;
        // A value of 0 marks a case where the timer must stay stopped.
        int ms;  // 0: the timer does not run
    } cases[] = {{"1", 1000}, {"3", 3000}, {"abc", 10000}, {"", 10000}, {"0", 0}, {"-2", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        interval->setText(QString::fromLatin1(c.text));
        // Reset before ticking, so any request sent at the tick would show.
        host.session().state.LastCommandCode = 0;
        box->click();
        ASSERT_TRUE(box->isChecked());
        EXPECT_EQ(timer->isActive(), c.ms > 0);
        if (c.ms > 0) {
            EXPECT_EQ(timer->interval(), c.ms);
        }
        // The first request waits for the first timeout, one interval after ticking.
        EXPECT_EQ(host.session().state.LastCommandCode, 0) << "nothing is sent at the tick";
        // Unticking stops the timer, so the next case starts from an unticked box.
        box->click();
        EXPECT_FALSE(timer->isActive());
    }
}

TEST_F(AdcFeatureTest, logGetsTheHeaderOnceAndOneLinePerAnswer) {
    logIn();
    // Ticking opens the log, and a new file gets the header before any answer arrives.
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
    // After unticking, an answer still updates the grid but adds no line.
    receive(AdcAnswer(Counts(4000)));  // after the period: shown, not logged
    EXPECT_EQ(cell("SG_VADC", 1, 1), "4000");

    const QStringList lines =
        common::FromGbk(ReadBytes(logPath())).split("\r\n", Qt::SkipEmptyParts);
    // The header plus one line each for first, second and third; the fourth answer left none.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0] + "\r\n", common::FromGbk(header));
    const bms::AdcCounts* expected[] = {&first, &second, &third};
    for (int i = 0; i < 3; ++i) {
        const QStringList fields = lines[i + 1].split(',');
        // The time and the 27 counts make 28 fields, each followed by a comma, so split gives 29
        // with an empty last part.
        ASSERT_EQ(fields.size(), 29) << "28 fields, each followed by a comma";
        EXPECT_TRUE(fields.last().isEmpty());
        EXPECT_TRUE(QTime::fromString(fields[0], "HH:mm:ss").isValid()) << fields[0].toStdString();
        for (std::size_t k = 0; k < bms::kAdcCount; ++k)
            EXPECT_EQ(fields[int(k) + 1], QString::number((*expected[i])[k])) << i << " " << k;
    }
    EXPECT_TRUE(ReadBytes(logPath()).endsWith(",\r\n"));
}

TEST_F(AdcFeatureTest, logThatCannotBeOpenedIsReportedAndReadingGoesOn) {
    struct Case {
        const char* name;
        void (*block)(const QString& dataDir, const QString& path);
        const char* status;
    };
    // A folder at the file's path makes opening fail, and a plain file named ADC makes creating
    // fail; each failure has its own status text.
    const Case cases[] = {
        {"a folder where the file belongs",
         [](const QString&, const QString& path) { QDir().mkpath(path); },
         "打开数据记录文件出错！"},
        {"a file where the ADC folder belongs",
         [](const QString& dir, const QString&) {
             // The ADC folder, including any folder left by the first case, is removed so the file
             // can take its name.
             QDir(dir + "/ADC").removeRecursively();
             WriteBytes(dir + "/ADC", "not a folder");
         },
         "创建ADC记录文件出错！"},
    };
    logIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.block(host.dataDir(), logPath());
        box->click();
        ASSERT_TRUE(box->isChecked());
        EXPECT_EQ(host.statusText(), QString::fromUtf8(c.status));
        EXPECT_FALSE(host.statusSuccess());
        // A log that failed still leaves the timer running and the answers shown; only the logging
        // is lost.
        EXPECT_TRUE(timer->isActive());
        receive(AdcAnswer(Counts(500)));
        EXPECT_EQ(cell("SG_VADC", 1, 1), "500");
        EXPECT_FALSE(QFileInfo(logPath()).isFile());
        // Unticked so the next case starts from an unticked box.
        box->click();
    }
}

}  // namespace
}  // namespace qor::test
