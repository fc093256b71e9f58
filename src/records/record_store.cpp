/*
 * Describes the HistoryRecord and AutoRecord tables and turns the filled rows of a log into value
 * lists for them. Each list holds the row number, then for history records the form, then every
 * field of the layout as a 64-bit integer, in column order after TransferTime, which the lists do
 * not carry. The descriptions are built once, on first use, and returned by reference.
 */
#include "records/record_store.h"

namespace qor::records {

namespace {

// Columns in order: TransferTime, row, the form column only when withForm is set, then one Integer
// column per field, named by the field and kept in field order.
template <typename Record>
store::TableDescription MakeTable(const char* name, bool withForm,
                                  std::span<const protocol::Field<Record>> fields) {
    store::TableDescription table;
    table.name = QString::fromLatin1(name);
    table.columns << store::Column{QStringLiteral("TransferTime"),
                                   store::ColumnKind::LocalTimestamp}
                  << store::Column{QStringLiteral("row"), store::ColumnKind::Integer};
    if (withForm)
        table.columns << store::Column{QStringLiteral("form"), store::ColumnKind::Integer};
    for (const auto& field : fields)
        table.columns << store::Column{
            QString::fromLatin1(field.name.data(), static_cast<qsizetype>(field.name.size())),
            store::ColumnKind::Integer};
    return table;
}

// The row number comes first so the list lines up with the columns that follow TransferTime.
template <typename Record>
QVariantList Values(std::size_t row, std::span<const protocol::Field<Record>> fields,
                    const Record& record) {
    QVariantList values{QVariant::fromValue<qint64>(static_cast<qint64>(row))};
    for (const auto& field : fields)
        values << QVariant::fromValue<qint64>(field.access.get(record));
    return values;
}

}  // namespace

const store::TableDescription& HistoryRecordTable() {
    // A function-local static: built on the first call and shared by every later one.
    static const store::TableDescription table =
        MakeTable("HistoryRecord", true, HistoryRecordFields(HistoryForm::Long));
    return table;
}

const store::TableDescription& AutoRecordTable() {
    static const store::TableDescription table = MakeTable("AutoRecord", false, AutoRecordFields());
    return table;
}

QList<QVariantList> HistoryTableRows(const HistoryLog& log) {
    QList<QVariantList> rows;
    // The long form's fields serve every entry, short ones included, since the table has only the
    // long form's columns.
    const auto fields = HistoryRecordFields(HistoryForm::Long);
    for (std::size_t row = 1; row <= log.rowCount(); ++row) {
        const HistoryEntry* entry = log.at(row);
        // Empty rows are skipped, so the result can have fewer lists than the log has rows.
        if (!entry) continue;
        QVariantList values = Values(row, fields, entry->record);
        // Inserted at index 1, after the row number and before the fields, to match the form
        // column; long is 0, short is 1.
        values.insert(1, QVariant::fromValue<qint64>(entry->form == HistoryForm::Long ? 0 : 1));
        rows << values;
    }
    return rows;
}

QList<QVariantList> AutoTableRows(const AutoRecordLog& log) {
    QList<QVariantList> rows;
    for (std::size_t row = 1; row <= log.rowCount(); ++row)
        if (const AutoRecord* record = log.at(row))
            rows << Values(row, AutoRecordFields(), *record);
    return rows;
}

}  // namespace qor::records
