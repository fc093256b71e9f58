#include "common/ini_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <csignal>
#include <optional>

#include "common/text_codec.h"
#include "support/test_files.h"

using qor::common::IniFile;
using qor::common::ParseInteger;
using qor::test::ReadBytes;
using qor::test::WriteBytes;

namespace {

class IniFileTest : public ::testing::Test {
  protected:
    QString dir = qor::test::FreshQDir("ini");
    QString path = QDir(dir).filePath("ParaSeting.ini");
};

TEST_F(IniFileTest, sectionsAndKeysMatchWithoutRegardToCase) {
    WriteBytes(path,
               "[CommSeting]\r\ncommset=COM3\r\nbaudrate=19200\r\n"
               "[SequenceNum]\r\nTotalNum=2\r\nNum1=A1\r\nnum1=second\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    struct Case {
        const char16_t* section;
        const char16_t* key;
        const char* expected;
    };
    const Case cases[] = {
        {u"CommSeting", u"commset", "COM3"},    {u"COMMSETING", u"COMMSET", "COM3"},
        {u"commseting", u"BaudRate", "19200"},  {u"sequencenum", u"totalnum", "2"},
        {u"SequenceNum", u"NUM1", "A1"},         // the first of two equal keys wins
        {u"SequenceNum", u"commset", "<none>"},  // keys belong to their own section
        {u"Missing", u"commset", "<none>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ini.readString(c.section, c.key, "<none>").toStdString(), c.expected)
            << QString::fromUtf16(c.section).toStdString() << "/"
            << QString::fromUtf16(c.key).toStdString();
    }
}

TEST_F(IniFileTest, writingOneKeyKeepsCommentsOrderAndOtherLines) {
    const QByteArray before =
        "; settings of the host tool\r\n"
        "[CommSeting]\r\n"
        "commset = COM3\r\n"
        "\r\n"
        "# port speed\r\n"
        "baudrate=9600\r\n"
        "[Other]\r\n"
        "x=1\r\n";
    WriteBytes(path, before);
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    ini.writeString(u"commseting", u"BAUDRATE", u"115200");
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(ReadBytes(path), QByteArray("; settings of the host tool\r\n"
                                          "[CommSeting]\r\n"
                                          "commset = COM3\r\n"
                                          "\r\n"
                                          "# port speed\r\n"
                                          "baudrate=115200\r\n"
                                          "[Other]\r\n"
                                          "x=1\r\n"));
}

TEST_F(IniFileTest, newKeyGoesAfterLastEntryOfItsSectionAndNewSectionAtTheEnd) {
    WriteBytes(path, "[A]\nk1=1\n\n[B]\nk=2\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    ini.writeString(u"a", u"k2", u"two");
    ini.writeInteger(u"C", u"n", -7);
    ASSERT_TRUE(ini.save());
    // The file's own LF line ends are kept.
    EXPECT_EQ(ReadBytes(path), QByteArray("[A]\nk1=1\nk2=two\n\n[B]\nk=2\n[C]\nn=-7\n"));
}

TEST_F(IniFileTest, crLfAndLfFilesReadTheSame) {
    for (const char* eol : {"\r\n", "\n"}) {
        const QByteArray text = QByteArray("[S]") + eol + "a=1" + eol + "b= x y " + eol;
        WriteBytes(path, text);
        IniFile ini(path);
        ASSERT_TRUE(ini.load());
        EXPECT_EQ(ini.readInteger(u"S", u"a", 0), 1);
        EXPECT_EQ(ini.readString(u"S", u"b"), "x y") << "blanks around a value are removed";
    }
}

TEST_F(IniFileTest, newFileIsWrittenWithCrLf) {
    ASSERT_TRUE(IniFile::writeStringTo(path, u"CommSeting", u"commset", u"/dev/ttyUSB0"));
    ASSERT_TRUE(IniFile::writeStringTo(path, u"CommSeting", u"baudrate", u"9600"));
    EXPECT_EQ(ReadBytes(path),
              QByteArray("[CommSeting]\r\ncommset=/dev/ttyUSB0\r\nbaudrate=9600\r\n"));
}

TEST_F(IniFileTest, valuesAreStoredInGbkAndReadBack) {
    ASSERT_TRUE(IniFile::writeStringTo(path, u"版本", u"名称", u"标准3U"));
    // 版本 = B0E6 B1BE, 名称 = C3FB B3C6, 标准 = B1EA D7BC in GBK.
    EXPECT_EQ(ReadBytes(path), QByteArray::fromHex("5bb0e6b1be5d0d0ac3fbb3c63db1ead7bc33550d0a"));
    EXPECT_EQ(IniFile::readStringFrom(path, u"版本", u"名称"), QStringLiteral("标准3U"));
}

TEST_F(IniFileTest, missingOrUnreadableFileGivesDefaults) {
    EXPECT_EQ(IniFile::readStringFrom(path, u"CommSeting", u"commset", "COM1"), "COM1");
    EXPECT_EQ(IniFile::readIntegerFrom(path, u"CommSeting", u"baudrate", 9600), 9600);

    // A folder standing where the file should be cannot be read or written.
    ASSERT_TRUE(QDir(dir).mkdir("ParaSeting.ini"));
    IniFile ini(path);
    EXPECT_FALSE(ini.load());
    EXPECT_EQ(ini.readInteger(u"CommSeting", u"baudrate", 9600), 9600);
    ini.writeString(u"CommSeting", u"baudrate", u"1");
    EXPECT_FALSE(ini.save());
    EXPECT_FALSE(ini.errorString().isEmpty());
}

TEST_F(IniFileTest, stringReadsTakeAtMostMaxCharsAndDropOnePairOfQuotes) {
    WriteBytes(path, "[S]\r\nlong=abcdefghij\r\nq=\"quoted value\"\r\nhalf='x\r\nempty=\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(u"S", u"long", {}, 4), "abcd");
    EXPECT_EQ(ini.readString(u"S", u"long", {}, 0), "");
    EXPECT_EQ(ini.readString(u"S", u"long", {}, -1), "abcdefghij");
    EXPECT_EQ(ini.readString(u"S", u"q"), "quoted value");
    EXPECT_EQ(ini.readString(u"S", u"half"), "'x");
    // A key present with an empty value gives the empty text, not the default.
    EXPECT_EQ(ini.readString(u"S", u"empty", "dflt"), "");
    EXPECT_EQ(ini.readInteger(u"S", u"empty", 5), 5);
}

TEST_F(IniFileTest, valueWithLineBreakStaysOneEntry) {
    IniFile ini(path);
    ini.writeString(u"S", u"k", u"a\r\nb=c");
    ini.writeString(u"S", u"after", u"1");
    ASSERT_TRUE(ini.save());
    IniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_FALSE(again.hasKey(u"S", u"b"));
    EXPECT_EQ(again.readInteger(u"S", u"after", 0), 1);
}

// Lines that no write touched go out exactly as they came in, whatever their bytes: a UTF-8
// comment, a lone CR inside a line, bytes that are no GBK at all, LF beside CR LF, and a
// last line without a line end.
TEST_F(IniFileTest, savingKeepsEveryUntouchedLineByteForByte) {
    const QByteArray utf8Comment = QStringLiteral("; 端口号").toUtf8();
    const QByteArray before = utf8Comment +
                              "\r\n[CommSeting]\n; raw \xff\xfe\x80 bytes\r\n"
                              "commset=/dev/ttyUSB0\r\nmid\rline=1\r\nbaudrate=9600";
    WriteBytes(path, before);
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString(u"CommSeting", u"commset"), "/dev/ttyUSB0");
    ini.writeString(u"CommSeting", u"baudrate", u"19200");
    ini.writeString(u"CommSeting", u"commset", u"/dev/ttyUSB0");  // unchanged value
    ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();
    QByteArray expected = before;
    expected.replace("baudrate=9600", "baudrate=19200");
    EXPECT_EQ(ReadBytes(path), expected);
}

TEST_F(IniFileTest, savingKeepsABinaryFileAndAddsOnlyTheNewSection) {
    QByteArray binary;
    for (int i = 0; i < 600; ++i) binary += static_cast<char>((i * 37 + 11) % 256);
    WriteBytes(path, binary);
    ASSERT_TRUE(IniFile::writeStringTo(path, u"SequenceNum", u"TotalNum", u"3"));
    const QByteArray after = ReadBytes(path);
    ASSERT_TRUE(after.startsWith(binary));
    const QByteArray tail = after.mid(binary.size());
    // New lines take the file's own line end (LF here: it holds no CR LF pair), which first
    // ends its last line.
    ASSERT_FALSE(binary.contains("\r\n"));
    ASSERT_FALSE(binary.endsWith('\n'));
    EXPECT_EQ(tail, QByteArray("\n[SequenceNum]\nTotalNum=3\n"));
}

// A disk that fills while the new file is written: the child process may write at most 64
// bytes per file (RLIMIT_FSIZE, SIGXFSZ ignored, so write() fails with EFBIG as on a full
// disk). The old file stays whole, no temporary file is left, and the reason is the system's.
TEST_F(IniFileTest, aWriteThatRunsOutOfSpaceKeepsTheOldFile) {
    const QByteArray before = "[CommSeting]\r\ncommset=/dev/ttyUSB0\r\nbaudrate=9600\r\n";
    WriteBytes(path, before);
    const QString reasonFile = QDir(dir).filePath("reason.txt");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        IniFile ini(path);
        ini.load();
        ini.writeString(u"SequenceNum", u"Num1", QString(200, u'x'));
        const bool saved = ini.save();
        WriteBytes(reasonFile, ini.errorString().toUtf8().left(60));
        _exit(saved ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "save() reported success";
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"ParaSeting.ini", "reason.txt"}));
    EXPECT_TRUE(QString::fromUtf8(ReadBytes(reasonFile)).contains("too large", Qt::CaseInsensitive))
        << ReadBytes(reasonFile).toStdString();
}

TEST(ParseIntegerTest, readsAsDelphiStrToIntDoes) {
    struct Case {
        const char* text;
        std::optional<qint32> expected;
    };
    const Case cases[] = {
        {"9600", 9600},
        {"0", 0},
        {"007", 7},
        {"-5", -5},
        {"+5", 5},
        {"  12", 12},
        {"12 ", std::nullopt},
        {"$1F", 31},
        {"0x1f", 31},
        {"0X10", 16},
        {"-$10", -16},
        {"$FFFFFFFF", -1},
        {"$100000000", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", std::numeric_limits<qint32>::min()},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"abc", std::nullopt},
        {"12abc", std::nullopt},
        {"1.5", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"$G", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseInteger(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';
    }
}

TEST_F(IniFileTest, integerReadOfNonNumberGivesDefault) {
    WriteBytes(path, "[S]\r\nhex=0x20\r\nbad=abc\r\nspaced=  42  \r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readInteger(u"S", u"hex", 0), 32);
    EXPECT_EQ(ini.readInteger(u"S", u"bad", 9600), 9600);
    EXPECT_EQ(ini.readInteger(u"S", u"spaced", 0), 42);
    EXPECT_EQ(ini.readInteger(u"S", u"missing", -3), -3);
}

TEST_F(IniFileTest, manyWritesThenOneSaveGiveEveryKey) {
    IniFile ini(path);
    for (int i = 1; i <= 64; ++i)
        ini.writeString(u"SequenceNum", QString("Num%1").arg(i), QString::number(i * 3));
    ini.writeInteger(u"SequenceNum", u"TotalNum", 64);
    ASSERT_TRUE(ini.save());
    IniFile again(path);
    ASSERT_TRUE(again.load());
    for (int i = 1; i <= 64; ++i)
        EXPECT_EQ(again.readInteger(u"SequenceNum", QString("num%1").arg(i), 0), i * 3);
    EXPECT_EQ(ReadBytes(path).count("\r\n"), 66);
}

}  // namespace

// Windows editors save UTF-8 with a byte-order mark: the mark is not part of the first
// section's name, the file is read as UTF-8, and a save keeps the mark and writes UTF-8.
TEST_F(IniFileTest, aFileWithTheUtf8MarkIsReadAndWrittenAsUtf8) {
    WriteBytes(path, "\xEF\xBB\xBF[Watch]\r\nport=/dev/ttyUSB0\r\nname=电池\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_TRUE(ini.hasSection(u"Watch"));
    EXPECT_EQ(ini.readString(u"Watch", u"port"), "/dev/ttyUSB0");
    EXPECT_EQ(ini.readString(u"Watch", u"name"), QString::fromUtf8("电池"));
    ini.writeString(u"Watch", u"place", QString::fromUtf8("仓库"));
    ASSERT_TRUE(ini.save()) << ini.errorString().toStdString();
    EXPECT_EQ(ReadBytes(path),
              "\xEF\xBB\xBF[Watch]\r\nport=/dev/ttyUSB0\r\nname=电池\r\nplace=仓库\r\n");
}

// A file larger than the bound is not read (every read gives its default) and never replaced.
TEST_F(IniFileTest, aFileOverTheBoundIsUnreadableAndKept) {
    QByteArray big = "[UI]\r\nlang=en\r\n";
    big += QByteArray(qor::common::kIniFileLimit, ';');
    WriteBytes(path, big);
    IniFile ini(path);
    EXPECT_FALSE(ini.load());
    EXPECT_EQ(ini.readString(u"UI", u"lang", "zh"), "zh");
    ini.writeString(u"UI", u"lang", u"zh");
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(ReadBytes(path).size(), big.size());
}
