#include "sim/request_reader.h"

#include "protocol/frame.h"

namespace qor::sim {

namespace {

constexpr std::size_t kHeaderSize = 7;
constexpr std::size_t kMaxBuffered = 4096;

// Address, length, board type, code and marker look like the start of a request.
bool HasRequestShape(const std::uint8_t* p) {
    const unsigned length = (p[1] << 8) | p[2];
    return p[3] == protocol::kBoardType && p[5] == protocol::kMarkerHigh &&
           p[6] == protocol::kMarkerLow && length >= 4 &&
           length <= RequestReader::kMaxRequestLength;
}

}  // namespace

void RequestReader::feed(const std::uint8_t* data, std::size_t n, Clock::time_point now,
                         std::vector<Request>& out) {
    if (n == 0) return;
    lastByte_ = now;
    buffer_.insert(buffer_.end(), data, data + n);

    std::size_t pos = 0;
    while (buffer_.size() - pos >= kHeaderSize) {
        const std::uint8_t* p = buffer_.data() + pos;
        if (!HasRequestShape(p)) {
            ++pos;
            continue;
        }
        const std::size_t length = (p[1] << 8) | p[2];
        const std::size_t size = length + 4;
        if (buffer_.size() - pos < size) break;  // wait for the rest
        if (protocol::FrameChecksum(p + 1, size - 2) != p[size - 1]) {
            ++badChecksums_;
            ++pos;  // the candidate may have been noise hiding a real start
            continue;
        }
        Request r;
        r.address = p[0];
        r.code = p[4];
        r.length = static_cast<std::uint16_t>(length);
        r.payload.assign(p + kHeaderSize, p + size - 1);
        out.push_back(std::move(r));
        pos += size;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
    if (buffer_.size() > kMaxBuffered)
        buffer_.erase(buffer_.begin(), buffer_.end() - static_cast<std::ptrdiff_t>(kMaxBuffered));
}

void RequestReader::expire(Clock::time_point now) {
    if (!buffer_.empty() && now - lastByte_ >= kPartialTimeout) buffer_.clear();
}

std::optional<RequestReader::Clock::time_point> RequestReader::deadline() const {
    if (buffer_.empty()) return std::nullopt;
    return lastByte_ + kPartialTimeout;
}

}  // namespace qor::sim
