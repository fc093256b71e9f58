// Finds requests in the bytes a host writes, as a module's receive routine does: bytes are
// collected across reads, noise is skipped, a candidate needs board type 0x01, the marker
// 0x55 0xAA and a correct checksum. Which codes and lengths are answered is the responders'
// business, not the reader's.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace qor::sim {

struct Request {
    std::uint8_t address = 0;
    std::uint8_t code = 0;
    std::uint16_t length = 0;           // L of the frame
    std::vector<std::uint8_t> payload;  // L - 4 bytes after the marker
};

class RequestReader {
  public:
    using Clock = std::chrono::steady_clock;

    // Longest L a request may carry (the parameter write has 144).
    static constexpr std::uint16_t kMaxRequestLength = 148;
    // Bytes of an unfinished candidate are dropped after this much silence.
    static constexpr std::chrono::milliseconds kPartialTimeout{500};

    // Appends bytes and moves every complete request found into `out`.
    void feed(const std::uint8_t* data, std::size_t n, Clock::time_point now,
              std::vector<Request>& out);
    // Drops unfinished bytes once they have waited kPartialTimeout.
    void expire(Clock::time_point now);
    // When expire() has something to drop, if ever.
    std::optional<Clock::time_point> deadline() const;

    std::size_t pending() const noexcept { return buffer_.size(); }
    // Candidates with the right shape but a wrong checksum.
    std::uint64_t badChecksums() const noexcept { return badChecksums_; }

  private:
    std::vector<std::uint8_t> buffer_;
    Clock::time_point lastByte_{};
    std::uint64_t badChecksums_ = 0;
};

}  // namespace qor::sim
