// The logs behind the record grids: batches decoded from answer frames and put into rows
// D - n + i + 1 of a log of T rows.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "protocol/frame.h"
#include "records/record_log.h"
#include "records/record_texts.h"
#include "support/record_frames.h"

namespace qor::records {
namespace {

using test::NumberedAuto;
using test::NumberedHistory;

// The frame as the session hands it to a handler: the zero-filled receive copy.
struct ReceivedFrame {
    // A fixed-size, zero-filled buffer like the session's receive copy; size keeps how many bytes
    // are real, and frame() passes both on.
    std::array<std::uint8_t, protocol::kRxFrameSize> copy{};
    std::size_t size = 0;
    explicit ReceivedFrame(const test::Bytes& bytes) : size(bytes.size()) {
        std::copy(bytes.begin(), bytes.end(), copy.begin());
    }
    protocol::Frame frame() const { return {copy, size}; }
};

// Records numbered first to first + count - 1, e.g. Histories(6, 5) gives 6 to 10.
std::vector<HistoryRecord> Histories(int first, int count) {
    std::vector<HistoryRecord> list;
    for (int k = first; k < first + count; ++k) list.push_back(NumberedHistory(k));
    return list;
}

TEST(RecordLog, twelveRecordsInThreeFramesFillRowsOneToTwelve) {
    struct Step {
        std::uint16_t delivered;
        std::uint16_t count;
        std::size_t firstRow;
        bool complete;
    };
    // Each step is total 12, delivered D and count n; rows D - n + 1 to D are filled, e.g. 10 - 5
    // + 1 = 6 for the second step.
    const Step steps[] = {{5, 5, 1, false}, {10, 5, 6, false}, {12, 2, 11, true}};
    for (const HistoryForm form : {HistoryForm::Long, HistoryForm::Short}) {
        HistoryLog log;
        for (const Step& s : steps) {
            const int first = s.delivered - s.count + 1;
            const ReceivedFrame received(
                test::HistoryAnswer({12, s.delivered, s.count}, Histories(first, s.count), form));
            const auto batch = DecodeHistoryBatch(received.frame(), form);
            const BatchApplied applied = log.apply(batch, form);
            // The row count follows the header's total from the first batch on.
            EXPECT_EQ(log.rowCount(), 12u);
            EXPECT_EQ(applied.firstRow, s.firstRow);
            EXPECT_EQ(applied.rowsWritten, s.count);
            // Complete only once D reaches the total of 12.
            EXPECT_EQ(applied.complete, s.complete);
        }
        for (int row = 1; row <= 12; ++row) {
            ASSERT_NE(log.at(static_cast<std::size_t>(row)), nullptr) << row;
            // Column 0 shows the record number and column 13 the first cell, which reads 3000 + k
            // for record k.
            EXPECT_EQ(log.cell(static_cast<std::size_t>(row), 0), std::to_string(row));
            EXPECT_EQ(log.cell(static_cast<std::size_t>(row), 13), std::to_string(3000 + row));
            EXPECT_EQ(log.at(static_cast<std::size_t>(row))->form, form);
        }
    }
}

TEST(RecordLog, anEmptyLogIsOneFrameThatCompletesAtOnce) {
    HistoryLog log;
    // Sized to 299 first, so the drop to 0 rows shows that a total of 0 resizes the log.
    log.setRowCount(299);
    const ReceivedFrame received(test::HistoryAnswer({0, 0, 0}, {}));
    const BatchApplied applied =
        log.apply(DecodeHistoryBatch(received.frame(), HistoryForm::Long), HistoryForm::Long);
    EXPECT_TRUE(applied.complete);
    EXPECT_EQ(applied.rowsWritten, 0u);
    EXPECT_EQ(log.rowCount(), 0u);
}

TEST(RecordLog, batchesAreReadOnlyAsFarAsTheFrameHasSlotsAndRowsExist) {
    struct Case {
        const char* what;
        BatchHeader header;
        std::size_t recordsRead;
        std::size_t firstRow;
        std::size_t rowsWritten;
    };
    // Traces: D 9, n 9 gives first row 9 - 9 + 1 = 1 and five rows from the five slots; T 3, D 7,
    // n 5 gives rows 3 to 7, of which only row 3 exists; D 2, n 4 gives rows -1 to 2, of which
    // rows 1 and 2 are kept.
    const Case cases[] = {
        {"n above five reads the five slots", {20, 9, 9}, 5, 1, 5},
        {"rows past T are not kept", {3, 7, 5}, 5, 3, 1},
        {"D below n puts nothing before row 1", {10, 2, 4}, 4, 1, 2},
        {"n = 0 writes no row", {10, 4, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const ReceivedFrame received(test::HistoryAnswer(c.header, Histories(1, 5)));
        const auto batch = DecodeHistoryBatch(received.frame(), HistoryForm::Long);
        // count is the number of records decoded from the frame, so it stays at five when the
        // header's n is larger.
        EXPECT_EQ(batch.count, c.recordsRead) << c.what;
        HistoryLog log;
        const BatchApplied applied = log.apply(batch, HistoryForm::Long);
        EXPECT_EQ(applied.firstRow, c.firstRow) << c.what;
        EXPECT_EQ(applied.rowsWritten, c.rowsWritten) << c.what;
        // The log takes the header's total as its row count even when no row is written.
        EXPECT_EQ(log.rowCount(), c.header.total) << c.what;
    }
}

TEST(RecordLog, rowsNoRecordReachedAreEmptyAndShrinkingDropsRows) {
    AutoRecordLog log;
    const ReceivedFrame received(
        test::AutoAnswer({10, 10, 2}, {NumberedAuto(9), NumberedAuto(10)}));
    log.apply(DecodeAutoBatch(received.frame()));
    // Rows 9 and 10 come from D 10 and n 2; row 8 was never reached and reads empty.
    EXPECT_EQ(log.cell(8, 0), "");
    EXPECT_EQ(log.cell(9, 0), "9");
    EXPECT_EQ(log.cell(10, 3), "-1000");
    EXPECT_EQ(log.cell(11, 0), "");  // beyond the log
    // Shrinking to 9 keeps row 9 and drops row 10; a row dropped this way stays empty when the log
    // grows again.
    log.setRowCount(9);
    EXPECT_EQ(log.cell(9, 0), "9");
    EXPECT_EQ(log.cell(10, 0), "");
    log.setRowCount(0);
    EXPECT_EQ(log.rowCount(), 0u);
    log.setRowCount(10);
    EXPECT_EQ(log.cell(9, 0), "") << "a row dropped comes back empty";
}

}  // namespace
}  // namespace qor::records
