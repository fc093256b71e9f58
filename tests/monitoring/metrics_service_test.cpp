/*
 * Exercises the metrics HTTP service over real loopback sockets. The fixture starts a service on a
 * port the system picks, with small limits. Tests feed it identities, answers and errors, then
 * scrape it through the `Get` and `Exchange` helpers, which report the status line, headers, body
 * and whether the server closed. The QTest waits run the Qt event loop, so the service can accept,
 * read, answer and time out while a test waits. The tests cover request parsing, size and deadline
 * limits, replacing the oldest unfinished connection, timer lifetime, stopping, listen failures
 * and a promtool check of the page.
 */
#include "monitoring/metrics_service.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "monitoring/metrics_http.h"

namespace qor::monitoring {
namespace {

using test::Exchange;
using test::Get;

// Builds one record whose only varying part is the cell voltages, so a test can tell two answers
// apart by the cells alone.
telemetry::ModuleTelemetry Record(std::uint16_t firstCell) {
    telemetry::ModuleTelemetry t;
    // Cell i (0-based) gets firstCell + i mV. With 3300, V[2] is 3302, which the page shows as
    // cell="3" 3.302, so labels count from 1 and volts are millivolts / 1000.
    for (std::size_t i = 0; i < t.V.size(); ++i) t.V[i] = static_cast<std::uint16_t>(firstCell + i);
    t.PACK = 52800;
    t.BATT = 52750;
    // Shown as -4.2 amperes, milliamperes divided by 1000.
    t.I = -4200;
    t.T.fill(24);
    t.SOC = 55;
    t.Alarm = 1u << 4;
    return t;
}

// A service on a free loopback port with short limits, so the edge cases do not wait long.
class MetricsServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Port 0 asks the system for a free port, and serverPort() reads back the one it chose.
        const QString error = service_.listen({QHostAddress(QHostAddress::LocalHost), 0});
        // listen() returns an empty string on success and a readable reason otherwise.
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        port_ = service_.serverPort();
        ASSERT_NE(port_, 0);
    }

    // In field order: a 1024-byte head limit, a 600 ms deadline per request and at most three
    // connections. The 1100-byte filler header and the "600 ms" comment below depend on these
    // numbers.
    static constexpr MetricsService::Limits kLimits{1024, 600, 3};
    MetricsService service_{kLimits};
    quint16 port_ = 0;
};

