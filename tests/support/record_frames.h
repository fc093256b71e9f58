// Record answers as a module streams them: a batch header and up to five records in the
// slots of a 0x99 / 0xAD (long or short form) or 0xA1 frame.
#pragma once

#include <cstdint>
#include <vector>

#include "records/record_batch.h"
#include "records/record_layouts.h"
#include "support/frames.h"

namespace qor::test {

// The frame's batch after status 0: header {T, D, n} and `records` in slots 0.. (n is taken
// as given, so a frame may claim more records than it carries).
template <typename Record, typename Encode>
Bytes RecordAnswer(std::uint8_t address, std::uint8_t code, std::size_t slotSize,
                   const records::BatchHeader& header, const std::vector<Record>& list,
                   Encode encode) {
    Bytes payload(1 + records::BatchSize(slotSize), 0);
    const std::span<std::uint8_t> batch = std::span(payload).subspan(1);
    records::EncodeBatchHeader(header, batch);
    for (std::size_t i = 0; i < list.size() && i < records::kRecordsPerFrame; ++i)
        encode(list[i], batch, records::SlotOffset(i, slotSize));
    return ResponseFrame(address, code, payload);
}

inline Bytes HistoryAnswer(const records::BatchHeader& header,
                           const std::vector<records::HistoryRecord>& list,
                           records::HistoryForm form = records::HistoryForm::Long,
                           std::uint8_t code = 0x99, std::uint8_t address = 0) {
    return RecordAnswer(address, code, records::HistoryRecordSize(form), header, list,
                        [form](const records::HistoryRecord& r, std::span<std::uint8_t> out,
                               std::size_t at) { records::EncodeHistoryRecord(r, form, out, at); });
}

inline Bytes AutoAnswer(const records::BatchHeader& header,
                        const std::vector<records::AutoRecord>& list, std::uint8_t address = 0) {
    return RecordAnswer(address, 0xA1, records::kAutoRecordSize, header, list,
                        [](const records::AutoRecord& r, std::span<std::uint8_t> out,
                           std::size_t at) { records::EncodeAutoRecord(r, out, at); });
}

// A history record whose fields tell it apart: current = -1000 * k, cell 1 = 3000 + k.
inline records::HistoryRecord NumberedHistory(int k) {
    records::HistoryRecord r;
    r.start = {2014, 3, 3, 5, 9, 7, static_cast<std::uint8_t>(k % 60)};
    r.end = {2014, 3, 3, 5, 10, 0, 0};
    r.mode = 1;
    r.current = -1000 * k;
    r.voltage = 52000;
    r.capacity = 40000;
    r.protection = 1;
    r.temperature = 25;
    r.temperatures = {26, 27, 28, 29};
    r.cells.fill(3300);
    r.cells[0] = static_cast<std::uint16_t>(3000 + k);
    return r;
}

inline records::AutoRecord NumberedAuto(int k) {
    records::AutoRecord r;
    r.stamp = {2024, 5, 1, 6, 12, 0, static_cast<std::uint8_t>(k % 60)};
    r.mode = 2;
    r.current = -100 * k;
    r.voltage = 52000;
    r.capacity = 30000;
    r.temperature = 21;
    r.temperatures = {22, 23, 24, 25};
    r.cells.fill(3250);
    r.cells[0] = static_cast<std::uint16_t>(3000 + k);
    return r;
}

}  // namespace qor::test
