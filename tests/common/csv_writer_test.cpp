/*
 * Tests the CSV line encoding and the CSV writer against real files in fresh temporary folders, in
 * both write modes. A writer is built from a path, header fields and a mode, and touches the disk
 * only in writeLine. writeLine returns a Result that carries a status, a created flag and an error
 * text. The header goes in only when a line creates the file, and each line is flushed so that
 * other readers see it. After any failure the writer must be closed, so the next line starts over
 * from creation. A helper lowers the process file size limit to make the creating write fail.
 */
#include "common/csv_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QFile>

#include "support/test_files.h"

namespace qor::common {
namespace {

using test::FreshQDir;
using test::ReadBytes;
using Mode = CsvWriter::Mode;
using Status = CsvWriter::Status;

// Each writer test that loops over this array runs once per mode. The file must come out byte for
// byte the same whether it is reopened for each line or held open.
constexpr Mode kModes[] = {Mode::AppendPerLine, Mode::KeepOpen};

const char* Name(Mode mode) {
    return mode == Mode::KeepOpen ? "keep open" : "append per line";
}

TEST(CsvLineTest, everyFieldIsFollowedByACommaAndNothingIsQuoted) {
    const struct {
        QStringList fields;
        QByteArray bytes;
    } cases[] = {
        {{"a", "b", "c"}, "a,b,c,\r\n"},
        {{"x"}, "x,\r\n"},
        {{"", ""}, ",,\r\n"},
        {{"say \"hi\"", "1,5"}, "say \"hi\",1,5,\r\n"},
        {{}, "\r\n"},
        {{"时间", "A"}, "\xCA\xB1\xBC\xE4,A,\r\n"},  // GBK, not UTF-8
    };
    // The failure message joins the fields with '|' because commas also occur inside some fields,
    // so the failing case stays readable.
    for (const auto& c : cases)
        EXPECT_EQ(CsvLine(c.fields), c.bytes) << c.fields.join('|').toStdString();
}

TEST(CsvWriterTest, theCreatingLineFollowsTheHeaderAndLaterLinesAppend) {
    for (const Mode mode : kModes) {
        SCOPED_TRACE(Name(mode));
        // The Sub/Folder chain does not exist yet, so the first line must create every missing
        // folder before the file.
        const QString path = QDir(FreshQDir("csv")).filePath("Sub/Folder/Log.csv");
        CsvWriter writer(path, {"时间", "A"}, mode);
        EXPECT_FALSE(writer.isOpen());
        EXPECT_FALSE(QFile::exists(path)) << "nothing is made before the first line";

        const CsvWriter::Result first = writer.writeLine({"t1", "1"});
        EXPECT_TRUE(first.ok());
        EXPECT_TRUE(first.created);
        const QByteArray header = "\xCA\xB1\xBC\xE4,A,\r\n";
        // Flushed: another reader sees the line while a kept-open file is still open.
        EXPECT_EQ(ReadBytes(path), header + "t1,1,\r\n");
        // Only KeepOpen keeps the handle after a line that succeeds; AppendPerLine closes it again
        // after each line.
        EXPECT_EQ(writer.isOpen(), mode == Mode::KeepOpen);

        const CsvWriter::Result second = writer.writeLine({"t2", "2"});
        EXPECT_TRUE(second.ok());
        EXPECT_FALSE(second.created);
        EXPECT_EQ(ReadBytes(path), header + "t1,1,\r\nt2,2,\r\n");

        writer.close();
        EXPECT_FALSE(writer.isOpen());
        // A new writer on a file that already exists reports created as false and writes no
        // header. So the header depends on whether the file exists, not on the writer's own state.
        CsvWriter again(path, {"时间", "A"}, mode);
        const CsvWriter::Result third = again.writeLine({"t3", "3"});
        EXPECT_TRUE(third.ok());
        EXPECT_FALSE(third.created) << "an existing file gets no second header";
        EXPECT_EQ(ReadBytes(path), header + "t1,1,\r\nt2,2,\r\nt3,3,\r\n");
    }
}

TEST(CsvWriterTest, withoutAHeaderTheFileStartsWithTheFirstLine) {
    const QString path = QDir(FreshQDir("csv")).filePath("plain.csv");
    CsvWriter writer(path, {});
    EXPECT_TRUE(writer.writeLine({"1"}).created);
    EXPECT_EQ(ReadBytes(path), QByteArray("1,\r\n"));
}

TEST(CsvWriterTest, failuresTellCreateFromOpenAndTheNextLineStartsAfresh) {
    struct Case {
        const char* what;
        QString (*prepare)(const QString& dir);  // gives the path to write
        Status status;
    };
    // The status follows the cause. A folder chain that cannot be made fails at create, while an
    // existing path that cannot be opened or written fails at open.
    const Case cases[] = {
        {"a file where the folder should be",
         [](const QString& dir) {
             test::WriteBytes(QDir(dir).filePath("Folder"), "x");
             return QDir(dir).filePath("Folder/Log.csv");
         },
         Status::CreateFailed},
        {"a folder in place of the file",
         [](const QString& dir) {
             QDir(dir).mkpath("Log.csv");
             return QDir(dir).filePath("Log.csv");
         },
         Status::OpenFailed},
        {"a device that refuses every write",
         [](const QString&) { return QStringLiteral("/dev/full"); }, Status::OpenFailed},
    };
    for (const Mode mode : kModes) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(Name(mode)) + ": " + c.what);
            CsvWriter writer(c.prepare(FreshQDir("csv")), {"H"}, mode);
            // The second line must fail exactly like the first, which shows that a failure leaves
            // nothing half open.
            for (int line = 0; line < 2; ++line) {
                const CsvWriter::Result result = writer.writeLine({"1"});
                EXPECT_FALSE(result.ok());
                EXPECT_EQ(result.status, c.status);
                EXPECT_FALSE(result.created);
                EXPECT_FALSE(writer.isOpen());
            }
        }
    }
}

