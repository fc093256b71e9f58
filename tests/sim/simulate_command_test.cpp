/*
 * Exercises the simulate command through cli::RunSimulate, the entry point the command line
 * reaches. RunWith builds an argv with "simulate" in front and captures both output streams, which
 * the refusal cases and the help check inspect. The end-to-end test instead runs the command on
 * its own thread and routes its output through PipeBuf into a pipe, so the device path can be read
 * as soon as it is printed. It then talks to that device with LineClient, sends SIGTERM to the
 * thread, and checks the exit status and that the link is gone.
 */
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <streambuf>
#include <thread>
#include <vector>

#include "cli/commands.h"
#include "line_client.h"
#include "support/test_dirs.h"

namespace qor::sim::test {
namespace {

// Takes args by value so the strings are mutable and stay alive while argv points into them;
// argv[0] is the verb, so {"--baud"} becomes argc 2.
int RunWith(std::vector<std::string> args, std::string& out, std::string& err) {
    args.insert(args.begin(), "simulate");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream o, e;
    const int status = cli::RunSimulate(static_cast<int>(argv.size()), argv.data(), o, e);
    out = o.str();
    err = e.str();
    return status;
}

// One refused command line: name labels the test instance, and mentions is the text the error
// output must contain.
struct BadArgs {
    const char* name;
    std::vector<std::string> args;
    const char* mentions;  // the message names the offending option
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const BadArgs& c, std::ostream* os) {
    *os << c.name;
}

class SimulateRefuses : public ::testing::TestWithParam<BadArgs> {};

// A refusal must exit with 2, print nothing on stdout and name the option on stderr; e.g.
// --history 65536 must produce an error containing "--history".
TEST_P(SimulateRefuses, badOptionExitsWithTwoAndSaysWhy) {
    std::string out, err;
    EXPECT_EQ(RunWith(GetParam().args, out, err), 2);
    EXPECT_TRUE(out.empty());
    EXPECT_NE(err.find(GetParam().mentions), std::string::npos) << err;
}

// Each value trips a different check: an unknown option, out-of-range or non-numeric values, a
// missing value, an empty --link= and a stream gap that is too short; the lambda names each
// instance after BadArgs::name.
INSTANTIATE_TEST_SUITE_P(
    Options, SimulateRefuses,
    ::testing::Values(BadArgs{"unknown", {"--speed", "9600"}, "--speed"},
                      BadArgs{"addressTooHigh", {"--address", "64"}, "--address"},
                      BadArgs{"addressNotANumber", {"--address", "five"}, "--address"},
                      BadArgs{"baudMissing", {"--baud"}, "--baud"},
                      BadArgs{"kbForm", {"--kb-form", "medium"}, "--kb-form"},
                      BadArgs{"historyTooMany", {"--history", "65536"}, "--history"},
                      BadArgs{"historyNegative", {"--history=-1"}, "--history"},
                      BadArgs{"autoRecordsTrailing", {"--auto-records", "5x"}, "--auto-records"},
                      BadArgs{"faultUnknown", {"--fault", "noise"}, "--fault"},
                      BadArgs{"streamGapBelowABurstsEnd", {"--stream-gap", "100"}, "--stream-gap"},
                      BadArgs{"streamGapNotANumber", {"--stream-gap", "fast"}, "--stream-gap"},
                      BadArgs{"linkEmpty", {"--link="}, "--link"}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// --help must exit 0 and list each of the seven fault names below on stdout.
TEST(Simulate, helpListsEveryFaultName) {
    std::string out, err;
    EXPECT_EQ(RunWith({"--help"}, out, err), 0);
    for (const char* name :
         {"garbage", "split", "stream", "bad-checksum", "wrong-address", "status", "silence"})
        EXPECT_NE(out.find(name), std::string::npos) << name;
}

// Writes into a pipe so the test can wait for the device path line.
class PipeBuf : public std::streambuf {
  public:
    explicit PipeBuf(int fd) : fd_(fd) {}

  protected:
    // Called for single characters because the buffer has no put area; each byte goes straight to
    // the pipe, so the reader sees it without a flush. EOF is answered with not_eof so that it
    // counts as success.
    int_type overflow(int_type c) override {
        if (c == traits_type::eof()) return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return ::write(fd_, &ch, 1) == 1 ? c : traits_type::eof();
    }
    // Bulk writes bypass overflow; the count that write returns is passed back as the number of
    // characters taken.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        return ::write(fd_, s, static_cast<std::size_t>(n));
    }

  private:
    int fd_;
};

// Passing the status fault makes the module's answer carry a nonzero status, which the test checks
// later.
TEST(Simulate, printsTheDeviceServesItAndEndsCleanlyOnSigterm) {
    const std::filesystem::path link = qor::test::FreshDir("sim") / "module";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    PipeBuf buf(pipeFds[1]);
    std::ostream out(&buf);
    std::ostringstream err;
    std::string linkArg = "--link=" + link.string();
    std::string b = "--baud", bv = "115200", f = "--fault", fv = "status";
    std::string verb = "simulate";
    char* argv[] = {verb.data(), linkArg.data(), b.data(), bv.data(), f.data(), fv.data()};
    int status = -1;
    // The command blocks while it serves, so it runs on a thread; status is read only after join.
    std::thread runner([&] { status = cli::RunSimulate(6, argv, out, err); });

    std::string line;
    // Reads the first output line one byte at a time with up to 5 s per byte, so a command that
    // never prints fails instead of hanging.
    for (;;) {
        pollfd p{pipeFds[0], POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1) << "no device path printed";
        char c;
        ASSERT_EQ(::read(pipeFds[0], &c, 1), 1);
        if (c == '\n') break;
        line.push_back(c);
    }
    EXPECT_TRUE(line.starts_with("/dev/pts/")) << line;
    // The --link symlink must point at the same pseudo-terminal the command printed.
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), line);
    {
        LineClient client(line);
        ASSERT_TRUE(client.isOpen());
        // A login to address 0; the enclosing scope closes the client before the command is
        // stopped.
        client.sendCommand(0, 0x01);
        const auto frames = FramesIn(client.readBurst().bytes);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].status, 7) << "the fault option reached the module";
    }

    ::pthread_kill(runner.native_handle(), SIGTERM);
    // SIGTERM is aimed at the runner thread itself; after join, an exit status of 0 and a removed
    // link show that the command shut down through its normal path.
    runner.join();
    EXPECT_EQ(status, 0) << err.str();
    // symlink_status is used so that a dangling link would still count as existing.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

}  // namespace
}  // namespace qor::sim::test
