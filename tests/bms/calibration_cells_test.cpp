/*
 * Tests the plain functions between the calibration page's text cells and a K/B block. They cover
 * the chain from a typed write cell to the read cell to a default, the voltage K of a row, and the
 * parsing of current points. They also cover the two ways of turning cells into a block: one to
 * write to the module, one to save to a .kb file. The tests then check the short .kb line and
 * where the current values fall in the write frames of both forms.
 */
#include "bms/calibration_cells.h"

#include <gtest/gtest.h>

#include "bms/calibration_files.h"

namespace qor::bms {
namespace {

// A cell counts only if it holds a whole integer: "1.5" and "12 500" pass to the next link. "0",
// "-16" and 70000, which lies beyond 16 bits, are taken as typed.
TEST(CalibrationCells, chainTakesTheWriteCellThenTheReadCellThenTheDefault) {
    struct Case {
        const char* write;
        const char* read;
        qint32 expected;
    };
    const Case cases[] = {
        {"12500", "10000", 12500}, {"", "10001", 10001},
        {"abc", "10002", 10002},   {"", "", 7},
        {"1.5", "x", 7},           {"-16", "3", -16},
        {"0", "10000", 0},         {"12 500", "9", 9},
        {"70000", "", 70000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChainedInteger(QString::fromUtf8(c.write), QString::fromUtf8(c.read), 7),
                  c.expected)
            << c.write << " / " << c.read;
}

// As traced through the cases, K is present K × measured / sampled, so 10000 × 3300 / 3290 ≈
// 10030.4 gives 10030. A present K that isn't a number counts as 10000, and a measured or sampled
// one as 3000, so sampled "x" gives 10000 × 3300 / 3000 = 11000. A measured or sampled value of 0,
// or an empty cell, gives 10000; the empty measured cell does so even beside present K 12000.
TEST(CalibrationCells, voltageKOfARow) {
    struct Case {
        const char* what;
        const char* measured;
        const char* presentK;
        const char* sampled;
        const char* expected;
    };
    const Case cases[] = {
        {"the worked example", "3300", "10000", "3290", "10030"},
        {"measured exactly 0", "0", "10000", "3290", "10000"},
        {"sampled empty", "3300", "10000", "", "10000"},
        {"measured empty", "", "12000", "3290", "10000"},
        {"present K not a number: 10000", "3300", "", "3290", "10030"},
        {"measured not a number: 3000", "abc", "10000", "3000", "10000"},
        {"sampled not a number: 3000", "3300", "10000", "x", "11000"},
        {"sampled 0 written another way", "3300", "10000", "00", "10000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VoltageKText(QString::fromUtf8(c.measured), QString::fromUtf8(c.presentK),
                               QString::fromUtf8(c.sampled)),
                  QString::fromUtf8(c.expected))
            << c.what;
}

// Each pair is read as measured then sampled, and one point comes out for each pair. Text that
// isn't a whole integer, such as "" or "1e3", becomes 0.
TEST(CalibrationCells, pointsReadNonIntegersAsZero) {
    const CurrentPointCells cells[] = {{"141", "100"}, {"", "200"}, {"1266", "1e3"}, {"-5", "-4"}};
    const auto points = CalibrationPoints(cells);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].sampled, 100);
    EXPECT_EQ(points[0].measured, 141);
    EXPECT_EQ(points[1].measured, 0);
    EXPECT_EQ(points[2].sampled, 0);
    EXPECT_EQ(points[3].sampled, -4);
}

// Read cells as the module answered (K 10000, B 0), nothing typed to write.
KbCells AsRead() {
    KbCells cells;
    for (KbCellPair& v : cells.voltageK) v.read = QStringLiteral("10000");
    for (CurrentCells* c : {&cells.charge, &cells.discharge}) {
        c->k.read = c->sk.read = QStringLiteral("10000");
        c->b.read = c->sb.read = QStringLiteral("0");
    }
    cells.temperatureK = QStringLiteral("10000");
    return cells;
}

// The short line has 25 values, each followed by a tab, ending in CR LF. The order is 17 voltage
// K, charge K and B, discharge K and B, then four temperature K.
TEST(CalibrationCells, saveOfAShortBlockAsReadIsTheUnitLine) {
    std::string expected;
    for (int i = 0; i < 17; ++i) expected += "10000\t";
    expected += "10000\t0\t10000\t0\t10000\t10000\t10000\t10000\t\r\n";
    EXPECT_EQ(EncodeKbFile(KbBlockToSave(AsRead()), KbForm::Short), expected);

    // Loading it again gives the same values for the write cells.
    const auto back = ParseKbFile(expected, KbForm::Short);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->voltageK, KbBlockToSave(AsRead()).voltageK);
    EXPECT_EQ(back->charge.k, 10000);
    EXPECT_EQ(back->temperatureK[0], 10000);
}

