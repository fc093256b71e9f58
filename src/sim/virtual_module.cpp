/*
 * Simulates a bus module on a pseudo-terminal. A thread started by start() polls the master side,
 * feeds the bytes to a RequestReader, finds a responder for each whole request and turns the reply
 * into framed segments in `out`. writeSome drains that queue at the configured baud rate and keeps
 * each segment's pause, while dropUnread throws output away once no client reads the slave. What
 * the public calls touch (state, model, faults, counters, unsolicited frames) sits under Impl::mu.
 * The output queue, the reader and the timing fields belong to the thread alone, and a byte in the
 * wake pipe makes its ppoll return at once.
 */
#include "sim/virtual_module.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "protocol/codes.h"
#include "protocol/frame.h"
#include "sim/request_reader.h"
#include "sim/responders.h"
#include "sim/telemetry_model.h"

namespace qor::sim {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The index of each name is the Fault value, so this order must follow the enum for the casts in
// FaultName and ParseFaultName.
constexpr std::array<std::string_view, kFaultCount> kFaultNames{
    "garbage",       "split",  "stream",  "bad-checksum",
    "wrong-address", "status", "silence", "ignore-writes"};

// Noise that a line picks up; no 0x55 0xAA pair, so it never looks like a frame start.
constexpr std::array<std::uint8_t, 7> kGarbage{0xFF, 0x13, 0x00, 0xA5, 0x7E, 0x5A, 0xC3};

// writeSome turns this into a byte count of baud / 10 * 5 / 1000: 4 bytes per write at 9600 baud,
// 57 at 115200.
constexpr milliseconds kPacingSlice{5};  // paced output is written in slices of about 5 ms
// After a write, dropUnread looks at an empty slave queue again every 25 ms (a quarter of this)
// until 100 ms have passed since that write.
constexpr milliseconds kSettleTime{100};
// writeSome lets the schedule start no earlier than 50 ms before now, so a thread woken up to 50
// ms late sends the missed slices back to back.
constexpr milliseconds kCatchUp{50};  // how far paced output may run behind and make it up  // for
                                      // written bytes to reach the slave's queue

std::string ErrnoText(const char* what) {
    // Reads errno, so it must be called right after the failing call, before anything else can
    // change errno.
    return std::string(what) + ": " + std::strerror(errno);
}

// A frame the module sends by itself.
struct RawFrame {
    std::uint8_t address;
    std::uint8_t code;
    std::vector<std::uint8_t> payload;  // after the marker
};

// A 0x94 text message: status 0, then the text bytes.
RawFrame ModuleMessage(std::uint8_t address, const std::string& text) {
    // The payload starts with status 0 and then holds the text bytes as given, including any
    // trailing zero byte.
    std::vector<std::uint8_t> payload;
    payload.reserve(text.size() + 1);
    payload.push_back(0);
    payload.insert(payload.end(), text.begin(), text.end());
    return {address, protocol::code::kModuleMessage, std::move(payload)};
}

// One burst for the line. Split frames give two of these, and only the first has endsFrame false.
struct Segment {
    std::vector<std::uint8_t> bytes;
    milliseconds pauseBefore{0};  // silence on the line before the first byte
    bool endsFrame = true;
};

}  // namespace

// Any value outside the table gives an empty view instead of reading past it.
std::string_view FaultName(Fault fault) noexcept {
    const auto i = static_cast<std::size_t>(fault);
    return i < kFaultNames.size() ? kFaultNames[i] : std::string_view{};
}

// Exact, case-sensitive match against the table; any other name gives nullopt.
std::optional<Fault> ParseFaultName(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kFaultNames.size(); ++i)
        if (kFaultNames[i] == name) return static_cast<Fault>(i);
    return std::nullopt;
}

