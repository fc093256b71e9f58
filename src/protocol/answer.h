// Answer bindings: a response code and how its payload becomes a value. Each feature core
// defines the bindings of its answers next to their field tables; the session hands a
// handler the decoded value (ProtocolSession::onAnswer), `decode` prints it, the command
// line reads it from an answer. Nothing else reads the payload offset or a byte.
//
//   inline constexpr protocol::AnswerBinding<AdcCounts> kAdcAnswer{0x84, DecodeAdcResponse,
//                                                                  AdcFields};
//   session.onAnswer(kAdcAnswer, [](const AdcCounts& counts) { ... });
#pragma once

#include <cstdint>
#include <span>

#include "protocol/field_table.h"
#include "protocol/frame.h"

namespace qor::protocol {

template <typename Value>
struct AnswerBinding {
    using ValueType = Value;

    std::uint8_t response = 0;  // effective code (bit 7 set)
    // The value from a received frame; not complete() when the frame ends before the layout.
    Decoded<Value> (*decode)(const Frame&) = nullptr;
    // When the value is one field table read at the payload offset: its rows, named as
    // `decode` prints them; nullptr otherwise.
    std::span<const Field<Value>> (*fields)() noexcept = nullptr;
};

// The field table read once at the answer's payload offset (behind the status byte), from
// the receive copy: a layout longer than the frame reads the zeros behind it and is not
// complete().
template <typename Record>
Decoded<Record> DecodeAnswerFields(std::span<const Field<Record>> rows,
                                   const Frame& frame) noexcept {
    return DecodeFields(rows, FrameReader(frame), kAnswerPayloadOffset);
}

}  // namespace qor::protocol
