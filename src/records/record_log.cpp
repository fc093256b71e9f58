/*
 * Decodes a record answer frame into a RecordBatch, which holds the header and up to five records.
 * HistoryLog and AutoRecordLog then apply the batch, placing each record at the row its header
 * gives. They also serve the grid's cells, captions and CSV headers. Decoding comes before apply,
 * and apply sizes the log to the frame's T before writing.
 */
#include "records/record_log.h"

#include <algorithm>

#include "records/record_texts.h"

namespace qor::records {

namespace {

// The batch starts right after the status byte.
constexpr std::size_t kBatchOffset = protocol::kAnswerPayloadOffset;

template <typename Record, typename DecodeSlot>
RecordBatch<Record> DecodeBatch(const protocol::Frame& frame, std::size_t slotSize,
                                DecodeSlot decodeSlot) {
    RecordBatch<Record> batch;
    // The header's value is taken even when the frame ends before the header does.
    batch.header =
        DecodeFields(BatchHeaderFields(), protocol::FrameReader(frame), kBatchOffset).value;
    // A header claiming more than five records is cut to five, so n = 7 decodes only five slots.
    batch.count = std::min<std::size_t>(batch.header.count, kRecordsPerFrame);
    for (std::size_t i = 0; i < batch.count; ++i)
        batch.records[i] = decodeSlot(kBatchOffset + SlotOffset(i, slotSize));
    return batch;
}

// Where the batch's records go: record i is row D - n + i + 1.
template <typename Record, typename Put>
BatchApplied Apply(const RecordBatch<Record>& batch, Put put) {
    const BatchHeader& h = batch.header;
    BatchApplied applied;
    // D at or past T marks the transfer as done. An empty log (T = D = 0) is complete on its first
    // frame.
    applied.complete = h.delivered >= h.total;
    bool first = true;
    for (std::size_t i = 0; i < batch.count; ++i) {
        // For example, D = 10 and n = 5 give rows 6..10. The signed math turns D < n into a row of
        // 0 or less, which is skipped instead of wrapping.
        const long long row =
            static_cast<long long>(h.delivered) - h.count + static_cast<long long>(i) + 1;
        // A record that put() refuses is skipped and does not start the range.
        if (row < 1 || !put(static_cast<std::size_t>(row), batch.records[i])) continue;
        if (first) applied.firstRow = static_cast<std::size_t>(row);
        first = false;
        // The range runs from the first to the last accepted row and counts any refused rows
        // between them.
        applied.rowsWritten = static_cast<std::size_t>(row) - applied.firstRow + 1;
    }
    return applied;
}

}  // namespace

RecordBatch<HistoryRecord> DecodeHistoryBatch(const protocol::Frame& frame, HistoryForm form) {
    return DecodeBatch<HistoryRecord>(frame, HistoryRecordSize(form), [&](std::size_t at) {
        return protocol::DecodeFields(HistoryRecordFields(form), protocol::FrameReader(frame), at)
            .value;
    });
}

RecordBatch<AutoRecord> DecodeAutoBatch(const protocol::Frame& frame) {
    return DecodeBatch<AutoRecord>(frame, kAutoRecordSize, [&](std::size_t at) {
        return protocol::DecodeFields(AutoRecordFields(), protocol::FrameReader(frame), at).value;
    });
}

protocol::Decoded<HistoryBatch> DecodeHistoryAnswer(const protocol::Frame& frame) {
    protocol::Decoded<HistoryBatch> d;
    // Only a frame of exactly the short form's length is read as Short; any other length is read
    // as Long.
    d.value.form =
        frame.length() == protocol::length::kHistoryShort ? HistoryForm::Short : HistoryForm::Long;
    d.value.batch = DecodeHistoryBatch(frame, d.value.form);
    // Only the value is filled in here.
    return d;
}

protocol::Decoded<RecordBatch<AutoRecord>> DecodeAutoRecordsAnswer(const protocol::Frame& frame) {
    protocol::Decoded<RecordBatch<AutoRecord>> d;
    d.value = DecodeAutoBatch(frame);
    return d;
}

BatchApplied HistoryLog::apply(const RecordBatch<HistoryRecord>& batch, HistoryForm form) {
    // The rows are sized from this frame's T before any record is placed.
    setRowCount(batch.header.total);
    return Apply(batch, [&](std::size_t row, const HistoryRecord& r) {
        // Each record keeps its form, so its cells are later written for the layout it came in.
        return put(row, HistoryEntry{r, form});
    });
}

int HistoryLog::columnCount() const {
    return kHistoryColumns;
}

std::string HistoryLog::cell(std::size_t row, int column, Translate translate) const {
    const HistoryEntry* e = at(row);
    // A row no record has reached gives empty text, which the CSV writes as commas only.
    return e == nullptr ? std::string()
                        : HistoryCellText(e->record, e->form, row, column, translate);
}

std::span<const std::string_view> HistoryLog::captions() const {
    return kHistoryCaptions;
}

std::span<const std::string_view> HistoryLog::csvHeader() const {
    return kHistoryCsvHeader;
}

BatchApplied AutoRecordLog::apply(const RecordBatch<AutoRecord>& batch) {
    setRowCount(batch.header.total);
    return Apply(batch, [&](std::size_t row, const AutoRecord& r) { return put(row, r); });
}

int AutoRecordLog::columnCount() const {
    return kAutoColumns;
}

std::string AutoRecordLog::cell(std::size_t row, int column, Translate translate) const {
    const AutoRecord* r = at(row);
    return r == nullptr ? std::string() : AutoCellText(*r, row, column, translate);
}

std::span<const std::string_view> AutoRecordLog::captions() const {
    return kAutoCaptions;
}

std::span<const std::string_view> AutoRecordLog::csvHeader() const {
    return kAutoCsvHeader;
}

}  // namespace qor::records
