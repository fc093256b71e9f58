#include <QApplication>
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
#include "common/data_paths.h"
#include "common/openssl_exit.h"
#include "serial/comm_settings.h"
#include "serial/serial_comm.h"
#include "sim/virtual_module.h"
#include "store/database_url.h"
#include "widgets/prompts.h"

namespace {

std::string Usage() {
    return "usage: qorbms [--data-dir DIR] [--demo] [--lang en|zh] [--database URL]\n"
           "              [--mqtt URL] [--metrics ADDRESS:PORT] [--trace FILE]\n"
           "       qorbms --version\n"
           "       qorbms VERB ...   (qorbms VERB --help)\n"
           "\n"
           "  --data-dir DIR  settings, logs and records go to DIR (default: the executable's "
           "folder)\n"
           "  --demo          start the built-in virtual module and use it as the serial port\n"
           "  --lang en|zh    the window's language for this run (default: [UI] lang of\n"
           "                  ParaSeting.ini, else zh)\n"
           "  --database URL  also send every record to a shared PostgreSQL database,\n"
           "                  postgresql://user@host:port/dbname (default: [Database] url= of\n"
           "                  ParaSeting.ini); the password goes in ~/.pgpass or PGPASSFILE\n"
           "  --mqtt URL      also publish every record to an MQTT broker, mqtt://host[:port]\n"
           "                  or mqtts://host[:port], with Home Assistant discovery (default:\n"
           "                  [Mqtt] url= of ParaSeting.ini, whose other [Mqtt] keys apply)\n"
           "  --metrics ADDRESS:PORT  serve Prometheus metrics at /metrics (PORT alone: on\n"
           "                  the loopback address; default: [Metrics] listen=)\n"
           "  --trace FILE    write every frame sent and received, with its time, to FILE\n"
           "                  (as the verbs' --trace; the page \"通信数据\" stays empty)\n"
           "\n"
           "verbs:\n" +
           qor::cli::VerbsHelp() + "\n" + qor::cli::ExitCodesHelp();
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

long long RealtimeNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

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
    StartupProbe(qor::app::TMainForm& window, QByteArray mode)
        : QObject(&window), window_(window), mode_(std::move(mode)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !done_ && window_.windowHandle() &&
            window_.windowHandle()->isExposed()) {
            done_ = true;
            // After the expose event has been painted.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    void report() {
        std::printf("shown_ns=%lld rss=\"%s\"\n", RealtimeNs(), VmRssLine().constData());
        std::printf("language=%s\n",
                    qor::app::LanguageCode(qor::app::CurrentLanguage()).toLatin1().constData());
        if (mode_ == "open") {
            window_.TB_COMSwitchClick();
            std::printf("port_open=%d port=%s\n", window_.session().state.PortOpen ? 1 : 0,
                        window_.comm().commName().toLocal8Bit().constData());
            std::fflush(stdout);
            return;
        }
        if (mode_.startsWith("shot:")) {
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
    qor::app::ReportFatalSignals();
    qor::common::KeepOpenSslOutOfExit();
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::cout << "qorbms " QORBMS_VERSION "\n";
        return 0;
    }
    if (argc > 1)
        if (const qor::cli::Verb* verb = qor::cli::FindVerb(argv[1]))
            return qor::cli::RunVerb(*verb, argc - 1, argv + 1, std::cin, std::cout, std::cerr);

    bool demo = false;
    std::optional<QString> databaseUrl;
    QString mqttUrl;
    QString metricsListen;
    QString tracePath;
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    // The folder itself is read by DataDirFromArguments; here only its shape is checked.
    const std::optional<QString> dataDirArgument = qor::common::DataDirFromArguments(arguments);
    const QString dataDir = dataDirArgument.value_or(QString());
    bool badLanguage = false;
    const std::optional<qor::app::Language> languageArgument =
        qor::app::LanguageFromArguments(arguments, &badLanguage);
    if (badLanguage) {
        std::cerr << "qorbms: --lang takes en or zh\n" << Usage();
        return 2;
    }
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
            std::cout << Usage();
            return 0;
        } else {
            std::cerr << "qorbms: unknown argument '" << arg << "'\n" << Usage();
            return 2;
        }
    }

