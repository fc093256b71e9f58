// Frame layout, checksum, request builders and a bounds-checked little-endian reader.
//
// A frame: address, big-endian length L (bytes from offset 3 up to the checksum),
// board type 0x01, code, marker 0x55 0xAA, payload (L - 4 bytes; a response's first
// payload byte is the module's status), checksum = low 8 bits of the sum of bytes
// 1..L+2. Total size L + 4. Payload values are little-endian.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace qor::protocol {

inline constexpr std::size_t kTxFrameSize = 512;   // longest request is 148 bytes
inline constexpr std::size_t kRxChunkSize = 3000;  // bytes of one receive event
inline constexpr std::size_t kRxFrameSize = 5000;  // zeroed copy of the frame being handled
inline constexpr std::uint8_t kBoardType = 0x01;
inline constexpr std::uint8_t kMarkerHigh = 0x55;
inline constexpr std::uint8_t kMarkerLow = 0xAA;
inline constexpr std::size_t kCommandFrameSize = 8;  // L = 4, no payload
inline constexpr std::size_t kMarkerOffset = 5;      // behind address, length, board type, code
inline constexpr std::size_t kHeaderSize = 7;        // up to and with the marker
inline constexpr std::size_t kStatusOffset = 7;      // first payload byte of a response
// An answer's payload proper: the first byte after its status byte.
inline constexpr std::size_t kAnswerPayloadOffset = kStatusOffset + 1;

// The big-endian length field L at p[1..2] (p points at a frame's address byte).
constexpr std::uint16_t FrameLengthField(const std::uint8_t* p) noexcept {
    return static_cast<std::uint16_t>((p[1] << 8) | p[2]);
}

// The seven header bytes of a frame, as the host, the virtual module and the command line
// read them.
struct FrameHeader {
    std::uint8_t address = 0;
    std::uint16_t length = 0;  // L
    std::uint8_t boardType = 0;
    std::uint8_t code = 0;
    bool marker = false;  // 0x55 0xAA in place

    // The whole frame, checksum included.
    constexpr std::size_t size() const noexcept { return std::size_t{length} + 4; }
    // Board type 0x01 and the marker in place.
    constexpr bool wellFormed() const noexcept { return boardType == kBoardType && marker; }
};

// The header at p; kHeaderSize bytes from p must be readable.
constexpr FrameHeader ReadFrameHeader(const std::uint8_t* p) noexcept {
    return {p[0], FrameLengthField(p), p[3], p[4],
            p[kMarkerOffset] == kMarkerHigh && p[kMarkerOffset + 1] == kMarkerLow};
}

// Result codes of the validator; a module's non-zero status byte shares this space.
namespace result {
inline constexpr std::uint8_t kSuccess = 0;
inline constexpr std::uint8_t kReceiveLength = 1;
inline constexpr std::uint8_t kCommandLength = 2;
inline constexpr std::uint8_t kBoardType = 3;
inline constexpr std::uint8_t kCommandNumber = 4;
inline constexpr std::uint8_t kHandshake = 5;
inline constexpr std::uint8_t kChecksum = 6;
inline constexpr std::uint8_t kOperation = 7;
inline constexpr std::uint8_t kNotLoggedIn = 8;
inline constexpr std::uint8_t kAddress = 9;
inline constexpr std::uint8_t kOther = 255;
}  // namespace result

// Sum of count bytes modulo 256: no carry, no complement, no initial value.
std::uint8_t FrameChecksum(const std::uint8_t* bytes, std::size_t count) noexcept;

// Writes address, L = 4 + payload.size() (big-endian), board type, code, marker, payload and
// checksum into out. Returns the frame size (L + 4), or 0 when out is too small or L would
// not fit 16 bits.
std::size_t BuildFrame(std::span<std::uint8_t> out, std::uint8_t address, std::uint8_t code,
                       std::span<const std::uint8_t> payload) noexcept;

// The fixed 8-byte command (L = 4). Returns 8, or 0 when out is shorter than 8.
std::size_t BuildCommand(std::span<std::uint8_t> out, std::uint8_t address,
                         std::uint8_t code) noexcept;

// A received frame as decoders see it: the whole zero-filled 5000-byte copy and the size
// of the frame inside it. Reading past `size` but inside the copy is allowed and yields
// zeros; that is deliberate (decoders read fixed offsets) and visible through
// FrameReader::pastFrame().
struct Frame {
    std::span<const std::uint8_t, kRxFrameSize> bytes;
    std::size_t size = 0;

    std::uint8_t address() const noexcept { return bytes[0]; }
    std::uint16_t length() const noexcept { return FrameLengthField(bytes.data()); }
    FrameHeader header() const noexcept { return ReadFrameHeader(bytes.data()); }
    std::uint8_t code() const noexcept { return bytes[4]; }
    std::uint8_t status() const noexcept { return bytes[kStatusOffset]; }
};

// Little-endian reader over a byte span with a sticky ok flag: a read outside the span
// returns 0 and clears ok() for good, so one short read invalidates the whole decode.
// `frameSize` marks where the real frame ends inside the span; reads beyond it (but inside
// the span) succeed with whatever the span holds and set pastFrame().
class FrameReader {
  public:
    explicit FrameReader(std::span<const std::uint8_t> bytes, std::size_t frameSize) noexcept
        : bytes_(bytes), frameSize_(frameSize) {}
    explicit FrameReader(const Frame& frame) noexcept
        : bytes_(frame.bytes), frameSize_(frame.size) {}

    std::uint8_t u8(std::size_t offset) noexcept;
    std::uint16_t u16(std::size_t offset) noexcept;
    std::uint32_t u32(std::size_t offset) noexcept;
    std::int16_t i16(std::size_t offset) noexcept { return static_cast<std::int16_t>(u16(offset)); }
    std::int32_t i32(std::size_t offset) noexcept { return static_cast<std::int32_t>(u32(offset)); }

    bool ok() const noexcept { return ok_; }
    bool pastFrame() const noexcept { return pastFrame_; }

  private:
    bool take(std::size_t offset, std::size_t width) noexcept;

    std::span<const std::uint8_t> bytes_;
    std::size_t frameSize_;
    bool ok_ = true;
    bool pastFrame_ = false;
};

}  // namespace qor::protocol