struct VirtualModule::Impl {
    // The model's clock starts at construction. Faults listed in the options become persistent and
    // are never used up.
    explicit Impl(const SimOptions& o) : options(o), model(o.seed, o.timeScale, Clock::now()) {
        state.historyCount = o.historyCount;
        state.autoRecordCount = o.autoRecords;
        state.versionLong = o.versionLong;
        for (Fault f : o.faults) persistent[static_cast<std::size_t>(f)] = true;
    }

    // Refers to VirtualModule::options_, which is declared before impl_ and so is already built
    // when this reference is taken.
    const SimOptions& options;

    // Shared with the public interface, guarded by mu.
    mutable std::mutex mu;
    ModuleState state;
    TelemetryModel model;
    std::optional<telemetry::ModuleTelemetry> fixed;
    // Persistent faults hit every frame or request they apply to; pending counts drop by one each
    // time takeFault uses them.
    std::array<bool, kFaultCount> persistent{};
    std::array<std::uint32_t, kFaultCount> pending{};
    // Has a slot for each of the 256 codes, so any uint8_t request code indexes it directly.
    std::array<bool, 256> unanswered{};  // by request code
    std::deque<RawFrame> unsolicited;
    SimCounters counters;

    // Set up by start(), torn down by stop().
    int master = -1;
    // The module keeps this open itself, so a client closing its own descriptor does not hang up
    // the line.
    int slave = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::string path;
    bool linkMade = false;
    std::thread thread;
    std::atomic<bool> stopping{false};
    std::atomic<bool> runningFlag{false};

    // Owned by the module's thread.
    RequestReader reader;
    // The part of the reader's running bad-checksum total that has already been added to
    // counters.requestsRejected.
    std::uint64_t reportedBadChecksums = 0;
    std::deque<Segment> out;
    // How many bytes of the front segment have already been written.
    std::size_t outPos = 0;
    // When the front segment, or its next slice, may be written; empty means the segment is not
    // scheduled yet.
    std::optional<Clock::time_point> segmentReadyAt;
    Clock::time_point lineFreeAt{};      // where the baud-rate schedule has got to
    Clock::time_point lastByteSentAt{};  // when the last byte written really left the line
    std::optional<Clock::time_point> stalledSince;  // writes refused since
    std::size_t unreadBytes = 0;                    // in the slave's input queue at the last look
    // Lets dropUnread tell a queue that grew from our own writes apart from one that no client
    // drains.
    std::size_t writtenSinceLook = 0;
    Clock::time_point lastWriteAt{};
    Clock::time_point unreadProgressAt{};  // when a client last took bytes from that queue
    Clock::time_point nextMessageAt{};

    // Caller holds mu.
    bool takeFault(Fault f) {
        // A fault injected with count 2 answers true on two calls and then false. A persistent
        // fault never uses anything up.
        const auto i = static_cast<std::size_t>(f);
        if (persistent[i]) return true;
        if (pending[i] == 0) return false;
        --pending[i];
        return true;
    }

    // If the pipe is full the write fails, but unread bytes in the pipe already make the thread's
    // ppoll return.
    void wake() const {
        const char c = 1;
        if (wakeWrite >= 0) [[maybe_unused]]
            auto n = ::write(wakeWrite, &c, 1);
    }

    void run();
    void handleInput(Clock::time_point now);
    void answer(const Request& request);
    void queueFrame(std::uint8_t address, const Answer& a, milliseconds pause);
    void queueUnsolicited(const RawFrame& raw);
    bool writeSome(Clock::time_point now);
    void dropOutput();
    std::optional<Clock::time_point> dropUnread(Clock::time_point now);
};

