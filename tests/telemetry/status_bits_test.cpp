/*
 * Pins the static status tables: the alarm/protection, fail, others and battery-state rows, their
 * lamps and labels, the parallel name tables, and the stable text ids. Each name table must line
 * up row for row with its status-bit table once trailing blanks are trimmed. Every field must fit
 * its fixed width when encoded in GBK. BitNames must join the names of set bits in ascending bit
 * order. The two local helpers measure and strip the blank padding that only the name tables
 * carry.
 */
#include "telemetry/status_bits.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringEncoder>
#include <set>

namespace qor::telemetry {
namespace {

// Counts the spaces at the end; a text made only of spaces, or an empty one, counts as all blanks.
// Example: "ab  " has its last non-blank at 1, so 4 - 1 - 1 = 2.
std::size_t TrailingBlanks(std::string_view text) {
    const auto last = text.find_last_not_of(' ');
    return last == std::string_view::npos ? text.size() : text.size() - last - 1;
}

// Only trailing spaces are cut, so leading blanks stay part of the compared text.
std::string_view Trimmed(std::string_view text) {
    return text.substr(0, text.size() - TrailingBlanks(text));
}

// Rows must come in ascending bit order with no gaps, except the battery-state table, which has no
// row for 3.
TEST(StatusBitsTest, tablesCoverTheirBitsInOrder) {
    struct Case {
        const char* table;
        std::span<const StatusBit> rows;
        std::vector<unsigned> bits;
    };
    const Case cases[] = {
        {"alarm/protection", AlarmProtectionBits(), {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                                     11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"fail", FailBits(), {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"others", OthersBits(), {0, 1, 2, 3, 4}},
        {"batt state", BattStateValues(), {0, 1, 2, 4}},
    };
    for (const Case& c : cases) {
        std::vector<unsigned> bits;
        for (const StatusBit& row : c.rows) bits.push_back(row.bit);
        EXPECT_EQ(bits, c.bits) << c.table;
    }
}

// Each listed lamp name must belong to exactly one used row. The total count then proves that no
// other lamp name with or without the prefix is driven from that column.
TEST(StatusBitsTest, eachLampIsDrivenByExactlyOneBit) {
    struct Case {
        const char* prefix;
        int count;
        bool second;  // the protection column
        std::span<const StatusBit> rows;
    };
    const Case cases[] = {
        {"S_Alarm", 17, false, AlarmProtectionBits()},
        {"S_Protect", 20, true, AlarmProtectionBits()},
        {"S_Fail", 9, false, FailBits()},
    };
    for (const Case& c : cases) {
        std::multiset<std::string> shapes;
        for (const StatusBit& row : c.rows) {
            const Lamp& lamp = c.second ? row.secondLamp : row.lamp;
            // Only LampUse::None is skipped, so Hidden and AlwaysOk lamps still count as driven.
            if (lamp.use != LampUse::None) shapes.emplace(lamp.shape);
        }
        for (int k = 1; k <= c.count; ++k)
            EXPECT_EQ(shapes.count(c.prefix + std::to_string(k)), 1u) << c.prefix << k;
        EXPECT_EQ(shapes.size(), static_cast<std::size_t>(c.count)) << c.prefix;
    }
}

// Lookup goes by the row's bit value, not its position. Bit 4 of the battery states is found
// although it sits at index 3, and bit 3 has no row at all.
TEST(StatusBitsTest, hiddenRowsAndAlwaysOkLamps) {
    const StatusBit* packUv = FindStatusBit(AlarmProtectionBits(), 3);
    ASSERT_NE(packUv, nullptr);
    EXPECT_TRUE(packUv->rowHidden);
    EXPECT_EQ(packUv->lamp.use, LampUse::AlwaysOk);
    EXPECT_EQ(packUv->secondLamp.use, LampUse::AlwaysOk);

    const StatusBit* utoc = FindStatusBit(AlarmProtectionBits(), 16);
    ASSERT_NE(utoc, nullptr);
    EXPECT_EQ(utoc->lamp.use, LampUse::Hidden);
    EXPECT_EQ(utoc->secondLamp.use, LampUse::Shown);
    EXPECT_EQ(utoc->pageLabel, "低温充电过流0");

    EXPECT_EQ(FindStatusBit(AlarmProtectionBits(), 20)->pageLabel, "");
    EXPECT_EQ(FindStatusBit(FailBits(), 6)->lamp.use, LampUse::Hidden);
    EXPECT_EQ(FindStatusBit(BattStateValues(), 4)->pageLabel, "满电");
    EXPECT_EQ(FindStatusBit(BattStateValues(), 3), nullptr);
    // Five alarm/protection lamps stay permanently in the ok colour.
    EXPECT_EQ(AlwaysOkAlarmProtectionLamps().size(), 5u);
}

TEST(NameTablesTest, trailingBlanksOfTheNames) {
    for (std::size_t row = 0; row < ProtectionNameTable.size(); ++row) {
        // Example: row 0 carries 3 blanks, rows 1 to 18 carry 2, and row 19 onward none.
        const std::size_t expected = row == 0 ? 3 : row <= 18 ? 2 : 0;
        EXPECT_EQ(TrailingBlanks(ProtectionNameTable[row].name), expected)
            << "protection row " << row;
    }
    for (std::size_t row = 0; row < FaultNameTable.size(); ++row)
        EXPECT_EQ(TrailingBlanks(FaultNameTable[row].name), row <= 9 ? 2u : 0u)
            << "fault row " << row;
    for (const NameRow& row : StateNameTable) EXPECT_EQ(TrailingBlanks(row.name), 0u);
}

// Sizes must agree before the rows are paired by index. Only the name table is trimmed, so the
// status-bit side must hold the text with no trailing blanks.
TEST(NameTablesTest, rowsMatchTheStatusBitTables) {
    struct Case {
        const char* table;
        std::span<const NameRow> names;
        std::span<const StatusBit> bits;
    };
    const Case cases[] = {
        {"protection", ProtectionNameTable, AlarmProtectionBits()},
        {"fault", FaultNameTable, FailBits()},
        {"state", StateNameTable, BattStateValues()},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.names.size(), c.bits.size()) << c.table;
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(Trimmed(c.names[i].identifier), c.bits[i].identifier) << c.table << " " << i;
            EXPECT_EQ(Trimmed(c.names[i].name), c.bits[i].recordName) << c.table << " " << i;
        }
    }
}

// The Windows layout keeps each field NUL-terminated in GBK inside a fixed width.
TEST(NameTablesTest, everyFieldFitsItsWidthInGbk) {
    struct Case {
        const char* table;
        std::span<const NameRow> rows;
        std::size_t width;
    };
    const Case cases[] = {
        {"protection", ProtectionNameTable, kNameFieldWidth},
        {"fault", FaultNameTable, kNameFieldWidth},
        {"state", StateNameTable, kStateNameFieldWidth},
    };
    for (const Case& c : cases) {
        for (const NameRow& row : c.rows) {
            for (std::string_view field : {row.identifier, row.name}) {
                // A fresh encoder per field keeps one field's encoding error from carrying into
                // the hasError check of the next.
                QStringEncoder gbk("GBK");
                const QByteArray bytes = gbk.encode(
                    QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size())));
                ASSERT_FALSE(gbk.hasError()) << c.table << ": " << field;
                // The extra byte is the NUL terminator, so a field of n GBK bytes needs a width of
                // at least n + 1.
                EXPECT_LE(static_cast<std::size_t>(bytes.size()) + 1, c.width)
                    << c.table << ": " << field;
            }
        }
    }
}

