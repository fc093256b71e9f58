// Two values of one layout compared through their descriptions: what differs, in row order,
// with both shown values; K values compared as the window shows them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bms/calibration_files.h"
#include "bms/value_diff.h"

namespace qor::bms {
namespace {

using protocol::Shown;

// One expected row: the description key, with the value as the module shows it and as the file
// shows it.
struct Expected {
    std::string key;
    Shown module;
    Shown file;
};

void ExpectDifferences(const std::vector<ValueDifference>& got,
                       const std::vector<Expected>& expected) {
    // ASSERT rather than EXPECT, so a count mismatch stops before the loop indexes expected past
    // its end.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(got[i].key, expected[i].key);
        EXPECT_EQ(got[i].module, expected[i].module);
        EXPECT_EQ(got[i].file, expected[i].file);
    }
}

// Every parameter gets a distinct value, 1000 plus its index, so a change to any one shows up and
// its module value reads as 1000 + index.
ParameterValues SomeParameters() {
    ParameterValues v{};
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = 1000 + static_cast<std::int32_t>(i);
    return v;
}

TEST(ValueDiffTest, parametersThatDifferComeInNumberOrderWithBothValues) {
    const struct {
        const char* name;
        void (*change)(ParameterValues&);
        std::vector<Expected> expected;
    } cases[] = {
        {"equal", [](ParameterValues&) {}, {}},
        {"one", [](ParameterValues& v) { v[4] = 58000; }, {{"P5", 1004, 58000}}},
        {"several",
         [](ParameterValues& v) {
             // The changes are made out of index order, yet the differences still come back sorted
             // by index. Each is keyed P plus the one-based number (index 47 → P48).
             v[47] = -5;
             v[0] = 0;
             v[29] = -80000;
         },
         {{"P1", 1000, 0}, {"P30", 1029, -80000}, {"P48", 1047, -5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParameterValues module = SomeParameters();
        ParameterValues file = module;
        c.change(file);
        ExpectDifferences(DiffParameters(module, file), c.expected);
    }
}

TEST(ValueDiffTest, aDifferenceCarriesItsCaptionUnitAndRow) {
    ParameterValues file = SomeParameters();
    // Index 12's row supplies the caption, the unit and the bms context carried with the
    // difference.
    file[12] = 4200;
    const std::vector<ValueDifference> d = DiffParameters(SomeParameters(), file);
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0].index, 12u);
    EXPECT_EQ(d[0].caption, kBmsParameterSet[12].caption);
    EXPECT_EQ(d[0].unit, "【mV】");
    EXPECT_STREQ(d[0].context, "bms");
}

// All voltage and temperature Ks start at 10000, and the charge and discharge groups hold distinct
// values, so each expected module value can be read from here.
KbBlock SomeBlock() {
    KbBlock b;
    b.voltageK.fill(10000);
    b.charge = {10100, -7, 10050, 3};
    b.discharge = {9900, 12, 10020, -4};
    b.temperatureK.fill(10000);
    return b;
}

// The form decides which rows are compared. The short form leaves out the small-current segment,
// and neither form holds temperature K 5 to 8, so changes there give no difference.
TEST(ValueDiffTest, kbValuesAreComparedAsTheFileHoldsThem) {
    const struct {
        const char* name;
        KbForm form;
        void (*change)(KbBlock&);
        std::vector<Expected> expected;
    } cases[] = {
        {"equal", KbForm::Long, [](KbBlock&) {}, {}},
        {"a voltage K and a B",
         KbForm::Long,
         [](KbBlock& b) {
             // voltageK[0] is keyed PackK and voltageK[3] CellK3, so the array index serves as the
             // cell number.
             b.voltageK[3] = 10012;
             b.discharge.b = -12;
         },
         {{"CellK3", 10000, 10012}, {"DischargeB", 12, -12}}},
        {"the small-current segment in the long form",
         KbForm::Long,
         [](KbBlock& b) { b.charge.sb = 9; },
         {{"ChargeSB", 3, 9}}},
        {"the short form does not hold the segment",
         KbForm::Short,
         [](KbBlock& b) { b.charge.sb = 9; },
         {}},
        {"temperature K 4 is in the file",
         KbForm::Short,
         [](KbBlock& b) { b.temperatureK[3] = 9000; },
         {{"TempK4", 10000, 9000}}},
        {"temperature K 5..8 are not",
         KbForm::Long,
         [](KbBlock& b) { b.temperatureK[4] = b.temperatureK[7] = 9000; },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KbBlock file = SomeBlock();
        c.change(file);
        ExpectDifferences(DiffKbFileValues(SomeBlock(), file, c.form), c.expected);
    }
}

// A K is shown unsigned: the file's -25536 is the module's 40000; a B is shown signed.
TEST(ValueDiffTest, kIsComparedUnsignedAndBSigned) {
    KbBlock module = SomeBlock();
    module.voltageK[0] = 40000;
    module.charge.b = -5;
    // A long-form line starts with -25536, which read as an unsigned 16-bit value is 40000. Then
    // come 16 cell Ks, the charge and discharge values with charge B -5, and four temperature Ks,
    // each tab-terminated, with CR LF at the end.
    std::string line = "-25536\t";
    for (int i = 0; i < 16; ++i) line += "10000\t";
    line += "10100\t-5\t9900\t12\t10050\t3\t10020\t-4\t10000\t10000\t10000\t10000\t\r\n";
    const std::optional<KbBlock> file = ParseKbFile(line, KbForm::Long);
    ASSERT_TRUE(file.has_value());
    // No difference, because K is compared as the unsigned value shown and B as a signed one.
    EXPECT_TRUE(DiffKbFileValues(module, *file, KbForm::Long).empty());

    KbBlock changed = *file;
    // 40001 now differs from 40000, and B 5 from -5, since the sign of B counts.
    changed.voltageK[0] = 40001;
    changed.charge.b = 5;
    ExpectDifferences(DiffKbFileValues(module, changed, KbForm::Long),
                      {{"PackK", 40000, 40001}, {"ChargeB", -5, 5}});
}

TEST(ValueDiffTest, theFilesDescriptionsEndAtTemperatureK4) {
    for (const KbForm form : {KbForm::Long, KbForm::Short}) {
        const auto rows = KbFileDescriptions(form);
        // In either form the descriptions cover exactly the values the file holds, so the last row
        // is TempK4.
        ASSERT_EQ(rows.size(), KbFileCount(form));
        EXPECT_EQ(rows.back().key, "TempK4");
    }
}

}  // namespace
}  // namespace qor::bms
