// Fresh folders for a test process.
#pragma once

#include <filesystem>

namespace qor::test {

// The temporary folder made for this test process; it is the current directory.
const std::filesystem::path& ProcessDir();

// A new empty folder below ProcessDir(), unique within the process.
std::filesystem::path FreshDir(const char* hint = "case");

// Called by the test mains: makes ProcessDir() and enters it.
void EnterProcessDir();
void LeaveProcessDir();

}  // namespace qor::test