// Faults are applied in this order: status byte, address, checksum (after building), leading
// garbage, then the split. Garbage is therefore outside the checksummed bytes, and a split may cut
// inside the garbage.
void VirtualModule::Impl::queueFrame(std::uint8_t address, const Answer& a, milliseconds pause) {
    // Caller holds mu.
    std::vector<std::uint8_t> payload;
    payload.reserve(a.payload.size() + 1);
    payload.push_back(takeFault(Fault::Status) ? options.faultStatus : a.status);
    payload.insert(payload.end(), a.payload.begin(), a.payload.end());
    // Own address + 1 wraps, so an answer from 63 carries address 0.
    if (takeFault(Fault::WrongAddress)) address = static_cast<std::uint8_t>((address + 1) % 64);

    // Eight extra bytes leave room for the framing around the payload; the vector is then cut to
    // the length BuildFrame reports, and an empty result queues nothing.
    std::vector<std::uint8_t> frame(payload.size() + 8);
    frame.resize(protocol::BuildFrame(frame, address, a.code, payload));
    if (frame.empty()) return;
    if (takeFault(Fault::BadChecksum)) ++frame.back();

    if (takeFault(Fault::Garbage)) frame.insert(frame.begin(), kGarbage.begin(), kGarbage.end());
    ++counters.framesSent;
    // A 20-byte frame goes out as 10 bytes after the caller's pause, then 10 more after
    // splitPauseMs.
    if (takeFault(Fault::Split)) {
        const auto half = static_cast<std::ptrdiff_t>(frame.size() / 2);
        out.push_back(
            Segment{std::vector<std::uint8_t>(frame.begin(), frame.begin() + half), pause, false});
        out.push_back(Segment{std::vector<std::uint8_t>(frame.begin() + half, frame.end()),
                              milliseconds(options.splitPauseMs), true});
        return;
    }
    out.push_back(Segment{std::move(frame), pause, true});
}

// Bypasses takeFault entirely, so injected counts are not used up by these frames.
void VirtualModule::Impl::queueUnsolicited(const RawFrame& raw) {
    // Caller holds mu. A frame the module sends by itself: no fault touches it.
    std::vector<std::uint8_t> frame(raw.payload.size() + 8);
    frame.resize(protocol::BuildFrame(frame, raw.address, raw.code, raw.payload));
    if (frame.empty()) return;
    ++counters.framesSent;
    out.push_back(Segment{std::move(frame), milliseconds(0), true});
}

void VirtualModule::Impl::answer(const Request& request) {
    std::lock_guard lock(mu);
    // Code and length are checked before the address, so a malformed request to any address counts
    // as rejected, not ignored.
    const ResponderEntry* entry = ModuleResponders().find(request.code, request.length);
    if (entry == nullptr) {
        ++counters.requestsRejected;
        return;
    }
    // Login and logout also answer on address 0, and the answer then comes from address 0, since
    // queueFrame gets request.address.
    const bool link =
        request.code == protocol::code::kLogin || request.code == protocol::code::kLogout;
    const bool forUs = request.address == options.address || (link && request.address == 0);
    if (!forUs) {
        ++counters.requestsIgnored;
        return;
    }
    // A silenced request still counts as answered. Silence is only used up by requests that are
    // for this module.
    if (unanswered[request.code] || takeFault(Fault::Silence)) {
        ++counters.requestsAnswered;
        return;
    }

    // The model runs up to now and takes the present switch states before any responder reads it.
    model.advanceTo(Clock::now());
    model.setSwitches(state.chargeSwitchOn, state.dischargeSwitchOn, state.currentLimitOn);
    ResponderContext ctx{state, model, options, fixed};
    // The ignore-writes fault drops what a request that sets a kept value would change.
    const bool ignored = entry->row->writesModule && takeFault(Fault::IgnoreWrites);
    std::optional<ModuleState> kept;
    if (ignored) kept = state;
    const Reply reply = entry->respond(ctx, request);
    if (kept) state = *kept;
    ++counters.requestsAnswered;

    // The Stream fault is only used up by stream replies. In a three-frame stream the second and
    // third frames each wait streamGapMs, and the first waits none.
    const bool paused = reply.stream && !takeFault(Fault::Stream);
    for (std::size_t i = 0; i < reply.frames.size(); ++i) {
        const milliseconds pause =
            i > 0 && paused ? milliseconds(options.streamGapMs) : milliseconds(0);
        queueFrame(request.address, reply.frames[i], pause);
    }
}

