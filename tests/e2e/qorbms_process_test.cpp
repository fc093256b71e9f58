// The qorbms executable itself: without a display it explains how to run, and the demo start
// brings up the window with the built-in virtual module as its port.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "app/fatal_signals.h"
#include "support/test_dirs.h"
#include "support/test_files.h"

namespace qor::test {
namespace {

const QString kExe = QStringLiteral(QORBMS_EXE);

struct ProcessRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ProcessRun RunQorbms(const QStringList& args, const QProcessEnvironment& env, const QString& dir,
                     const QByteArray& input = {}) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(dir);
    process.start(kExe, args);
    process.write(input);
    process.closeWriteChannel();
    ProcessRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TEST(QorbmsProcess, withoutADisplayItSaysSoAndShowsTheXvfbLine) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    const QString dir = QString::fromStdString(FreshDir("nodisplay").string());
    const ProcessRun run = RunQorbms({"--demo", "--data-dir", dir}, env, dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("no display")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("xvfb-run -a qorbms --demo")) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(dir + "/Info"));
}

// The service desk's machine has no display: the report paints on the offscreen platform.
TEST(QorbmsProcess, theReportIsMadeWithoutADisplay) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const QString dir = QString::fromStdString(FreshDir("report-nodisplay").string());
    QDir().mkpath(dir + "/ticket");
    QByteArray cells;
    for (int i = 1; i <= 16; ++i)
        cells += ",\"V" + QByteArray::number(i) + "\": " + QByteArray::number(3300 + i);
    WriteBytes(dir + "/ticket/snapshot.json",
               "{\"format\": 2, \"telemetry\": {\"PACK\": 52800" + cells + "}}");
    const ProcessRun run =
        RunQorbms({"report", "ticket", "-o", "ticket.pdf", "--lang", "en"}, env, dir);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(ReadBytes(dir + "/ticket.pdf").startsWith("%PDF-")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Protection parameters (missing)")) << run.err.toStdString();
    // One line per problem and nothing else, also without a runtime folder (a desk over ssh).
    for (const QString& line : run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        EXPECT_TRUE(line.startsWith("qorbms report: ")) << line.toStdString();
}

TEST(QorbmsProcess, demoStartShowsTheWindowWithTheVirtualModule) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QORBMS_STARTUP_PROBE", "1");
    const QString dir = QString::fromStdString(FreshDir("demo").string());
    // Present record files: no first-start boxes to answer.
    for (const char* name : {"/ParaRecord.dat", "/Version.dat"}) {
        QFile file(dir + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const ProcessRun run = RunQorbms({"--demo", "--data-dir", dir}, env, dir);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QRegularExpression("virtual module on /dev/pts/\\d+").match(run.out).hasMatch())
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("shown_ns=")) << run.out.toStdString();
    // A normal shut-down wrote the external log and the register into the data folder.
    EXPECT_TRUE(QFile::exists(dir + "/ParaSeting.ini"));
    QFile ini(dir + "/ParaSeting.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("/dev/pts"));
    EXPECT_TRUE(QFile::exists(dir + "/Info"));
}

TEST(QorbmsProcess, unknownOrMalformedArgumentIsRefusedWithUsage) {
    const QString dir = QString::fromStdString(FreshDir("usage").string());
    const QStringList cases[] = {
        {"--no-such-option"}, {"--data-dir"}, {"--data-dir="}, {"--demo", "--data-dir", ""},
        {"--lang", "fr"},     {"--lang"},     {"--lang="},     {"--trace"},
        {"--trace="},         {"--trace", ""}};
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ProcessRun run = RunQorbms(args, QProcessEnvironment::systemEnvironment(), dir);
        EXPECT_EQ(run.exitCode, 2);
        // The usage, in the language of the run (Chinese here: no setting, no --lang).
        EXPECT_TRUE(run.err.contains("qorbms --version")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("用法：qorbms"))) << run.err.toStdString();
    }
}

// --trace FILE that cannot be written (a folder, also for root): the window does not open.
TEST(QorbmsProcess, aWindowTraceThatCannotBeWrittenStopsTheStart) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QORBMS_STARTUP_PROBE", "1");
    const QString dir = QString::fromStdString(FreshDir("trace").string());
    const ProcessRun run = RunQorbms({"--data-dir", dir, "--lang", "en", "--trace", dir}, env, dir);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("cannot write the frame trace " + dir)) << run.err.toStdString();
    EXPECT_FALSE(run.out.contains("shown_ns=")) << "no window";
}