// A write repeats the one temperature K cell into all eight slots. A save puts it in slot 0 only
// and leaves 10000 in the others.
TEST(CalibrationCells, temperatureKGoesToAllEightInAWriteAndToTheFirstInASave) {
    KbCells cells = AsRead();
    cells.temperatureK = QStringLiteral("9000");
    const KbBlock write = KbBlockToWrite(cells);
    for (std::uint16_t k : write.temperatureK) EXPECT_EQ(k, 9000);
    const KbBlock save = KbBlockToSave(cells);
    EXPECT_EQ(save.temperatureK[0], 9000);
    EXPECT_EQ(save.temperatureK[1], 10000);
    EXPECT_EQ(save.temperatureK[3], 10000);

    cells.temperatureK = QStringLiteral("9000.5");
    EXPECT_EQ(KbBlockToWrite(cells).temperatureK[7], 10000) << "not an integer";
}

// Each value falls back to its read cell, then to 10000 for K and SK or 0 for B and SB. The
// CurrentKb fields run K, B, SK, SB.
TEST(CalibrationCells, emptyCellsWriteTheDefaultsAndTypedValuesWin) {
    KbCells cells;  // everything empty
    cells.charge.k.write = QStringLiteral("12500");
    cells.discharge.b.read = QStringLiteral("-16");
    cells.voltageK[5].write = QStringLiteral("40000");
    const KbBlock b = KbBlockToWrite(cells);
    EXPECT_EQ(b.voltageK[0], 10000);
    EXPECT_EQ(b.voltageK[5], 40000);
    EXPECT_EQ(b.charge, (CurrentKb{12500, 0, 10000, 0}));
    EXPECT_EQ(b.discharge, (CurrentKb{10000, -16, 10000, 0}));
    EXPECT_EQ(b.temperatureK[0], 10000);
}

// After the first 7 bytes come the 17 voltage K in 34 bytes. Each current value then follows as
// two bytes, low byte first, in the order charge K, B, discharge K, B; the long form adds charge
// SK, SB, discharge SK, SB. So 12500 is D4 30 and -16 is F0 FF. The short form stops after the
// first four, so its temperature K starts 8 bytes sooner.
TEST(CalibrationCells, writeFramesOfBothForms) {
    KbCells cells = AsRead();
    cells.charge.k.write = QStringLiteral("12500");
    cells.charge.b.write = QStringLiteral("16");
    cells.charge.sk.write = QStringLiteral("13414");
    cells.discharge.b.write = QStringLiteral("-16");
    cells.discharge.sb.write = QStringLiteral("70000");  // low 16 bits: 0x1170
    const KbBlock block = KbBlockToWrite(cells);

    using Bytes = std::vector<std::uint8_t>;
    const Bytes longFrame = BuildKbWriteRequest(0, block, KbForm::Long);
    ASSERT_EQ(longFrame.size(), 74u);
    const Bytes longCurrents(longFrame.begin() + 7 + 34, longFrame.begin() + 7 + 50);
    EXPECT_EQ(longCurrents, (Bytes{0xD4, 0x30, 0x10, 0x00, 0x10, 0x27, 0xF0, 0xFF,  //
                                   0x66, 0x34, 0x00, 0x00, 0x10, 0x27, 0x70, 0x11}));
    EXPECT_EQ(longFrame[7 + 50], 0x10) << "temperature K 10000 after the segment";

    const Bytes shortFrame = BuildKbWriteRequest(0, block, KbForm::Short);
    ASSERT_EQ(shortFrame.size(), 66u);
    EXPECT_EQ(Bytes(shortFrame.begin() + 7 + 34, shortFrame.begin() + 7 + 44),
              (Bytes{0xD4, 0x30, 0x10, 0x00, 0x10, 0x27, 0xF0, 0xFF, 0x10, 0x27}));
}

}  // namespace
}  // namespace qor::bms
