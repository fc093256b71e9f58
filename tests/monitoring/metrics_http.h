// A raw HTTP exchange for the metrics tests: bytes out, everything the server sends until it
// closes, with this thread's event loop running meanwhile (the service under test lives on
// it).
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpSocket>
#include <QTest>

namespace qor::test {

struct HttpExchange {
    bool connected = false;
    QByteArray received;
    bool closedByServer = false;  // the server closed before the deadline

    QByteArray statusLine() const { return received.left(received.indexOf("\r\n")); }
    QByteArray head() const { return received.left(received.indexOf("\r\n\r\n") + 2); }
    QByteArray body() const {
        const qsizetype end = received.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : received.mid(end + 4);
    }
    // The value of a header line ("Content-Type"), empty when missing.
    QByteArray header(const QByteArray& name) const {
        for (const QByteArray& line : head().split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == name.toLower())
                return line.mid(colon + 1).trimmed();
        }
        return {};
    }
};

// Sends `parts` one after the other (a pause of `pauseMs` between them), then waits up to
// `timeoutMs` for the server to close.
inline HttpExchange Exchange(quint16 port, const QList<QByteArray>& parts, int timeoutMs = 5000,
                             int pauseMs = 50) {
    HttpExchange out;
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    out.connected = QTest::qWaitFor(
        [&] { return socket.state() == QAbstractSocket::ConnectedState; }, timeoutMs);
    if (!out.connected) return out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (i > 0) QTest::qWait(pauseMs);
        socket.write(parts[i]);
    }
    out.closedByServer = QTest::qWaitFor(
        [&] {
            out.received += socket.readAll();
            return socket.state() == QAbstractSocket::UnconnectedState;
        },
        timeoutMs);
    out.received += socket.readAll();
    return out;
}

inline HttpExchange Get(quint16 port, const QByteArray& target, int timeoutMs = 5000) {
    return Exchange(port, {"GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"}, timeoutMs);
}

}  // namespace qor::test
