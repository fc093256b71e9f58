// The records of one transfer as the grids hold them: a received frame's batch decoded into
// its records, and a log of rows 1..T that the batches fill in place (record i of a frame
// is row D - n + i + 1). Cells are made from the kept records when they are asked for, so a
// log of 65,535 records costs about 100 bytes per row. No Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/answer.h"
#include "protocol/codes.h"
#include "protocol/command_table.h"
#include "protocol/frame.h"
#include "protocol/tr_text.h"
#include "records/record_batch.h"
#include "records/record_layouts.h"

namespace qor::records {

// A frame's batch header and the records it holds. A header whose n exceeds five reads the
// five slots the frame has.
template <typename Record>
struct RecordBatch {
    BatchHeader header;
    std::array<Record, kRecordsPerFrame> records{};
    std::size_t count = 0;  // records read, min(n, 5)
};

// The batch of a 0x99 / 0xAD answer in `form`, or of a 0xA1 answer.
RecordBatch<HistoryRecord> DecodeHistoryBatch(const protocol::Frame& frame, HistoryForm form);
RecordBatch<AutoRecord> DecodeAutoBatch(const protocol::Frame& frame);

// A 0x99 / 0xAD answer: its batch in the form its L announces (short for L = 413, long
// otherwise). Every answer of an accepted L is complete, as is every 0xA1 batch.
struct HistoryBatch {
    HistoryForm form = HistoryForm::Long;
    RecordBatch<HistoryRecord> batch;
};
protocol::Decoded<HistoryBatch> DecodeHistoryAnswer(const protocol::Frame& frame);
protocol::Decoded<RecordBatch<AutoRecord>> DecodeAutoRecordsAnswer(const protocol::Frame& frame);
inline constexpr protocol::AnswerBinding<HistoryBatch> kHistoryAnswer{protocol::code::kHistoryAck,
                                                                      DecodeHistoryAnswer};
inline constexpr protocol::AnswerBinding<HistoryBatch> kRecentHistoryAnswer{
    protocol::code::kRecentHistoryAck, DecodeHistoryAnswer};
inline constexpr protocol::AnswerBinding<RecordBatch<AutoRecord>> kAutoRecordsAnswer{
    protocol::code::Response(protocol::code::kReadAutoRecords), DecodeAutoRecordsAnswer};

// The rows of a grid as text: what the page's model and the CSV file read.
class RecordRows {
  public:
    virtual ~RecordRows() = default;
    virtual std::size_t rowCount() const = 0;  // data rows (the grid has one more)
    virtual int columnCount() const = 0;
    // The cell of data row `row` (1-based); empty for a row no record has reached. The grid
    // passes its language's translator; the CSV files none (their texts stay Chinese).
    virtual std::string cell(std::size_t row, int column, Translate translate = nullptr) const = 0;
    virtual std::span<const std::string_view> captions() const = 0;   // grid row 0
    virtual std::span<const std::string_view> csvHeader() const = 0;  // CSV line 1
};

// Rows 1..rowCount(), each empty or holding one record.
template <typename Entry>
class RecordLog {
  public:
    std::size_t rowCount() const noexcept { return entries_.size(); }
    // Rows that stay keep their records; new rows are empty.
    void setRowCount(std::size_t rows) {
        if (rows == 0) return clear();
        entries_.resize(rows);
        filled_.resize(rows, false);
    }
    // Every row emptied, and none left.
    void clear() {
        entries_.clear();
        filled_.clear();
        entries_.shrink_to_fit();
        filled_.shrink_to_fit();
    }
    // The record of row `row` (1-based), or nullptr for an empty or missing row.
    const Entry* at(std::size_t row) const noexcept {
        if (row == 0 || row > entries_.size() || !filled_[row - 1]) return nullptr;
        return &entries_[row - 1];
    }
    // False (and nothing kept) when the row is not in the log.
    bool put(std::size_t row, const Entry& e) {
        if (row == 0 || row > entries_.size()) return false;
        entries_[row - 1] = e;
        filled_[row - 1] = true;
        return true;
    }
    std::size_t bytesHeld() const noexcept {
        return entries_.capacity() * sizeof(Entry) + filled_.capacity() / 8;
    }

  private:
    std::vector<Entry> entries_;
    std::vector<bool> filled_;
};

// What one batch did to a log.
struct BatchApplied {
    std::size_t firstRow = 0;  // rows written: [firstRow, firstRow + rowsWritten)
    std::size_t rowsWritten = 0;
    bool complete = false;  // D >= T: the transfer has ended
};

// The history grid's rows: each record keeps the form it arrived in, which chooses its
// status text.
struct HistoryEntry {
    HistoryRecord record;
    HistoryForm form = HistoryForm::Long;
};

class HistoryLog final : public RecordRows, public RecordLog<HistoryEntry> {
  public:
    // Sets T rows, then writes the batch's records into rows D - n + 1 ...; a record whose
    // row falls outside 1..T is not kept.
    BatchApplied apply(const RecordBatch<HistoryRecord>& batch, HistoryForm form);

    std::size_t rowCount() const override { return RecordLog::rowCount(); }
    int columnCount() const override;
    std::string cell(std::size_t row, int column, Translate translate = nullptr) const override;
    std::span<const std::string_view> captions() const override;
    std::span<const std::string_view> csvHeader() const override;
};

class AutoRecordLog final : public RecordRows, public RecordLog<AutoRecord> {
  public:
    BatchApplied apply(const RecordBatch<AutoRecord>& batch);

    std::size_t rowCount() const override { return RecordLog::rowCount(); }
    int columnCount() const override;
    std::string cell(std::size_t row, int column, Translate translate = nullptr) const override;
    std::span<const std::string_view> captions() const override;
    std::span<const std::string_view> csvHeader() const override;
};

}  // namespace qor::records