    if (!HasDisplay()) {
        std::cerr << "qorbms: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set), so "
                     "the window cannot open.\n"
                     "Run it under a virtual X server, for example:\n"
                     "  xvfb-run -a qorbms --demo\n"
                     "or start only the virtual module, which any serial program can open:\n"
                     "  qorbms simulate\n";
        return 1;
    }

    const long long mainNs = RealtimeNs();
    QApplication app(argc, argv);
    const long long appNs = RealtimeNs();
    qor::app::ConfigureApplication();
    if (!dataDir.isEmpty()) qor::common::SetDataDir(dataDir);
    // Before the window is built, so it is built in its language.
    const qor::app::Language language =
        qor::app::StartupLanguage(languageArgument, qor::common::ParaSetingIniPath());
    if (!qor::app::ApplyLanguage(language))
        std::cerr << "qorbms: the English translation cannot be loaded\n";

    // The demo's module lives as long as the window and stops after it.
    std::unique_ptr<qor::sim::VirtualModule> module;
    qor::app::MainFormOptions options;
    // Installed from a package: ParaRecord.dat and Version.dat live in the data folder too.
    if (dataDir.isEmpty() && qor::common::InstalledRun())
        options.recordFolder = qor::common::DataDir();
    options.databaseUrl =
        databaseUrl.value_or(qor::store::DatabaseUrlSetting(qor::common::ParaSetingIniPath()));
    if (!options.databaseUrl.isEmpty()) {
        // A refused URL is told here and in the window's fourth panel; recording goes on.
        const qor::store::ParsedUrl parsed = qor::store::ParseDatabaseUrl(options.databaseUrl);
        if (!parsed.connection) std::cerr << "qorbms: " << parsed.error.toStdString() << "\n";
    }
    options.monitoring =
        qor::app::MonitoringOptionsOf(mqttUrl, metricsListen, qor::common::ParaSetingIniPath());
    if (demo) {
        qor::sim::SimOptions simOptions;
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
        options.demoPort = QString::fromStdString(module->devicePath());
        std::cout << "virtual module on " << module->devicePath() << std::endl;
    }

    qor::widgets::QtPrompts prompts;
    const long long windowStartNs = RealtimeNs();
    qor::app::TMainForm window(prompts, options);
    const long long builtNs = RealtimeNs();
    prompts.setParent(&window);
    if (!tracePath.isEmpty()) {
        QString reason;
        if (!window.startTrace(tracePath, &reason)) {
            std::cerr << "qorbms: cannot write the frame trace " << tracePath.toStdString() << ": "
                      << reason.toStdString() << "\n";
            if (module) module->stop();
            return 1;
        }
    }
    window.start();
    const long long startedNs = RealtimeNs();
    window.show();
    // SIGTERM, SIGHUP, SIGINT: the same shut-down as "退出系统".
    qor::app::ShutdownSignals stopSignals([&window](int) { window.close(); });
    if (const char* probe = std::getenv("QORBMS_STARTUP_PROBE"); probe && *probe) {
        std::printf("main_ns=%lld phases_ms: application=%.1f window=%.1f start-up=%.1f\n", mainNs,
                    static_cast<double>(appNs - mainNs) / 1e6,
                    static_cast<double>(builtNs - windowStartNs) / 1e6,
                    static_cast<double>(startedNs - builtNs) / 1e6);
        window.windowHandle()->installEventFilter(new StartupProbe(window, probe));
    }

    int rc = 0;
    try {
        rc = QApplication::exec();
    } catch (const std::exception& e) {
        prompts.error(QString::fromLocal8Bit(e.what()));
    }
    if (module) module->stop();
    return rc;
}
