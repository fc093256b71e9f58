#include "monitoring/mqtt_publisher.h"

#include <mosquitto.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <set>

#include "common/tr.h"
#include "monitoring/monitoring_text.h"
#include "monitoring/mqtt_messages.h"

namespace qor::monitoring {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kQos = 1;
// A connection attempt that has no answer from the broker after this long is given up.
constexpr milliseconds kConnectTimeout{10000};
// The longest sleep while a connection is being made: libmosquitto's connect and keep-alive
// steps run in mosquitto_loop.
constexpr int kLoopMs = 1000;

std::once_flag gLibInit;

// The libmosquitto client of the publisher's thread and what its callbacks report. All of it
// is used on that thread only (the callbacks run inside mosquitto_loop there).
struct Client {
    mosquitto* mosq = nullptr;
    bool open = false;       // a connection attempt or connection is under way
    bool connected = false;  // the broker accepted the connection
    bool justConnected = false;
    int connackRc = 0;    // the broker's refusal code of the last attempt; 0 none
    int offlineMid = -1;  // the message id of the "offline" of a clean stop
    bool offlineTaken = false;
    std::set<int> unacknowledged;  // message ids of states the broker has not acknowledged
    QString lastLog;               // libmosquitto's last error or warning line (TLS details)

    ~Client() {
        if (mosq) mosquitto_destroy(mosq);
    }
};

void OnConnect(mosquitto*, void* object, int rc) {
    auto* c = static_cast<Client*>(object);
    c->connackRc = rc;
    c->connected = rc == 0;
    c->justConnected = rc == 0;
}

void OnDisconnect(mosquitto*, void* object, int) {
    auto* c = static_cast<Client*>(object);
    c->connected = false;
    // Only the newest state is kept for the next connection (see Pending).
    c->unacknowledged.clear();
}

void OnPublish(mosquitto*, void* object, int mid) {
    auto* c = static_cast<Client*>(object);
    if (mid == c->offlineMid) c->offlineTaken = true;
    c->unacknowledged.erase(mid);
}

void OnLog(mosquitto*, void* object, int level, const char* text) {
    if ((level & (MOSQ_LOG_ERR | MOSQ_LOG_WARNING)) != 0 && text != nullptr)
        static_cast<Client*>(object)->lastLog = QString::fromUtf8(text);
}

// Why an attempt or a connection failed, from libmosquitto's result `rc` (errno read at once).
QString FailureText(const Client& c, int rc, int savedErrno, int keepAliveS) {
    if (c.connackRc > 0)
        return Say(QOR_TEXT("monitoring", "服务器拒绝了连接（%1）"),
                   QString::fromUtf8(mosquitto_connack_string(c.connackRc)));
    // libmosquitto has no text of its own for a lost keep-alive ("Unknown error.").
    if (rc == MOSQ_ERR_KEEPALIVE)
        return Say(QOR_TEXT("monitoring", "服务器没有回应保活请求（保活间隔 %1 s）"), keepAliveS);
    QString detail = rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(savedErrno))
                                          : QString::fromUtf8(mosquitto_strerror(rc));
    // Its other codes without a text at least say which they are.
    if (rc == MOSQ_ERR_UNKNOWN || rc > MOSQ_ERR_KEEPALIVE)
        detail += QStringLiteral(" (libmosquitto %1)").arg(rc);
    if (rc == MOSQ_ERR_TLS && !c.lastLog.isEmpty()) detail += QStringLiteral(" ") + c.lastLog;
    return detail;
}

bool Publish(Client& c, const QString& topic, const QByteArray& payload, bool retain,
             int* mid = nullptr) {
    const QByteArray t = topic.toUtf8();
    return mosquitto_publish(c.mosq, mid, t.constData(), int(payload.size()), payload.constData(),
                             kQos, retain) == MOSQ_ERR_SUCCESS;
}

}  // namespace

