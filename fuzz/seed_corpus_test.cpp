// Every file of the seed corpus runs through the fuzz entry as an ordinary test, and the
// committed corpus holds what the generator makes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz_one_burst.h"

namespace qor::fuzz {
namespace {

namespace fs = std::filesystem;

// The directory comes from the build's QOR_FUZZ_CORPUS_DIR definition.
const fs::path kCorpus = QOR_FUZZ_CORPUS_DIR;

// A file that cannot be opened yields an empty vector, since both iterators are then at end.
std::vector<std::uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each corpus file must reach at least a result line or a dispatch. Extra hand-added files are
// allowed, since the count only has to reach the generator's seed count.
TEST(FuzzSeedCorpus, everySeedFileReachesTheResultLineOrDispatch) {
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(kCorpus)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::vector<std::uint8_t> bytes = ReadFile(entry.path());
        const BurstReport report = RunOneBurst(bytes.data(), bytes.size());
        EXPECT_GT(report.resultLines + report.dispatched, 0u) << entry.path().filename();
    }
    EXPECT_GE(files, SeedCorpus().size());
}

// Any change to SeedCorpus, including a change in seed order that shifts the filler bytes, fails
// here until the committed corpus is regenerated with fuzz_make_corpus.
TEST(FuzzSeedCorpus, committedCorpusMatchesTheGenerator) {
    for (const Seed& seed : SeedCorpus()) {
        const fs::path path = kCorpus / seed.name;
        ASSERT_TRUE(fs::exists(path)) << seed.name << ": run fuzz_make_corpus fuzz/corpus";
        EXPECT_EQ(ReadFile(path), seed.bytes) << seed.name;
    }
}

// Each named seed must dispatch exactly one frame; the response_ names exist only while the length
// table and the AtLeast lengths 5 and 40 still generate them.
TEST(FuzzSeedCorpus, validAnswersAreDispatchedToTheirHandlers) {
    for (const char* name : {"login_ack", "telemetry", "module_message", "response_95_L145",
                             "response_9a_L40", "response_b2_L5", "parameters_from_address_5"}) {
        const std::vector<std::uint8_t> bytes = ReadFile(kCorpus / name);
        ASSERT_FALSE(bytes.empty()) << name;
        EXPECT_EQ(RunOneBurst(bytes.data(), bytes.size()).dispatched, 1u) << name;
    }
    const std::vector<std::uint8_t> two = ReadFile(kCorpus / "two_frames_with_garbage");
    EXPECT_EQ(RunOneBurst(two.data(), two.size()).dispatched, 2u);
    // The frame across the 2048-byte boundary is lost; the one after it is not.
    const std::vector<std::uint8_t> split = ReadFile(kCorpus / "frame_split_over_bursts");
    // Only one frame is dispatched, and exactly one result line is produced.
    const BurstReport report = RunOneBurst(split.data(), split.size());
    EXPECT_EQ(report.dispatched, 1u);
    EXPECT_EQ(report.resultLines, 1u);
}

// Size 0 returns before the session is built; size 1 leaves n = 0, so with mode 0xFF FrameScanner
// is called on no bytes.
TEST(FuzzSeedCorpus, emptyAndModeOnlyInputsDoNothing) {
    const std::uint8_t mode = 0xFF;
    EXPECT_EQ(RunOneBurst(&mode, 0).resultLines, 0u);
    EXPECT_EQ(RunOneBurst(&mode, 1).resultLines, 0u);
}

}  // namespace
}  // namespace qor::fuzz