TEST_F(MetricsServiceTest, aScrapeGetsTheNewestAnswer) {
    service_.setIdentity(MakeIdentity("QOR-7", "/dev/ttyUSB0"));
    // Before the first answer, the page is already served but carries no cell series.
    const test::HttpExchange before = Get(port_, "/metrics");
    EXPECT_EQ(before.statusLine(), "HTTP/1.1 200 OK");
    EXPECT_FALSE(before.body().contains("qorbms_cell_voltage_volts"));

    service_.answer(Record(3000), 1765731234000);
    service_.answer(Record(3300), 1765731235250);
    // An error after the answers counts under its reason but does not erase the kept values of the
    // newest answer.
    service_.answerError(answer_error::kTimeout);
    const test::HttpExchange got = Get(port_, "/metrics");
    EXPECT_EQ(got.statusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(got.header("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    EXPECT_EQ(got.header("Content-Length").toLongLong(), got.body().size());
    // The service closes each connection after one answer, so the client sees the end of the
    // stream.
    EXPECT_TRUE(got.closedByServer);
    // The served body is exactly render(), so the HTTP layer adds nothing to the page.
    EXPECT_EQ(got.body().toStdString(), service_.render());
    EXPECT_TRUE(
        got.body().contains("\nqorbms_cell_voltage_volts{serial=\"QOR-7\",cell=\"3\"} 3.302\n"));
    EXPECT_TRUE(got.body().contains("\nqorbms_answers_total{serial=\"QOR-7\"} 2\n"));
    EXPECT_TRUE(got.body().contains(
        "\nqorbms_answer_errors_total{serial=\"QOR-7\",reason=\"timeout\"} 1\n"));
    EXPECT_TRUE(got.body().contains(
        "\nqorbms_last_answer_timestamp_seconds{serial=\"QOR-7\"} 1765731235.25\n"));
}

TEST_F(MetricsServiceTest, anotherModuleDropsTheKeptValuesUntilItAnswers) {
    // An empty serial makes the port the source of the id, giving "port-ttyUSB0" as the label.
    service_.setIdentity(MakeIdentity("", "/dev/ttyUSB0"));
    service_.answer(Record(3300), 1000);
    EXPECT_TRUE(
        QString::fromStdString(service_.render())
            .contains(QStringLiteral("qorbms_current_amperes{serial=\"port-ttyUSB0\"} -4.2")));

    // The same id again keeps them.
    service_.setIdentity(MakeIdentity("", "/dev/ttyUSB0", "V1.2"));
    EXPECT_TRUE(
        QString::fromStdString(service_.render()).contains(QStringLiteral("qorbms_current")));

    // A different id drops the kept values, but the answer counter is carried over under the new
    // label.
    service_.setIdentity(MakeIdentity("QOR-8", "/dev/ttyUSB0"));
    const QString page = QString::fromStdString(service_.render());
    EXPECT_FALSE(page.contains(QStringLiteral("qorbms_current_amperes")));
    EXPECT_FALSE(page.contains(QStringLiteral("qorbms_last_answer_timestamp_seconds")));
    // The one answer counted earlier, now shown under QOR-8.
    EXPECT_TRUE(page.contains(QStringLiteral("qorbms_answers_total{serial=\"QOR-8\"} 1")));

    service_.answer(Record(3300), 2000);
    EXPECT_TRUE(QString::fromStdString(service_.render())
                    .contains(QStringLiteral("qorbms_current_amperes{serial=\"QOR-8\"} -4.2")));
}

TEST_F(MetricsServiceTest, requestsGetTheirStatus) {
    struct Case {
        QByteArray request;
        QByteArray status;
        bool metricsBody;
    };
    // A query string is ignored and HTTP/1.0 with bare LF line ends is accepted. The path must
    // match exactly. The method is case sensitive, so "get" gets 405 rather than 400. A request
    // line without three valid parts gets 400.
    const Case cases[] = {
        {"GET /metrics HTTP/1.1\r\nHost: x\r\nAccept: text/plain\r\n\r\n", "HTTP/1.1 200 OK", true},
        {"GET /metrics?x=1 HTTP/1.0\n\n", "HTTP/1.1 200 OK", true},
        {"GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", false},
        {"GET /metricsx HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", false},
        {"GET /metrics/ HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", false},
        {"POST /metrics HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc",
         "HTTP/1.1 405 Method Not Allowed", false},
        {"DELETE /other HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", false},
        {"get /metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 405 Method Not Allowed", false},
        {"hello\r\n\r\n", "HTTP/1.1 400 Bad Request", false},
        {"GET /metrics SMTP/1.0\r\n\r\n", "HTTP/1.1 400 Bad Request", false},
        {"GET metrics HTTP/1.1\r\n\r\n", "HTTP/1.1 400 Bad Request", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.toStdString());
        const test::HttpExchange got = Exchange(port_, {c.request});
        EXPECT_EQ(got.statusLine(), c.status);
        EXPECT_TRUE(got.closedByServer);
        EXPECT_EQ(got.header("Content-Length").toLongLong(), got.body().size());
        // Only a metrics page starts with "# HELP qorbms_", which tells it apart from an error
        // body.
        EXPECT_EQ(got.body().startsWith("# HELP qorbms_"), c.metricsBody)
            << got.body().toStdString();
        if (c.status.contains("405")) {
            // A 405 names the two methods the service does answer.
            EXPECT_EQ(got.header("Allow"), "GET, HEAD");
        }
    }
}

TEST_F(MetricsServiceTest, headGetsTheHeadersOnly) {
    const test::HttpExchange got = Exchange(port_, {"HEAD /metrics HTTP/1.1\r\n\r\n"});
    EXPECT_EQ(got.statusLine(), "HTTP/1.1 200 OK");
    // HEAD reports the length the full page would have while sending no body.
    EXPECT_EQ(got.header("Content-Length").toLongLong(),
              static_cast<qint64>(service_.render().size()));
    EXPECT_TRUE(got.body().isEmpty());
}

TEST_F(MetricsServiceTest, aRequestInPiecesIsPutTogether) {
    const test::HttpExchange got =
        Exchange(port_, {"GE", "T /metr", "ics HTTP/1.1\r", "\nHost: x\r\n", "\r", "\n"});
    EXPECT_EQ(got.statusLine(), "HTTP/1.1 200 OK");
}

TEST_F(MetricsServiceTest, anOverlongOrUnfinishedRequestIsClosedWithoutAnAnswer) {
    struct Case {
        const char* what;
        QList<QByteArray> parts;
    };
    // The 1100 filler bytes alone exceed the 1024-byte head limit.
    const QByteArray longHeader = "X-Filler: " + QByteArray(1100, 'a') + "\r\n";
    const Case cases[] = {
        {"a head over the limit, never ending", {"GET /metrics HTTP/1.1\r\n" + longHeader}},
        {"a head over the limit, then ending", {"GET /metrics HTTP/1.1\r\n" + longHeader + "\r\n"}},
        {"a head over the limit in small pieces",
         {"GET /metrics HTTP/1.1\r\n", QByteArray(500, 'b'), QByteArray(500, 'c'),
          QByteArray(500, 'd'), "\r\n\r\n"}},
        {"a request line without end", {"GET /metrics HTTP/1.1\r\n"}},
        {"nothing at all", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The deadline is 600 ms: the server closes well before the client gives up.
        const test::HttpExchange got = Exchange(port_, c.parts, 5000, 20);
        EXPECT_TRUE(got.connected);
        EXPECT_TRUE(got.closedByServer);
        // An empty reception means the server closed without writing even a status line.
        EXPECT_TRUE(got.received.isEmpty()) << got.received.left(200).toStdString();
    }
    // The service still answers.
    EXPECT_EQ(Get(port_, "/metrics").statusLine(), "HTTP/1.1 200 OK");
}

TEST(MetricsServiceLimitTest, aNewcomerBeyondTheLimitPushesOutTheOldestUnfinishedRequest) {
    // Three connections that send nothing fill the service (limit 3); their deadline (5 s)
    // lies beyond the test.
    MetricsService service{MetricsService::Limits{1024, 5000, 3}};
    // A 5000 ms deadline keeps the idle connections alive for the whole test, so only replacement
    // can free a slot.
    ASSERT_TRUE(service.listen({QHostAddress(QHostAddress::LocalHost), 0}).isEmpty());
    const quint16 port = service.serverPort();
    QTcpSocket idle[3];
    for (QTcpSocket& s : idle) {
        s.connectToHost(QHostAddress::LocalHost, port);
        ASSERT_TRUE(QTest::qWaitFor([&] { return s.state() == QAbstractSocket::ConnectedState; }));
        // The pause fixes the accept order, and that order decides which connection counts as the
        // oldest.
        QTest::qWait(20);  // accepted in this order
    }
    const auto state = [&](int i) { return idle[i].state(); };

    // A scrape is served at once, not after their deadline: the oldest idle one made room.
    const test::HttpExchange scrape = Get(port, "/metrics", 400);
    EXPECT_EQ(scrape.statusLine(), "HTTP/1.1 200 OK");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return state(0) == QAbstractSocket::UnconnectedState; }, 1000));
    EXPECT_EQ(state(1), QAbstractSocket::ConnectedState);
    EXPECT_EQ(state(2), QAbstractSocket::ConnectedState);

    // The scrape, answered, is gone: the connection made again fills the service once more,
    // and the next scrape pushes out the one that is now the oldest.
    idle[0].connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(QTest::qWaitFor([&] { return state(0) == QAbstractSocket::ConnectedState; }));
    QTest::qWait(20);
    EXPECT_EQ(Get(port, "/metrics", 400).statusLine(), "HTTP/1.1 200 OK");
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return state(1) == QAbstractSocket::UnconnectedState; }, 1000));
    EXPECT_EQ(state(2), QAbstractSocket::ConnectedState);
    EXPECT_EQ(state(0), QAbstractSocket::ConnectedState);
}

