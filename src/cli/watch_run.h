// The reading loop of `qorbms watch`: one telemetry query per interval, waiting on the event
// loop between queries (so the monitors' sockets and timers run), each answer printed, handed
// to the monitors and, through the telemetry service on the session, recorded. With
// keep-going, errors are counted instead of ending the run and a lost port is opened again.
#pragma once

#include <QString>
#include <functional>
#include <iosfwd>
#include <optional>
#include <vector>

#include "cli/module_link.h"
#include "monitoring/module_identity.h"
#include "monitoring/telemetry_sink.h"

namespace qor::cli {

struct WatchPlan {
    int everyMs = 1000;
    int count = 0;  // 0: until a signal
    bool csv = false;
    bool quiet = false;  // no line per answer
    bool keepGoing = false;
    int reopenMs = 3000;  // between two tries to open a lost port again
    // Asked before each query: an exit status ends the run with it (the records that cannot
    // be kept); nothing lets it go on.
    std::function<std::optional<int>()> mustEnd;
};

// What a run ended with.
struct WatchEnd {
    int exit = kExitOk;  // the failing query's status; kExitOk after a count or a signal
    int signal = 0;      // the signal that ended it, or 0
    long long answers = 0;
    // Queries without a usable answer and tries to open the port or log in that failed (with
    // keep-going).
    long long errors = 0;
};

// The serial number and version of the module, read once after each login; an answer that
// does not come leaves its part empty (and the id the port's) with a warning on `err`.
monitoring::ModuleIdentity ReadIdentity(ModuleLink& link, std::ostream& err);

class WatchRun {
  public:
    WatchRun(ModuleLink& link, WatchPlan plan, std::ostream& out, std::ostream& err);

    void addSink(monitoring::TelemetrySink* sink) { sinks_.push_back(sink); }
    // Called after the identity was read and told to the sinks, after each login.
    void onIdentity(std::function<void()> hook) { identityHook_ = std::move(hook); }
    // Told after each login with what was read.
    const monitoring::ModuleIdentity& identity() const { return identity_; }

    // Connects (with keep-going: until the port opens or a signal comes), then queries.
    WatchEnd exec();

  private:
    // Opens and logs in, reading the identity after; with keep-going tries every reopenMs.
    // False when the run ends here (`end` set).
    bool connect(bool again, WatchEnd& end);
    void printAnswer(const telemetry::ModuleTelemetry& t);
    void tellIdentity();
    void reportError(const Outcome& o);
    void reportRecovered();

    ModuleLink& link_;
    WatchPlan plan_;
    std::ostream& out_;
    std::ostream& err_;
    std::vector<monitoring::TelemetrySink*> sinks_;
    std::function<void()> identityHook_;
    monitoring::ModuleIdentity identity_;
    std::string lastError_;  // the error of the episode being told; empty while answers come
    long long episodeErrors_ = 0;
};

}  // namespace qor::cli
