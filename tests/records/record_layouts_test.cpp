/*
 * Checks the byte layouts of history records, 84 bytes in the long form and 80 in the short, and
 * of auto-saved records. A filled record is encoded, fields are read back at fixed little-endian
 * offsets with Le, and the bytes are decoded into an equal record. The short form's shared
 * protection and fault word, input cut short and records placed at an offset are checked too.
 */
#include "records/record_layouts.h"

#include <gtest/gtest.h>

#include <vector>

namespace qor::records {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Assembles width bytes starting at at, lowest byte first; e.g. 0xEA, 0x07 gives 0x07EA = 2026.
std::uint32_t Le(const Bytes& b, std::size_t at, std::size_t width) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < width; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// Sets the fields both record kinds share; temperatures run from -20 upward and cells from 3200 to
// 3215, so each position holds a distinct value.
template <typename Record>
void Fill(Record& r) {
    r.mode = 2;
    r.current = -35000;
    r.protection = 0x00040001;
    r.fault = 0x00000100;
    r.temperature = -12;
    for (std::size_t t = 0; t < r.temperatures.size(); ++t)
        r.temperatures[t] = static_cast<std::int16_t>(-20 + static_cast<int>(t));
    for (std::size_t i = 0; i < r.cells.size(); ++i)
        r.cells[i] = static_cast<std::uint16_t>(3200 + i);
}

HistoryRecord History() {
    HistoryRecord r;
    // The seven clock fields are year, month, weekday, day, hour, minute and second, so the end
    // minute is 2.
    r.start = {2026, 12, 7, 13, 8, 30, 0};
    r.end = {2026, 12, 7, 13, 9, 2, 59};
    r.voltage = 52010;
    r.capacity = 99000;
    Fill(r);
    return r;
}

AutoRecord Auto() {
    AutoRecord r;
    r.stamp = {2026, 12, 7, 13, 10, 0, 0};
    r.voltage = 52010;
    r.capacity = 99000;
    Fill(r);
    return r;
}

// Where the fields that differ between the layouts sit.
struct Place {
    const char* what;
    std::size_t size;
    std::size_t protection;  // offset of the protection word
    std::size_t temperature;
    std::size_t firstCell;
};

TEST(HistoryRecord, bothFormsPlaceTheirFieldsAndReadBack) {
    struct Case {
        HistoryForm form;
        Place place;
    };
    // The short form is four bytes shorter because protection and fault share the word at 32, so
    // temperature and cells sit four bytes earlier.
    const Case cases[] = {
        {HistoryForm::Long, {"long", 84, 32, 40, 52}},
        {HistoryForm::Short, {"short", 80, 32, 36, 48}},
    };
    const HistoryRecord record = History();
    for (const Case& c : cases) {
        ASSERT_EQ(HistoryRecordSize(c.form), c.place.size);
        // The 0xEE filler shows which bytes the encoder leaves unwritten, such as the two before
        // the cells.
        Bytes bytes(c.place.size, 0xEE);
        ASSERT_TRUE(EncodeHistoryRecord(record, c.form, bytes)) << c.place.what;
        EXPECT_EQ(Le(bytes, 0, 2), 2026u) << c.place.what;
        EXPECT_EQ(bytes[14], 2) << c.place.what << ": end minute";
        EXPECT_EQ(Le(bytes, 16, 4), 2u) << c.place.what << ": mode";
        EXPECT_EQ(static_cast<std::int32_t>(Le(bytes, 20, 4)), -35000) << c.place.what;
        // -12 as a 16-bit two's complement value is 0xFFF4.
        EXPECT_EQ(Le(bytes, c.place.temperature, 2), 0xFFF4u) << c.place.what << ": -12";
        EXPECT_EQ(Le(bytes, c.place.firstCell, 2), 3200u) << c.place.what;
        // The sixteenth cell, 3200 + 15, fills the last two bytes of the record.
        EXPECT_EQ(Le(bytes, c.place.size - 2, 2), 3215u) << c.place.what << ": last cell";
        EXPECT_EQ(Le(bytes, c.place.firstCell - 2, 2), 0xEEEEu)
            << c.place.what << ": the two bytes before the cells are not the layout's";

        const auto decoded = DecodeHistoryRecord(bytes, c.form);
        EXPECT_TRUE(decoded.complete()) << c.place.what;
        // The round trip holds for the short form as well, because Fill's protection 0x00040001
        // fits in 19 bits and its fault 0x100 in 13.
        EXPECT_EQ(decoded.value, record) << c.place.what;
    }
}

TEST(HistoryRecord, shortFormSharesOneWordBetweenProtectionAndFault) {
    HistoryRecord record = History();
    // With every bit set in both, protection bits above 18 and fault bits above 12 are dropped and
    // the word is still all ones.
    record.protection = 0xFFFFFFFF;
    record.fault = 0xFFFFFFFF;
    Bytes bytes(kHistoryShortSize);
    ASSERT_TRUE(EncodeHistoryRecord(record, HistoryForm::Short, bytes));
    EXPECT_EQ(Le(bytes, 32, 4), 0xFFFFFFFFu) << "19 protection bits, then the fault bits";
    record.protection = 0;
    record.fault = 0xFFFFFFFF;
    ASSERT_TRUE(EncodeHistoryRecord(record, HistoryForm::Short, bytes));
    // Only 13 fault bits fit above bit 19: 0xFFFFFFFF shifted left by 19 leaves 0xFFF80000.
    EXPECT_EQ(Le(bytes, 32, 4), 0xFFF80000u) << "fault bits 0..12 at bits 19..31";
    // Bits 29..31 carry no fault of the short form, but a decode keeps them.
    const auto high = DecodeHistoryRecord(bytes, HistoryForm::Short);
    EXPECT_EQ(high.value.protection, 0u);
    EXPECT_EQ(high.value.fault, 0x1FFFu);

    record.protection = 0x00040001;  // bits 0 and 18
    record.fault = 0x201;            // bits 0 and 9
    ASSERT_TRUE(EncodeHistoryRecord(record, HistoryForm::Short, bytes));
    // 0x201 << 19 is 0x10080000, so the word is 0x100C0001.
    EXPECT_EQ(Le(bytes, 32, 4), 0x00040001u | (0x201u << 19));
    const auto decoded = DecodeHistoryRecord(bytes, HistoryForm::Short);
    EXPECT_EQ(decoded.value.protection, 0x00040001u);
    EXPECT_EQ(decoded.value.fault, 0x201u);
}

TEST(AutoRecord, placesItsFieldsAndReadsBack) {
    const AutoRecord record = Auto();
    Bytes bytes(kAutoRecordSize);
    ASSERT_TRUE(EncodeAutoRecord(record, bytes));
    EXPECT_EQ(Le(bytes, 0, 2), 2026u);
    EXPECT_EQ(bytes[6], 0) << "minute";
    EXPECT_EQ(Le(bytes, 8, 4), 2u) << "mode";
    EXPECT_EQ(Le(bytes, 16, 4), 52010u);
    EXPECT_EQ(Le(bytes, 24, 4), 0x00040001u);
    EXPECT_EQ(Le(bytes, 28, 4), 0x100u);
    EXPECT_EQ(Le(bytes, 32, 2), 0xFFF4u);
    EXPECT_EQ(Le(bytes, 44, 2), 3200u);
    EXPECT_EQ(Le(bytes, 74, 2), 3215u);
    const auto decoded = DecodeAutoRecord(bytes);
    EXPECT_TRUE(decoded.complete());
    EXPECT_EQ(decoded.value, record);
}

// A slot cut short by the end of the bytes is reported, whatever the layout; a record read
// at its slot's offset behind others comes out whole.
TEST(RecordLayouts, recordsCutShortAreReportedAndOffsetsAreHonoured) {
    // Eight spare bytes and two long slots; the second slot starts at 8 + 84 = 92 and ends exactly
    // at the buffer's end.
    Bytes two(8 + 2 * kHistoryLongSize);
    ASSERT_TRUE(EncodeHistoryRecord(History(), HistoryForm::Long, two, 8 + kHistoryLongSize));
    EXPECT_EQ(DecodeHistoryRecord(two, HistoryForm::Long, 8 + kHistoryLongSize).value, History());
    // One byte further leaves only 83 bytes for an 84-byte record, so the encode fails.
    EXPECT_FALSE(EncodeHistoryRecord(History(), HistoryForm::Long, two, 8 + kHistoryLongSize + 1));

    for (const HistoryForm form : {HistoryForm::Long, HistoryForm::Short}) {
        Bytes bytes(HistoryRecordSize(form));
        EncodeHistoryRecord(History(), form, bytes);
        // Dropping the last byte cuts only the sixteenth cell: cell 15 reads 0 while every field
        // before it is decoded.
        const auto cut = DecodeHistoryRecord(std::span(bytes).first(bytes.size() - 1), form);
        EXPECT_FALSE(cut.complete());
        EXPECT_EQ(cut.value.cells[14], 3214) << "the rows before the cut are read";
        EXPECT_EQ(cut.value.cells[15], 0);
    }
    Bytes bytes(kAutoRecordSize);
    EncodeAutoRecord(Auto(), bytes);
    EXPECT_FALSE(DecodeAutoRecord(std::span(bytes).first(kAutoRecordSize - 1)).complete());
    EXPECT_FALSE(DecodeAutoRecord({}).ok);
}

}  // namespace
}  // namespace qor::records
