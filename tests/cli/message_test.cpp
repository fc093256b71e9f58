// A message of the command line: told in the run's language, written with its Chinese source
// texts, its arguments filled once.
#include <gtest/gtest.h>

#include "cli/message.h"
#include "cli/module_link.h"
#include "common/language.h"
#include "common/tr.h"

namespace qor::cli {
namespace {

class MessageTest : public testing::Test {
  protected:
    void TearDown() override { common::ApplyLanguage(common::Language::Chinese); }
};

TEST_F(MessageTest, isShownInTheRunsLanguageAndKeepsItsSourceForFiles) {
    Message m(QOR_TEXT("cli", "%1 上 %3 ms 内没有对 %2 的应答"),
              {std::string("/dev/ttyUSB0"), RequestName(0x03), 300});
    m += Message(QOR_TEXT("cli", "；%2 条记录中的 %1 条在 %3 中"), {5, 12, "h.partial.csv"});
    const std::string chinese =
        "/dev/ttyUSB0 上 300 ms 内没有对 查询遥测 (0x03) 的应答；12 条记录中的 5 条在 "
        "h.partial.csv 中";
    EXPECT_EQ(m.shown(), chinese);
    EXPECT_EQ(m.source(), chinese);
    ASSERT_TRUE(common::ApplyLanguage(common::Language::English));
    EXPECT_EQ(m.shown(),
              "no answer on /dev/ttyUSB0 to telemetry query (0x03) within 300 ms; 5 of 12 records "
              "are in h.partial.csv");
    EXPECT_EQ(m.source(), chinese) << "a file gets the Chinese whatever the run's language";
}

// A path or a system's reason holding "%2" is put in as it is, never filled again.
TEST_F(MessageTest, argumentsAreFilledOnceAndPlainTextStaysUntouched) {
    const Message m(QOR_TEXT("cli", "无法写入 %1：%2"), {std::string("/tmp/a%2b"), "disk %1 full"});
    EXPECT_EQ(m.source(), "无法写入 /tmp/a%2b：disk %1 full");
    ASSERT_TRUE(common::ApplyLanguage(common::Language::English));
    EXPECT_EQ(m.shown(), "cannot write /tmp/a%2b: disk %1 full");
    EXPECT_EQ(Message("%1 plain").shown(), "%1 plain");
    EXPECT_EQ(Message::Marked("protocol", "成功！").shown(), common::TrUtf8("protocol", "成功！"));
    EXPECT_TRUE(Message().empty());
    EXPECT_TRUE(Message(std::string()).empty());
}

}  // namespace
}  // namespace qor::cli
