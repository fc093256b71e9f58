// Reading a recorded session back: NoModule.csv (GBK, CR LF, the header the tool writes) or
// the NoModule table of a Data.db, into the samples the trend charts draw, timed by each
// record's RecordTime. Lines or rows that cannot be read are skipped and counted.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

#include "trends/trend_series.h"

namespace qor::trends {

enum class ReplayError {
    None,
    CannotOpen,  // the file cannot be read, or the database cannot be opened
    NotARecord,  // a CSV whose first line is not the NoModule.csv header
    NoTable,     // a database without a readable NoModule table
};

struct ReplaySession {
    std::vector<Sample> samples;  // in file order
    int skipped = 0;              // broken lines or rows
    ReplayError error = ReplayError::None;
    QString detail;  // the database's own text for a database failure
};

// A RecordTime as the CSV holds it ("2014-12-26 13-45-10") or as the database fills it in
// ("2014-12-26 13:45:10"), local time, in milliseconds since the epoch.
std::optional<qint64> ParseRecordTime(QStringView text);

// The bytes of a NoModule.csv. Blank lines are ignored; a line with the wrong number of
// fields, a bad time or a value that does not fit its field counts as skipped.
ReplaySession ParseNoModuleCsv(QByteArrayView bytes);
// The largest NoModule.csv read back: over a week of one record a second.
inline constexpr qint64 kReplayCsvLimit = 256 * 1024 * 1024;
ReplaySession ReadNoModuleCsv(const QString& path);

// The NoModule table of the SQLite file at `path`, opened read-only, in row order.
ReplaySession ReadNoModuleTable(const QString& path);

// A file name ending in ".db" is read as a database, anything else as NoModule.csv.
ReplaySession ReadRecordFile(const QString& path);

}  // namespace qor::trends