// Clients that dribble their requests, one byte at a time, hold every connection the service
// has; scrapes that arrive among them are still served, each in far less than the 5 s a
// dribbling client may take.
TEST(MetricsServiceSlowClientsTest, aScrapeIsServedWhileThirtyTwoSlowClientsDribble) {
    MetricsService service;  // the real limits: 32 connections, 5 s per request
    ASSERT_TRUE(service.listen({QHostAddress(QHostAddress::LocalHost), 0}).isEmpty());
    const quint16 port = service.serverPort();
    // A default-constructed Limits exposes the defaults the service above uses. The assertion pins
    // 32 so the loop fills exactly the limit.
    const MetricsService::Limits limits;
    ASSERT_EQ(limits.maxConnections, 32);

    // Every 100 ms each slow client sends the next byte of its request; one that was closed
    // connects again and starts over, as an attacker would.
    const QByteArray request = "GET /metrics HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // Each slow client keeps its own socket and its progress through the request. They are held
    // through unique_ptr because a QTcpSocket cannot be copied or moved.
    struct Slow {
        QTcpSocket socket;
        qsizetype sent = 0;
        int reconnects = 0;
    };
    std::vector<std::unique_ptr<Slow>> slow;
    for (int i = 0; i < limits.maxConnections; ++i) {
        slow.push_back(std::make_unique<Slow>());
        slow.back()->socket.connectToHost(QHostAddress::LocalHost, port);
    }
    const auto connected = [&] {
        int n = 0;
        for (const auto& c : slow) n += c->socket.state() == QAbstractSocket::ConnectedState;
        return n;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected() == limits.maxConnections; }));
    QTimer dribble;
    dribble.callOnTimeout([&] {
        for (const auto& c : slow) {
            // A client the service closed starts over from the first byte, so the service stays
            // full for the whole test.
            if (c->socket.state() == QAbstractSocket::UnconnectedState) {
                c->sent = 0;
                ++c->reconnects;
                c->socket.connectToHost(QHostAddress::LocalHost, port);
            } else if (c->socket.state() == QAbstractSocket::ConnectedState &&
                       c->sent < request.size() - 1) {  // never the last byte
                c->socket.write(request.mid(c->sent++, 1));
            }
        }
    });
    dribble.start(100);
    // At 100 ms per byte, five ticks put a few bytes into each request, so none is idle at connect
    // time.
    QTest::qWait(500);  // all 32 are inside their requests

    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The 2000 ms limit is well under the 5 s a slow client is allowed, so each success shows
        // that the scrape did not wait for a deadline.
        const test::HttpExchange scrape = Get(port, "/metrics", 2000);
        EXPECT_EQ(scrape.statusLine(), "HTTP/1.1 200 OK");
        EXPECT_TRUE(scrape.body().contains("qorbms_answers_total"));
        QTest::qWait(200);
    }
    dribble.stop();
    // Each scrape pushed one slow client out (and those that came back pushed each other).
    int reconnects = 0;
    for (const auto& c : slow) reconnects += c->reconnects;
    // Each of the five scrapes had to push one slow client out, so at least five reconnects must
    // have happened.
    EXPECT_GE(reconnects, 5);
}

