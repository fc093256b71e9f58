// Catching up after an outage: a station's Data.db holds ROWS waiting NoModule rows (one hour
// at one answer a second by default) and its server comes back. Prints how long the
// forwarder takes until every row is on the server.
//   bench_forwarder URL [ROWS]   (PGPASSFILE names the password file; the database is used
//                                 as it is: run it against a throw-away one)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "store/database_url.h"
#include "store/forwarder.h"
#include "telemetry/telemetry_record_store.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_forwarder URL [ROWS]\n");
        return 2;
    }
    const qor::store::ParsedUrl url = qor::store::ParseDatabaseUrl(QString::fromLocal8Bit(argv[1]));
    if (!url.connection) {
        std::fprintf(stderr, "%s\n", qPrintable(url.error));
        return 2;
    }
    const int rows = argc > 2 ? std::stoi(argv[2]) : 3600;
    QTemporaryDir dir;
    {
        qor::telemetry::TelemetryRecorder recorder(qor::store::DataDbConnection(dir.path()),
                                                   qor::telemetry::TelemetryCsvPath(dir.path()));
        recorder.table().enableOutbox({QStringLiteral("/dev/ttyUSB0"), {}});
        qor::telemetry::ModuleTelemetry t;
        for (int i = 0; i < rows; ++i) {
            t.SOC = static_cast<std::uint16_t>(i % 101);
            t.DiscTimes = static_cast<std::uint32_t>(i);
            const auto outcome = recorder.record(qor::telemetry::RecordTimeNow(), t);
            if (!outcome.dbError.isEmpty()) {
                std::fprintf(stderr, "Data.db: %s\n", qPrintable(outcome.dbError));
                return 1;
            }
        }
    }
    qor::store::ForwarderOptions o;
    o.local = qor::store::DataDbConnection(dir.path());
    o.server = *url.connection;
    o.dataDir = dir.path();
    o.tables = {qor::telemetry::NoModuleTable()};
    qor::store::Forwarder forwarder(o);
    QElapsedTimer clock;
    clock.start();
    forwarder.start();
    const bool sent = forwarder.flush(120000);
    const double seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("catch_up_rows=%d catch_up_s=%.3f rows_per_s=%.0f sent=%d error=\"%s\"\n", rows,
                seconds, rows / seconds, sent ? 1 : 0, qPrintable(forwarder.state().error));
    return sent ? 0 : 1;
}