// Lowers this process's file size limit for its lifetime (a limit that holds for root too);
// writes past it fail instead of raising SIGXFSZ.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // SIGXFSZ is ignored before the limit drops, so a write past the limit returns an error
        // instead of ending the process.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        // Only the soft limit is lowered, and the old one can be set back because the hard limit
        // stays as it was.
        lowered.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lowered);
    }
    // The limit is restored before the handler, so no write in between can trip the low limit
    // while the signal is live again.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

  private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// The write that creates the file fails (the disk is full): no file is left behind, so the
// next line creates it again with its header instead of appending to a file without one.
TEST(CsvWriterTest, aFileCreatedButNotWrittenReportsTheCreateFailureAndLeavesNoFile) {
    for (const Mode mode : kModes) {
        SCOPED_TRACE(Name(mode));
        const QString path = QDir(FreshQDir("csv")).filePath("Log.csv");
        CsvWriter writer(path, {"Header"}, mode);
        CsvWriter::Result result;
        {
            // The header line "Header,\r\n" is 9 bytes, more than the 4 allowed, so the very first
            // write fails. The limit's scope ends before the retry.
            const FileSizeLimit limit(4);
            result = writer.writeLine({"line"});
        }
        EXPECT_EQ(result.status, Status::CreateFailed);
        // The error text must pass on the system's file-too-large message.
        EXPECT_TRUE(result.error.contains("too large", Qt::CaseInsensitive))
            << result.error.toStdString();
        EXPECT_FALSE(writer.isOpen());
        EXPECT_FALSE(QFile::exists(path));
        EXPECT_TRUE(writer.writeLine({"next"}).created);
        EXPECT_EQ(ReadBytes(path), QByteArray("Header,\r\nnext,\r\n"));
    }
}

TEST(CsvWriterTest, aKeptOpenFileIsOpenedAgainAfterAFailure) {
    const QString dir = FreshQDir("csv");
    const QString path = QDir(dir).filePath("Log.csv");
    // A folder with the file's name makes every open fail until the folder is removed.
    ASSERT_TRUE(QDir(dir).mkpath("Log.csv"));
    CsvWriter writer(path, {"H"}, Mode::KeepOpen);
    EXPECT_EQ(writer.writeLine({"lost"}).status, Status::OpenFailed);

    ASSERT_TRUE(QDir(path).removeRecursively());
    // With the folder gone, the KeepOpen writer opens the path again. The file is new, so the
    // header comes first.
    const CsvWriter::Result result = writer.writeLine({"kept"});
    EXPECT_TRUE(result.ok());
    EXPECT_TRUE(result.created);
    EXPECT_EQ(ReadBytes(path), QByteArray("H,\r\nkept,\r\n"));
}

}  // namespace
}  // namespace qor::common
