// A real Prometheus server scrapes the service, and its query API gives back what the
// service was fed. The server is a child process of this test with its own configuration and
// storage in a temporary folder, on a free loopback port.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include "monitoring/metrics_http.h"
#include "monitoring/metrics_service.h"
#include "support/free_port.h"

namespace qor::monitoring {
namespace {

constexpr const char* kPrometheus = "/usr/bin/prometheus";

class PrometheusServer {
  public:
    ~PrometheusServer() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    // Starts the server with one job scraping 127.0.0.1:targetPort every second and waits
    // until it is ready. Empty on success, else what went wrong with the server's output.
    QString start(quint16 targetPort) {
        if (!dir_.isValid()) return QStringLiteral("no temporary folder");
        const QString config = QDir(dir_.path()).filePath(QStringLiteral("prometheus.yml"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write %1").arg(config);
        file.write(QStringLiteral("global:\n"
                                  "  scrape_interval: 1s\n"
                                  "  scrape_timeout: 1s\n"
                                  "scrape_configs:\n"
                                  "  - job_name: qorbms\n"
                                  "    scrape_interval: 1s\n"
                                  "    static_configs:\n"
                                  "      - targets: ['127.0.0.1:%1']\n")
                       .arg(targetPort)
                       .toUtf8());
        file.close();
        process_.setProcessChannelMode(QProcess::MergedChannels);
        // Another process may take the free port before the server binds it: a few tries.
        for (int attempt = 0; attempt < 3; ++attempt) {
            port_ = static_cast<quint16>(test::FreeLocalPort());
            process_.start(QString::fromUtf8(kPrometheus),
                           {QStringLiteral("--config.file=") + config,
                            QStringLiteral("--storage.tsdb.path=") +
                                QDir(dir_.path()).filePath(QStringLiteral("data")),
                            QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port_)});
            if (!process_.waitForStarted(10000))
                return QStringLiteral("%1 did not start: %2")
                    .arg(kPrometheus, process_.errorString());
            const bool ready = QTest::qWaitFor(
                [&] {
                    if (process_.state() == QProcess::NotRunning) return true;
                    return test::Get(port_, "/-/ready", 2000).statusLine().contains(" 200 ");
                },
                30000);
            if (ready && process_.state() == QProcess::Running) return {};
            process_.kill();
            process_.waitForFinished(5000);
        }
        return QStringLiteral("prometheus did not get ready:\n") + log();
    }

    // The result vector of an instant query (empty on any failure).
    QJsonArray query(const QString& promql) {
        const QByteArray target = "/api/v1/query?query=" + QUrl::toPercentEncoding(promql);
        // HTTP/1.0: the whole answer, then the server closes (no chunks).
        const test::HttpExchange got =
            test::Exchange(port_, {"GET " + target + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n"});
        const QJsonObject answer = QJsonDocument::fromJson(got.body()).object();
        lastAnswer_ = got.received;
        if (answer.value(QStringLiteral("status")).toString() != QStringLiteral("success"))
            return {};
        return answer.value(QStringLiteral("data"))
            .toObject()
            .value(QStringLiteral("result"))
            .toArray();
    }

    QString log() { return QString::fromUtf8(process_.readAll()).right(4000); }
    const QByteArray& lastAnswer() const { return lastAnswer_; }

  private:
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    QByteArray lastAnswer_;
};

TEST(MetricsPrometheusTest, aPrometheusServerScrapesTheFedValues) {
    ASSERT_TRUE(QFile::exists(QString::fromUtf8(kPrometheus)))
        << "prometheus is not installed (scripts/setup.sh installs it)";
    MetricsService service;
    const QString error = service.listen({QHostAddress(QHostAddress::LocalHost), 0});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    service.setIdentity(MakeIdentity("QOR-PROM-1", "/dev/ttyUSB0"));
    telemetry::ModuleTelemetry t;
    t.V.fill(3290);
    t.V[2] = 3302;
    t.I = 1500;
    service.answer(t, 1765731234000);
    service.answerError(answer_error::kTimeout);

    PrometheusServer prometheus;
    const QString started = prometheus.start(service.serverPort());
    ASSERT_TRUE(started.isEmpty()) << started.toStdString();

    // The first scrape comes within about a second of the start; the deadline is generous
    // for a loaded machine.
    QJsonArray result;
    const bool scraped = QTest::qWaitFor(
        [&] {
            result = prometheus.query(QStringLiteral("qorbms_cell_voltage_volts{cell=\"3\"}"));
            if (!result.isEmpty()) return true;
            QTest::qWait(250);
            return false;
        },
        30000);
    ASSERT_TRUE(scraped) << prometheus.lastAnswer().toStdString() << "\n"
                         << prometheus.log().toStdString();
    ASSERT_EQ(result.size(), 1);
    const QJsonObject series = result[0].toObject();
    const QJsonObject labels = series.value(QStringLiteral("metric")).toObject();
    EXPECT_EQ(labels.value(QStringLiteral("serial")).toString(), QStringLiteral("QOR-PROM-1"));
    EXPECT_EQ(labels.value(QStringLiteral("job")).toString(), QStringLiteral("qorbms"));
    EXPECT_EQ(series.value(QStringLiteral("value")).toArray().at(1).toString(),
              QStringLiteral("3.302"));

    // The same scrape brought the counters, and the target is healthy.
    const QJsonArray errors =
        prometheus.query(QStringLiteral("qorbms_answer_errors_total{reason=\"timeout\"}"));
    ASSERT_EQ(errors.size(), 1) << prometheus.lastAnswer().toStdString();
    EXPECT_EQ(errors[0].toObject().value(QStringLiteral("value")).toArray().at(1).toString(),
              QStringLiteral("1"));
    const QJsonArray up = prometheus.query(QStringLiteral("up{job=\"qorbms\"}"));
    ASSERT_EQ(up.size(), 1) << prometheus.lastAnswer().toStdString();
    EXPECT_EQ(up[0].toObject().value(QStringLiteral("value")).toArray().at(1).toString(),
              QStringLiteral("1"));
}

}  // namespace
}  // namespace qor::monitoring
