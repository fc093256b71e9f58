/*
 * Finds complete requests in a byte stream that arrives in pieces. feed() appends the new bytes
 * and scans the buffer from the front, one byte at a time past anything without a request's shape
 * or with a wrong checksum. It stops at a candidate that is not yet complete and keeps its bytes
 * for the next call. expire() and deadline() share lastByte_ so the caller can drop a stuck
 * partial frame after kPartialTimeout of silence.
 */
#include "sim/request_reader.h"

#include "protocol/frame.h"

namespace qor::sim {

namespace {

using protocol::kHeaderSize;
// Cap on bytes held between calls, so steady noise cannot grow the buffer without bound.
constexpr std::size_t kMaxBuffered = 4096;

// Address, length, board type, code and marker look like the start of a request.
bool HasRequestShape(const protocol::FrameHeader& h) {
    // L below 4 would leave a negative payload length (payload is L - 4 bytes); L above the
    // maximum is treated as noise rather than waited for.
    return h.wellFormed() && h.length >= 4 && h.length <= RequestReader::kMaxRequestLength;
}

}  // namespace

void RequestReader::feed(const std::uint8_t* data, std::size_t n, Clock::time_point now,
                         std::vector<Request>& out) {
    if (n == 0) return;
    lastByte_ = now;
    buffer_.insert(buffer_.end(), data, data + n);

    std::size_t pos = 0;
    // pos is how far the scan has consumed; everything before it is dropped in one erase after the
    // loop instead of per byte.
    while (buffer_.size() - pos >= kHeaderSize) {
        const std::uint8_t* p = buffer_.data() + pos;
        const protocol::FrameHeader header = protocol::ReadFrameHeader(p);
        // Not a plausible header here: slide forward by one byte and try again from the next
        // offset.
        if (!HasRequestShape(header)) {
            ++pos;
            continue;
        }
        const std::size_t size = header.size();
        if (buffer_.size() - pos < size) break;  // wait for the rest
        // The checksum covers the frame from its second byte up to, but not including, the last
        // byte, which holds the checksum itself.
        if (protocol::FrameChecksum(p + 1, size - 2) != p[size - 1]) {
            ++badChecksums_;
            ++pos;  // the candidate may have been noise hiding a real start
            continue;
        }
        Request r;
        r.address = header.address;
        r.code = header.code;
        r.length = header.length;
        r.payload.assign(p + kHeaderSize, p + size - 1);
        out.push_back(std::move(r));
        pos += size;
    }
    // A partial candidate at pos stays at the front of the buffer for the next feed().
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Keeps only the newest kMaxBuffered bytes, so any older unfinished candidate is lost.
    if (buffer_.size() > kMaxBuffered)
        buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(kMaxBuffered));
}

void RequestReader::expire(Clock::time_point now) {
    // Silence is measured from the last feed() with data; an empty buffer has nothing to expire.
    if (!buffer_.empty() && now - lastByte_ >= kPartialTimeout) buffer_.clear();
}

std::optional<RequestReader::Clock::time_point> RequestReader::deadline() const {
    if (buffer_.empty()) return std::nullopt;
    return lastByte_ + kPartialTimeout;
}

}  // namespace qor::sim
