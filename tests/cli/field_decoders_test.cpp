/*
 * Tests FieldDecoderRegistry, which maps a frame's code to a function that appends named fields
 * for that frame. A code is found both as the response code and as its request code with bit 7
 * clear, and a later add for a code replaces the earlier one. Each feature's Register function
 * fills only its own rows, and ToolDecoders and DecodeFields read payloads with each feature's own
 * encoder layout, starting after the status byte. Frames are built into test::FrameCopy, whose
 * size is set from the builder's returned length, and fields are found by name through Value and
 * Text.
 */
#include "cli/field_decoders.h"
#include "support/frames.h"

#include <gtest/gtest.h>

#include <array>

#include "bms/device_blocks.h"
#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "bms/run_history.h"
#include "protocol/clock_block.h"
#include "records/record_batch.h"
#include "records/record_layouts.h"
#include "telemetry/module_telemetry.h"

namespace qor::cli {
namespace {

using test::FrameCopy;

// The same telemetry payload is built under any code, so one set of bytes can be tried as 0x83,
// 0x03 and 0x81.
FrameCopy Telemetry(std::uint8_t code) {
    telemetry::ModuleTelemetry t;
    t.PACK = 51000;
    FrameCopy copy;
    copy.size = protocol::BuildFrame(copy.bytes, 0, code, telemetry::EncodeModuleTelemetry(t));
    return copy;
}

TEST(FieldDecoderRegistry, aCodeWithoutBit7IsDecodedAsItsResponseAndUnknownCodesAddNothing) {
    std::vector<DecodedField> response;
    ASSERT_TRUE(ToolDecoders().decode(Telemetry(0x83).frame(), response));
    ASSERT_EQ(response.size(), telemetry::kTelemetryValueCount);
    EXPECT_EQ(response[0].name, "PACK");
    EXPECT_EQ(std::get<std::int64_t>(response[0].value), 51000);

    std::vector<DecodedField> echo;
    ASSERT_TRUE(ToolDecoders().decode(Telemetry(0x03).frame(), echo));
    ASSERT_EQ(echo.size(), response.size());
    for (std::size_t i = 0; i < echo.size(); ++i) {
        EXPECT_EQ(echo[i].name, response[i].name);
        EXPECT_EQ(echo[i].value, response[i].value) << echo[i].name;
    }

    // Filled in advance so the test can show that decode appends and does not clear: on a code
    // without a decoder it returns false and "kept" is left alone.
    std::vector<DecodedField> none{{"kept", std::int64_t{1}}};
    EXPECT_FALSE(ToolDecoders().decode(Telemetry(0x81).frame(), none));
    EXPECT_EQ(none.size(), 1u) << "nothing appended for a code without a decoder";
}

// Two stub decoders that can be told apart by the field each one appends.
void One(const protocol::Frame&, std::vector<DecodedField>& out) {
    out.push_back({"one", std::int64_t{1}});
}
void Two(const protocol::Frame&, std::vector<DecodedField>& out) {
    out.push_back({"two", std::int64_t{2}});
}

// A new registry is empty. The telemetry features fill 0x83 and 0x94 but not the bms row 0x95. The
// second add for 0xA9 replaces the first, so decode runs Two alone and yields one field, even for
// a command frame without a payload.
TEST(FieldDecoderRegistry, eachFeatureFillsItsRowsAndALaterRowReplacesAnEarlierOne) {
    FieldDecoderRegistry registry;
    EXPECT_EQ(registry.find(0x83), nullptr);
    RegisterTelemetryDecoders(registry);
    EXPECT_NE(registry.find(0x83), nullptr);
    EXPECT_NE(registry.find(0x94), nullptr);
    EXPECT_EQ(registry.find(0x95), nullptr);

    registry.add(0xA9, One);
    registry.add(0xA9, Two);
    EXPECT_EQ(registry.find(0x29), Two) << "found by the request code too";
    std::vector<DecodedField> out;
    FrameCopy copy;
    copy.size = protocol::BuildCommand(copy.bytes, 0, 0xA9);
    EXPECT_TRUE(registry.decode(copy.frame(), out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].name, "two");
}

// Puts the status byte 0 in front, so the feature encoders' output lands where the decoders expect
// it.
FrameCopy Response(std::uint8_t code, const std::vector<std::uint8_t>& afterStatus) {
    std::vector<std::uint8_t> payload{0};
    payload.insert(payload.end(), afterStatus.begin(), afterStatus.end());
    FrameCopy copy;
    copy.size = protocol::BuildFrame(copy.bytes, 0, code, payload);
    return copy;
}

// Returns the first field with that name. std::get throws if the field holds text; a missing name
// fails the test and returns 0.
std::int64_t Value(const std::vector<DecodedField>& fields, const std::string& name) {
    for (const DecodedField& f : fields)
        if (f.name == name) return std::get<std::int64_t>(f.value);
    ADD_FAILURE() << "no field " << name;
    return 0;
}

// The bms and record rows read the feature layouts at the right place.
TEST(FieldDecoderRegistry, bmsAndRecordRowsReadTheFeatureLayoutsBehindTheStatusByte) {
    FieldDecoderRegistry registry;
    RegisterBmsDecoders(registry);
    RegisterRecordDecoders(registry);

    // Parameter names are 1-based: values[0] is P1 and values[47] is P48, and both keep their
    // negative signs.
    bms::ParameterValues values{};
    values[0] = -70000;
    values[47] = -5;
    const auto block = bms::EncodeParameters(values);
    std::vector<DecodedField> out;
    ASSERT_TRUE(registry.decode(Response(0x95, {block.begin(), block.end()}).frame(), out));
    ASSERT_EQ(out.size(), bms::kParameterCount);
    EXPECT_EQ(Value(out, "P1"), -70000);
    EXPECT_EQ(Value(out, "P48"), -5);

    out.clear();
    const auto clock = protocol::EncodeClockBlock({2026, 12, 7, 13, 19, 5, 0});
    ASSERT_TRUE(registry.decode(Response(0xA9, {clock.begin(), clock.end()}).frame(), out));
    EXPECT_EQ(Value(out, "year"), 2026);
    EXPECT_EQ(Value(out, "hour"), 19);

    // The version's texts are GBK in the long form and absent in the short one.
    bms::VersionBlock version{1, 0, 2, 2024, 5, 20, {}, {}};
    const char hardware[] = "HW \xB5\xE7";  // "HW 电" in GBK
    std::copy(hardware, hardware + sizeof hardware - 1, version.hardware.begin());
    for (const bool longForm : {true, false}) {
        out.clear();
        ASSERT_TRUE(
            registry.decode(Response(0x86, bms::EncodeVersion(version, longForm)).frame(), out));
        EXPECT_EQ(Value(out, "revision"), 2);
        EXPECT_EQ(out.size(), longForm ? 8u : 6u);
        if (longForm) {
            EXPECT_EQ(out[6].name, "hardware");
            EXPECT_EQ(std::get<std::string>(out[6].value), "HW 电");
            EXPECT_EQ(std::get<std::string>(out[7].value), "");
        }
    }

    out.clear();
    ASSERT_TRUE(
        registry.decode(Response(0x8E, bms::EncodeRunHistory({5230, 17, 42, -1})).frame(), out));
    EXPECT_EQ(Value(out, "lastExitReason"), -1);

    // For each form, the batch has a header with T=7, D=7 and n=2 and only its second slot filled.
    // Record fields get an "rN." prefix from the slot number, and cells[15] appears as V16.
    for (const records::HistoryForm form :
         {records::HistoryForm::Long, records::HistoryForm::Short}) {
        const std::size_t slot = records::HistoryRecordSize(form);
        std::vector<std::uint8_t> batch(records::BatchSize(slot));
        records::EncodeBatchHeader({7, 7, 2}, batch);
        records::HistoryRecord second;
        second.cells[15] = 3333;
        second.fault = 0x200;
        records::EncodeHistoryRecord(second, form, batch, records::SlotOffset(1, slot));
        out.clear();
        ASSERT_TRUE(registry.decode(Response(0xAD, batch).frame(), out));
        EXPECT_EQ(Value(out, "T"), 7);
        EXPECT_EQ(Value(out, "n"), 2);
        EXPECT_EQ(Value(out, "r2.V16"), 3333)
            << "short form: " << (form == records::HistoryForm::Short);
        if (form == records::HistoryForm::Long) {
            EXPECT_EQ(Value(out, "r2.fault"), 0x200);
        } else {
            EXPECT_EQ(Value(out, "r2.protectionFault"), 0x200 << 19) << "the shared word as sent";
        }
        for (const DecodedField& f : out)
            EXPECT_NE(f.name.substr(0, 3), "r3.") << "two records only";
    }
}

// decode prints the 48 parameters with their signs and the calibration block of either form.
TEST(FieldDecoderRegistry, toolRowsPrintParametersAndBothCalibrationForms) {
    // Each of the three values is at the edge of its type: an unsigned 16-bit value at its
    // maximum, and negative values in the 32-bit and 16-bit signed parameters.
    bms::ParameterValues values{};
    values[12] = 65535;   // uint16 cell voltage
    values[29] = -80000;  // int32 current
    values[30] = -1;      // int16 temperature
    const auto block = bms::EncodeParameters(values);
    std::vector<DecodedField> out;
    ASSERT_TRUE(ToolDecoders().decode(Response(0x95, {block.begin(), block.end()}).frame(), out));
    ASSERT_EQ(out.size(), bms::kParameterCount);
    EXPECT_EQ(Value(out, "P13"), 65535);
    EXPECT_EQ(Value(out, "P30"), -80000);
    EXPECT_EQ(Value(out, "P31"), -1);

    bms::KbBlock kb;
    kb.voltageK.fill(10000);
    kb.voltageK[16] = 40000;
    kb.charge = {12500, -16, 13414, 1};
    kb.discharge = {12501, 16, 13415, -1};
    kb.temperatureK.fill(9000);
    // The long form decodes to 33 fields and the short one to 29. DischargeSB, the fourth
    // discharge value, is only checked in the long form.
    for (const bms::KbForm form : {bms::KbForm::Long, bms::KbForm::Short}) {
        const bool isLong = form == bms::KbForm::Long;
        out.clear();
        ASSERT_TRUE(
            ToolDecoders().decode(Response(0x87, bms::EncodeKbBlock(kb, form)).frame(), out));
        EXPECT_EQ(out.size(), isLong ? 33u : 29u);
        EXPECT_EQ(Value(out, "CellK16"), 40000);
        EXPECT_EQ(Value(out, "ChargeB"), -16);
        EXPECT_EQ(Value(out, "DischargeK"), 12501);
        EXPECT_EQ(Value(out, "TempK8"), 9000) << "short form: " << !isLong;
        if (isLong) {
            EXPECT_EQ(Value(out, "DischargeSB"), -1);
        }
    }
}

// Like Value, but for text fields; a missing name fails the test and returns an empty string.
std::string Text(const std::vector<DecodedField>& fields, const std::string& name) {
    for (const DecodedField& f : fields)
        if (f.name == name) return std::get<std::string>(f.value);
    ADD_FAILURE() << "no field " << name;
    return {};
}

// `qorbms decode` prints the answers of the system-control page: each row read behind the
// status byte with the feature's own layout.
TEST(ToolDecoders, systemControlAnswersArePrintedWithTheirFields) {
    struct Case {
        std::uint8_t code;
        std::vector<std::uint8_t> afterStatus;
        const char* field;
        std::int64_t value;
    };
    const auto clock = protocol::EncodeClockBlock({2015, 3, 1, 9, 14, 5, 30});
    // 0x8001 must print as 32769, read unsigned, and an exit reason of 255 must stay 255.
    const Case cases[] = {
        {0xA5, bms::EncodeOverCurrentDelays({150, 3, 610, 4}), "discharge1C", 610},
        {0xA9, {clock.begin(), clock.end()}, "minute", 5},
        {0xB3, bms::EncodeRatedCapacity({149999}), "ratedCapacity", 149999},
        {0x86, bms::EncodeVersion({0x8001, 0, 0, 2014, 12, 5, {}, {}}, false), "main", 32769},
        {0x8E, bms::EncodeRunHistory({1, 2, 3, 255}), "lastExitReason", 255},
    };
    for (const Case& c : cases) {
        std::vector<DecodedField> out;
        ASSERT_TRUE(DecodeFields(Response(c.code, c.afterStatus).frame(), out)) << int{c.code};
        EXPECT_EQ(Value(out, c.field), c.value) << int{c.code};
    }

    std::vector<DecodedField> history;
    ASSERT_TRUE(DecodeFields(Response(0x8E, bms::EncodeRunHistory({1, 2, 3, 9})).frame(), history));
    EXPECT_EQ(Text(history, "lastExitReasonText"), "多重退出/未定义");

    // The serial text ends at the first zero byte (index 4), so the 'X' behind it is dropped and
    // the GBK bytes come out as UTF-8.
    std::vector<std::uint8_t> serial(20, 0);
    const char gbk[] = "AB\xB5\xE7";  // "AB电"
    std::copy(gbk, gbk + 4, serial.begin());
    serial[5] = 'X';  // behind the first zero byte
    std::vector<DecodedField> out;
    ASSERT_TRUE(DecodeFields(Response(0x90, serial).frame(), out));
    EXPECT_EQ(Text(out, "serialNumber"), "AB电");
}

}  // namespace
}  // namespace qor::cli
