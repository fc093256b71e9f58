// The writing side of FrameReader: a little-endian payload built value by value, for the
// virtual module's answers and the encoders of the feature cores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

namespace qor::protocol {

class PayloadWriter {
  public:
    explicit PayloadWriter(std::size_t reserve = 0) { bytes_.reserve(reserve); }
    PayloadWriter& u8(std::uint8_t v);
    PayloadWriter& u16(std::uint16_t v);
    PayloadWriter& u32(std::uint32_t v);
    PayloadWriter& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    PayloadWriter& i32(std::int32_t v) { return u32(static_cast<std::uint32_t>(v)); }
    template <typename Range>
    PayloadWriter& bytes(const Range& r) {
        bytes_.insert(bytes_.end(), std::begin(r), std::end(r));
        return *this;
    }
    PayloadWriter& zeros(std::size_t n);
    std::vector<std::uint8_t> take() { return std::move(bytes_); }
    std::size_t size() const noexcept { return bytes_.size(); }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qor::protocol
