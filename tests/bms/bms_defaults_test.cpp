/*
 * Checks the defaults read from BMSAdjust.ini for the two editions, chosen by the standard3U flag.
 * Without the file, every parameter is 3000 and every current point is 10 for the 3U edition or 5
 * for the discrete one, and only the 3U edition fills the short grid. With a file held in memory,
 * each edition reads its own section, keys match without regard to case, and a value that isn't a
 * number keeps its default.
 */
#include "bms/bms_defaults.h"

#include <gtest/gtest.h>

#include <QDir>

namespace qor::bms {
namespace {

// Builds an IniFile with no path from in-memory text, for the overloads that take an IniFile
// instead of a path.
common::IniFile Ini(const char* text) {
    common::IniFile ini{QString()};
    ini.loadBytes(QByteArray(text));
    return ini;
}

TEST(BmsDefaults, missingFileGivesTheDefaultsOfBothEditions) {
    const QString missing = QDir::current().filePath(QStringLiteral("no/BMSAdjust.ini"));
    for (bool standard3U : {true, false}) {
        const ParameterValues p = LoadParameterDefaults(standard3U, missing);
        for (std::int32_t v : p) EXPECT_EQ(v, 3000);
    }
    const CurrentPointDefaults u3 = LoadCurrentDefaults(true, missing);
    for (qint32 v : u3.charge) EXPECT_EQ(v, 10);
    for (qint32 v : u3.discharge) EXPECT_EQ(v, 10);
    ASSERT_TRUE(u3.shortCharge && u3.shortDischarge);
    for (qint32 v : *u3.shortCharge) EXPECT_EQ(v, 10);
    for (qint32 v : *u3.shortDischarge) EXPECT_EQ(v, 10);

    const CurrentPointDefaults discrete = LoadCurrentDefaults(false, missing);
    for (qint32 v : discrete.charge) EXPECT_EQ(v, 5);
    for (qint32 v : discrete.discharge) EXPECT_EQ(v, 5);
    EXPECT_FALSE(discrete.shortCharge) << "the discrete edition leaves the short grid alone";
}

TEST(BmsDefaults, eachEditionReadsItsOwnSection) {
    const common::IniFile ini = Ini(
        "[3UPara]\r\nNum1=56000\r\nnum30=-100000\r\nNum48=abc\r\n"
        "[BMSPara]\r\nNum1=28000\r\nNum41=-20\r\n"
        "[3UCurrentAdjust]\r\nCharge1=100\r\nDisCharge6=-50000\r\nCharge7=7\r\nDisCharge11=11\r\n"
        "[BMSCurrentAdjust]\r\nCharge2=200\r\nCharge7=999\r\n");
    const ParameterValues u3 = LoadParameterDefaults(true, ini);
    EXPECT_EQ(u3[0], 56000);
    EXPECT_EQ(u3[29], -100000) << "keys match without regard to case";
    EXPECT_EQ(u3[47], 3000) << "not a number";
    EXPECT_EQ(u3[40], 3000) << "the other edition's key";
    const ParameterValues discrete = LoadParameterDefaults(false, ini);
    EXPECT_EQ(discrete[0], 28000);
    EXPECT_EQ(discrete[40], -20);
    EXPECT_EQ(discrete[29], 3000);

    // ChargeN and DisChargeN fill the long points for N from 1 to 6 and the short grid from N 7
    // on, so Charge7 lands at shortCharge[0] and DisCharge11 at shortDischarge[4].
    const CurrentPointDefaults c3 = LoadCurrentDefaults(true, ini);
    EXPECT_EQ(c3.charge[0], 100);
    EXPECT_EQ(c3.discharge[5], -50000);
    EXPECT_EQ(c3.charge[1], 10);
    EXPECT_EQ((*c3.shortCharge)[0], 7);
    EXPECT_EQ((*c3.shortDischarge)[4], 11);
    EXPECT_EQ((*c3.shortCharge)[4], 10);
    const CurrentPointDefaults cd = LoadCurrentDefaults(false, ini);
    EXPECT_EQ(cd.charge[1], 200);
    EXPECT_EQ(cd.charge[0], 5);
}

}  // namespace
}  // namespace qor::bms