TEST_F(MetricsServiceTest, noTimerRunsWhileNoConnectionIsOpen) {
    // Counts the service's child timers that are running, which is how each connection's deadline
    // shows from outside.
    const auto runningTimers = [&] {
        int running = 0;
        for (const QTimer* timer : service_.findChildren<QTimer*>())
            if (timer->isActive()) ++running;
        return running;
    };
    EXPECT_EQ(runningTimers(), 0);
    QTcpSocket open;
    open.connectToHost(QHostAddress::LocalHost, port_);
    // The open connection's deadline runs (and is seen from here) ...
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningTimers() == 1; }));
    open.abort();
    // ... and goes with it, as it does after a scrape.
    EXPECT_TRUE(QTest::qWaitFor([&] { return runningTimers() == 0; }));
    EXPECT_EQ(Get(port_, "/metrics").statusLine(), "HTTP/1.1 200 OK");
    // After a scrape, the timer objects are not just stopped but removed, which is waited for
    // rather than checked at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return service_.findChildren<QTimer*>().isEmpty(); }));
}

TEST_F(MetricsServiceTest, stopClosesTheListenerFromAnyThread) {
    // stop() is called on a thread other than the one the service was made on. The join ends that
    // call before any check.
    std::thread other([this] { service_.stop(); });
    other.join();
    // Polled rather than checked right after the join, so the listener may close a little later
    // than the call returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !service_.isListening(); }));
    const test::HttpExchange got = Get(port_, "/metrics", 1000);
    // Nothing accepts on the old port any more.
    EXPECT_FALSE(got.connected);
    // A stopped service reports port 0.
    EXPECT_EQ(service_.serverPort(), 0);
}

