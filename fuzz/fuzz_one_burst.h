// One fuzz input through the receive path of a ProtocolSession, with a handler on every
// effective code that runs the tool's field decoders. The first input byte picks the
// session's mode; the rest are the received bytes.
//
// Mode byte: bit 0 logged in; bits 1-2 selected address (0, 0, 5, 63); bits 3-4
// LastCommandCode (0, 0x03, the request code of the first frame's response code, 0x14);
// bit 5 voltage sampling; bit 6 current sampling; bit 7 the whole rest goes to FrameScanner
// at once (so chunks over 5000 bytes are tried) instead of through ReceiveData in 2048-byte
// bursts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qor::fuzz {

struct BurstReport {
    std::size_t resultLines = 0;
    std::size_t dispatched = 0;
    std::size_t decoded = 0;  // dispatched frames a decoder knew
};

// Runs the input and checks the session's contracts on the way (aborts when one breaks):
// a dispatched frame is 8 to 5000 bytes long and followed by zeros in RxFrame,
// LastCommandCode is the response code (0x14 for 0x94) during dispatch and 0 after it,
// FrameScanner returns at most 200 or 255, result texts are never empty.
BurstReport RunOneBurst(const std::uint8_t* data, std::size_t size);

// The fuzzer's entry: RunOneBurst without the report.
void FuzzOneBurst(const std::uint8_t* data, std::size_t size);

// Seed inputs (mode byte + bytes), small and valid, with a file name each.
struct Seed {
    std::string name;
    std::vector<std::uint8_t> bytes;
};
std::vector<Seed> SeedCorpus();

}  // namespace qor::fuzz
