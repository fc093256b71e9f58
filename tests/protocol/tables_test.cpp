/*
 * Checks the protocol's fixed lookup tables without a session: the length-field values
 * LookupResponseLengths accepts for each response code, the names CommandName gives received
 * codes, the texts ResultText gives result codes, and the CommandTable rows that FindCommand
 * finds. The last test ties these together. It requires every request in the command table to map
 * through the code helpers to a response that the length table does not refuse, so that the answer
 * to any sent command can pass validation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "protocol/codes.h"
#include "protocol/tables.h"

namespace qor::protocol {
namespace {

// accepted holds length-field values, the frame size minus four. For OneOf they are the
// alternatives, and for AtLeast the single entry is the minimum.
struct LengthCase {
    std::uint8_t code;
    LengthRule rule;
    std::vector<std::uint16_t> accepted;
};

TEST(ResponseLengths, tableGivesTheAcceptedLengthsOfEachResponse) {
    // OneOf with two entries covers a long and a short form, such as 0x86 with 85 or 15; Refused
    // codes carry no list.
    const LengthCase cases[] = {
        {0x81, LengthRule::OneOf, {5}},
        {0x83, LengthRule::OneOf, {101}},
        {0x84, LengthRule::OneOf, {59}},
        {0x85, LengthRule::Refused, {}},
        {0x86, LengthRule::OneOf, {85, 15}},
        {0x87, LengthRule::OneOf, {71, 63}},
        {0x8E, LengthRule::OneOf, {21}},
        {0x90, LengthRule::OneOf, {25}},
        {0x92, LengthRule::OneOf, {121}},
        {0x94, LengthRule::AtLeast, {0}},
        {0x95, LengthRule::OneOf, {145}},
        {0x96, LengthRule::Refused, {}},
        {0x97, LengthRule::OneOf, {6}},
        {0x98, LengthRule::AtLeast, {0}},
        {0x99, LengthRule::OneOf, {433, 413}},
        {0x9B, LengthRule::Refused, {}},
        {0x9F, LengthRule::Refused, {}},
        {0xA1, LengthRule::OneOf, {393}},
        {0xA5, LengthRule::OneOf, {13}},
        {0xA9, LengthRule::OneOf, {13}},
        {0xAA, LengthRule::OneOf, {6}},
        {0xAD, LengthRule::OneOf, {433, 413}},
        {0xAE, LengthRule::OneOf, {25}},
        {0xB0, LengthRule::Refused, {}},
        {0xB1, LengthRule::Refused, {}},
        {0xB3, LengthRule::OneOf, {9}},
        {0xB4, LengthRule::Refused, {}},
        {0xB5, LengthRule::OneOf, {7}},
        // The erase answers have no fixed length; the two write acknowledgements carry the
        // status byte alone.
        {0x9A, LengthRule::AtLeast, {5}},
        {0xA2, LengthRule::AtLeast, {5}},
        {0xA6, LengthRule::OneOf, {5}},
        {0xB2, LengthRule::OneOf, {5}},
        // Outside 0x81..0xB5.
        {0x00, LengthRule::Refused, {}},
        {0x03, LengthRule::Refused, {}},
        {0x80, LengthRule::Refused, {}},
        {0xB6, LengthRule::Refused, {}},
        {0xFF, LengthRule::Refused, {}},
    };
    for (const LengthCase& c : cases) {
        const ResponseLengths got = LookupResponseLengths(c.code);
        EXPECT_EQ(got.rule, c.rule) << std::hex << int(c.code);
        // A refused code's count and entries are never compared, so its list does not matter.
        if (c.rule == LengthRule::Refused) continue;
        // Entries are compared by position, so the order within the table is part of what is
        // tested.
        ASSERT_EQ(got.count, c.accepted.size()) << std::hex << int(c.code);
        for (std::size_t i = 0; i < c.accepted.size(); ++i) {
            EXPECT_EQ(got.accepted[i], c.accepted[i]) << std::hex << int(c.code);
        }
    }
}

// A length field of 5 means the status byte alone, with nothing after it; these acknowledgements
// accept no other length.
TEST(ResponseLengths, statusOnlyAcknowledgementsAcceptFive) {
    for (int code : {0x82, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x8D, 0x8F, 0x91, 0x93, 0xA0, 0xA3, 0xA4,
                     0xA7, 0xA8, 0xAB, 0xAC, 0xAF}) {
        const ResponseLengths got = LookupResponseLengths(static_cast<std::uint8_t>(code));
        EXPECT_EQ(got.rule, LengthRule::OneOf) << std::hex << code;
        EXPECT_EQ(got.count, 1) << std::hex << code;
        EXPECT_EQ(got.accepted[0], 5) << std::hex << code;
    }
}

// Names are looked up by the received code. Request codes such as 0x03 and responses without an
// entry give the empty string, and 0xB0 and 0xB1 share one name.
TEST(CommandName, namesTheReceivedCode) {
    const std::pair<std::uint8_t, std::string_view> cases[] = {
        {0x80, "自动上发数据[]"},
        {0x81, "注册"},
        {0x82, "断开"},
        {0x83, "查询SBS数据"},
        {0x85, "查询IO状态"},
        {0x87, "查询KB"},
        {0x92, "按序列号查询SBS数据"},
        {0x95, "查询BMS"},
        {0x9A, "成功擦除flash所有历史告警记录"},
        {0xA2, "成功擦除flash所有TSBS记录"},
        {0xA6, "设置过流保护时间"},
        {0xB0, "设置限流值成功"},
        {0xB1, "设置限流值成功"},
        {0xB2, "设置产品额定容量"},
        {0xB3, "获取产品额定容量"},
        // Codes without a name.
        {0x03, ""},
        {0x8F, ""},
        {0x93, ""},
        {0x94, ""},
        {0xAD, ""},
        {0xB5, ""},
        {0xB6, ""},
        {0xFF, ""},
    };
    for (const auto& [code, name] : cases) {
        EXPECT_EQ(CommandName(code, false, false), name) << std::hex << int(code);
    }
}

// Only 0x83 is renamed by the sampling flags, and the voltage flag is checked before the current
// flag; other codes ignore both flags.
TEST(CommandName, samplingFlagsRenameOnlyTelemetry) {
    struct Case {
        std::uint8_t code;
        bool voltage;
        bool current;
        std::string_view name;
    };
    const Case cases[] = {
        {0x83, true, false, "采样电压"},
        {0x83, false, true, "采样电流"},
        {0x83, true, true, "采样电压"},  // the voltage flag wins
        {0x83, false, false, "查询SBS数据"},
        {0x84, true, true, "查询ADC"},
        {0x03, true, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommandName(c.code, c.voltage, c.current), c.name)
            << std::hex << int(c.code) << c.voltage << c.current;
    }
}

// Results 0 to 9 and 255 have texts of their own; any other value, such as 10, 0x80 or 254, falls
// back to the default text.
TEST(ResultText, givesEachResultCodeItsText) {
    const std::pair<std::uint8_t, std::string_view> cases[] = {
        {0, "成功！"},
        {1, "失败！接收长度错误"},
        {2, "失败！命令长度错误"},
        {3, "失败！单板类型错误"},
        {4, "失败！命令号错误"},
        {5, "失败！握手字错误"},
        {6, "失败！校验和错误"},
        {7, "失败！操作错误"},
        {8, "失败！未连接错误"},
        {9, "失败！地址错误"},
        {255, "失败！其他未定义错误"},
        {10, "失败！default错误"},
        {0x80, "失败！default错误"},
        {254, "失败！default错误"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(ResultText(code), text) << int(code);
}

// Rows must be sorted ascending by request code, each must be found again by FindCommand, and each
// request must have bit 7 clear.
TEST(CommandTable, isSortedAndFindsEachRequest) {
    const auto table = CommandTable();
    ASSERT_FALSE(table.empty());
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const auto& a, const auto& b) { return a.request < b.request; }));
    for (const CommandInfo& row : table) {
        const CommandInfo* found = FindCommand(row.request);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->request, row.request);
        EXPECT_LT(row.request, 0x80);
    }
    // Codes that must have no row, among them the module-message request 0x14 and the response
    // code 0x94.
    for (std::uint8_t never : {0x00, 0x05, 0x09, 0x12, 0x14, 0x1B, 0x1F, 0x34, 0x94}) {
        EXPECT_EQ(FindCommand(never), nullptr) << std::hex << int(never);
    }
}

// Each row's requestLength, login gate and last-code flag must match how the senders use it; 0x08
// has length 0, and 0x2D is neither gated nor recorded.
TEST(CommandTable, gatesAndLastCodeFollowTheSenders) {
    struct Case {
        std::uint8_t request;
        std::uint16_t length;
        bool loginCheck;
        bool setsLastCode;
    };
    const Case cases[] = {
        {0x01, 4, false, true},  {0x02, 4, false, true},
        {0x03, 4, true, true},   {0x08, 0, true, true},
        {0x0F, 20, true, true},  {0x11, 24, true, true},
        {0x20, 12, true, true},  {0x26, 12, true, true},
        {0x2D, 5, false, false},  // the history-count dialog checks login itself
        {0x32, 8, true, true},    // the rated-capacity write changes the module: gated
        {0x33, 4, true, true},
    };
    for (const Case& c : cases) {
        const CommandInfo* row = FindCommand(c.request);
        ASSERT_NE(row, nullptr) << std::hex << int(c.request);
        EXPECT_EQ(row->requestLength, c.length) << std::hex << int(c.request);
        EXPECT_EQ(row->loginCheck, c.loginCheck) << std::hex << int(c.request);
        EXPECT_EQ(row->setsLastCode, c.setsLastCode) << std::hex << int(c.request);
        EXPECT_FALSE(row->purpose.empty());
    }
}

// Setting bit 7 turns a request into its response, RequestOf undoes that, and Effective treats an
// echoed request as that response: 0x03 gives 0x83, whose accepted length is 101.
TEST(CommandTable, everyRequestHasAResponseTheHostAccepts) {
    for (const CommandInfo& row : CommandTable()) {
        const std::uint8_t response = code::Response(row.request);
        EXPECT_EQ(response, row.request | 0x80);
        EXPECT_EQ(code::RequestOf(response), row.request);
        EXPECT_EQ(code::Effective(row.request), response) << "an echo stands for its response";
        EXPECT_NE(LookupResponseLengths(response).rule, LengthRule::Refused)
            << std::hex << int(row.request);
    }
}

}  // namespace
}  // namespace qor::protocol
