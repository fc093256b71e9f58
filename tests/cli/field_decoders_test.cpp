#include "cli/field_decoders.h"

#include <gtest/gtest.h>

#include <array>

#include "telemetry/module_telemetry.h"

namespace qor::cli {
namespace {

struct FrameCopy {
    std::array<std::uint8_t, protocol::kRxFrameSize> bytes{};
    std::size_t size = 0;
    protocol::Frame frame() const {
        return {std::span<const std::uint8_t, protocol::kRxFrameSize>(bytes), size};
    }
};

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

    std::vector<DecodedField> none{{"kept", std::int64_t{1}}};
    EXPECT_FALSE(ToolDecoders().decode(Telemetry(0x95).frame(), none));
    EXPECT_EQ(none.size(), 1u) << "nothing appended for a code without a decoder";
}

void One(const protocol::Frame&, std::vector<DecodedField>& out) {
    out.push_back({"one", std::int64_t{1}});
}
void Two(const protocol::Frame&, std::vector<DecodedField>& out) {
    out.push_back({"two", std::int64_t{2}});
}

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

}  // namespace
}  // namespace qor::cli
