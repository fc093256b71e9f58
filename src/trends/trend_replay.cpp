/*
 * Reads a recorded session for replay, from an SQLite table when the path ends in .db and from a
 * CSV export otherwise. Both paths parse the time with ParseRecordTime, store each value into a
 * ModuleTelemetry and keep a row only when every value reads back unchanged, turning it into a
 * Sample with SampleOf. Rows that fail are counted in skipped; a file that cannot be read, a wrong
 * header or a failed query set error, with detail where the database gives a text. Samples keep
 * the order of the file: CSV lines, or table rowid.
 */
#include "trends/trend_replay.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <charconv>

#include "common/text_codec.h"
#include "common/whole_file.h"
#include "store/database_connection.h"
#include "telemetry/telemetry_fields.h"
#include "telemetry/telemetry_record_store.h"

namespace qor::trends {

namespace {

using telemetry::kTelemetryValueCount;
using telemetry::ModuleTelemetry;

bool Digits(QStringView text, qsizetype at, qsizetype count, int& value) {
    // Reads `count` decimal digits from `at` into value; any other character fails. Callers check
    // the length first, so every index exists.
    value = 0;
    for (qsizetype i = at; i < at + count; ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return false;
        value = value * 10 + (c.unicode() - u'0');
    }
    return true;
}

// Stores the value text into field `index`; false when it is not a whole number or does not
// fit the field's type.
bool SetField(ModuleTelemetry& t, std::size_t index, QByteArrayView text) {
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars accepts no leading '+' or spaces, ptr != end rejects trailing text, and an empty
    // field fails too.
    if (ec != std::errc() || ptr != end || text.isEmpty()) return false;
    telemetry::SetTelemetryValue(t, index, value);
    // Reading the value back rejects numbers the field's type cannot hold.
    return telemetry::TelemetryValue(t, index) == value;
}

QByteArrayView WithoutLineEnd(QByteArrayView line) {
    while (!line.isEmpty() && (line.back() == '\r' || line.back() == '\n')) line.chop(1);
    return line;
}

std::optional<Sample> ParseCsvLine(QByteArrayView line) {
    ModuleTelemetry t;
    qsizetype start = 0;
    std::size_t field = 0;  // 0: RecordTime, then the values
    std::optional<qint64> time;
    // `<=` lets a line that ends in a comma yield one last empty field: "t,1,2," gives t, 1, 2 and
    // an empty field.
    while (start <= line.size()) {
        qsizetype comma = line.sliced(start).indexOf(',');
        const qsizetype end = comma < 0 ? line.size() : start + comma;
        const QByteArrayView text = line.sliced(start, end - start);
        if (field == 0) {
            // Pure ASCII is read as Latin-1, anything else is decoded as GBK.
            const bool ascii = std::all_of(text.begin(), text.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x80;
            });
            time = ParseRecordTime(ascii ? QString::fromLatin1(text) : common::FromGbk(text));
            if (!time) return std::nullopt;
        } else if (field <= kTelemetryValueCount) {
            if (!SetField(t, field - 1, text)) return std::nullopt;
        } else if (!text.isEmpty() || comma >= 0) {
            // Only the empty field after the closing comma may follow the values.
            return std::nullopt;
        }
        ++field;
        if (comma < 0) break;
        start = end + 1;
    }
    // A line with fewer fields than the time plus all values is rejected.
    if (field < kTelemetryValueCount + 1) return std::nullopt;
    return SampleOf(t, *time);
}

}  // namespace

std::optional<qint64> ParseRecordTime(QStringView text) {
    // yyyy-MM-dd HH?mm?ss with '-' or ':' between the parts of the time.
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ')
        return std::nullopt;
    const QChar sep = text[13];
    if ((sep != u'-' && sep != u':') || text[16] != sep) return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!Digits(text, 0, 4, y) || !Digits(text, 5, 2, mo) || !Digits(text, 8, 2, d) ||
        !Digits(text, 11, 2, h) || !Digits(text, 14, 2, mi) || !Digits(text, 17, 2, s))
        return std::nullopt;
    const QDate date(y, mo, d);
    const QTime time(h, mi, s);
    // Rejects digits that form no real date or time, such as month 13 or hour 24.
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    // The fields are taken as local time.
    return QDateTime(date, time).toMSecsSinceEpoch();
}

