// The receive path (ReceiveData -> FrameScanner -> ResponseValidator -> result line ->
// dispatch) over 1 MiB cut into the serial layer's 2048-byte bursts, with every heap
// allocation counted by a replaced global operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "protocol/frame.h"
#include "protocol/session.h"

namespace {

// Incremented by every replaced operator new below. Relaxed order is enough because only totals
// taken before and after the timed loop are read.
std::atomic<std::uint64_t> g_allocations{0};

void* CountedAlloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    // Asking for 1 byte when size is 0 gives a zero-size request a non-null pointer, so a null
    // from malloc always means failure.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Replacing the global forms routes every heap allocation in the process, the library's included,
// through the counter.
void* operator new(std::size_t size) {
    return CountedAlloc(size);
}
void* operator new[](std::size_t size) {
    return CountedAlloc(size);
}
// Memory comes from malloc, so every delete form, sized ones included, must release it with free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using qor::protocol::ProtocolSession;

constexpr std::size_t kStreamSize = 1 << 20;
constexpr std::size_t kBurstSize = 2048;
constexpr std::size_t kTelemetryPayload = 97;  // status byte + 96: L = 101, 105 bytes

// Telemetry frames from address 0, each behind 0..63 random bytes.
std::vector<std::uint8_t> TelemetryStream() {
    std::mt19937 rng(1);
    std::vector<std::uint8_t> stream;
    // The loop stops only once the size reaches kStreamSize, so the last pass can overshoot by up
    // to 63 gap bytes plus a 105-byte frame (168 bytes). The extra 256 keeps this within one
    // allocation.
    stream.reserve(kStreamSize + 256);
    std::vector<std::uint8_t> payload(kTelemetryPayload);
    std::uint8_t frame[kTelemetryPayload + 8];
    while (stream.size() < kStreamSize) {
        const std::size_t gap = rng() % 64;
        for (std::size_t i = 0; i < gap; ++i) stream.push_back(static_cast<std::uint8_t>(rng()));
        payload[0] = 0;  // status: carried out
        for (std::size_t i = 1; i < payload.size(); ++i) {
            payload[i] = static_cast<std::uint8_t>(rng());
        }
        const std::size_t size = qor::protocol::BuildFrame(frame, 0, 0x83, payload);
        stream.insert(stream.end(), frame, frame + size);
    }
    // The cut usually lands inside the last frame, leaving a truncated frame at the end.
    stream.resize(kStreamSize);
    return stream;
}

std::vector<std::uint8_t> NoiseStream() {
    std::mt19937 rng(2);
    std::vector<std::uint8_t> stream(kStreamSize);
    for (auto& b : stream) b = static_cast<std::uint8_t>(rng());
    return stream;
}

void RunStream(benchmark::State& state, const std::vector<std::uint8_t>& stream) {
    ProtocolSession session;
    session.state.LoggedIn = true;
    std::uint64_t lines = 0;
    std::uint64_t frames = 0;
    std::uint64_t checksum = 0;
    // Adding success counts the lines that succeeded.
    session.setResultSink([&](const qor::protocol::ResultLine& line) { lines += line.success; });
    session.registerHandler(0x83, [&](const qor::protocol::Frame& frame) {
        ++frames;
        // Reads one byte of each dispatched frame so the handler's work feeds checksum, which
        // DoNotOptimize keeps alive.
        checksum += frame.bytes[7 + 4];
    });

    // Taken after setup, so building the session and registering handlers are not counted.
    const std::uint64_t allocationsBefore = g_allocations.load();
    for (auto _ : state) {
        // 1 MiB / 2048 gives 512 bursts per pass. Frames cross burst edges, so the scanner must
        // carry partial frames between calls.
        for (std::size_t offset = 0; offset < stream.size(); offset += kBurstSize) {
            session.state.LastCommandCode = 0x03;  // a query is outstanding for each burst
            const std::size_t n = std::min(kBurstSize, stream.size() - offset);
            session.ReceiveData(stream.data() + offset, n);
        }
        benchmark::DoNotOptimize(checksum);
    }
    // Totals over all iterations, just as frames is, so allocs_per_frame is a true ratio.
    const std::uint64_t allocations = g_allocations.load() - allocationsBefore;

    const auto iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(stream.size()));
    // Each iteration is one pass over 1 MiB, so frames per iteration is frames per MiB.
    state.counters["frames_per_MiB"] = static_cast<double>(frames) / iterations;
    state.counters["result_lines_ok"] = static_cast<double>(lines) / iterations;
    state.counters["allocs"] = static_cast<double>(allocations);
    // The noise stream can give zero frames. In that case the raw count is reported to avoid
    // dividing by zero.
    state.counters["allocs_per_frame"] =
        frames == 0 ? static_cast<double>(allocations)
                    : static_cast<double>(allocations) / static_cast<double>(frames);
}

void BM_ScanTelemetry(benchmark::State& state) {
    // Static, so the stream is built once, outside timing, and reused by every run.
    static const std::vector<std::uint8_t> stream = TelemetryStream();
    RunStream(state, stream);
}

void BM_ScanNoise(benchmark::State& state) {
    static const std::vector<std::uint8_t> stream = NoiseStream();
    RunStream(state, stream);
}

}  // namespace

BENCHMARK(BM_ScanTelemetry)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScanNoise)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
