// Every file of the .kb/.bms readers' seed corpus runs through the fuzz entry as an
// ordinary test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "kb_bms_one_input.h"

namespace qor::fuzz {
namespace {

namespace fs = std::filesystem;

TEST(FuzzKbBmsSeedCorpus, everySeedFileKeepsTheReadersRules) {
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QOR_FUZZ_KB_BMS_CORPUS_DIR))) {
        if (!entry.is_regular_file()) continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        EXPECT_EQ(RunOneKbBms(bytes.data(), bytes.size()), "") << entry.path().filename();
    }
    EXPECT_GE(files, 8u);
}

}  // namespace
}  // namespace qor::fuzz