ReplaySession ParseNoModuleCsv(QByteArrayView bytes) {
    ReplaySession session;
    const QByteArray header = telemetry::TelemetryCsvHeader();
    // Lines are compared without their line end, so the header is too.
    const QByteArrayView wanted = WithoutLineEnd(header);
    qsizetype start = 0;
    bool headerSeen = false;
    while (start < bytes.size()) {
        qsizetype newline = bytes.sliced(start).indexOf('\n');
        const qsizetype end = newline < 0 ? bytes.size() : start + newline;
        const QByteArrayView line = WithoutLineEnd(bytes.sliced(start, end - start));
        start = end + 1;
        // Blank lines are skipped wherever they are.
        if (line.isEmpty()) continue;
        if (!headerSeen) {
            // The first non-blank line must be the header byte for byte; anything else ends the
            // read with no samples.
            if (line != wanted) {
                session.error = ReplayError::NotARecord;
                return session;
            }
            headerSeen = true;
            continue;
        }
        if (const std::optional<Sample> sample = ParseCsvLine(line))
            session.samples.push_back(*sample);
        else
            ++session.skipped;
    }
    // Empty or blank-only input is not a record either.
    if (!headerSeen) session.error = ReplayError::NotARecord;
    return session;
}

ReplaySession ReadNoModuleCsv(const QString& path) {
    // The read stops at kReplayCsvLimit; no bytes at all means CannotOpen.
    const std::optional<QByteArray> bytes = common::ReadFileBounded(path, kReplayCsvLimit).bytes;
    if (!bytes) {
        ReplaySession session;
        session.error = ReplayError::CannotOpen;
        return session;
    }
    return ParseNoModuleCsv(*bytes);
}

ReplaySession ReadNoModuleTable(const QString& path) {
    ReplaySession session;
    // A path that is not an existing file is CannotOpen before any database is opened.
    if (!QFileInfo(path).isFile()) {
        session.error = ReplayError::CannotOpen;
        return session;
    }
    // A fresh connection name per read, so concurrent or repeated reads never share a connection.
    const QString name = QStringLiteral("trend-replay-") + QUuid::createUuid().toString();
    {
        // Read-only beside a writer that may be recording into the same file.
        const store::DbError opened = store::OpenDatabase(name, store::SqliteFile(path, true));
        // The block ends db and query before CloseDatabase, so no handle to the connection
        // outlives it.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!opened.ok()) {
            session.error = ReplayError::CannotOpen;
            session.detail = opened.text;
        } else {
            const store::TableDescription& table = telemetry::NoModuleTable();
            QStringList columns;
            for (const store::Column& column : table.columns) columns << column.name;
            QSqlQuery query(db);
            query.setForwardOnly(true);
            // value(0) is read as the record time and value(i + 1) as field i, so the table's
            // column order must match.
            if (!query.exec(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) +
                            QStringLiteral(" FROM ") + table.name +
                            QStringLiteral(" ORDER BY rowid"))) {
                session.error = ReplayError::NoTable;
                session.detail = query.lastError().text();
            }
            // Runs only when the query succeeded.
            while (session.error == ReplayError::None && query.next()) {
                const std::optional<qint64> time = ParseRecordTime(query.value(0).toString());
                ModuleTelemetry t;
                bool ok = time.has_value();
                for (std::size_t i = 0; ok && i < kTelemetryValueCount; ++i) {
                    const QVariant v = query.value(static_cast<int>(i + 1));
                    const qlonglong value = v.toLongLong(&ok);
                    // A NULL column fails even where toLongLong would report success.
                    ok = ok && !v.isNull();
                    if (ok) {
                        telemetry::SetTelemetryValue(t, i, value);
                        ok = telemetry::TelemetryValue(t, i) == value;
                    }
                }
                if (ok)
                    session.samples.push_back(SampleOf(t, *time));
                else
                    ++session.skipped;
            }
        }
    }
    store::CloseDatabase(name);
    return session;
}

ReplaySession ReadRecordFile(const QString& path) {
    // The suffix check ignores case; every other path is read as CSV.
    if (path.endsWith(QStringLiteral(".db"), Qt::CaseInsensitive)) return ReadNoModuleTable(path);
    return ReadNoModuleCsv(path);
}

}  // namespace qor::trends