TEST(MetricsServiceListenTest, aPortInUseOrAnAddressNotHereIsToldWithTheReason) {
    // Holding a port here makes the same port unavailable to the service.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    const ListenAddress inUse{QHostAddress(QHostAddress::LocalHost), taken.serverPort()};
    struct Case {
        ListenAddress address;
        QString reason;  // as the system says it, in Qt's words
    };
    const Case cases[] = {
        {inUse, QStringLiteral("already in use")},
        // 192.0.2.0/24 is reserved for documentation: on no machine's interface.
        {{QHostAddress(QStringLiteral("192.0.2.1")), 9464}, QStringLiteral("not available")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.text().toStdString());
        MetricsService service;
        const QString error = service.listen(c.address);
        EXPECT_TRUE(error.contains(c.address.text())) << error.toStdString();
        EXPECT_TRUE(error.contains(c.reason, Qt::CaseInsensitive)) << error.toStdString();
        // A failed listen leaves the service not listening.
        EXPECT_FALSE(service.isListening());
    }
}

// promtool's own check of the page as it is served: format, HELP and TYPE, naming and units.
QString Promtool(const QByteArray& page) {
    // Runs promtool's metrics check with the page on standard input and standard error merged into
    // the output. It returns an empty string only when promtool exits normally with code 0 and
    // prints nothing.
    QProcess promtool;
    promtool.setProcessChannelMode(QProcess::MergedChannels);
    promtool.start(QStringLiteral("promtool"),
                   {QStringLiteral("check"), QStringLiteral("metrics")});
    // A promtool that cannot be started or does not finish yields a message, so the check fails
    // instead of passing silently.
    if (!promtool.waitForStarted(10000)) return QStringLiteral("promtool did not start");
    promtool.write(page);
    // Closing standard input marks the end of the page, and promtool reads until then.
    promtool.closeWriteChannel();
    if (!promtool.waitForFinished(30000)) return QStringLiteral("promtool did not finish");
    const QString output = QString::fromUtf8(promtool.readAll()).trimmed();
    if (promtool.exitStatus() != QProcess::NormalExit || promtool.exitCode() != 0)
        return QStringLiteral("exit %1: %2").arg(promtool.exitCode()).arg(output);
    return output;
}

TEST_F(MetricsServiceTest, promtoolFindsNoProblemInTheServedPage) {
    struct Case {
        const char* what;
        std::function<void(MetricsService&)> feed;
    };
    // All cases feed the same service_, so each later page also carries what earlier cases added.
    const Case cases[] = {
        {"before the first answer", [](MetricsService&) {}},
        {"with an answer and errors",
         [](MetricsService& m) {
             m.setIdentity(MakeIdentity("QOR3U48100-0001", "/dev/ttyUSB0"));
             m.answer(Record(3300), 1765731234567);
             m.answerError(answer_error::kInvalid);
             // A reason without a named constant, which must still render as a valid label value.
             m.answerError("unexpected");
         }},
        {"with an id to escape",
         [](MetricsService& m) {
             // A quote, a backslash and a newline in the id force label escaping on the page.
             m.setIdentity({QStringLiteral("a\"b\\c\nd"), {}, {}, {}});
             m.answer(Record(3300), 1765731234567);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.feed(service_);
        const test::HttpExchange got = Get(port_, "/metrics");
        ASSERT_EQ(got.statusLine(), "HTTP/1.1 200 OK");
        EXPECT_EQ(Promtool(got.body()), QString()) << got.body().toStdString();
    }
}

}  // namespace
}  // namespace qor::monitoring
