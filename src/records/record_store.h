// The records a transfer read, as rows of Data.db for a shared database: HistoryRecord and
// AutoRecord, each row with the local time of the transfer, its row number in the transfer
// and the record's values (the layout's fields, as 64-bit integers).
#pragma once

#include <QList>
#include <QVariantList>

#include "records/record_log.h"
#include "store/sql_dialect.h"

namespace qor::records {

// HistoryRecord: TransferTime, row, form (0 long, 1 short), then the long form's fields
// (a short record's shared word is split into protection and fault as the grid shows it).
const store::TableDescription& HistoryRecordTable();
// AutoRecord: TransferTime, row, then the auto-saved record's fields.
const store::TableDescription& AutoRecordTable();

// The rows of the filled grid rows, in row order, bound in the order of insertColumns().
QList<QVariantList> HistoryTableRows(const HistoryLog& log);
QList<QVariantList> AutoTableRows(const AutoRecordLog& log);

}  // namespace qor::records