// Reads until the non-blocking master has nothing left, collects every complete request, and only
// then answers them, each answer taking mu by itself.
void VirtualModule::Impl::handleInput(Clock::time_point now) {
    std::uint8_t buffer[1024];
    std::vector<Request> requests;
    for (;;) {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0) break;  // EAGAIN: all read; EIO cannot happen while our slave is open
        reader.feed(buffer, static_cast<std::size_t>(n), now, requests);
    }
    // Adds only the growth of the reader's total since the last look, so each bad checksum is
    // counted once.
    if (reader.badChecksums() != reportedBadChecksums) {
        std::lock_guard lock(mu);
        counters.requestsRejected += reader.badChecksums() - reportedBadChecksums;
        reportedBadChecksums = reader.badChecksums();
    }
    for (const Request& r : requests) answer(r);
}

// Called only on the module's thread, so the thread-owned queue fields need no lock. A partly
// written segment is dropped too.
void VirtualModule::Impl::dropOutput() {
    out.clear();
    outPos = 0;
    segmentReadyAt.reset();
    stalledSince.reset();
    // Bytes already in the slave's input queue would reach the next client as stale answers.
    ::tcflush(slave, TCIFLUSH);
}

// Returns when it next needs a look, or nullopt. Example: 40 bytes were queued and 10 have been
// written since; 30 now means a client took bytes, while 50 means nobody did, and after
// unreadDropMs without progress all output is dropped.
std::optional<Clock::time_point> VirtualModule::Impl::dropUnread(Clock::time_point now) {
    int available = 0;
    if (::ioctl(slave, FIONREAD, &available) != 0) available = 0;
    const auto queued = static_cast<std::size_t>(std::max(available, 0));
    // Someone reads when the queue holds less than it held plus what was written since.
    if (unreadBytes == 0 || queued < unreadBytes + writtenSinceLook) unreadProgressAt = now;
    unreadBytes = queued;
    writtenSinceLook = 0;
    if (queued == 0) {
        // The pseudo-terminal hands written bytes to the slave side a moment later: look
        // again shortly after a write, or bytes arriving then would never be checked.
        if (now - lastWriteAt < kSettleTime) return now + kSettleTime / 4;
        return std::nullopt;
    }
    const Clock::time_point limit = unreadProgressAt + milliseconds(options.unreadDropMs);
    if (now < limit) return limit;
    dropOutput();
    unreadBytes = 0;
    return std::nullopt;
}

