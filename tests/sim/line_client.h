// A host on the slave side of the virtual module's pseudo-terminal: a real file descriptor
// in raw mode, bursts read the way the tool's serial class collects them (a burst ends
// after 100 ms of silence), and a loose frame splitter that also shows corrupt frames.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/virtual_module.h"

namespace qor::sim::test {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

struct Burst {
    Bytes bytes;
    Clock::time_point first;
    Clock::time_point last;
};

class LineClient {
  public:
    explicit LineClient(const std::string& path);
    ~LineClient();
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

    void send(const Bytes& bytes);
    void sendCommand(std::uint8_t address, std::uint8_t code);
    void sendRequest(std::uint8_t address, std::uint8_t code, const Bytes& payload);

    // Waits up to `wait` for a first byte, then collects until `silence` passes without a
    // byte. Empty when nothing came.
    Burst readBurst(milliseconds wait = milliseconds(1000),
                    milliseconds silence = milliseconds(100));
    // Bursts until nothing arrives for `wait`.
    std::vector<Burst> readBursts(milliseconds wait, milliseconds silence = milliseconds(100));

  private:
    int fd_ = -1;
};

struct SeenFrame {
    std::size_t offset = 0;  // where it starts in the bytes
    std::uint8_t address = 0;
    std::uint16_t length = 0;
    std::uint8_t code = 0;
    std::uint8_t status = 0;
    bool checksumOk = false;
    Bytes bytes;
};

// Every header-shaped frame (board type 0x01, marker 0x55 0xAA, all L + 4 bytes present),
// whatever its checksum.
std::vector<SeenFrame> FramesIn(const Bytes& bytes);

// Options for fast tests: 115200 baud, small counts.
SimOptions FastOptions();

}  // namespace qor::sim::test
