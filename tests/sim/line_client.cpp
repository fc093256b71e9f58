/*
 * Implements the test host's side of the line: opening the virtual module's terminal in raw mode,
 * writing request frames built by protocol::BuildFrame, timing incoming bytes into bursts, and a
 * lenient frame splitter applied to whatever was read.
 */
#include "line_client.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "protocol/frame.h"

namespace qor::sim::test {

LineClient::LineClient(const std::string& path) {
    // Non-blocking so read never stalls once poll has reported data; on failure fd_ stays
    // negative, isOpen reports false and the terminal is left unconfigured.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return;
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    ::cfsetspeed(&t, B115200);
    ::tcsetattr(fd_, TCSANOW, &t);
}

LineClient::~LineClient() {
    close();
}

void LineClient::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void LineClient::send(const Bytes& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

void LineClient::sendCommand(std::uint8_t address, std::uint8_t code) {
    sendRequest(address, code, {});
}

void LineClient::sendRequest(std::uint8_t address, std::uint8_t code, const Bytes& payload) {
    Bytes frame(payload.size() + 8);
    // A bare command fills the 8-byte buffer exactly; BuildFrame's return value trims the buffer
    // to what it wrote.
    frame.resize(protocol::BuildFrame(frame, address, code, payload));
    send(frame);
}

Burst LineClient::readBurst(milliseconds wait, milliseconds silence) {
    Burst burst;
    Clock::time_point deadline = Clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        std::uint8_t buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) break;
        const Clock::time_point now = Clock::now();
        if (burst.bytes.empty()) burst.first = now;
        burst.last = now;
        burst.bytes.insert(burst.bytes.end(), buffer, buffer + n);
        // After each chunk the deadline moves to silence past it, so the loop ends when poll times
        // out with no new byte; wait governs only the first byte.
        deadline = now + silence;
    }
    return burst;
}

std::vector<Burst> LineClient::readBursts(milliseconds wait, milliseconds silence) {
    std::vector<Burst> bursts;
    for (;;) {
        Burst b = readBurst(wait, silence);
        // Stops at the first empty burst, so the call always lasts at least wait past the last
        // byte received.
        if (b.bytes.empty()) break;
        bursts.push_back(std::move(b));
    }
    return bursts;
}

std::vector<SeenFrame> FramesIn(const Bytes& b) {
    std::vector<SeenFrame> frames;
    std::size_t i = 0;
    // Scans byte by byte: a position that fails the header checks, or whose L + 4 bytes do not all
    // fit, is skipped one byte at a time, and a match jumps past the whole frame.
    while (i + 8 <= b.size()) {
        const std::size_t length = (b[i + 1] << 8) | b[i + 2];
        if (b[i + 3] != 0x01 || b[i + 5] != 0x55 || b[i + 6] != 0xAA || length < 4 ||
            i + length + 4 > b.size()) {
            ++i;
            continue;
        }
        SeenFrame f;
        f.offset = i;
        f.address = b[i];
        f.length = static_cast<std::uint16_t>(length);
        f.code = b[i + 4];
        // For a bare command L is 4 and the frame 8 bytes, so byte 7 is the checksum and no status
        // is read; the checksum covers bytes 1 through L + 2.
        f.status = length >= 5 ? b[i + 7] : 0;
        f.bytes.assign(b.begin() + static_cast<std::ptrdiff_t>(i),
                       b.begin() + static_cast<std::ptrdiff_t>(i + length + 4));
        f.checksumOk = protocol::FrameChecksum(f.bytes.data() + 1, length + 2) == f.bytes.back();
        frames.push_back(std::move(f));
        i += length + 4;
    }
    return frames;
}

SimOptions FastOptions() {
    SimOptions o;
    o.baud = 115200;
    o.historyCount = 12;
    o.autoRecords = 3;
    return o;
}

}  // namespace qor::sim::test