// Returns false only while the master refuses writes for less than unreadDropMs, which tells run
// to wait for POLLOUT; every other way out returns true.
bool VirtualModule::Impl::writeSome(Clock::time_point now) {
    const std::uint32_t baud = options.baud;
    const std::size_t slice =
        baud == 0 ? 0 : std::max<std::size_t>(1, baud / 10 * kPacingSlice.count() / 1000);
    while (!out.empty()) {
        Segment& s = out.front();
        if (!segmentReadyAt) {
            // A segment starts at the later of now and the end of the earlier bytes plus its
            // pause. lineFreeAt is moved there, so idle time is never made up by sending faster.
            segmentReadyAt = std::max(now, std::max(lineFreeAt, lastByteSentAt) + s.pauseBefore);
            lineFreeAt = *segmentReadyAt;  // an idle line gives no credit to catch up with
        }
        if (now < *segmentReadyAt) return true;

        const std::size_t remaining = s.bytes.size() - outPos;
        const std::size_t chunk = slice == 0 ? remaining : std::min(remaining, slice);
        const ssize_t n = ::write(master, s.bytes.data() + outPos, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                if (!stalledSince) stalledSince = now;
                // A refused write is retried for up to unreadDropMs and then all output is
                // dropped; any other write error drops it at once.
                if (now - *stalledSince < milliseconds(options.unreadDropMs)) return false;
            }
            dropOutput();
            return true;
        }
        stalledSince.reset();
        outPos += static_cast<std::size_t>(n);
        writtenSinceLook += static_cast<std::size_t>(n);
        lastWriteAt = now;
        {
            std::lock_guard lock(mu);
            counters.bytesSent += static_cast<std::uint64_t>(n);
        }
        if (baud == 0) {
            lineFreeAt = lastByteSentAt = now;
        } else {
            // Each byte takes ten bit times, so 4 bytes at 9600 baud last 40/9600 s, about 4.17
            // ms.
            const auto onWire =
                std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
                    static_cast<std::int64_t>(n) * 10 * 1'000'000'000LL / baud));
            // A module thread woken late catches up with the schedule, unless it fell so far
            // behind that the line must have been idle in between.
            lineFreeAt = std::max(lineFreeAt, now - kCatchUp) + onWire;
            // lineFreeAt may lag behind real time so late slices can catch up, but the next
            // segment's pause counts from lastByteSentAt, the real end of these bytes.
            lastByteSentAt = now + onWire;
        }
        if (outPos == s.bytes.size()) {
            out.pop_front();
            outPos = 0;
            segmentReadyAt.reset();
        } else {
            // The rest of a partly sent segment waits for the next slot in the baud schedule, or
            // goes out at once when unpaced.
            segmentReadyAt = baud == 0 ? now : lineFreeAt;
        }
    }
    return true;
}

