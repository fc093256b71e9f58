/*
 * Tests SerialRegister's handling of the [SequenceNum] section of an INI file. runOnce loads a
 * file and saves it back, as one start and shutdown of the tool would, and the tests then compare
 * the slots, SerialLastIndex and the exact bytes written. After a save the section always holds
 * keys Num1..Num64 and a TotalNum clamped to 1..64, with SerialLastIndex equal to TotalNum minus
 * one. A separate test checks how the 64 slots map onto two grid columns of 32 rows.
 */
#include "serial_numbers/serial_register.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "common/ini_file.h"
#include "support/test_dirs.h"

using qor::common::IniFile;
using namespace qor::serial_numbers;

namespace {

class SerialRegisterTest : public ::testing::Test {
  protected:
    // Every fixture gets a freshly made directory, so no test sees another's file.
    QString path = QDir(QString::fromStdString(qor::test::FreshDir("serial_numbers").string()))
                       .filePath("ParaSeting.ini");

    void writeFile(const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // One start and one shut-down of the tool.
    SerialRegister runOnce() {
        SerialRegister reg;
        reg.loadFile(path);
        EXPECT_TRUE(reg.saveFile(path));
        return reg;
    }
    QByteArray fileBytes() {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// This builds the byte-exact layout expected for a newly written section.
// Num1..Num{kSerialSlotCount} come first, filled from values in order or left empty, then TotalNum
// last, every line ending in CRLF.
QByteArray SectionBytes(const QStringList& values, int totalNum) {
    QByteArray out = "[SequenceNum]\r\n";
    for (int i = 1; i <= kSerialSlotCount; ++i)
        out += "Num" + QByteArray::number(i) + "=" +
               (i <= values.size() ? values[i - 1].toLatin1() : "") + "\r\n";
    out += "TotalNum=" + QByteArray::number(totalNum) + "\r\n";
    return out;
}

TEST_F(SerialRegisterTest, fileWithoutTheSectionGetsAllKeysEmptyAndTotalNumOne) {
    writeFile("[CommSeting]\r\ncommset=COM3\r\nbaudrate=9600\r\n");
    const SerialRegister reg = runOnce();
    EXPECT_EQ(reg.SerialLastIndex, 0);
    // The other section is kept byte for byte and the new section is appended after it. With
    // nothing stored, TotalNum is written as 1, which gives SerialLastIndex 0.
    EXPECT_EQ(fileBytes(),
              "[CommSeting]\r\ncommset=COM3\r\nbaudrate=9600\r\n" + SectionBytes({}, 1));
}

TEST_F(SerialRegisterTest, missingFileIsCreatedWithTheSection) {
    runOnce();
    EXPECT_EQ(fileBytes(), SectionBytes({}, 1));
}

TEST_F(SerialRegisterTest, onlyTheFirstTotalNumKeysAreKept) {
    writeFile(
        "[SequenceNum]\r\nTotalNum=3\r\nNum1=A1\r\nNum2=B2\r\nNum3=C3\r\nNum4=D4\r\nNum5=E5\r\n");
    const SerialRegister reg = runOnce();
    // With TotalNum=3 only Num1..Num3 are loaded. Num4 and Num5 exist in the file but are written
    // back empty.
    EXPECT_EQ(reg.SerialLastIndex, 2);
    EXPECT_EQ(reg.SerialSlot[2], "C3");
    EXPECT_TRUE(reg.SerialSlot[3].isEmpty());

    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readInteger(kSerialSection, kSerialTotalKey, 0), 3);
    EXPECT_EQ(ini.readString(kSerialSection, u"Num3"), "C3");
    // After the save every key up to Num64 is present, each with an empty value.
    for (int i = 4; i <= 64; ++i) {
        EXPECT_TRUE(ini.hasKey(kSerialSection, QStringLiteral("Num%1").arg(i))) << i;
        EXPECT_EQ(ini.readString(kSerialSection, QStringLiteral("Num%1").arg(i), "x"), "") << i;
    }
    // The existing keys keep their places; the missing ones follow the last entry.
    EXPECT_TRUE(
        fileBytes().startsWith("[SequenceNum]\r\nTotalNum=3\r\nNum1=A1\r\nNum2=B2\r\nNum3="
                               "C3\r\nNum4=\r\nNum5=\r\nNum6=\r\n"));
}

TEST_F(SerialRegisterTest, valuesAreCutTo29Characters) {
    const QString value35 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345678";
    ASSERT_EQ(value35.size(), 35);
    writeFile("[SequenceNum]\r\nTotalNum=1\r\nNum1=" + value35.toLatin1() + "\r\n");
    const SerialRegister reg = runOnce();
    // A 35-character value keeps its first 29 characters, both in the slot and in the saved file.
    EXPECT_EQ(reg.SerialSlot[0], value35.left(29));
    EXPECT_EQ(IniFile::readStringFrom(path, kSerialSection, u"Num1"), value35.left(29));
}

TEST_F(SerialRegisterTest, totalNumOutside1To64IsClamped) {
    struct Case {
        const char* stored;
        int lastIndex;
    };
    // TotalNum "0", "-5" and the unparsable "abc" clamp to 1, giving index 0. "65", "99" and "256"
    // clamp to 64, giving index 63. The saved TotalNum is always lastIndex + 1.
    const Case cases[] = {{"0", 0},   {"-5", 0},  {"1", 0},   {"64", 63},
                          {"65", 63}, {"99", 63}, {"abc", 0}, {"256", 63}};
    QByteArray values;
    for (int i = 1; i <= 64; ++i)
        values += "Num" + QByteArray::number(i) + "=S" + QByteArray::number(i) + "\r\n";
    for (const Case& c : cases) {
        writeFile("[SequenceNum]\r\nTotalNum=" + QByteArray(c.stored) + "\r\n" + values);
        const SerialRegister reg = runOnce();
        EXPECT_EQ(reg.SerialLastIndex, c.lastIndex) << c.stored;
        EXPECT_EQ(reg.SerialSlot[static_cast<std::size_t>(c.lastIndex)],
                  QStringLiteral("S%1").arg(c.lastIndex + 1))
            << c.stored;
        EXPECT_EQ(IniFile::readIntegerFrom(path, kSerialSection, kSerialTotalKey, -1),
                  c.lastIndex + 1)
            << c.stored;
    }
}

TEST_F(SerialRegisterTest, loadEmptiesSlotsFromAnEarlierLoad) {
    SerialRegister reg;
    reg.SerialSlot[10] = "old";
    reg.SerialLastIndex = 10;
    // The file does not exist yet, so the load must still clear the slot and index left by the
    // earlier assignments.
    reg.loadFile(path);
    EXPECT_EQ(reg.SerialLastIndex, 0);
    EXPECT_TRUE(reg.SerialSlot[10].isEmpty());
}

TEST_F(SerialRegisterTest, saveFailsWhenTheFileCannotBeWritten) {
    // mkpath puts a directory at the file's path, so the save cannot open it for writing.
    ASSERT_TRUE(QDir().mkpath(path));  // a folder where the file should be
    SerialRegister reg;
    reg.loadFile(path);
    EXPECT_FALSE(reg.saveFile(path));
}

TEST(SerialGridTest, slotsMapToTheFirstTwoColumns) {
    struct Case {
        int slot;
        GridCell cell;
    };
    // The cases agree with column = slot / 32 and row = slot % 32. For example, slot 40 gives
    // column 1, row 8.
    const Case cases[] = {{0, {0, 0}}, {31, {0, 31}}, {32, {1, 0}}, {63, {1, 31}}, {40, {1, 8}}};
    for (const Case& c : cases) {
        EXPECT_EQ(SerialSlotCell(c.slot), c.cell) << c.slot;
        EXPECT_EQ(SerialSlotOfCell(c.cell.column, c.cell.row), c.slot) << c.slot;
    }
    for (int slot = 0; slot < kSerialSlotCount; ++slot) {
        const GridCell cell = SerialSlotCell(slot);
        EXPECT_LT(cell.column, 2);
        EXPECT_EQ(SerialSlotOfCell(cell.column, cell.row), slot);
    }
    // A column past the first two, a row past 31 or a negative column has no slot and gives -1.
    EXPECT_EQ(SerialSlotOfCell(2, 0), -1);
    EXPECT_EQ(SerialSlotOfCell(3, 31), -1);
    EXPECT_EQ(SerialSlotOfCell(0, 32), -1);
    EXPECT_EQ(SerialSlotOfCell(-1, 0), -1);
}

}  // namespace
