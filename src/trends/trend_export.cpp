/*
 * Turns samples into the bytes of a recorded-session CSV, writes them to a file in one
 * replacement, and cuts the time-ordered samples down to a closed time range; exports run
 * SamplesBetween, then TrendCsv, then the whole-file write.
 */
#include "trends/trend_export.h"

#include <QDateTime>
#include <algorithm>

#include "common/whole_file.h"
#include "telemetry/telemetry_record_store.h"

namespace qor::trends {

QByteArray TrendCsv(std::span<const Sample> samples) {
    QByteArray out = telemetry::TelemetryCsvHeader();
    // A capacity hint of about 160 bytes per line, so appending many lines does not reallocate
    // again and again.
    out.reserve(out.size() + static_cast<qsizetype>(samples.size()) * 160);
    for (const Sample& s : samples) {
        // Local time, with hyphens rather than colons between hours, minutes and seconds.
        const QByteArray time = QDateTime::fromMSecsSinceEpoch(s.timeMs())
                                    .toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))
                                    .toLatin1();
        out += telemetry::TelemetryCsvLine(std::string_view(time.constData(), time.size()),
                                           TelemetryOf(s));
    }
    return out;
}

common::FileWriteResult WriteTrendCsv(const QString& path, std::span<const Sample> samples) {
    return common::ReplaceFileContents(path, QByteArrayView(TrendCsv(samples)));
}

std::span<const Sample> SamplesBetween(std::span<const Sample> samples, qint64 fromMs,
                                       qint64 toMs) {
    // Both bounds need the samples sorted by time: first is the first sample at or after fromMs.
    const auto first = std::lower_bound(samples.begin(), samples.end(), fromMs,
                                        [](const Sample& s, qint64 ms) { return s.timeMs() < ms; });
    // Searching from first for the first sample after toMs makes both ends inclusive; when toMs is
    // below fromMs, last equals first and the span is empty.
    const auto last = std::upper_bound(first, samples.end(), toMs,
                                       [](qint64 ms, const Sample& s) { return ms < s.timeMs(); });
    return {first, last};
}

}  // namespace qor::trends
