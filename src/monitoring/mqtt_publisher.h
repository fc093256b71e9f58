// The MQTT publisher: hands each telemetry answer to a broker as the module's state, keeps the
// module's availability there (online while connected, offline as its last will and on a clean
// stop) and, when discovery is on, the Home Assistant configs of its entities.
//
// Every network step runs on the publisher's own thread. answer() only keeps the newest
// answer under a mutex and wakes that thread; while the broker is away only the newest answer
// waits, the connection is tried again every 2 s, and the newest state goes out once it is
// back. Construct with checked options (CheckMqttOptions), start(), feed it as a
// TelemetrySink, stop() before it goes away (the destructor stops too).
#pragma once

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "monitoring/mqtt_options.h"
#include "monitoring/telemetry_sink.h"

namespace qor::monitoring {

struct MqttPublisherOptions {
    MqttOptions mqtt;  // as completed by CheckMqttOptions
    // Publish nothing (and hold the newest state) until setIdentity gives a known serial
    // number; otherwise the port's id ("port-ttyUSB0") is used until then.
    bool waitForSerial = true;
    int retryMs = 2000;   // between connection attempts while the broker is away
    int keepAliveS = 30;  // MQTT keep-alive
    // How long stop() waits for the broker to take the last state and "offline" (a connection
    // still being made is waited for within it).
    int stopWaitMs = 2000;
    // 0: answer() wakes the publisher's thread at once (an eventfd write: a system call and
    // a thread wake-up on the caller, some microseconds). > 0: answer() makes no system call
    // and the thread picks up the newest answer every pickUpMs while connected.
    int pickUpMs = 0;
};

enum class MqttLink {
    Stopped,           // not started, or stopped
    WaitingForSerial,  // waitForSerial and no serial number known yet: not connecting
    Connecting,        // trying (again); `error` says what went wrong last
    Connected,
};

// What the status bar shows, like the database forwarder's state.
struct MqttState {
    MqttLink link = MqttLink::Stopped;
    QString error;         // the last failure in the current language; empty once connected
    int waiting = 0;       // states not yet handed to the broker: 0 or 1 (only the newest waits)
    qint64 published = 0;  // states handed to the broker since start

    friend bool operator==(const MqttState&, const MqttState&) = default;
};

class MqttPublisher : public TelemetrySink {
  public:
    // Called after each change of the state: on the publisher's thread, the last one (Stopped)
    // on the thread that calls stop(). The window passes it on to its own thread
    // (QMetaObject::invokeMethod with Qt::QueuedConnection).
    using StateCallback = std::function<void(const MqttState&)>;

    explicit MqttPublisher(MqttPublisherOptions options, ModuleIdentity identity = {},
                           StateCallback onState = {});
    ~MqttPublisher() override;
    MqttPublisher(const MqttPublisher&) = delete;
    MqttPublisher& operator=(const MqttPublisher&) = delete;

    // Starts the publisher's thread; it connects once there is an id to publish under.
    void start();

    // TelemetrySink; every call returns at once.
    void setIdentity(const ModuleIdentity& identity) override;
    void answer(const telemetry::ModuleTelemetry& t, qint64 epochMs) override;
    void answerError(std::string_view reason) override;
    // Publishes the newest state not yet published and "offline" and waits until the broker
    // acknowledged them and every state published before (QoS 1), the broker is gone, or
    // stopWaitMs passed; then disconnects and ends the thread. Later answers are dropped. Safe
    // to call twice.
    void stop() override;
    // Before stop(): how long it may wait instead of stopWaitMs, and a descriptor (or -1) whose
    // becoming readable (a signal's wake-up pipe) ends the wait at once.
    void setStopWait(int ms, int cancelFd);

    MqttState state() const;
    const MqttPublisherOptions& options() const { return options_; }

  private:
    struct Pending {
        telemetry::ModuleTelemetry telemetry;
        qint64 epochMs = 0;
    };

    void run();
    void wake();
    void setState(const MqttState& state);

    const MqttPublisherOptions options_;
    const StateCallback onState_;
    mutable std::mutex mutex_;
    std::optional<Pending> pending_;  // the newest answer not yet published
    ModuleIdentity identity_;
    std::uint64_t identitySerial_ = 0;  // counts setIdentity calls
    bool stopRequested_ = false;
    int stopWaitMs_;
    int stopCancelFd_ = -1;
    MqttState state_;
    int wakeFd_ = -1;  // eventfd: answer() and setIdentity() wake the thread through it
    std::atomic<bool> wakePending_{false};
    std::thread thread_;
};

}  // namespace qor::monitoring
