#include "common/line_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <csignal>

#include "support/test_files.h"

namespace qor::common {
namespace {

using test::ReadBytes;
using test::WriteBytes;

class LineFileTest : public testing::Test {
  protected:
    QString dir = test::FreshQDir("lines");
    QString path = QDir(dir).filePath("DataAccess/NoModule.csv");
};

TEST_F(LineFileTest, headerOnlyWhenTheFileIsCreated) {
    LineAppendResult first = AppendLines(path, "1,\r\n", "h,\r\n");
    EXPECT_TRUE(first.ok);
    EXPECT_TRUE(first.created);
    LineAppendResult second = AppendLines(path, "2,\r\n", "h,\r\n");
    EXPECT_TRUE(second.ok);
    EXPECT_FALSE(second.created);
    EXPECT_EQ(ReadBytes(path), "h,\r\n1,\r\n2,\r\n");
}

// A file left ending in the middle of a line (a torn write, a power cut): the partial line
// is ended before the next one, so the two never become one line.
TEST_F(LineFileTest, aTornLastLineIsEndedBeforeTheNextLine) {
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"h,\r\n1,2,3", "h,\r\n1,2,3\r\n4,\r\n"},
        {"h,\r\n1,2,3\r", "h,\r\n1,2,3\r\r\n4,\r\n"},
        {"h,\r\n", "h,\r\n4,\r\n"},
        {"h,\n", "h,\n4,\r\n"},
        {"", "4,\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        ASSERT_TRUE(QDir().mkpath(QDir(dir).filePath("DataAccess")));
        WriteBytes(path, c.before);
        EXPECT_TRUE(AppendLines(path, "4,\r\n", "h,\r\n").ok);
        EXPECT_EQ(ReadBytes(path), QByteArray(c.after));
    }
}

TEST_F(LineFileTest, aFileKeptOpenTakesLineAfterLine) {
    LineFile file(path);
    ASSERT_TRUE(file.open().ok);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(file.append(QByteArray::number(i) + ",\r\n").ok);
        // Flushed at once: a reader (or a crash) sees every line written so far.
        EXPECT_EQ(ReadBytes(path).count("\r\n"), i + 1);
    }
    file.close();
}

TEST_F(LineFileTest, aMissingFolderIsCreatedOrRefusedAsAsked) {
    EXPECT_FALSE(AppendLines(path, "1,\r\n", {}, LineFile::Folder::MustExist).ok);
    EXPECT_FALSE(QDir(dir).exists("DataAccess"));
    EXPECT_TRUE(AppendLines(path, "1,\r\n", {}, LineFile::Folder::Create).ok);
}

// The disk fills in the middle of a line: the child process may grow a file to 40 bytes at
// most (RLIMIT_FSIZE, SIGXFSZ ignored, so write() fails with EFBIG as on a full disk). The
// part of the line that went in is taken out again, and the next line, once there is room,
// starts on a line of its own.
TEST_F(LineFileTest, aLineThatDoesNotFitIsTakenOutWhole) {
    ASSERT_TRUE(QDir().mkpath(QDir(dir).filePath("DataAccess")));
    const QByteArray before = "h,\r\n1,2,3,\r\n";  // 12 bytes
    WriteBytes(path, before);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{40, 40};
        setrlimit(RLIMIT_FSIZE, &limit);
        const LineAppendResult result = AppendLines(path, QByteArray(50, '9') + ",\r\n");
        _exit(!result.ok && result.error.contains("too large", Qt::CaseInsensitive) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failure was not told with the system's reason";
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_TRUE(AppendLines(path, "4,\r\n").ok);
    EXPECT_EQ(ReadBytes(path), before + "4,\r\n");
}

}  // namespace
}  // namespace qor::common