// The window's language: --lang for this run, else [UI] lang of ParaSeting.ini, else Chinese;
// the option does not change the setting.
TEST(QorbmsProcess, languageComesFromTheOptionElseFromTheSetting) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QORBMS_STARTUP_PROBE", "1");
    const struct {
        const char* setting;  // ParaSeting.ini content; nullptr: no file
        QStringList args;
        const char* language;
    } cases[] = {
        {nullptr, {}, "zh"},
        {nullptr, {"--lang", "en"}, "en"},
        {"[UI]\r\nlang=en\r\n", {}, "en"},
        {"[UI]\r\nlang=en\r\n", {"--lang=zh"}, "zh"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + (c.setting ? " with setting" : ""));
        const QString dir = QString::fromStdString(FreshDir("lang").string());
        for (const char* name : {"/ParaRecord.dat", "/Version.dat"}) {
            QFile file(dir + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        if (c.setting) {
            QFile ini(dir + "/ParaSeting.ini");
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(c.setting);
        }
        const ProcessRun run = RunQorbms(QStringList{"--data-dir", dir} + c.args, env, dir);
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("language=%1\n").arg(c.language)))
            << run.out.toStdString();
        QFile ini(dir + "/ParaSeting.ini");
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll().contains("lang=en"), c.setting != nullptr);
    }
}

// SIGTERM, SIGHUP and SIGINT run the normal shut-down: the port is closed, the logs and the
// serial-number register are saved, and the tool leaves with status 0.
TEST(QorbmsProcess, terminationSignalsRunTheNormalShutDown) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QORBMS_STARTUP_PROBE", "open");  // stays running with its port open
        const QString dir = QString::fromStdString(FreshDir("signal").string());
        for (const char* name : {"/ParaRecord.dat", "/Version.dat"}) {
            QFile file(dir + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir);
        process.start(kExe, {"--demo", "--data-dir", dir});
        QByteArray out;
        for (int i = 0; i < 200 && !out.contains("port_open=1"); ++i) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("port_open=1")) << out.toStdString();
        ::kill(static_cast<pid_t>(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QFile ini(dir + "/ParaSeting.ini");
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_TRUE(ini.readAll().contains("[SequenceNum]"));
        EXPECT_FALSE(QDir(dir + "/Info").entryList(QDir::Files).isEmpty())
            << "the external log with its two closing lines";
    }
}

// Ctrl+C or SIGTERM on a long verb: the line being written is finished, the files are closed,
// what was kept is told. watch takes SIGTERM as its normal end (0); every other interruption
// exits 128 + the signal's number.
TEST(QorbmsProcess, signalsEndLongVerbsWithWholeFilesAndAWord) {
    const struct {
        const char* verb;
        int signal;
        int exit;
    } cases[] = {
        {"watch", SIGTERM, 0},
        {"watch", SIGINT, 128 + SIGINT},
        {"history", SIGINT, 128 + SIGINT},
        {"history", SIGTERM, 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.verb) + " " + std::to_string(c.signal));
        const QString dir = QString::fromStdString(FreshDir("interrupted").string());
        QProcess module;
        module.start(kExe, {"simulate", "--baud", "0", "--history", "3000"});
        QString device;
        for (int i = 0; i < 100 && !device.startsWith("/dev/"); ++i) {
            module.waitForReadyRead(100);
            device += QString::fromLocal8Bit(module.readAllStandardOutput());
        }
        device = device.trimmed();
        ASSERT_TRUE(device.startsWith("/dev/")) << device.toStdString();

        const bool watch = QLatin1String(c.verb) == QLatin1String("watch");
        const QString csv = dir + "/history.csv";
        const QString partial = dir + "/history.partial.csv";
        const QString recorded = dir + "/DataAccess/NoModule.csv";
        QStringList args = watch ? QStringList{"watch", "--record", "--csv", "--every", "0.1"}
                                 : QStringList{"history", "-o", csv};
        args << "--port" << device << "--baud"
             << "9600"
             << "--data-dir" << dir << "--lang"
             << "en";
        QProcess verb;
        verb.setWorkingDirectory(dir);
        verb.start(kExe, args);
        // Wait until some lines are written.
        QByteArray out;
        const auto enoughWritten = [&] {
            out += verb.readAllStandardOutput();
            return watch ? out.count("\r\n") >= 4 : ReadBytes(partial).count("\r\n") >= 10;
        };
        for (int i = 0; i < 200 && !enoughWritten(); ++i) verb.waitForReadyRead(50);
        ASSERT_TRUE(enoughWritten()) << verb.readAllStandardError().toStdString();
        ::kill(static_cast<pid_t>(verb.processId()), c.signal);
        ASSERT_TRUE(verb.waitForFinished(10000));
        out += verb.readAllStandardOutput();
        const QString err = QString::fromLocal8Bit(verb.readAllStandardError());
        EXPECT_EQ(verb.exitStatus(), QProcess::NormalExit) << "died of the signal";
        EXPECT_EQ(verb.exitCode(), c.exit) << err.toStdString();
        EXPECT_TRUE(err.contains("stopped by SIG")) << err.toStdString();
        if (watch) {
            // Whole lines only, each answer printed is recorded, and the message says where.
            EXPECT_TRUE(out.endsWith("\r\n"));
            const QByteArray file = ReadBytes(recorded);
            EXPECT_TRUE(file.endsWith("\r\n"));
            EXPECT_EQ(file.count("\r\n"), out.count("\r\n")) << "header and lines alike";
            EXPECT_TRUE(err.contains("NoModule.csv")) << err.toStdString();
        } else {
            // The partial file keeps what arrived, in whole lines; nothing claims completeness.
            EXPECT_FALSE(QFile::exists(csv));
            const QByteArray file = ReadBytes(partial);
            EXPECT_TRUE(file.endsWith("\r\n"));
            EXPECT_GT(file.count("\r\n"), 1);
            EXPECT_TRUE(err.contains("history.partial.csv")) << err.toStdString();
        }
        module.terminate();
        module.waitForFinished(5000);
    }
}

