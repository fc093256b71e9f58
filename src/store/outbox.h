// What a station keeps for its server: the rows still to send (the Outbox table of Data.db,
// written in the same transaction as the row itself), the station's identity, and the shape
// every forwarded table has on the server.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantList>

#include "store/sql_dialect.h"

namespace qor::store {

// A station: a random id made once and kept in the data folder, and the host name for
// people reading the server's tables.
struct Station {
    QString id;
    QString hostName;
};

// <dataDir>/StationId.txt
QString StationIdPath(const QString& dataDir);

// The station of this data folder: the id kept in StationId.txt, made (a random UUID) and
// written when the file is missing or holds no id. `error` (when given) receives why a new id
// could not be kept; the id is then good for this run only.
Station LoadStation(const QString& dataDir, QString* error = nullptr);

// What a station tells about the row besides its values.
struct OutboxTags {
    QString port;          // the serial device
    QString serialNumber;  // the module's serial number; empty when not known
};

// Outbox: id (numbered by the database, never reused), kind (the name of the forwarded
// table), record_time (the local row's time stamp, when the table has one), port,
// serial_number and payload (the row's bound values).
const TableDescription& OutboxTable();

// ForwardPosition: per server URL, the last outbox id that server has taken.
const TableDescription& ForwardPositionTable();

// The payload column: the values of one row, as a JSON array of integers and strings.
QString EncodePayload(const QVariantList& values);
// The values again; false when the text is not an array of `count` values.
bool DecodePayload(const QString& payload, qsizetype count, QVariantList& values);

// The names of the columns a server table has besides the local row's.
inline constexpr const char* kStationIdColumn = "station_id";
inline constexpr const char* kHostNameColumn = "host_name";
inline constexpr const char* kPortColumn = "port";
inline constexpr const char* kSerialNumberColumn = "serial_number";
inline constexpr const char* kOutboxIdColumn = "outbox_id";
inline constexpr const char* kReceivedAtColumn = "received_at";

// The server's table for a local table: its columns, the local time stamp as a point in
// time, then station_id, host_name, port, serial_number, outbox_id and received_at (the
// server's time of the insert); the unique key (station_id, outbox_id) makes a replayed
// row a no-op.
TableDescription ServerTable(const TableDescription& local);

// How an existing table differs from `expected` in `dialect`, given the (name, type) pairs
// the dialect's columns query reports; empty when it has exactly the expected columns (in any
// order: inserts name their columns) with the expected types.
QString ShapeDifference(const TableDescription& expected,
                        const QList<QPair<QString, QString>>& actual, const SqlDialect& dialect);

}  // namespace qor::store
