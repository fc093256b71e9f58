// Writes the seed corpus: fuzz_make_corpus DIR (one file per seed, replaced when present).
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "fuzz_one_burst.h"

// Needs exactly one argument; returns 2 for a wrong argument count and 1 at the first seed that
// cannot be written, leaving the files already written in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    // Creates any missing parent directories and does nothing when DIR already exists.
    std::filesystem::create_directories(dir);
    for (const qor::fuzz::Seed& seed : qor::fuzz::SeedCorpus()) {
        // trunc replaces an existing file's contents, so a shorter seed leaves no old tail.
        std::ofstream out(dir / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()),
                  static_cast<std::streamsize>(seed.bytes.size()));
        // The stream's state is checked after the write, so a failure to open or to write both end
        // the run.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", (dir / seed.name).c_str());
            return 1;
        }
    }
    return 0;
}
