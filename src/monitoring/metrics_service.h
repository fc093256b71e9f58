// The Prometheus endpoint: a TelemetrySink that keeps the newest answer and the answer
// counters, and serves them as GET /metrics over HTTP on the event loop of the thread it
// lives on.
//
//   monitoring::MetricsService metrics;
//   if (const QString error = metrics.listen(address); !error.isEmpty()) ... // exit 5
//   reader feeds it: metrics.setIdentity(...), metrics.answer(t, epochMs), answerError(...)
//
// The HTTP side is a QTcpServer with the few lines of HTTP/1.1 a scraper needs written out
// here, not Qt HttpServer: Debian's Qt HttpServer 6.4 is a technical preview, needs the
// WebSockets development package besides, and its listen() fails without saying why, while
// a port in use or an address not on this machine has to be told with the system's reason.
// Owning the sockets also keeps every request bounded in size and time.
//
// The sink calls may come from another thread than the one the service lives on: they take
// a lock and copy (about a hundred bytes for an answer); the page is written only when a
// scraper asks. While no connection is open the service has no timer.
#pragma once

#include <QObject>
#include <QString>
#include <mutex>
#include <string>

#include "monitoring/metrics_exposition.h"
#include "monitoring/metrics_listen.h"
#include "monitoring/telemetry_sink.h"

class QTcpServer;
class QTcpSocket;

namespace qor::monitoring {

class MetricsService : public QObject, public TelemetrySink {
    Q_OBJECT

  public:
    struct Limits {
        int maxRequestBytes = 8192;   // request line and headers; more closes the connection
        int requestTimeoutMs = 5000;  // from connect to the answer written; then closed
        // Open at once. A further one closes the oldest connection that has not sent a
        // complete request yet; when every open one has, the newcomer is closed at once.
        int maxConnections = 32;
    };

    explicit MetricsService(QObject* parent = nullptr);
    explicit MetricsService(Limits limits, QObject* parent = nullptr);
    ~MetricsService() override;

    // Starts serving at `address` (port 0: any free port, see serverPort()). Empty on
    // success, else a text naming the address and the system's reason, e.g.
    // "cannot serve metrics on 127.0.0.1:9464: The bound address is already in use".
    // Listening again first stops the previous listener.
    QString listen(const ListenAddress& address);
    bool isListening() const;
    quint16 serverPort() const;  // 0 when not listening

    // The page a scrape would get now.
    std::string render() const;

    // TelemetrySink. answer() keeps the record; a new id (another module, or the serial
    // number read for the port's module) drops the kept record until the next answer, so
    // no value is labelled with a module that did not send it. The counters count from the
    // start of the service.
    void setIdentity(const ModuleIdentity& identity) override;
    void answer(const telemetry::ModuleTelemetry& t, qint64 epochMs) override;
    void answerError(std::string_view reason) override;
    void recordErrors(std::string_view reason, std::uint64_t count) override;
    // Stops listening and closes every connection (from any thread; from another one it is
    // done on the service's thread a moment later).
    void stop() override;

  private:
    class Connection;

    void acceptConnections();
    // Closes the oldest connection whose request is not complete; false when there is none.
    bool dropOldestUnfinished();
    void closeAll();

    Limits limits_;
    QTcpServer* server_;
    QObject* connections_;  // parent of the open Connections
    int openConnections_ = 0;
    mutable std::mutex mutex_;
    MetricsState state_;  // guarded by mutex_
};

}  // namespace qor::monitoring
