/*
 * Checks BaudFromText under its two rules: Typed, for the port dialog's entry, and Stored, for the
 * saved setting. Both give 9600 for text that is not a number; the last table shows where they
 * part.
 */
#include "serial/baud.h"

#include <gtest/gtest.h>

#include <QString>
#include <span>

namespace qor::serial {
namespace {

struct Case {
    const char* text;
    int baud;
};

// Runs every case through one rule, printing the text in quotes so a blank or space-padded input
// is visible on failure.
void ExpectBauds(BaudText rule, std::span<const Case> cases) {
    for (const Case& c : cases)
        EXPECT_EQ(BaudFromText(QString::fromLatin1(c.text), rule), c.baud) << '"' << c.text << '"';
}

// The port dialog's text.
TEST(BaudFromText, nonNumbersGive9600) {
    // Under Typed, zero, negatives, decimals and letters mixed into digits all give 9600, while
    // surrounding spaces are trimmed.
    const Case cases[] = {
        {"abc", 9600},  {"115200", 115200}, {"", 9600},  {"2400", 2400}, {" 19200 ", 19200},
        {"96OO", 9600}, {"-4800", 9600},    {"0", 9600}, {"12.5", 9600},
    };
    ExpectBauds(BaudText::Typed, cases);
}

// The value remembered in ParaSeting.ini.
TEST(BaudRateTextTest, nonNumbersGive9600) {
    const Case cases[] = {
        {"115200", 115200}, {"2400", 2400}, {"abc", 9600}, {"", 9600}, {"4800x", 9600},
    };
    ExpectBauds(BaudText::Stored, cases);
}

// Texts the two rules read differently: the settings read takes what the dialog refuses.
TEST(BaudFromText, theStoredRuleTakesHexSignsAndZeroTheTypedRuleRefuses) {
    // Typed trims spaces and accepts a leading plus but gives 9600 for hex, negatives and zero;
    // Stored reads 0x and $ as hex, so 0x4B0 gives 1200, keeps signs and zero, and gives 9600 for
    // any surrounding space.
    const struct {
        const char* text;
        int typed;
        int stored;
    } cases[] = {
        {"0x4B0", 9600, 1200}, {"$4B0", 9600, 1200},     {"-4800", 9600, -4800},  {"0", 9600, 0},
        {"+2400", 2400, 2400}, {" 19200 ", 19200, 9600}, {"19200 ", 19200, 9600},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(BaudFromText(text, BaudText::Typed), c.typed) << '"' << c.text << '"';
        EXPECT_EQ(BaudFromText(text, BaudText::Stored), c.stored) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace qor::serial