// The padding of each name is kept, so names run together exactly as stored. Bit 0 and bit 19 give
// the first name with its 3 blanks, then the unpadded bit-19 name. The word 0 gives an empty text.
// A bit with no row gives a generated text ending in its number and two blanks.
TEST(NameTablesTest, bitNamesConcatenateInBitOrder) {
    struct Case {
        std::span<const NameRow> table;
        std::uint32_t word;
        std::string expected;
    };
    const Case cases[] = {
        {ProtectionNameTable, 0, ""},
        {ProtectionNameTable, (1u << 0) | (1u << 19), "Pack过压保护   充电短路保护"},
        {ProtectionNameTable, (1u << 14) | (1u << 1), "Batt过压保护  短路保护  "},
        {ProtectionNameTable, 1u << 25, "未定义位25  "},
        {FaultNameTable, (1u << 12) | (1u << 31), "面板开关关闭未定义位31  "},
    };
    for (const Case& c : cases) EXPECT_EQ(BitNames(c.table, c.word), c.expected) << c.word;
}

// Plans and scripts name bits by these ids: a rename breaks them, so the lists are pinned.
TEST(StatusBitIdsTest, idsAreUniqueLowerCaseAndStable) {
    // Index in this list is the bit number.
    const std::vector<std::string_view> alarmProtection = {"pack_overvoltage",
                                                           "battery_overvoltage",
                                                           "cell_overvoltage",
                                                           "pack_undervoltage",
                                                           "battery_undervoltage",
                                                           "cell_undervoltage",
                                                           "charge_overcurrent",
                                                           "discharge_overcurrent",
                                                           "charge_overtemperature",
                                                           "discharge_overtemperature",
                                                           "charge_undertemperature",
                                                           "discharge_undertemperature",
                                                           "soc_low",
                                                           "charge_short_circuit_alarm",
                                                           "discharge_short_circuit",
                                                           "reverse_connection",
                                                           "cold_charge_overcurrent_0",
                                                           "cold_charge_overcurrent_1",
                                                           "cold_charge_overvoltage",
                                                           "charge_short_circuit",
                                                           "parallel_short_circuit"};
    const std::vector<std::string_view> fail = {
        "voltage_sensor",     "temperature_sensor", "charge_circuit",
        "discharge_circuit",  "cell_damaged",       "heater",
        "end_of_life",        "panel_switch_off",   "charge_limit_circuit",
        "reverse_connection", "sampling_ic_comm",   "sampling_ic_sleep",
        "switch_off"};
    // Uniqueness is checked per table, so "reverse_connection" may appear in both lists.
    const struct {
        const char* table;
        std::span<const std::string_view> ids;
        const std::vector<std::string_view>& expected;
        std::size_t bits;
    } cases[] = {
        {"alarm/protection", AlarmProtectionIds(), alarmProtection, AlarmProtectionBits().size()},
        {"fail", FailIds(), fail, FailBits().size()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(std::vector<std::string_view>(c.ids.begin(), c.ids.end()), c.expected);
        EXPECT_EQ(c.ids.size(), c.bits) << "one id per bit of the table";
        EXPECT_EQ(std::set<std::string_view>(c.ids.begin(), c.ids.end()).size(), c.ids.size());
        for (std::size_t bit = 0; bit < c.ids.size(); ++bit) {
            // BitOfId returns the position of the id in the list given to it.
            EXPECT_EQ(BitOfId(c.ids, c.ids[bit]), static_cast<int>(bit));
            // Ids may hold only lower-case ASCII letters, digits and underscores.
            EXPECT_EQ(c.ids[bit].find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789_"),
                      std::string_view::npos)
                << c.ids[bit];
        }
        // An unknown id gives -1, not a valid bit.
        EXPECT_EQ(BitOfId(c.ids, "no_such_bit"), -1);
    }
}

}  // namespace
}  // namespace qor::telemetry
