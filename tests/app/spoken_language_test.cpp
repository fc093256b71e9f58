// The texts the tool composes follow the language where a person reads them, and stay Chinese
// where a file gets them: record modes and status names, exit reasons, the log views.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTextBlock>
#include <QTranslator>
#include <string>

#include "bms/run_history.h"
#include "common/language.h"
#include "common/tr.h"
#include "records/record_csv.h"
#include "records/record_log.h"
#include "records/record_model.h"
#include "records/record_texts.h"
#include "support/test_dirs.h"
#include "support/test_files.h"
#include "telemetry/status_bits.h"
#include "widgets/log_view.h"

namespace qor::test {
namespace {

using common::Language;

bool HasCjk(const QString& text) {
    static const QRegularExpression cjk(
        QStringLiteral("[\\x{3000}-\\x{303F}\\x{4E00}-\\x{9FFF}\\x{FF00}-\\x{FFEF}]"));
    return text.contains(cjk);
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

class SpokenLanguageTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(common::ApplyLanguage(Language::English)); }
    void TearDown() override { common::ApplyLanguage(Language::Chinese); }
};

// A name missing from the translation tools' list would stay Chinese in the English window.
TEST_F(SpokenLanguageTest, everyStatusNameModeAndExitReasonHasItsEnglish) {
    std::vector<std::pair<const char*, std::string>> texts;
    for (const auto& row : telemetry::ProtectionNameTable) texts.emplace_back("p", row.name);
    for (const auto& row : telemetry::FaultNameTable) texts.emplace_back("f", row.name);
    for (const auto& row : telemetry::StateNameTable) texts.emplace_back("s", row.name);
    for (const std::uint32_t word : {1u << 25, 1u << 31})
        texts.emplace_back("undefined bit",
                           telemetry::BitNames(telemetry::FaultNameTable, word, common::TrUtf8));
    for (const std::int32_t reason : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 255, -1})
        texts.emplace_back("exit", common::TrUtf8("records", bms::ExitReasonText(reason)));
    texts.emplace_back("off", records::LongStatusText(0, 0, common::TrUtf8));
    for (const auto& [what, text] : texts) {
        const std::string shown = telemetry::NameText(text, common::TrUtf8);
        EXPECT_FALSE(HasCjk(Utf8(shown))) << what << ": " << text;
        EXPECT_FALSE(shown.empty()) << what;
    }
}

// The blanks that separate concatenated names stay outside the translation.
TEST_F(SpokenLanguageTest, translatedNamesKeepTheirTrailingBlanks) {
    struct Case {
        std::string_view name;
        std::string expected;
    };
    const Case cases[] = {
        {"Pack过压保护   ", common::TrUtf8("status", "Pack过压保护") + "   "},
        {"IC休眠失败", common::TrUtf8("status", "IC休眠失败")},
        {"  ", "  "},
    };
    for (const Case& c : cases) EXPECT_EQ(telemetry::NameText(c.name, common::TrUtf8), c.expected);
    EXPECT_EQ(telemetry::NameText("Pack过压保护   ", nullptr), "Pack过压保护   ");
}

records::HistoryRecord Episode(std::uint32_t mode, std::uint32_t protection, std::uint32_t fault) {
    records::HistoryRecord r;
    r.start = {2024, 3, 2, 5, 9, 7, 0};
    r.end = {2024, 3, 2, 5, 10, 0, 0};
    r.mode = mode;
    r.current = -12345;
    r.voltage = 51200;
    r.capacity = 100000;
    r.protection = protection;
    r.fault = fault;
    r.temperature = 25;
    return r;
}

// The same records in both languages: the grid's mode and status cells follow the language,
// the CSV file is the same, byte for byte, with the Chinese texts.
TEST_F(SpokenLanguageTest, recordGridFollowsTheLanguageWhileItsCsvFileStaysChinese) {
    records::RecordBatch<records::HistoryRecord> batch;
    batch.header = {3, 3, 3};
    batch.count = 3;
    batch.records[0] = Episode(2, 0b101, 0b10);  // discharge, two protections and a fault
    batch.records[1] = Episode(0, 0, 0);         // idle, switched off
    batch.records[2] = Episode(4, 0, 1u << 20);  // full, an undefined fault bit
    records::HistoryLog log;
    log.apply(batch, records::HistoryForm::Long);
    records::RecordGridModel model(log, {});

    const QString dir = QString::fromStdString(FreshDir("csv").string());
    QByteArray files[2];
    QStringList cells[2];
    for (int i = 0; i < 2; ++i) {
        common::ApplyLanguage(i == 0 ? Language::Chinese : Language::English);
        for (int row = 0; row < 3; ++row)
            for (const int column : {3, 7})
                cells[i] << model.data(model.index(row, column)).toString();
        const QString file = dir + QStringLiteral("/%1.csv").arg(i);
        ASSERT_EQ(records::SaveRecordCsv(file, log), records::CsvSaveResult::Written);
        files[i] = ReadBytes(file);
    }
    EXPECT_EQ(cells[0], (QStringList{"放电", "Pack过压保护   Cell过压保护   温度传感器故障  ",
                                     "空闲", "关机", "满充", " 未定义位20  "}));
    for (const QString& cell : cells[1]) EXPECT_FALSE(HasCjk(cell)) << cell.toStdString();
    EXPECT_TRUE(cells[1][1].endsWith(QStringLiteral("  "))) << "the names' blanks stay";
    EXPECT_EQ(cells[1][5], QStringLiteral(" ") + common::Tr("status", "未定义位") + "20  ");
    EXPECT_FALSE(files[0].isEmpty());
    EXPECT_EQ(files[0], files[1]);
}

// A line in two forms: the view shows one, its file gets the other; a line of one form gives
// the same to both.
TEST(LogViewForms, theViewShowsTheShownFormAndTheFileGetsTheFileForm) {
    widgets::LogView view(QStringLiteral("RE_Info"), QString());
    view.appendLine(
        common::LogLine{QStringLiteral("【t】  注册成功！"), QStringLiteral("【t】  Login OK")},
        Qt::green);
    view.appendLine(QStringLiteral("【t】模块消息"), Qt::green);
    view.appendLine(common::ResultLogLine(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)), u"读取失败",
                                          u"Read failed"),
                    Qt::red);
    ASSERT_EQ(view.lineCount(), 3);
    EXPECT_EQ(view.document()->findBlockByNumber(0).text(), "【t】  Login OK");
    EXPECT_EQ(view.document()->findBlockByNumber(2).text(), "【2024-01-02 03:04:05】  Read failed");
    EXPECT_EQ(view.logText(),
              "【t】  注册成功！\n【t】模块消息\n【2024-01-02 03:04:05】  读取失败\n");

    view.clear();
    view.appendLine(QStringLiteral("next"), Qt::green);
    EXPECT_EQ(view.logText(), "next\n") << "no file form outlives the cleared view";
}

}  // namespace
}  // namespace qor::test