// The maintenance password changes only when both entries agree and have at least eight
// characters, and only its salted hash is stored.
TEST(QorbmsProcess, setPasswordStoresOnlyAHashOfTwoAgreeingEntries) {
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const struct {
        const char* input;
        int exitCode;
        bool stored;
    } cases[] = {
        {"", 1, false},
        {"\n\n", 2, false},
        {"abc\nabc\n", 2, false},
        {"first one\nsecond one\n", 1, false},
        {"n3w pass\r\nn3w pass\r\n", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        const QString dir = QString::fromStdString(FreshDir("password").string());
        const ProcessRun run = RunQorbms({"set-password", "--data-dir", dir}, env, dir, c.input);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        QFile ini(dir + "/ParaSeting.ini");
        EXPECT_EQ(ini.exists(), c.stored);
        if (c.stored && ini.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = ini.readAll();
            EXPECT_TRUE(bytes.contains("PasswordHash=pbkdf2-sha256$")) << bytes.toStdString();
            EXPECT_FALSE(bytes.contains("n3w")) << "never in the clear";
        }
    }
}

// A crash tells where it happened: the signal's name and the call stack on standard error,
// then the process dies of that signal (a parent or a core dump sees the real cause).
TEST(QorbmsProcess, aFatalSignalLeavesTheCallStackAndKeepsItsCause) {
    if (!app::kReportsFatalSignals)
        GTEST_SKIP() << "a sanitizer build keeps the sanitizer's own report";
    const struct {
        int signal;
        const char* name;
    } cases[] = {{SIGSEGV, "SIGSEGV"}, {SIGABRT, "SIGABRT"}, {SIGBUS, "SIGBUS"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess process;
        process.start(kExe, {"simulate", "--baud", "0"});
        QByteArray out;
        for (int i = 0; i < 100 && !out.contains("/dev/"); ++i) {
            process.waitForReadyRead(100);
            out += process.readAllStandardOutput();
        }
        ASSERT_TRUE(out.contains("/dev/")) << out.toStdString();
        ::kill(static_cast<pid_t>(process.processId()), c.signal);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(process.exitCode(), c.signal);
        const QString err = QString::fromLocal8Bit(process.readAllStandardError());
        const QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
        const qsizetype head = lines.indexOf(QStringLiteral("qorbms: %1, call stack:").arg(c.name));
        ASSERT_GE(head, 0) << err.toStdString();
        // One line a frame, each naming its module: the executable among them.
        ASSERT_GT(lines.size(), head + 2) << err.toStdString();
        EXPECT_TRUE(std::any_of(lines.begin() + head + 1, lines.end(), [](const QString& line) {
            return line.contains("qorbms(");
        })) << err.toStdString();
    }
}

}  // namespace
}  // namespace qor::test
