/*
 * Tests the helpers that read and write ParaRecord.dat and Version.dat by bare name in the current
 * directory, or in a given folder. When a file is missing they report it through a MessageSink
 * before creating it or failing. Each fixture case moves into a fresh directory and gathers the
 * sink's texts in messages, so tests can compare the exact messages raised. The cases cover the
 * start-up order (load, store the reset record, read the edition), partial reads and writes at
 * offsets, and a folder standing where a file belongs. They also check the 264-byte little-endian
 * ParaRecord layout: 64 selection words, then modulePeriod at byte 256 and pagePeriod at byte 260.
 */
#include "app/record_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QStringList>

#include "support/test_files.h"

using namespace qor::app;
using qor::test::ReadBytes;
using qor::test::WriteBytes;

namespace {

// Each case runs in its own empty current directory, since the record files are opened by
// bare name.
class RecordFilesTest : public ::testing::Test {
  protected:
    // A fresh folder per fixture object, made when the member is initialised, before SetUp
    // switches into it.
    QString dir = qor::test::FreshQDir("records");
    QStringList messages;
    // Keeps every reported text in order, so a test can check both which messages came and that
    // none did.
    MessageSink sink = [this](const QString& text) { messages << text; };

    void SetUp() override { ASSERT_TRUE(QDir::setCurrent(dir)); }
    // Returns to the process directory so the change of current directory does not carry over into
    // later tests.
    void TearDown() override {
        QDir::setCurrent(QString::fromStdString(qor::test::ProcessDir().string()));
    }
};

// Expected reset record: all 264 bytes zero except the low bytes of modulePeriod (256) and
// pagePeriod (260). That makes both periods 1 and every selection word 0, by the layout checked in
// littleEndianLayout.
QByteArray ResetRecordBytes() {
    QByteArray bytes(kParaRecordSize, '\0');
    bytes[256] = 1;
    bytes[260] = 1;
    return bytes;
}

TEST_F(RecordFilesTest, firstStartInAnEmptyDirectory) {
    // The start-up order: read ParaRecord.dat, write the reset record, read Version.dat.
    const ParaRecord loaded = LoadParaRecord(sink);
    // A missing file loads as a zeroed record, so modulePeriod reads 0.
    EXPECT_EQ(loaded.modulePeriod, 0);
    EXPECT_TRUE(StoreParaRecord(ResetParaRecord(), sink));
    const qint32 edition = ReadEdition(sink);

    // The read messages end in a full-width exclamation mark and the write messages in an ASCII
    // one, so the strings must match exactly. No write message appears here, unlike in the next
    // case, because the failed load has already left ParaRecord.dat in place.
    EXPECT_EQ(messages, QStringList({QStringLiteral("No paraRecord.dat for read！"),
                                     QStringLiteral("No Version.dat for read！")}));
    EXPECT_EQ(edition, 0);
    EXPECT_TRUE(QFileInfo::exists("Version.dat"));
    EXPECT_EQ(QFileInfo("Version.dat").size(), 0);
    EXPECT_EQ(ReadBytes("ParaRecord.dat"), ResetRecordBytes());
}

TEST_F(RecordFilesTest, writesToMissingFilesRaiseTheWriteMessages) {
    const char one = 1;
    EXPECT_TRUE(WriteVersionFile(std::span<const char>(&one, 1), 0, 1, sink));
    EXPECT_TRUE(StoreParaRecord(ResetParaRecord(), sink));
    EXPECT_TRUE(WriteEdition(0, sink));  // exists now: no message
    EXPECT_EQ(messages, QStringList({"No Version.dat for write!", "No paraRecord.dat for write!"}));
}

// Storing overwrites only the first kParaRecordSize bytes in place: a 300-byte file keeps its
// length and its 36 trailing 0xFF bytes.
TEST_F(RecordFilesTest, resetRecordReplacesTheFirst264BytesWithoutTruncating) {
    WriteBytes("ParaRecord.dat", QByteArray(300, '\xFF'));
    EXPECT_TRUE(StoreParaRecord(ResetParaRecord(), sink));
    const QByteArray after = ReadBytes("ParaRecord.dat");
    ASSERT_EQ(after.size(), 300);
    EXPECT_EQ(after.left(kParaRecordSize), ResetRecordBytes());
    EXPECT_EQ(after.mid(kParaRecordSize), QByteArray(36, '\xFF'));
    EXPECT_TRUE(messages.isEmpty());

    // Decoding the stored bytes gives both periods as 1 and every selection word as 0.
    const ParaRecord back = LoadParaRecord(sink);
    EXPECT_EQ(back.modulePeriod, 1);
    EXPECT_EQ(back.pagePeriod, 1);
    for (qint32 word : back.selection) EXPECT_EQ(word, 0);
}

TEST_F(RecordFilesTest, versionFileHoldingOneGivesEditionOne) {
    WriteBytes("Version.dat", QByteArray("\x01\x00", 2));
    EXPECT_EQ(ReadEdition(sink), 1);
    EXPECT_TRUE(WriteEdition(0, sink));
    EXPECT_EQ(ReadBytes("Version.dat"), QByteArray("\x00\x00", 2)) << "only byte 0 changes";
    EXPECT_EQ(ReadEdition(sink), 0);
    EXPECT_TRUE(messages.isEmpty());
}

// ReadParaRecord returns the count it actually read and leaves the rest of the buffer as it was.
// From offset 2 of the 4-byte file only bytes 03 and 04 arrive, so it returns 2.
TEST_F(RecordFilesTest, shortReadLeavesTheRestOfTheBuffer) {
    WriteBytes("ParaRecord.dat", QByteArray("\x01\x02\x03\x04", 4));
    std::array<char, 8> buffer;
    buffer.fill('\x55');
    EXPECT_EQ(ReadParaRecord(buffer, 0, 8, sink), 4);
    EXPECT_EQ(QByteArray(buffer.data(), 8), QByteArray("\x01\x02\x03\x04\x55\x55\x55\x55", 8));

    buffer.fill('\x55');
    EXPECT_EQ(ReadParaRecord(buffer, 2, 8, sink), 2) << "read from the offset";
    EXPECT_EQ(QByteArray(buffer.data(), 3), QByteArray("\x03\x04\x55", 3));

    EXPECT_EQ(ReadParaRecord(std::span<char>(buffer).first(2), 0, 264, sink), 2)
        << "count is cut to the buffer";
}

// One byte written at offset 2 of "abcd" replaces only that byte, giving "abZd".
TEST_F(RecordFilesTest, writeAtAnOffsetKeepsTheOtherBytes) {
    WriteBytes("Version.dat", QByteArray("abcd"));
    const char z = 'Z';
    EXPECT_TRUE(WriteVersionFile(std::span<const char>(&z, 1), 2, 1, sink));
    EXPECT_EQ(ReadBytes("Version.dat"), QByteArray("abZd"));
}

// A folder named ParaRecord.dat cannot be opened as a file: the read returns -1 and the write
// false, each after its message.
TEST_F(RecordFilesTest, folderInPlaceOfTheFileFailsAfterTheMessage) {
    ASSERT_TRUE(QDir().mkdir("ParaRecord.dat"));
    std::array<char, 4> buffer{};
    EXPECT_EQ(ReadParaRecord(buffer, 0, 4, sink), -1);
    EXPECT_FALSE(WriteParaRecord(buffer, 0, 4, sink));
    EXPECT_EQ(messages, QStringList({QStringLiteral("No paraRecord.dat for read！"),
                                     "No paraRecord.dat for write!"}));
}

// The folder argument redirects the file there, and the current directory gets no Version.dat; the
// edition goes in as the single byte 1.
TEST_F(RecordFilesTest, filesInAnotherFolderWhenOneIsGiven) {
    const QString other = qor::test::FreshQDir("other");
    EXPECT_TRUE(WriteEdition(1, sink, other));
    EXPECT_EQ(ReadBytes(QDir(other).filePath("Version.dat")), QByteArray("\x01"));
    EXPECT_FALSE(QFileInfo::exists("Version.dat"));
}

// Each field is a little-endian 32-bit word and selection[i] sits at 4*i. So selection[63] at 252
// holds -2 as FE FF FF FF, 0x01020304 at 256 is 04 03 02 01, and 60 at 260 is 3C 00 00 00.
TEST(ParaRecordCodecTest, littleEndianLayout) {
    ParaRecord record;
    record.selection[0] = 1;
    record.selection[63] = -2;
    record.modulePeriod = 0x01020304;
    record.pagePeriod = 60;
    const auto bytes = EncodeParaRecord(record);
    const QByteArray b(bytes.data(), kParaRecordSize);
    EXPECT_EQ(b.mid(0, 4), QByteArray("\x01\x00\x00\x00", 4));
    EXPECT_EQ(b.mid(252, 4), QByteArray("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(b.mid(256, 4), QByteArray("\x04\x03\x02\x01", 4));
    EXPECT_EQ(b.mid(260, 4), QByteArray("\x3C\x00\x00\x00", 4));

    const ParaRecord back = DecodeParaRecord(b);
    EXPECT_EQ(back.selection, record.selection);
    EXPECT_EQ(back.modulePeriod, record.modulePeriod);
    EXPECT_EQ(back.pagePeriod, record.pagePeriod);

    // A 6-byte input still decodes, and the whole first word, selection[0], comes through.
    const ParaRecord shortOne = DecodeParaRecord(b.left(6));
    EXPECT_EQ(shortOne.selection[0], 1);
    EXPECT_EQ(shortOne.selection[1], 0) << "missing bytes count as zero";
    EXPECT_EQ(shortOne.pagePeriod, 0);
}

}  // namespace
