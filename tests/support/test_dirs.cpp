/*
 * Keeps one temporary folder per test process in file-local state. EnterProcessDir makes it with
 * mkdtemp and makes it the current directory. FreshDir makes numbered subfolders below it.
 * LeaveProcessDir steps out and removes it unless QOR_KEEP_TEST_DIR is set, so EnterProcessDir
 * must run before FreshDir.
 */
#include "support/test_dirs.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace qor::test {
namespace {
std::filesystem::path g_dir;
std::atomic<int> g_counter{0};
}  // namespace

const std::filesystem::path& ProcessDir() {
    return g_dir;
}

std::filesystem::path FreshDir(const char* hint) {
    // The hint "data" gives data-0, data-1 and so on, and the atomic counter keeps names unique
    // across threads.
    auto dir = g_dir / (std::string(hint) + "-" + std::to_string(g_counter++));
    std::filesystem::create_directories(dir);
    return dir;
}

void EnterProcessDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qortest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    g_dir = tmpl;
    std::filesystem::current_path(g_dir);
}

void LeaveProcessDir() {
    std::error_code ec;
    // Moving to the system temp folder first means the process no longer sits inside the folder it
    // removes; errors are swallowed through ec.
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
    if (!std::getenv("QOR_KEEP_TEST_DIR")) std::filesystem::remove_all(g_dir, ec);
}

}  // namespace qor::test
