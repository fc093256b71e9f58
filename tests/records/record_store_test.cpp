// The rows a transfer's records become for the shared database.
#include "records/record_store.h"

#include <gtest/gtest.h>

#include "support/record_frames.h"

namespace qor::records {
namespace {

// Finds the column by name among the insert columns; a missing name fails the expectation and
// returns -1 so the test goes on.
qint64 At(const QVariantList& row, const store::TableDescription& table, const char* column) {
    const qsizetype i = table.insertColumns().indexOf(QString::fromLatin1(column));
    EXPECT_GE(i, 0) << column;
    return i < 0 ? -1 : row.value(i).toLongLong();
}

TEST(RecordStore, HistoryRowsKeepTheirRowFormAndEveryField) {
    HistoryLog log;
    log.setRowCount(4);
    HistoryRecord shortOne = test::NumberedHistory(2);
    shortOne.protection = 0x7FFFF;
    shortOne.fault = 0x1FFF;
    ASSERT_TRUE(log.put(1, {test::NumberedHistory(1), HistoryForm::Long}));
    ASSERT_TRUE(log.put(3, {shortOne, HistoryForm::Short}));  // rows 2 and 4 never arrived

    const store::TableDescription& table = HistoryRecordTable();
    const QList<QVariantList> rows = HistoryTableRows(log);
    // Only rows that hold a record become table rows, so rows 2 and 4 give none.
    ASSERT_EQ(rows.size(), 2);
    for (const QVariantList& row : rows) EXPECT_EQ(row.size(), table.insertColumns().size());
    EXPECT_EQ(At(rows[0], table, "row"), 1);
    // The form column stores 0 for the long form and 1 for the short.
    EXPECT_EQ(At(rows[0], table, "form"), 0);
    EXPECT_EQ(At(rows[1], table, "row"), 3);
    EXPECT_EQ(At(rows[1], table, "form"), 1);
    // 0x7FFFF and 0x1FFF are all 19 protection bits and all 13 fault bits of the short word, and
    // they are stored as given.
    EXPECT_EQ(At(rows[1], table, "protection"), 0x7FFFF);
    EXPECT_EQ(At(rows[1], table, "fault"), 0x1FFF);
    EXPECT_EQ(At(rows[0], table, "voltage"), test::NumberedHistory(1).voltage);
    EXPECT_EQ(At(rows[0], table, "V16"), test::NumberedHistory(1).cells[15]);
    EXPECT_EQ(At(rows[0], table, "endSecond"), test::NumberedHistory(1).end.second);
}

TEST(RecordStore, AutoRowsFollowTheirLayout) {
    AutoRecordLog log;
    log.setRowCount(2);
    AutoRecord r = test::NumberedAuto(5);
    // The largest 32-bit voltage must come back as 4294967295, not as a negative number.
    r.voltage = 4294967295u;
    r.current = -20000;
    ASSERT_TRUE(log.put(2, r));
    const store::TableDescription& table = AutoRecordTable();
    const QList<QVariantList> rows = AutoTableRows(log);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].size(), table.insertColumns().size());
    EXPECT_EQ(At(rows[0], table, "row"), 2);
    EXPECT_EQ(At(rows[0], table, "voltage"), 4294967295LL);
    EXPECT_EQ(At(rows[0], table, "current"), -20000);
    // Auto records have no form, so their table has no form column.
    EXPECT_EQ(table.column(QStringLiteral("form")), nullptr);
}

}  // namespace
}  // namespace qor::records