MqttPublisher::MqttPublisher(MqttPublisherOptions options, ModuleIdentity identity,
                             StateCallback onState)
    : options_(std::move(options)),
      onState_(std::move(onState)),
      identity_(std::move(identity)),
      stopWaitMs_(options_.stopWaitMs) {
    std::call_once(gLibInit, [] { mosquitto_lib_init(); });
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

MqttPublisher::~MqttPublisher() {
    stop();
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void MqttPublisher::start() {
    std::lock_guard lock(mutex_);
    if (thread_.joinable() || stopRequested_) return;
    thread_ = std::thread([this] { run(); });
}

void MqttPublisher::setIdentity(const ModuleIdentity& identity) {
    {
        std::lock_guard lock(mutex_);
        identity_ = identity;
        ++identitySerial_;
    }
    wake();
}

void MqttPublisher::answer(const telemetry::ModuleTelemetry& t, qint64 epochMs) {
    bool connected = false;
    {
        std::lock_guard lock(mutex_);
        if (stopRequested_) return;
        pending_.emplace(Pending{t, epochMs});
        connected = state_.link == MqttLink::Connected;
    }
    // While the broker is away the thread is not woken: it takes the newest answer when the
    // connection is back.
    if (connected && options_.pickUpMs <= 0) wake();
}

// The broker keeps the last state; a failed query changes nothing there (the metrics count it).
void MqttPublisher::answerError(std::string_view) {}

void MqttPublisher::setStopWait(int ms, int cancelFd) {
    std::lock_guard lock(mutex_);
    stopWaitMs_ = ms;
    stopCancelFd_ = cancelFd;
}

void MqttPublisher::stop() {
    {
        std::lock_guard lock(mutex_);
        stopRequested_ = true;
    }
    wake();
    // The thread takes the newest state with it when it ends.
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(mutex_);
        pending_.reset();
    }
    MqttState stopped = state();
    stopped.link = MqttLink::Stopped;
    stopped.waiting = 0;
    setState(stopped);
}

MqttState MqttPublisher::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void MqttPublisher::wake() {
    if (wakeFd_ >= 0 && !wakePending_.exchange(true)) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(wakeFd_, &one, sizeof one);
    }
}

void MqttPublisher::setState(const MqttState& state) {
    {
        std::lock_guard lock(mutex_);
        if (state_ == state) return;
        state_ = state;
    }
    if (onState_) onState_(state);
}

