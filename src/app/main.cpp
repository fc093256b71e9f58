/*
 * Entry point of qorbms: "--version" as the first argument prints the version, and a first
 * argument naming a verb hands the rest of the command line to that verb; both run before any Qt
 * application exists. Otherwise the window's options are read from the arguments, and an unknown
 * or incomplete argument prints the usage and exits with 2. The data folder and the language are
 * set before the window is built. The database and monitoring options come from the arguments or
 * from ParaSetingIniPath(), and "--demo" starts a virtual module whose device path the window uses
 * as its port. The window is then built, its trace started, started, shown and tied to the
 * shut-down signals, and an optional start-up probe is hooked in. The exit code is 0, or 1 when
 * there is no display, the module cannot start or the trace file cannot be written.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QStringList>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/application.h"
#include "app/fatal_signals.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/shutdown_signals.h"
#include "cli/verb_table.h"
#include "cli/watch_monitors.h"
#include "common/data_paths.h"
#include "common/openssl_exit.h"
#include "common/tr.h"
#include "monitoring/metrics_listen.h"
#include "serial/comm_settings.h"
#include "serial/serial_comm.h"
#include "sim/virtual_module.h"
#include "store/database_url.h"
#include "widgets/prompts.h"

namespace {

// The usage in the run's language (the translators need an application: TellUsage makes one).
std::string Usage() {
    // Only this header is translated here; the verb list and the exit codes are appended as the
    // cli helpers return them.
    return qor::common::Tr(
               QOR_TEXT(
                   "cli",
                   "用法：qorbms [--data-dir DIR] [--demo] [--lang en|zh] [--database URL]\n"
                   "             [--mqtt URL] [--metrics ADDRESS:PORT] [--trace FILE]\n"
                   "      qorbms --version\n"
                   "      qorbms VERB ...   （qorbms VERB --help）\n"
                   "\n"
                   "  --data-dir DIR  设置、日志和记录放在 DIR（默认：可执行文件所在的文件夹）\n"
                   "  --demo          启动内置的虚拟模块并把它用作串口\n"
                   "  --lang en|zh    本次运行窗口的语言（默认：ParaSeting.ini 的 [UI] lang，\n"
                   "                  否则 zh）\n"
                   "  --database URL  另把每条记录发送到共享的 PostgreSQL 数据库，\n"
                   "                  postgresql://user@host:port/dbname（默认：ParaSeting.ini\n"
                   "                  的 [Database] url=）；密码放在 ~/.pgpass 或 PGPASSFILE\n"
                   "  --mqtt URL      另把每条记录发布到 MQTT 代理，mqtt://host[:port] 或\n"
                   "                  mqtts://host[:port]，带 Home Assistant 发现（默认：\n"
                   "                  ParaSeting.ini 的 [Mqtt] url=，其他 [Mqtt] 键同样适用）\n"
                   "  --metrics ADDRESS:PORT  在 /metrics 提供 Prometheus 指标（只给 PORT：在\n"
                   "                  回环地址上；默认：[Metrics] listen=）。没有身份验证：用\n"
                   "                  0.0.0.0、:: 或网络地址时，这些网络上的任何人都能读到\n"
                   "                  模块的数据（启动时会有警告）\n"
                   "  --trace FILE    把收发的每一帧连同时间写入 FILE（同各命令的 --trace；\n"
                   "                  \"通信数据\"页保持为空）\n"
                   "\n"
                   "命令：\n"))
               .toStdString() +
           qor::cli::VerbsHelp() + "\n" + qor::cli::ExitCodesHelp();
}

// `first` (its %1 filled with `what`) and the usage on `to`, in the language of --lang or the
// settings; gives `exit`.
int TellUsage(int argc, char** argv, std::ostream& to, qor::TrText first, const QString& what,
              const QStringList& args, int exit) {
    // A core application lives on the stack only for this call, so Tr has translators to use.
    // Every call comes before the QApplication in main is made.
    const QCoreApplication core(argc, argv);
    const std::optional<QString> dataDir = qor::common::DataDirFromArguments(args);
    // The data folder is set first, so ParaSetingIniPath() below names the ini file inside that
    // folder.
    if (dataDir && !dataDir->isEmpty()) qor::common::SetDataDir(*dataDir);
    qor::app::ApplyLanguage(qor::app::StartupLanguage(qor::app::LanguageFromArguments(args),
                                                      qor::common::ParaSetingIniPath()));
    // An empty `first`, as given for "--help", prints the usage alone.
    if (first.source) to << qor::common::Tr(first, {what}).toStdString();
    to << Usage();
    return exit;
}

bool HasDisplay() {
    // A variable that is set but empty counts as unset. A platform plugin named in QT_QPA_PLATFORM
    // is enough to go on.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

long long RealtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // Nanoseconds since the epoch, e.g. tv_sec 2 and tv_nsec 5 give 2000000005.
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The value after "VmRSS:" with its whitespace collapsed, e.g. "   51200 kB" becomes "51200 kB".
// It is empty when the file cannot be read or has no such line.
QByteArray VmRssLine() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).simplified();
    return {};
}

// QORBMS_STARTUP_PROBE: when the main window is first exposed, print the wall-clock time
// and the resident memory on standard output. "1": then close the window (a normal
// shut-down). "open": then open the port of ParaSeting.ini as TB_COMSwitch does and keep
// running, so the idle cost with an open port can be measured from outside.
// "shot:FILE": save a picture of the window to FILE (PNG), then close. The language the
// window runs in follows the time and memory line.
class StartupProbe : public QObject {
  public:
    // Parented to the window, so it is deleted with it.
    StartupProbe(qor::app::TMainForm& window, QByteArray mode)
        : QObject(&window), window_(window), mode_(std::move(mode)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Acts only once, on the first expose while the native window is really exposed.
        if (event->type() == QEvent::Expose && !done_ && window_.windowHandle() &&
            window_.windowHandle()->isExposed()) {
            done_ = true;
            // After the expose event has been painted.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        // Events are passed on unchanged; the probe never swallows one.
        return QObject::eventFilter(watched, event);
    }

  private:
    void report() {
        std::printf("shown_ns=%lld rss=\"%s\"\n", RealtimeNs(), VmRssLine().constData());
        std::printf("language=%s\n",
                    qor::app::LanguageCode(qor::app::CurrentLanguage()).toLatin1().constData());
        // "open" returns before close(), so the program keeps running with the port open; every
        // other mode ends by closing the window.
        if (mode_ == "open") {
            window_.TB_COMSwitchClick();
            std::printf("port_open=%d port=%s\n", window_.session().state.PortOpen ? 1 : 0,
                        window_.comm().commName().toLocal8Bit().constData());
            std::fflush(stdout);
            return;
        }
        if (mode_.startsWith("shot:")) {
            // mid(5) drops the "shot:" prefix, leaving the file name.
            const QString file = QString::fromLocal8Bit(mode_.mid(5));
            std::printf("shot=%s saved=%d\n", file.toLocal8Bit().constData(),
                        window_.grab().save(file, "PNG") ? 1 : 0);
        }
        std::fflush(stdout);
        window_.close();
    }

    qor::app::TMainForm& window_;
    QByteArray mode_;
    bool done_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Set up first, before anything else can fail.
    qor::app::ReportFatalSignals();
    qor::common::KeepOpenSslOutOfExit();
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "qorbms " QORBMS_VERSION "\n";
        return 0;
    }
    // The verb receives argv shifted by one, so it sees its own name as argv[0].
    if (argc > 1)
        if (const qor::cli::Verb* verb = qor::cli::FindVerb(argv[1]))
            return qor::cli::RunVerb(*verb, argc - 1, argv + 1, std::cin, std::cout, std::cerr);

    bool demo = false;
    std::optional<QString> databaseUrl;
    QString mqttUrl;
    QString metricsListen;
    QString tracePath;
    QStringList arguments;
    // argv[0] is kept, matching what DataDirFromArguments and LanguageFromArguments are given.
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // The folder itself is read by DataDirFromArguments; here only its shape is checked.
    const std::optional<QString> dataDirArgument = qor::common::DataDirFromArguments(arguments);
    const QString dataDir = dataDirArgument.value_or(QString());
    bool badLanguage = false;
    const std::optional<qor::app::Language> languageArgument =
        qor::app::LanguageFromArguments(arguments, &badLanguage);
    // An unusable "--lang" code ends the run with usage and exit code 2, before any other argument
    // is looked at.
    if (badLanguage)
        return TellUsage(argc, argv, std::cerr, QOR_TEXT("cli", "qorbms：--lang 只取 en 或 zh\n"),
                         {}, arguments, 2);
    // Starts at 1 to skip the program name. A flag whose value is missing falls through to the
    // last branch and is reported as unknown.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--demo") {
            demo = true;
        } else if (arg == "--database" && i + 1 < argc) {
            databaseUrl = QString::fromLocal8Bit(argv[++i]);
        } else if (arg.rfind("--database=", 0) == 0) {
            databaseUrl = QString::fromLocal8Bit(argv[i] + std::strlen("--database="));
        } else if (arg == "--mqtt" && i + 1 < argc) {
            mqttUrl = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--trace" && i + 1 < argc && argv[i + 1][0] != '\0') {
            tracePath = QString::fromLocal8Bit(argv[++i]);
        } else if (arg.rfind("--trace=", 0) == 0 && arg.size() > std::strlen("--trace=")) {
            tracePath = QString::fromLocal8Bit(argv[i] + std::strlen("--trace="));
        } else if (arg == "--metrics" && i + 1 < argc) {
            metricsListen = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--data-dir" && i + 1 < argc && argv[i + 1][0] != '\0') {
            ++i;  // the folder, read above
        } else if (arg.rfind("--data-dir=", 0) == 0 && arg.size() > std::strlen("--data-dir=")) {
            continue;  // read above
        } else if (arg == "--lang" && i + 1 < argc) {
            ++i;  // the code, read above
        } else if (arg.rfind("--lang=", 0) == 0) {
            continue;  // read above
        } else if (arg == "--help" || arg == "-h") {
            // Help goes to standard output and exits with 0; errors go to standard error with 2.
            return TellUsage(argc, argv, std::cout, {}, {}, arguments, 0);
        } else {
            return TellUsage(argc, argv, std::cerr, QOR_TEXT("cli", "qorbms：未知的参数“%1”\n"),
                             QString::fromLocal8Bit(argv[i]), arguments, 2);
        }
    }

    // Checked before any application object is made, so the run stops with this message and exit
    // code 1.
    if (!HasDisplay()) {
        std::cerr << "qorbms: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so "
                     "the window cannot open.\n"
                     "Run it under a virtual X server, for example:\n"
                     "  xvfb-run -a qorbms --demo\n"
                     "or start only the virtual module, which any serial program can open:\n"
                     "  qorbms simulate\n";
        return 1;
    }

    // These timestamps feed the phase times the start-up probe prints.
    const long long mainNs = RealtimeNs();
    QApplication app(argc, argv);
    const long long appNs = RealtimeNs();
    qor::app::ConfigureApplication();
    // Set after the application is configured and before ParaSetingIniPath() is first read below.
    if (!dataDir.isEmpty()) qor::common::SetDataDir(dataDir);
    // Before the window is built, so it is built in its language.
    const qor::app::Language language =
        qor::app::StartupLanguage(languageArgument, qor::common::ParaSetingIniPath());
    // A failed load is only reported; the window is still built.
    if (!qor::app::ApplyLanguage(language))
        std::cerr << "qorbms: the English translation cannot be loaded\n";

    // The demo's module lives as long as the window and stops after it.
    std::unique_ptr<qor::sim::VirtualModule> module;
    qor::app::MainFormOptions options;
    // Installed from a package: ParaRecord.dat and Version.dat live in the data folder too.
    if (dataDir.isEmpty() && qor::common::InstalledRun())
        options.recordFolder = qor::common::DataDir();
    // A URL given on the command line wins over the [Database] setting.
    options.databaseUrl =
        databaseUrl.value_or(qor::store::DatabaseUrlSetting(qor::common::ParaSetingIniPath()));
    if (!options.databaseUrl.isEmpty()) {
        // A refused URL is told here and in the window's fourth panel; recording goes on.
        const qor::store::ParsedUrl parsed = qor::store::ParseDatabaseUrl(options.databaseUrl);
        if (!parsed.connection) std::cerr << "qorbms: " << parsed.error.toStdString() << "\n";
    }
    // The command-line values are merged with the [Mqtt] and [Metrics] settings.
    options.monitoring =
        qor::app::MonitoringOptionsOf(mqttUrl, metricsListen, qor::common::ParaSetingIniPath());
    if (!options.monitoring.metricsListen.isEmpty()) {
        // A refused address is told in the window's panel; one other machines reach, here.
        const qor::monitoring::ParsedListen listen =
            qor::monitoring::ParseListenAddress(options.monitoring.metricsListen);
        if (listen.address && listen.address->reachableFromOtherMachines())
            std::cerr << "qorbms: " << qor::cli::MetricsExposureWarning(*listen.address) << "\n";
    }
    if (demo) {
        qor::sim::SimOptions simOptions;
        // A baud rate of zero or less in the settings falls back to 9600.
        const qint32 baud =
            qor::serial::ReadCommSettings(qor::common::ParaSetingIniPath()).baudrate;
        simOptions.baud = static_cast<std::uint32_t>(baud > 0 ? baud : 9600);
        simOptions.messageEverySeconds = 60;  // a module text now and then, as real ones send
        module = std::make_unique<qor::sim::VirtualModule>(simOptions);
        std::string error;
        if (!module->start(&error)) {
            std::cerr << "qorbms: the virtual module cannot start: " << error << "\n";
            return 1;
        }
        // The window's port controller is given the module's device path.
        options.demoPort = QString::fromStdString(module->devicePath());
        std::cout << "virtual module on " << module->devicePath() << std::endl;
    }

    qor::widgets::QtPrompts prompts;
    const long long windowStartNs = RealtimeNs();
    qor::app::TMainForm window(prompts, options);
    const long long builtNs = RealtimeNs();
    prompts.setParent(&window);
    // A trace that cannot start stops the demo module and ends the run with 1, before the window
    // is started or shown.
    if (!tracePath.isEmpty()) {
        QString reason;
        if (!window.startTrace(tracePath, &reason)) {
            std::cerr << "qorbms: "
                      << qor::common::Tr(QOR_TEXT("cli", "无法写入帧记录文件 %1：%2"),
                                         {tracePath, reason})
                             .toStdString()
                      << "\n";
            if (module) module->stop();
            return 1;
        }
    }
    // start() runs the window's start-up (folders, settings, records, edition) and builds its
    // dialogs, so it comes after the trace and before show().
    window.start();
    const long long startedNs = RealtimeNs();
    window.show();
    // SIGTERM, SIGHUP, SIGINT: the same shut-down as "退出系统".
    qor::app::ShutdownSignals stopSignals([&window](int) { window.close(); });
    if (const char* probe = std::getenv("QORBMS_STARTUP_PROBE"); probe && *probe) {
        // Phase lengths in milliseconds, e.g. 12,500,000 ns between mainNs and appNs prints
        // application=12.5.
        std::printf("main_ns=%lld phases_ms: application=%.1f window=%.1f start-up=%.1f\n", mainNs,
                    static_cast<double>(appNs - mainNs) / 1e6,
                    static_cast<double>(builtNs - windowStartNs) / 1e6,
                    static_cast<double>(startedNs - builtNs) / 1e6);
        // The filter goes on the native window, which exists once show() has run and is the object
        // that receives the expose events.
        window.windowHandle()->installEventFilter(new StartupProbe(window, probe));
    }

    int rc = 0;
    // An exception escaping the event loop is shown in an error box, and the exit code stays 0.
    try {
        rc = QApplication::exec();
    } catch (const std::exception& e) {
        prompts.error(QString::fromLocal8Bit(e.what()));
    }
    // Stopped after the event loop has ended and the window has closed.
    if (module) module->stop();
    return rc;
}
