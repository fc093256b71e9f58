// A throw-away MQTT broker for tests: /usr/sbin/mosquitto with its own configuration in a
// temporary folder, listening on 127.0.0.1 on a free port (persistence off; as root it stays
// root so it can read its files). Optionally with a password file (mosquitto_passwd -b) and a
// TLS listener whose certificate comes from a throw-away CA made with openssl; the TLS broker
// also has a plain listener for the probe. And a probe: a libmosquitto client that subscribes
// and keeps every message it receives.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "support/free_port.h"

struct mosquitto;
struct mosquitto_message;
class QProcess;

namespace qor::test {

struct BrokerOptions {
    bool tls = false;  // the main listener speaks TLS (certificate for 127.0.0.1 and localhost)
    QString user;      // set: a password file with this user, anonymous clients refused
    QString password;
    // Sessions survive a restart (persistence on): a probe with a persistent session gets
    // what was published while it was reconnecting.
    bool keepSessions = false;
};

class MosquittoBroker {
  public:
    MosquittoBroker();
    ~MosquittoBroker();
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // Writes the configuration (and the CA, certificate and password file it needs) and
    // starts the broker; waits until it accepts connections. Empty on success, else what failed.
    QString start(const BrokerOptions& options = {});
    // Stops the broker (SIGTERM) and waits for it; start again with restart() on the same ports.
    void stop();
    QString restart();
    bool running() const;

    int port() const { return port_; }  // the main listener (TLS when asked for)
    int plainPort() const {
        return plainPort_;
    }  // the probe's plain listener (== port() without TLS)
    const QString& folder() const { return folder_; }
    QString caFile() const;  // the throw-away CA (TLS)
    QString log() const;     // what the broker logged

  private:
    QString launch();

    BrokerOptions options_;
    QString folder_;
    int port_ = 0;
    int plainPort_ = 0;
    std::unique_ptr<QProcess> process_;
};

// A subscriber on 127.0.0.1:port that keeps every message (retained ones too).
class MqttProbe {
  public:
    struct Message {
        QString topic;
        QByteArray payload;
        bool retained = false;
    };

    MqttProbe();
    ~MqttProbe();
    MqttProbe(const MqttProbe&) = delete;
    MqttProbe& operator=(const MqttProbe&) = delete;

    // Connects and subscribes to `pattern` (QoS 1); waits for the broker's acknowledgement.
    // It reconnects by itself after the broker went away; with `persistentSession` the broker
    // keeps its subscription and queued messages meanwhile (BrokerOptions::keepSessions).
    QString connect(int port, const QString& pattern, const QString& user = {},
                    const QString& password = {}, bool persistentSession = false);

    std::vector<Message> messages() const;
    std::vector<Message> messagesOn(const QString& topic) const;
    // The first message (from index `from` of the received ones) on `topic` whose payload
    // satisfies `accept`, waiting at most timeoutMs.
    std::optional<Message> waitFor(const QString& topic,
                                   const std::function<bool(const QByteArray&)>& accept,
                                   int timeoutMs, std::size_t from = 0) const;
    std::optional<Message> waitFor(const QString& topic, const QByteArray& payload, int timeoutMs,
                                   std::size_t from = 0) const;
    std::size_t count() const;

  private:
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* m);
    static void OnSubscribe(mosquitto*, void* self, int mid, int count, const int* granted);

    mosquitto* mosq_ = nullptr;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Message> messages_;
    bool subscribed_ = false;
};

}  // namespace qor::test
