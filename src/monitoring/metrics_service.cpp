#include "monitoring/metrics_service.h"

#include <QByteArray>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

namespace qor::monitoring {

namespace {

constexpr char kMetricsPath[] = "/metrics";
constexpr char kExpositionType[] = "text/plain; version=0.0.4; charset=utf-8";

struct Reply {
    QByteArray status;  // "200 OK"
    QByteArray contentType;
    QByteArray body;
    QByteArray extraHeaders;  // whole lines, each ending in \r\n
};

QByteArray Response(const Reply& reply, bool withBody) {
    QByteArray out;
    out.reserve(160 + reply.body.size());
    out += "HTTP/1.1 ";
    out += reply.status;
    out += "\r\nContent-Type: ";
    out += reply.contentType;
    out += "\r\nContent-Length: ";
    out += QByteArray::number(reply.body.size());
    out += "\r\nConnection: close\r\n";
    out += reply.extraHeaders;
    out += "\r\n";
    if (withBody) out += reply.body;
    return out;
}

Reply PlainReply(const char* status, const char* text) {
    return {status, "text/plain; charset=utf-8", text, {}};
}

// Where the request line and headers end (after the blank line), or -1.
qsizetype HeadEnd(const QByteArray& buffer, qsizetype searchFrom) {
    for (qsizetype i = searchFrom; i < buffer.size(); ++i) {
        if (buffer[i] != '\n') continue;
        if (i >= 1 && buffer[i - 1] == '\n') return i + 1;
        if (i >= 2 && buffer[i - 1] == '\r' && buffer[i - 2] == '\n') return i + 1;
    }
    return -1;
}

}  // namespace

// One client: its request head is collected up to the size limit, answered once, and the
// connection closed; the whole exchange has one deadline.
class MetricsService::Connection : public QObject {
  public:
    Connection(QTcpSocket* socket, MetricsService* service, QObject* parent)
        : QObject(parent), socket_(socket), service_(service) {
        ++service_->openConnections_;
        counted_ = true;
        socket_->setParent(this);
        deadline_.setSingleShot(true);
        deadline_.callOnTimeout(this, &Connection::drop);
        deadline_.start(service_->limits_.requestTimeoutMs);
        connect(socket_, &QTcpSocket::readyRead, this, &Connection::read);
        connect(socket_, &QTcpSocket::disconnected, this, &QObject::deleteLater);
        // A client may have sent its whole request before we got here.
        if (socket_->bytesAvailable() > 0) read();
    }
    ~Connection() override { uncount(); }

    // Closes the connection at once; it no longer counts against the limit from here on,
    // though the object goes a moment later.
    void drop() {
        uncount();
        socket_->abort();
        deleteLater();
    }

    // Whether its request head is complete (answered, or being answered); until then it is
    // one a newcomer may push out when the connections are full.
    bool requestComplete() const { return answered_; }
    bool counted() const { return counted_; }

  private:
    void uncount() {
        if (!counted_) return;
        counted_ = false;
        --service_->openConnections_;
    }

    void read() {
        if (answered_) {
            // A body or a second request: not taken; nothing is kept.
            socket_->skip(socket_->bytesAvailable());
            return;
        }
        const qsizetype before = buffer_.size();
        const qint64 room = service_->limits_.maxRequestBytes - before;
        // One byte beyond the limit tells an over-long head from one that just fits.
        buffer_ += socket_->read(room + 1);
        const qsizetype end = HeadEnd(buffer_, before > 2 ? before - 2 : 0);
        if (end < 0) {
            if (buffer_.size() > service_->limits_.maxRequestBytes) drop();
            return;
        }
        if (end > service_->limits_.maxRequestBytes) {
            drop();
            return;
        }
        answer(buffer_.left(end));
        buffer_.clear();
        buffer_.squeeze();
    }