void MqttPublisher::run() {
    // A write to a socket the broker closed gives EPIPE here instead of ending the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

    const MqttOptions& o = options_.mqtt;
    const QString server = o.host + u':' + QString::number(o.port);
    const milliseconds retry{options_.retryMs};
    Client c;
    MqttState st = state();
    st.link = MqttLink::Connecting;
    QString setupError;
    c.mosq = mosquitto_new(nullptr, true, &c);
    if (c.mosq == nullptr) {
        setupError = QString::fromLocal8Bit(std::strerror(errno));
    } else {
        mosquitto_connect_callback_set(c.mosq, OnConnect);
        mosquitto_disconnect_callback_set(c.mosq, OnDisconnect);
        mosquitto_publish_callback_set(c.mosq, OnPublish);
        mosquitto_log_callback_set(c.mosq, OnLog);
        if (!o.user.isEmpty())
            mosquitto_username_pw_set(
                c.mosq, o.user.toUtf8().constData(),
                o.password.isEmpty() ? nullptr : o.password.toUtf8().constData());
        if (o.tls) {
            const QByteArray caFile = o.caFile.toLocal8Bit();
            const QByteArray caPath = o.caPath.toLocal8Bit();
            const int rc = mosquitto_tls_set(
                c.mosq, caFile.isEmpty() ? nullptr : caFile.constData(),
                caPath.isEmpty() ? nullptr : caPath.constData(), nullptr, nullptr, nullptr);
            if (rc != MOSQ_ERR_SUCCESS) setupError = QString::fromUtf8(mosquitto_strerror(rc));
        }
    }
    if (!setupError.isEmpty()) {
        st.error = Say(QOR_TEXT("monitoring", "无法连接 MQTT 服务器 %1：%2"), server, setupError);
        setState(st);
    }

    ModuleIdentity identity;
    std::uint64_t seenIdentity = ~std::uint64_t{0};
    QString activeId;  // the id of the open connection's topics and last will
    bool discoveryDue = false;
    bool wasConnected = false;
    Clock::time_point nextAttempt = Clock::now();
    Clock::time_point attemptStart = nextAttempt;

    const auto fail = [&](int rc, int savedErrno) {
        const QString why = FailureText(c, rc, savedErrno, options_.keepAliveS);
        st.error =
            wasConnected
                ? Say(QOR_TEXT("monitoring", "与 MQTT 服务器 %1 的连接中断：%2"), server, why)
                : Say(QOR_TEXT("monitoring", "无法连接 MQTT 服务器 %1：%2"), server, why);
        c.open = false;
        c.connected = false;
        wasConnected = false;
        nextAttempt = attemptStart + retry;
    };

    const auto attempt = [&](Clock::time_point now) {
        attemptStart = now;
        activeId = identity.id;
        c.connackRc = 0;
        c.lastLog.clear();
        const QByteArray will = AvailabilityTopic(activeId).toUtf8();
        mosquitto_will_set(c.mosq, will.constData(), int(std::strlen(kOffline)), kOffline, kQos,
                           true);
        const int rc = mosquitto_connect_async(c.mosq, o.host.toUtf8().constData(), o.port,
                                               options_.keepAliveS);
        const int savedErrno = errno;
        if (rc == MOSQ_ERR_SUCCESS)
            c.open = true;
        else
            fail(rc, savedErrno);
    };
    // A module may be published for once its id is known (and its serial number, when asked).
    const auto usableFor = [&](const ModuleIdentity& id) {
        return setupError.isEmpty() && !id.id.isEmpty() &&
               (!options_.waitForSerial || id.serialKnown());
    };
    // Just connected: online, and the entities of a module known by its serial number (not
    // for a port).
    const auto announce = [&] {
        c.justConnected = false;
        Publish(c, AvailabilityTopic(activeId), kOnline, true);
        discoveryDue = o.discovery && identity.serialKnown();
    };
    const auto publishDiscoveryIfDue = [&] {
        if (!discoveryDue) return;
        discoveryDue = false;
        for (const MqttMessage& m : DiscoveryMessages(identity, o.discoveryPrefix))
            Publish(c, m.topic, m.payload, m.retain);
    };
    bool usable = false;

    for (;;) {
        bool identityChanged = false;
        bool hasPending = false;
        {
            std::lock_guard lock(mutex_);
            if (stopRequested_) break;
            if (identitySerial_ != seenIdentity) {
                identityChanged = identity != identity_;
                identity = identity_;
                seenIdentity = identitySerial_;
            }
            hasPending = pending_.has_value();
        }
        usable = usableFor(identity);
        if (identityChanged && c.open) {
            if (identity.id != activeId || !usable) {
                // Another module (or none): its old topics say offline, the next connection
                // carries the new last will.
                if (c.connected) Publish(c, AvailabilityTopic(activeId), kOffline, true);
                mosquitto_disconnect(c.mosq);
                c.open = c.connected = wasConnected = false;
                nextAttempt = Clock::now();
            } else {
                discoveryDue = o.discovery && identity.serialKnown();  // a new version text
            }
        }
        const Clock::time_point now = Clock::now();
        if (c.open && !c.connected && now - attemptStart > kConnectTimeout) {
            c.connackRc = 0;
            fail(MOSQ_ERR_ERRNO, ETIMEDOUT);
            nextAttempt = now;
        }
        if (!c.open && usable && now >= nextAttempt) attempt(now);
        if (c.connected) {
            if (c.justConnected) {
                wasConnected = true;
                st.error.clear();
                announce();
            }
            publishDiscoveryIfDue();
            std::optional<Pending> next;
            {
                std::lock_guard lock(mutex_);
                next.swap(pending_);
            }
            hasPending = false;
            if (next) {
                int mid = -1;
                if (Publish(c, StateTopic(activeId), StateJson(next->telemetry, next->epochMs),
                            false, &mid)) {
                    c.unacknowledged.insert(mid);
                    ++st.published;
                } else {
                    // The connection broke under it: it waits again unless a newer one came.
                    std::lock_guard lock(mutex_);
                    if (!pending_) pending_ = std::move(next);
                    hasPending = true;
                }
            }
        }
        st.link =
            !usable && setupError.isEmpty() && options_.waitForSerial && !identity.serialKnown()
                ? MqttLink::WaitingForSerial
            : c.connected ? MqttLink::Connected
                          : MqttLink::Connecting;
        st.waiting = hasPending ? 1 : 0;
        setState(st);

        // Sleep until the socket, a wake or the next attempt or keep-alive step.
        int timeoutMs = -1;
        // Connected and idle, the thread wakes only for the keep-alive's ping (or every
        // pickUpMs when asked to); while connecting, every second to see the attempt through.
        if (c.open)
            timeoutMs = !c.connected ? kLoopMs
                        : options_.pickUpMs > 0
                            ? std::min(options_.keepAliveS * 1000, options_.pickUpMs)
                            : options_.keepAliveS * 1000;
        else if (usable)
            timeoutMs = int(std::max<qint64>(
                0, std::chrono::duration_cast<milliseconds>(nextAttempt - Clock::now()).count()));
        pollfd fds[2] = {{wakeFd_, POLLIN, 0}, {-1, 0, 0}};
        const int sock = c.open ? mosquitto_socket(c.mosq) : -1;
        if (sock >= 0)
            fds[1] = {sock, short(POLLIN | (mosquitto_want_write(c.mosq) ? POLLOUT : 0)), 0};
        ::poll(fds, sock >= 0 ? 2 : 1, timeoutMs);
        if ((fds[0].revents & POLLIN) != 0) {
            wakePending_.store(false);
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t n = ::read(wakeFd_, &count, sizeof count);
        }
        if (c.open) {
            const int rc = sock >= 0 ? mosquitto_loop(c.mosq, 0, 1) : MOSQ_ERR_NO_CONN;
            const int savedErrno = errno;
            if (rc != MOSQ_ERR_SUCCESS) fail(rc, savedErrno);
        }
    }

    // A clean stop: the newest state that waits goes out, then the module's availability says
    // offline; the broker is given until the deadline to acknowledge both and every state
    // before them. A connection still being made is waited for; a broker that is away (or
    // goes) ends the wait.
    std::optional<Pending> last;
    int waitMs = 0;
    int cancelFd = -1;
    {
        std::lock_guard lock(mutex_);
        last.swap(pending_);
        waitMs = stopWaitMs_;
        cancelFd = stopCancelFd_;
        if (!c.open) {
            identity = identity_;
            usable = usableFor(identity);
        }
    }
    const Clock::time_point deadline = Clock::now() + milliseconds(std::max(0, waitMs));
    bool offlineSent = false;
    // A state taken before the first attempt was even made (the run ended that quickly): one
    // attempt now, within the same deadline.
    if (last && !c.open && usable && !wasConnected && nextAttempt <= Clock::now() &&
        setupError.isEmpty())
        attempt(Clock::now());
    while (c.open && Clock::now() < deadline) {
        if (c.connected) {
            if (c.justConnected) announce();
            publishDiscoveryIfDue();
            if (last) {
                int mid = -1;
                if (Publish(c, StateTopic(activeId), StateJson(last->telemetry, last->epochMs),
                            false, &mid)) {
                    c.unacknowledged.insert(mid);
                    ++st.published;
                }
                last.reset();
            }
            if (!offlineSent) {
                c.offlineTaken = false;
                offlineSent =
                    Publish(c, AvailabilityTopic(activeId), kOffline, true, &c.offlineMid);
                if (!offlineSent) break;
            }
            if (c.offlineTaken && c.unacknowledged.empty()) break;
        } else if (Clock::now() - attemptStart > kConnectTimeout) {
            break;
        }
        const int sock = mosquitto_socket(c.mosq);
        if (sock < 0) break;
        pollfd fds[2] = {{sock, short(POLLIN | (mosquitto_want_write(c.mosq) ? POLLOUT : 0)), 0},
                         {cancelFd, POLLIN, 0}};
        ::poll(fds, cancelFd >= 0 ? 2 : 1, 50);
        if (cancelFd >= 0 && (fds[1].revents & POLLIN) != 0) break;
        if (mosquitto_loop(c.mosq, 0, 1) != MOSQ_ERR_SUCCESS) break;
    }
    if (c.connected) mosquitto_disconnect(c.mosq);
    setState(st);
}

}  // namespace qor::monitoring
