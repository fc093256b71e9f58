/*
 * Runs a private mosquitto broker for tests and provides MqttProbe, a subscriber that records what
 * the broker delivers. start() builds a temporary folder holding optional TLS certificates, an
 * optional password file and a config, then launches the broker, and launch() waits until every
 * listener accepts connections. restart() and stop() reuse that folder and its ports, so start()
 * must come first. MqttProbe::connect() subscribes to one pattern. libmosquitto's thread then
 * appends each message to a list under a mutex and wakes the waitFor callers, which scan the list
 * from a chosen index.
 */
#include "support/mosquitto_broker.h"

#include <arpa/inet.h>
#include <mosquitto.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cstdlib>

namespace qor::test {

namespace {

QString Run(const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    // A tool still running after 60 s is killed and reported, so a hung openssl or
    // mosquitto_passwd cannot stall the test.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return program + u' ' + args.join(u' ') + QStringLiteral(" failed: ") +
               QString::fromLocal8Bit(p.readAll());
    return {};
}

bool Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Succeeds only if the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

bool Accepts(int port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    // A completed connection shows that a listener is bound on the port; the socket is closed at
    // once.
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(s);
    return ok;
}

// A throw-away CA and a server certificate for 127.0.0.1 and localhost, signed by it.
QString MakeCertificates(const QDir& dir) {
    const QString ext = dir.filePath(QStringLiteral("server.ext"));
    if (!Write(ext, "subjectAltName=DNS:localhost,IP:127.0.0.1\n"))
        return QStringLiteral("cannot write server.ext");
    const QString openssl = QStringLiteral("openssl");
    // P-256 keys with -nodes, so the broker can read the keys without a passphrase.
    const QStringList ec = {
        QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QString error = Run(
        openssl,
        QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + ec +
            QStringList{QStringLiteral("-keyout"), dir.filePath("ca.key"), QStringLiteral("-out"),
                        dir.filePath("ca.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                        QStringLiteral("-subj"), QStringLiteral("/CN=qorbms test CA")});
    // Each openssl step runs only if the one before it succeeded; the first error is returned.
    if (error.isEmpty())
        error =
            Run(openssl, QStringList{QStringLiteral("req")} + ec +
                             QStringList{QStringLiteral("-keyout"), dir.filePath("server.key"),
                                         QStringLiteral("-out"), dir.filePath("server.csr"),
                                         QStringLiteral("-subj"), QStringLiteral("/CN=localhost")});
    // Signs the server request with the CA and adds the subjectAltName from server.ext.
    // -CAcreateserial makes the serial file that signing needs.
    if (error.isEmpty())
        error =
            Run(openssl, {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                          dir.filePath("server.csr"), QStringLiteral("-CA"), dir.filePath("ca.crt"),
                          QStringLiteral("-CAkey"), dir.filePath("ca.key"),
                          QStringLiteral("-CAcreateserial"), QStringLiteral("-out"),
                          dir.filePath("server.crt"), QStringLiteral("-days"), QStringLiteral("2"),
                          QStringLiteral("-extfile"), ext});
    return error;
}

}  // namespace

MosquittoBroker::MosquittoBroker() = default;

MosquittoBroker::~MosquittoBroker() {
    stop();
    // The folder holds the config, certificates, password file, log and persistence data, and all
    // of them go with it.
    if (!folder_.isEmpty()) QDir(folder_).removeRecursively();
}

QString MosquittoBroker::caFile() const {
    return QDir(folder_).filePath(QStringLiteral("ca.crt"));
}

QString MosquittoBroker::log() const {
    QFile f(QDir(folder_).filePath(QStringLiteral("mosquitto.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

bool MosquittoBroker::running() const {
    return process_ && process_->state() != QProcess::NotRunning;
}

QString MosquittoBroker::start(const BrokerOptions& options) {
    options_ = options;
    char pattern[] = "/tmp/qor-mosquitto-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the created folder's path.
    if (!::mkdtemp(pattern)) return QStringLiteral("cannot make a temporary folder");
    folder_ = QString::fromLocal8Bit(pattern);
    const QDir dir(folder_);
    if (options.tls)
        if (QString error = MakeCertificates(dir); !error.isEmpty()) return error;
    const QString passwords = dir.filePath(QStringLiteral("passwords"));
    if (!options.user.isEmpty())
        if (QString error = Run(QStringLiteral("mosquitto_passwd"),
                                {QStringLiteral("-c"), QStringLiteral("-b"), passwords,
                                 options.user, options.password});
            !error.isEmpty())
            return error;
    // Another process may take the free port before the broker binds it: a few tries.
    QString error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        port_ = FreeLocalPort();
        // Without TLS, both names refer to one port, so launch() checks the same listener twice.
        plainPort_ = options.tls ? FreeLocalPort() : port_;
        // With this setting, the authentication and persistence lines apply to every listener,
        // including the plain one added for TLS.
        QByteArray conf = "per_listener_settings false\n";
        if (options.keepSessions)
            conf += "persistence true\npersistence_location " + folder_.toLocal8Bit() + "/\n";
        else
            conf += "persistence false\n";
        conf += "log_dest file " + dir.filePath(QStringLiteral("mosquitto.log")).toLocal8Bit() +
                "\nlog_type all\n";
        // Keeps the broker as root when the test runs as root, instead of letting it change to
        // another user.
        if (::geteuid() == 0) conf += "user root\n";
        if (options.user.isEmpty())
            conf += "allow_anonymous true\n";
        else
            conf += "allow_anonymous false\npassword_file " + passwords.toLocal8Bit() + "\n";
        conf += "listener " + QByteArray::number(port_) + " 127.0.0.1\n";
        // The TLS lines follow the first listener, so they apply to it; the second listener,
        // declared after them, stays plain.
        if (options.tls) {
            conf += "cafile " + caFile().toLocal8Bit() + "\n";
            conf += "certfile " + dir.filePath(QStringLiteral("server.crt")).toLocal8Bit() + "\n";
            conf += "keyfile " + dir.filePath(QStringLiteral("server.key")).toLocal8Bit() + "\n";
            conf += "listener " + QByteArray::number(plainPort_) + " 127.0.0.1\n";
        }
        // A write failure returns at once, without the retries that a failed launch gets.
        if (!Write(dir.filePath(QStringLiteral("mosquitto.conf")), conf))
            return QStringLiteral("cannot write mosquitto.conf");
        error = launch();
        if (error.isEmpty()) break;
    }
    return error;
}

QString MosquittoBroker::restart() {
    // Uses the same config and ports, so clients can reconnect to the same address, and with
    // keepSessions set the persisted sessions are loaded again.
    return running() ? QString() : launch();
}

QString MosquittoBroker::launch() {
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->start(
        QStringLiteral("/usr/sbin/mosquitto"),
        {QStringLiteral("-c"), QDir(folder_).filePath(QStringLiteral("mosquitto.conf"))});
    if (!process_->waitForStarted(5000)) return QStringLiteral("mosquitto did not start");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // A broker that has already exited (for example, because its port was taken) ends the wait
        // early instead of polling for 10 s.
        if (process_->state() == QProcess::NotRunning) break;
        if (Accepts(port_) && Accepts(plainPort_)) return {};
        QThread::msleep(20);
    }
    process_->waitForFinished(100);
    const QString output = QString::fromLocal8Bit(process_->readAll());
    stop();
    // The error carries both the broker's console output and its log file, since config errors may
    // appear in either.
    return QStringLiteral("mosquitto does not accept on port %1: %2 %3")
        .arg(port_)
        .arg(output, log());
}

void MosquittoBroker::stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        // SIGTERM first, so the broker can save persistent state; kill only if it has not exited
        // within 5 s.
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    process_.reset();
}

MqttProbe::MqttProbe() {
    mosquitto_lib_init();
}

MqttProbe::~MqttProbe() {
    if (!mosq_) return;
    // Stops the network thread without forcing it, after the disconnect has been queued.
    mosquitto_disconnect(mosq_);
    mosquitto_loop_stop(mosq_, false);
    mosquitto_destroy(mosq_);
}

// Runs on libmosquitto's network thread; it copies topic, payload and retain flag under the mutex
// and wakes the waiters after releasing the lock.
void MqttProbe::OnMessage(mosquitto*, void* self, const mosquitto_message* m) {
    auto* probe = static_cast<MqttProbe*>(self);
    {
        std::lock_guard lock(probe->mutex_);
        probe->messages_.push_back({QString::fromUtf8(m->topic),
                                    QByteArray(static_cast<const char*>(m->payload), m->payloadlen),
                                    m->retain});
    }
    probe->changed_.notify_all();
}

void MqttProbe::OnSubscribe(mosquitto*, void* self, int, int, const int*) {
    auto* probe = static_cast<MqttProbe*>(self);
    {
        std::lock_guard lock(probe->mutex_);
        probe->subscribed_ = true;
    }
    probe->changed_.notify_all();
}

QString MqttProbe::connect(int port, const QString& pattern, const QString& user,
                           const QString& password, bool persistentSession) {
    static std::atomic<int> probes{0};
    // The process id and a counter keep ids distinct across probes and test processes, so a
    // persistent session is found again only by the probe that used that id.
    const QByteArray id =
        "qor-probe-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(++probes);
    // libmosquitto requires a clean session when no id is given, so a random id goes with a clean
    // session and a fixed id with a persistent one.
    mosq_ = mosquitto_new(persistentSession ? id.constData() : nullptr, !persistentSession, this);
    mosquitto_message_callback_set(mosq_, &MqttProbe::OnMessage);
    mosquitto_subscribe_callback_set(mosq_, &MqttProbe::OnSubscribe);
    if (!user.isEmpty())
        mosquitto_username_pw_set(mosq_, user.toUtf8().constData(), password.toUtf8().constData());
    int rc = mosquitto_connect(mosq_, "127.0.0.1", port, 30);
    if (rc == MOSQ_ERR_SUCCESS)
        rc = mosquitto_subscribe(mosq_, nullptr, pattern.toUtf8().constData(), 1);
    if (rc == MOSQ_ERR_SUCCESS) rc = mosquitto_loop_start(mosq_);
    if (rc != MOSQ_ERR_SUCCESS) return QString::fromUtf8(mosquitto_strerror(rc));
    std::unique_lock lock(mutex_);
    // Waits for the SUBACK so that messages published after connect() returns are not missed.
    if (!changed_.wait_for(lock, std::chrono::seconds(10), [this] { return subscribed_; }))
        return QStringLiteral("no SUBACK");
    return {};
}

// Returns a copy, so callers can read it while the network thread keeps appending.
std::vector<MqttProbe::Message> MqttProbe::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<MqttProbe::Message> MqttProbe::messagesOn(const QString& topic) const {
    std::vector<Message> out;
    for (const Message& m : messages())
        if (m.topic == topic) out.push_back(m);
    return out;
}

std::size_t MqttProbe::count() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
}

// Messages before `from` are skipped, so passing count() taken before an action ignores earlier
// messages. With five messages and from = 3, only indices 3 and 4 are examined. The predicate is
// checked again on each wakeup, and nullopt is returned at timeout.
std::optional<MqttProbe::Message> MqttProbe::waitFor(
    const QString& topic, const std::function<bool(const QByteArray&)>& accept, int timeoutMs,
    std::size_t from) const {
    std::unique_lock lock(mutex_);
    std::optional<Message> found;
    changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (std::size_t i = from; i < messages_.size(); ++i)
            if (messages_[i].topic == topic && accept(messages_[i].payload)) {
                found = messages_[i];
                return true;
            }
        return false;
    });
    return found;
}

std::optional<MqttProbe::Message> MqttProbe::waitFor(const QString& topic,
                                                     const QByteArray& payload, int timeoutMs,
                                                     std::size_t from) const {
    // The lambda holds payload by reference, which stays valid because the wait completes inside
    // this call.
    return waitFor(
        topic, [&payload](const QByteArray& p) { return p == payload; }, timeoutMs, from);
}

}  // namespace qor::test
