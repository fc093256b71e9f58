// Samples written back in NoModule.csv form (GBK, CR LF, the tool's header and lines), so an
// exported range opens like any recorded session.
#pragma once

#include <QByteArray>
#include <QString>
#include <span>

#include "common/whole_file.h"
#include "trends/trend_series.h"

namespace qor::trends {

// The header line, then one line per sample with its time as RecordTime.
QByteArray TrendCsv(std::span<const Sample> samples);

// Writes TrendCsv to `path`; not ok, with the system's reason, when the file could not be
// written whole (an existing file then stays as it was).
common::FileWriteResult WriteTrendCsv(const QString& path, std::span<const Sample> samples);

// The samples whose time lies in [fromMs, toMs] (samples in time order).
std::span<const Sample> SamplesBetween(std::span<const Sample> samples, qint64 fromMs, qint64 toMs);

}  // namespace qor::trends