void VirtualModule::Impl::run() {
    // "模块运行正常" in GBK: the text a module sends by itself now and then.
    static const std::string kPeriodicMessage{
        "\xC4\xA3\xBF\xE9\xD4\xCB\xD0\xD0\xD5\xFD\xB3\xA3\x00", 13};
    // A zero interval turns off the periodic message and its wake-up deadline.
    const auto messageEvery = std::chrono::seconds(options.messageEverySeconds);
    nextMessageAt = Clock::now() + messageEvery;
    bool blocked = false;

    while (!stopping.load()) {
        Clock::time_point now = Clock::now();
        {
            std::lock_guard lock(mu);
            // Frames queued by the public calls join `out` behind any answer segments already
            // there.
            while (!unsolicited.empty()) {
                queueUnsolicited(unsolicited.front());
                unsolicited.pop_front();
            }
            if (messageEvery.count() > 0 && now >= nextMessageAt) {
                queueUnsolicited(ModuleMessage(options.address, kPeriodicMessage));
                nextMessageAt = now + messageEvery;
            }
        }
        reader.expire(now);
        blocked = !writeSome(now);

        // The poll sleeps until the earliest deadline found: next segment, end of a write stall,
        // next unread check, reader deadline, next message.
        std::optional<Clock::time_point> wakeAt;
        const auto earliest = [&wakeAt](Clock::time_point t) {
            if (!wakeAt || t < *wakeAt) wakeAt = t;
        };
        if (!out.empty() && !blocked) earliest(segmentReadyAt.value_or(now));
        if (blocked && stalledSince) earliest(*stalledSince + milliseconds(options.unreadDropMs));
        if (const auto t = dropUnread(now)) earliest(*t);
        if (const auto d = reader.deadline()) earliest(*d);
        if (messageEvery.count() > 0) earliest(nextMessageAt);

        // POLLOUT is asked for only while writes are refused, so a master that can always be
        // written does not make the loop spin.
        pollfd fds[2] = {{wakeRead, POLLIN, 0},
                         {master, static_cast<short>(POLLIN | (blocked ? POLLOUT : 0)), 0}};
        timespec timeout{};
        timespec* timeoutPtr = nullptr;
        if (wakeAt) {
            // A deadline already passed gives a zero timeout; no deadline at all leaves the
            // pointer null, so ppoll waits only for input or a wake byte.
            const auto wait = std::max(Clock::duration::zero(), *wakeAt - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
            timeout.tv_nsec = static_cast<long>(ns % 1'000'000'000);
            timeoutPtr = &timeout;
        }
        const int ready = ::ppoll(fds, 2, timeoutPtr, nullptr);
        if (ready < 0) {
            if (errno == EINTR) continue;
            // Any other poll error ends the thread, while runningFlag stays true until stop().
            break;
        }
        if (fds[0].revents & POLLIN) {
            char drain[64];
            // The pipe is drained completely so that old wake bytes cannot make the next poll
            // return at once.
            while (::read(wakeRead, drain, sizeof drain) > 0) {
            }
        }
        if (fds[1].revents & POLLIN) handleInput(Clock::now());
    }
}

// impl_ keeps a reference to options_, which works because options_ is declared, and so moved in,
// first.
VirtualModule::VirtualModule(SimOptions options)
    : options_(std::move(options)), impl_(std::make_unique<Impl>(options_)) {}

VirtualModule::~VirtualModule() {
    stop();
}

bool VirtualModule::start(std::string* error) {
    Impl& d = *impl_;
    if (d.runningFlag.load()) return true;
    // Closes every descriptor opened so far and resets each to -1, so a later start can try again.
    const auto fail = [&](std::string text) {
        for (int* fd : {&d.master, &d.slave, &d.wakeRead, &d.wakeWrite}) {
            if (*fd >= 0) ::close(*fd);
            *fd = -1;
        }
        if (error != nullptr) *error = std::move(text);
        return false;
    };
    // Checked before anything is opened, so this failure leaves nothing to close.
    if (options_.address > 63) return fail("bus address must be 0..63");

    char name[256] = {};
    if (::openpty(&d.master, &d.slave, name, nullptr, nullptr) != 0)
        return fail(ErrnoText("openpty"));
    ::fcntl(d.master, F_SETFD, FD_CLOEXEC);
    ::fcntl(d.slave, F_SETFD, FD_CLOEXEC);
    // The master must not block: handleInput reads until EAGAIN, and writeSome relies on EAGAIN to
    // notice a full queue.
    if (::fcntl(d.master, F_SETFL, ::fcntl(d.master, F_GETFL) | O_NONBLOCK) != 0)
        return fail(ErrnoText("fcntl"));
    // Raw mode on the slave passes bytes through unchanged; the pacing comes from writeSome's own
    // schedule, not from the speed set here.
    termios raw{};
    if (::tcgetattr(d.slave, &raw) != 0) return fail(ErrnoText("tcgetattr"));
    ::cfmakeraw(&raw);
    ::cfsetspeed(&raw, B9600);
    if (::tcsetattr(d.slave, TCSANOW, &raw) != 0) return fail(ErrnoText("tcsetattr"));
    int wake[2];
    if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return fail(ErrnoText("pipe"));
    d.wakeRead = wake[0];
    d.wakeWrite = wake[1];

    if (!options_.linkPath.empty()) {
        struct stat st {};
        // Only an existing symbolic link is replaced; any other file at that path makes start fail
        // instead of being deleted.
        if (::lstat(options_.linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode))
                return fail(options_.linkPath + ": exists and is not a symbolic link");
            ::unlink(options_.linkPath.c_str());
        }
        if (::symlink(name, options_.linkPath.c_str()) != 0)
            return fail(ErrnoText(("symlink " + options_.linkPath).c_str()));
        d.linkMade = true;
    }

    {
        std::lock_guard lock(d.mu);
        d.path = name;
    }
    // Fields owned by the thread are reset before the new thread begins. Module state, counters
    // and injected faults carry over from an earlier run.
    d.stopping = false;
    d.reader = RequestReader{};
    d.reportedBadChecksums = 0;
    d.out.clear();
    d.outPos = 0;
    d.segmentReadyAt.reset();
    d.stalledSince.reset();
    // The thread holds a reference to Impl, which lives until the destructor has called stop() and
    // joined it.
    d.thread = std::thread([&d] { d.run(); });
    d.runningFlag = true;
    return true;
}

void VirtualModule::stop() {
    Impl& d = *impl_;
    // The exchange lets only the first of repeated or concurrent calls go on.
    if (!d.runningFlag.exchange(false)) return;
    d.stopping = true;
    d.wake();
    // The join comes before the closes, so the thread never uses a descriptor that has already
    // been closed.
    if (d.thread.joinable()) d.thread.join();
    // Closing the master hangs up the line: a client's read on the slave fails with EIO.
    for (int* fd : {&d.master, &d.slave, &d.wakeRead, &d.wakeWrite}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    // Only a link made by this run is removed.
    if (d.linkMade) {
        ::unlink(options_.linkPath.c_str());
        d.linkMade = false;
    }
    std::lock_guard lock(d.mu);
    d.path.clear();
}

bool VirtualModule::running() const noexcept {
    return impl_->runningFlag.load();
}

std::string VirtualModule::devicePath() const {
    std::lock_guard lock(impl_->mu);
    return impl_->path;
}

// Out-of-range values are ignored. Counts add up: two calls with count 1 affect two frames or
// requests.
void VirtualModule::injectFault(Fault fault, std::uint32_t count) {
    const auto i = static_cast<std::size_t>(fault);
    if (i >= kFaultCount) return;
    std::lock_guard lock(impl_->mu);
    impl_->pending[i] += count;
}

void VirtualModule::setUnanswered(std::uint8_t requestCode, bool unanswered) {
    std::lock_guard lock(impl_->mu);
    impl_->unanswered[requestCode] = unanswered;
}

// Leaves persistent faults and setUnanswered codes as they are.
void VirtualModule::clearFaults() {
    std::lock_guard lock(impl_->mu);
    impl_->pending.fill(0);
}

void VirtualModule::sendModuleMessage(std::string gbkBytes) {
    {
        std::lock_guard lock(impl_->mu);
        impl_->unsolicited.push_back(ModuleMessage(options_.address, gbkBytes));
    }
    // The wake lets the thread queue the frame now instead of at its next deadline.
    impl_->wake();
}

void VirtualModule::sendFrame(std::uint8_t address, std::uint8_t code,
                              std::vector<std::uint8_t> payload) {
    {
        std::lock_guard lock(impl_->mu);
        impl_->unsolicited.push_back(RawFrame{address, code, std::move(payload)});
    }
    impl_->wake();
}

void VirtualModule::setFixedTelemetry(std::optional<telemetry::ModuleTelemetry> fixed) {
    std::lock_guard lock(impl_->mu);
    impl_->fixed = std::move(fixed);
}

// Follows the same steps as answering a request. Each sample() call runs the model and adds fresh
// noise, so two calls may differ.
telemetry::ModuleTelemetry VirtualModule::telemetry() {
    Impl& d = *impl_;
    std::lock_guard lock(d.mu);
    if (d.fixed) return *d.fixed;
    d.model.advanceTo(Clock::now());
    d.model.setSwitches(d.state.chargeSwitchOn, d.state.dischargeSwitchOn, d.state.currentLimitOn);
    return d.model.sample();
}

// std::mutex is not recursive, so f calling a member that locks mu would deadlock.
void VirtualModule::withState(const std::function<void(ModuleState&)>& f) {
    std::lock_guard lock(impl_->mu);
    f(impl_->state);
}

ModuleState VirtualModule::stateSnapshot() {
    std::lock_guard lock(impl_->mu);
    return impl_->state;
}

// Returns a copy made under the lock, so the counts in it agree with each other.
SimCounters VirtualModule::counters() const {
    std::lock_guard lock(impl_->mu);
    return impl_->counters;
}

}  // namespace qor::sim
