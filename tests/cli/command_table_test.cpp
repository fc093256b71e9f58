// The command table against the two places that must follow it: every request the module
// takes has a responder in the virtual module that takes exactly the row's request lengths,
// and every answer with a payload to a request has a decoder for `qorbms decode`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "cli/field_decoders.h"
#include "cli/module_link.h"
#include "common/language.h"
#include "protocol/command_table.h"
#include "protocol/tables.h"
#include "sim/responders.h"

namespace qor {
namespace {

using protocol::CommandRow;
using protocol::CommandRows;

// Longest L the answer of a row may have under a OneOf rule (0 for the other rules).
std::uint16_t LongestFixedAnswer(const CommandRow& row) {
    if (row.answer.rule != protocol::LengthRule::OneOf) return 0;
    return *std::max_element(row.answer.accepted.begin(),
                             row.answer.accepted.begin() + row.answer.count);
}

TEST(CommandRows, everyRequestRowHasAResponderTakingItsLengths) {
    const sim::ResponderTable& module = sim::ModuleResponders();
    for (const CommandRow& row : CommandRows()) {
        SCOPED_TRACE(testing::Message() << "request 0x" << std::hex << int(row.request));
        if (row.hostSends) {
            EXPECT_TRUE(row.hasRequest()) << "a request the host sends has its L";
        }
        if (!row.hasRequest()) {
            EXPECT_FALSE(module.knows(row.request)) << "a responder for a row without a request";
            continue;
        }
        EXPECT_TRUE(module.knows(row.request)) << "no responder in the virtual module";
        for (const std::uint16_t l : row.requestLengths) {
            if (l != 0) {
                EXPECT_NE(module.find(row.request, l), nullptr) << "L " << l;
            }
        }
        // One byte more or less than each form is not the request.
        for (const std::uint16_t l : row.requestLengths) {
            if (l == 0) continue;
            for (const std::uint16_t other : {std::uint16_t(l - 1), std::uint16_t(l + 1)}) {
                if (!row.takesLength(other)) {
                    EXPECT_EQ(module.find(row.request, other), nullptr) << "L " << other;
                }
            }
        }
    }
}

TEST(CommandRows, everyResponderHasARow) {
    const sim::ResponderTable& module = sim::ModuleResponders();
    for (int code = 0; code < 256; ++code) {
        if (!module.knows(static_cast<std::uint8_t>(code))) continue;
        const CommandRow* row = protocol::FindCommandRow(static_cast<std::uint8_t>(code));
        ASSERT_NE(row, nullptr) << std::hex << code;
        EXPECT_TRUE(row->hasRequest()) << std::hex << code;
    }
}

TEST(CommandRows, everyAnswerWithAPayloadToARequestHasADecoder) {
    for (const CommandRow& row : CommandRows()) {
        const bool payload = LongestFixedAnswer(row) > protocol::length::kStatusOnly;
        if (!row.hasRequest() || !payload) continue;
        EXPECT_NE(cli::ToolDecoders().find(row.response()), nullptr)
            << "no decoder for 0x" << std::hex << int(row.response());
    }
    // The module's own text has no request, and is decoded all the same.
    EXPECT_NE(cli::ToolDecoders().find(protocol::code::kModuleMessage), nullptr);
}

// The command line names a request by its purpose: each request the host sends has one in its
// command-table row, a Chinese source text with its English.
TEST(CommandRows, everyRequestSentHasItsPurposeInBothLanguages) {
    for (const protocol::CommandInfo& info : protocol::CommandTable()) {
        SCOPED_TRACE(static_cast<int>(info.request));
        const std::string text(info.purpose);
        EXPECT_TRUE(std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }))
            << "a Chinese source text: " << text;
        char code[8];
        std::snprintf(code, sizeof code, "0x%02X", info.request);
        EXPECT_EQ(cli::RequestName(info.request).source(), text + " (" + code + ")");
        ASSERT_TRUE(common::ApplyLanguage(common::Language::English));
        const std::string english = cli::RequestName(info.request).shown();
        common::ApplyLanguage(common::Language::Chinese);
        EXPECT_NE(english, text + " (" + code + ")") << "no English for " << text;
        EXPECT_FALSE(std::any_of(english.begin(), english.end(), [](char c) { return c & 0x80; }))
            << english;
    }
}

}  // namespace
}  // namespace qor