    void answer(const QByteArray& head) {
        answered_ = true;
        const qsizetype lineEnd = head.indexOf('\n');
        const QList<QByteArray> parts = head.left(lineEnd).trimmed().split(' ');
        bool withBody = true;
        Reply reply;
        if (parts.size() != 3 || parts[0].isEmpty() || !parts[1].startsWith('/') ||
            !parts[2].startsWith("HTTP/1.")) {
            reply = PlainReply("400 Bad Request", "Bad request\n");
        } else if (parts[0] != "GET" && parts[0] != "HEAD") {
            reply = PlainReply("405 Method Not Allowed", "Only GET and HEAD are served\n");
            reply.extraHeaders = "Allow: GET, HEAD\r\n";
        } else if (const qsizetype query = parts[1].indexOf('?');
                   (query < 0 ? parts[1] : parts[1].first(query)) != kMetricsPath) {
            reply = PlainReply("404 Not Found", "Not found; the metrics are at /metrics\n");
        } else {
            const std::string page = service_->render();
            reply = {"200 OK",
                     kExpositionType,
                     QByteArray(page.data(), static_cast<qsizetype>(page.size())),
                     {}};
        }
        if (parts.size() == 3 && parts[0] == "HEAD") withBody = false;
        socket_->write(Response(reply, withBody));
        // Closes once the answer is written; the deadline still bounds a client that never
        // reads it.
        socket_->disconnectFromHost();
    }

    QTcpSocket* socket_;
    MetricsService* service_;
    QTimer deadline_{this};  // a child, so the service's timers can be seen from outside
    QByteArray buffer_;
    bool answered_ = false;
    bool counted_ = false;  // in openConnections_
};

MetricsService::MetricsService(QObject* parent) : MetricsService(Limits{}, parent) {}

MetricsService::MetricsService(Limits limits, QObject* parent)
    : QObject(parent),
      limits_(limits),
      server_(new QTcpServer(this)),
      connections_(new QObject(this)) {
    connect(server_, &QTcpServer::newConnection, this, &MetricsService::acceptConnections);
}

MetricsService::~MetricsService() {
    // The connections count themselves out of this object: gone before its members are.
    delete connections_;
    delete server_;
}

QString MetricsService::listen(const ListenAddress& address) {
    closeAll();
    if (server_->listen(address.address, address.port)) return {};
    return QStringLiteral("cannot serve metrics on %1: %2")
        .arg(address.text(), server_->errorString());
}

bool MetricsService::isListening() const {
    return server_->isListening();
}

quint16 MetricsService::serverPort() const {
    return server_->isListening() ? server_->serverPort() : 0;
}

std::string MetricsService::render() const {
    MetricsState copy;
    {
        const std::lock_guard lock(mutex_);
        copy = state_;
    }
    return RenderExposition(copy);
}

void MetricsService::setIdentity(const ModuleIdentity& identity) {
    std::string serial = identity.id.toStdString();
    const std::lock_guard lock(mutex_);
    if (serial == state_.serial) return;
    state_.serial = std::move(serial);
    state_.last.reset();
}

void MetricsService::answer(const telemetry::ModuleTelemetry& t, qint64 epochMs) {
    const std::lock_guard lock(mutex_);
    state_.last = t;
    state_.lastAnswerEpochMs = epochMs;
    ++state_.answers;
}

void MetricsService::answerError(std::string_view reason) {
    const std::lock_guard lock(mutex_);
    CountAnswerError(state_, reason);
}

void MetricsService::recordErrors(std::string_view reason, std::uint64_t count) {
    const std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < kRecordErrorReasons.size(); ++i)
        if (kRecordErrorReasons[i] == reason) state_.recordErrors[i] += count;
}

void MetricsService::stop() {
    if (QThread::currentThread() == thread())
        closeAll();
    else
        QMetaObject::invokeMethod(this, &MetricsService::closeAll, Qt::QueuedConnection);
}

void MetricsService::acceptConnections() {
    while (QTcpSocket* socket = server_->nextPendingConnection()) {
        if (openConnections_ >= limits_.maxConnections && !dropOldestUnfinished()) {
            // Every open connection is being answered: the newcomer waits for none of them.
            socket->abort();
            socket->deleteLater();
            continue;
        }
        new Connection(socket, this, connections_);
    }
}

bool MetricsService::dropOldestUnfinished() {
    // Children keep the order they were added in: the first one found is the oldest. A
    // client that dribbles its request (or sends none) holds a connection for up to the
    // deadline; pushing the oldest of them out lets a scraper in while they go on.
    for (QObject* child : connections_->children()) {
        auto* connection = dynamic_cast<Connection*>(child);
        if (connection && connection->counted() && !connection->requestComplete()) {
            connection->drop();
            return true;
        }
    }
    return false;
}

void MetricsService::closeAll() {
    server_->close();
    for (QObject* child : connections_->children())
        if (auto* connection = dynamic_cast<Connection*>(child)) connection->drop();
}

}  // namespace qor::monitoring
