// The one writer for replaced files: a failed write keeps the old file whole and says why,
// special files are written into and never replaced, "-" is standard output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

#include "common/tr.h"
#include "common/whole_file.h"
#include "support/test_files.h"

namespace qor::test {
namespace {

using common::FileReplacer;
using common::ReplaceFileContents;

const QByteArray kOld = "old content, whole\r\n";

// The names in `dir`, hidden ones too: a temporary file left behind shows here.
QStringList Names(const QString& dir) {
    return QDir(dir).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Runs `body` in a forked child and gives its exit code (-1 when it died of a signal).
int RunChild(const std::function<int()>& body) {
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WholeFile, writesNewAndReplacesOldFilesKeepingTheirMode) {
    const QString dir = FreshQDir("replace");
    const QString fresh = dir + "/new.bms";
    ASSERT_TRUE(ReplaceFileContents(fresh, QByteArrayView("abc")).ok);
    EXPECT_EQ(ReadBytes(fresh), "abc");

    const QString old = dir + "/old.kb";
    WriteBytes(old, kOld);
    ASSERT_EQ(::chmod(QFile::encodeName(old).constData(), 0640), 0);
    const common::FileWriteResult r = ReplaceFileContents(old, QByteArrayView("new"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(ReadBytes(old), "new");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(old).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A symbolic link stays a link; the file it names gets the content.
    const QString link = dir + "/link.kb";
    ASSERT_TRUE(QFile::link(old, link));
    ASSERT_TRUE(ReplaceFileContents(link, QByteArrayView("via link")).ok);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(ReadBytes(old), "via link");
    EXPECT_EQ(Names(dir), (QStringList{"link.kb", "new.bms", "old.kb"}));
}

// Every way a write can fail that holds for root: the old file stays byte for byte, no
// temporary file is left, and the reason is the system's.
TEST(WholeFile, aFailedWriteKeepsTheOldFileAndGivesTheReason) {
    struct Case {
        const char* name;
        const char* reason;  // part of the system's text
        // Runs the write where it fails; returns the result.
        std::function<common::FileWriteResult(const QString& path)> write;
    };
    const QByteArray big(4096, 'x');
    const Case cases[] = {
        {"file-size limit (as a full disk)", "too large",
         [&](const QString& path) {
             // In a child: the limit would hit this process's own files too.
             const QString reasonFile = path + ".reason";
             const int code = RunChild([&] {
                 std::signal(SIGXFSZ, SIG_IGN);
                 const rlimit limit{64, 64};
                 setrlimit(RLIMIT_FSIZE, &limit);
                 const common::FileWriteResult r = ReplaceFileContents(path, big);
                 const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
                 setrlimit(RLIMIT_FSIZE, &none);
                 WriteBytes(reasonFile, r.error.toUtf8());
                 return r.ok ? 1 : 0;
             });
             common::FileWriteResult r{code != 0, QString::fromUtf8(ReadBytes(reasonFile))};
             QFile::remove(reasonFile);
             return r;
         }},
        {"a folder where the file should be", "directory",
         [&](const QString& path) {
             QFile::remove(path);
             QDir().mkpath(path);
             return ReplaceFileContents(path, big);
         }},
        {"a missing folder", "No such file",
         [&](const QString& path) {
             return ReplaceFileContents(QFileInfo(path).path() + "/missing/x.bms", big);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = FreshQDir("fail");
        const QString path = dir + "/keep.bms";
        WriteBytes(path, kOld);
        const QStringList before = Names(dir);
        const common::FileWriteResult r = c.write(path);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << r.error.toStdString();
        if (QFileInfo(path).isFile()) {
            EXPECT_EQ(ReadBytes(path), kOld);
        }
        EXPECT_EQ(Names(dir), before);
    }
}

// A disk that really fills: a small tmpfs in a private mount namespace of a child process.
// The child fills it, tries to replace a file with more than the space left and reports.
TEST(WholeFile, aFullDiskKeepsTheOldFile) {
    const QString dir = FreshQDir("full-disk");
    const QString disk = dir + "/disk";
    ASSERT_TRUE(QDir().mkpath(disk));
    const QString report = dir + "/report.txt";
    const int code = RunChild([&] {
        if (::unshare(CLONE_NEWNS) != 0) return 77;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 77;
        const QByteArray mountPoint = QFile::encodeName(disk);
        if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0) return 77;
        const QString path = disk + "/params.bms";
        WriteBytes(path, kOld);
        // Fill every block that is left.
        {
            QFile filler(disk + "/filler");
            if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return 2;
            const QByteArray block(512, 'f');
            while (filler.write(block) == block.size()) {
            }
        }
        const common::FileWriteResult r = ReplaceFileContents(path, QByteArray(8192, 'n'));
        QByteArray text = "error=" + r.error.toUtf8() + "\n";
        if (ReadBytes(path) != kOld) text += "old file changed\n";
        if (Names(disk) != QStringList{"filler", "params.bms"})
            text += "left: " + Names(disk).join(',').toUtf8() + "\n";
        WriteBytes(report, text);
        return r.ok ? 1 : 0;
    });
    if (code == 77)
        GTEST_SKIP() << "no private mount namespace with a tmpfs here (unshare/mount "
                        "refused: needs CAP_SYS_ADMIN)";
    const QByteArray text = ReadBytes(report);
    EXPECT_EQ(code, 0) << "the write reported success";
    EXPECT_EQ(text, "error=No space left on device\n");
}

// Special files are written into, never replaced.
TEST(WholeFile, specialFilesAreWrittenIntoAndStayWhatTheyAre) {
    // /dev/full refuses every write; /dev/null takes them.
    const common::FileWriteResult full = ReplaceFileContents("/dev/full", QByteArrayView("x"));
    EXPECT_FALSE(full.ok);
    EXPECT_TRUE(full.error.contains("No space")) << full.error.toStdString();
    EXPECT_TRUE(ReplaceFileContents("/dev/null", QByteArrayView("x")).ok);
    for (const char* device : {"/dev/full", "/dev/null"}) {
        struct stat st {};
        ASSERT_EQ(::stat(device, &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << device << " was replaced";
    }

    // A FIFO's reader gets the bytes.
    const QString dir = FreshQDir("fifo");
    const QString fifo = dir + "/pipe";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] { received = ReadBytes(fifo); });
    const common::FileWriteResult r = ReplaceFileContents(fifo, QByteArrayView("through"));
    reader.join();
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(received, "through");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Names(dir), QStringList{"pipe"});
}

// "-" and /dev/stdout write to standard output, whatever it is (here a file the child's
// standard output was sent to, as a shell's "> out" does), without creating a file "-".
TEST(WholeFile, dashAndDevStdoutAreStandardOutput) {
    for (const char* name : {"-", "/dev/stdout"}) {
        SCOPED_TRACE(name);
        const QString dir = FreshQDir("stdout");
        const QString out = dir + "/out.txt";
        const int code = RunChild([&] {
            const int fd =
                ::open(QFile::encodeName(out).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) return 2;
            ::chdir(QFile::encodeName(dir).constData());
            return ReplaceFileContents(QString::fromLatin1(name), QByteArrayView("bytes\n")).ok ? 0
                                                                                                : 1;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(ReadBytes(out), "bytes\n");
        EXPECT_EQ(Names(dir), QStringList{"out.txt"});
    }
}

// A writer given up before commit() leaves nothing; after a failed write commit() refuses.
TEST(WholeFile, anUncommittedWriteLeavesNothing) {
    const QString dir = FreshQDir("discard");
    const QString path = dir + "/x.csv";
    WriteBytes(path, kOld);
    {
        FileReplacer file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(QByteArrayView("partial")));
        EXPECT_EQ(Names(dir).size(), 2) << "the temporary file sits beside";
    }
    EXPECT_EQ(ReadBytes(path), kOld);
    EXPECT_EQ(Names(dir), QStringList{"x.csv"});
}

// The bounded reader: the bytes actually read decide (devices and /proc report no size), a
// file found by the tool must be a regular file (a FIFO is refused at once, without waiting
// for a writer), and every read error comes back as a reason instead of an exception.
TEST(WholeFile, readsUpToItsBoundAndRefusesWhatItCannotRead) {
    using common::FileOrigin;
    const QString dir = FreshQDir("bounded");
    WriteBytes(dir + "/ten.txt", "0123456789");
    WriteBytes(dir + "/empty.txt", "");
    const QByteArray fifo = QFile::encodeName(dir + "/fifo");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(dir + "/zero-link").constData()), 0);
    const QString tooLarge = common::Tr(QOR_TEXT("common", "大于 %1 字节"), {"9"});
    const QString notRegular = common::Tr(QOR_TEXT("common", "不是普通文件"));
    const struct {
        const char* name;
        QString path;
        qint64 limit;
        FileOrigin origin;
        std::optional<QByteArray> bytes;
        QString error;  // empty: any reason
    } cases[] = {
        {"under the bound", dir + "/ten.txt", 100, FileOrigin::Found, "0123456789", {}},
        {"exactly the bound", dir + "/ten.txt", 10, FileOrigin::Found, "0123456789", {}},
        {"one byte over", dir + "/ten.txt", 9, FileOrigin::Named, std::nullopt, tooLarge},
        {"empty", dir + "/empty.txt", 9, FileOrigin::Found, "", {}},
        {"/dev/zero named", "/dev/zero", 9, FileOrigin::Named, std::nullopt, tooLarge},
        {"/dev/urandom named", "/dev/urandom", 9, FileOrigin::Named, std::nullopt, tooLarge},
        {"/proc reports size 0", "/proc/self/maps", 9, FileOrigin::Found, std::nullopt, tooLarge},
        {"/proc/self/mem", "/proc/self/mem", 1 << 20, FileOrigin::Found, std::nullopt, {}},
        {"a link to /dev/zero found", dir + "/zero-link", 1 << 20, FileOrigin::Found, std::nullopt,
         notRegular},
        {"a FIFO found", dir + "/fifo", 1 << 20, FileOrigin::Found, std::nullopt, notRegular},
        {"a folder", dir, 1 << 20, FileOrigin::Named, std::nullopt, {}},
        {"missing", dir + "/none", 1 << 20, FileOrigin::Named, std::nullopt, {}},
        {"no name", QString(), 1 << 20, FileOrigin::Named, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const common::FileRead read = common::ReadFileBounded(c.path, c.limit, c.origin);
        EXPECT_EQ(read.bytes, c.bytes);
        if (c.bytes) {
            EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
        } else if (!c.error.isEmpty()) {
            EXPECT_EQ(read.error, c.error);
        } else {
            EXPECT_FALSE(read.error.isEmpty());
        }
    }

    // A FIFO named on the command line is read like a file, up to the same bound.
    const QByteArray sent = "through a pipe, through a pipe, through a pipe";
    for (const qint64 limit : {qint64(100), qint64(28)}) {
        SCOPED_TRACE(limit);
        // One write, within the pipe's buffer: the reader closing early cannot break it.
        std::thread writer([&fifo, &sent] {
            const int fd = ::open(fifo.constData(), O_WRONLY);
            if (fd < 0) return;
            if (::write(fd, sent.constData(), std::size_t(sent.size())) < 0) std::perror("write");
            ::close(fd);
        });
        const common::FileRead piped = common::ReadFileBounded(dir + "/fifo", limit);
        writer.join();
        if (limit >= sent.size()) {
            EXPECT_EQ(piped.bytes, sent);
        } else {
            EXPECT_FALSE(piped.bytes);
            EXPECT_EQ(piped.error,
                      common::Tr(QOR_TEXT("common", "大于 %1 字节"), {QString::number(limit)}));
        }
    }
}

}  // namespace
}  // namespace qor::test
