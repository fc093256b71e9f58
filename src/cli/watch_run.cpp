/*
 * Runs the watch loop over a ModuleLink. connect opens and logs in, or reopens, retrying every
 * reopenMs when keepGoing is set; then it reads the identity and hands it to the sinks and the
 * identity hook. exec queries telemetry every everyMs until count answers, a signal, mustEnd or a
 * failure without keepGoing, and each answer goes to every sink and is printed. Failures are
 * counted in WatchEnd and told on err once per distinct message; reportRecovered tells how many
 * there were when answers come back.
 */
#include "cli/watch_run.h"

#include <QDateTime>
#include <ostream>

#include "bms/device_blocks.h"
#include "bms/system_control_texts.h"
#include "cli/interrupt.h"
#include "cli/module_verb.h"
#include "common/ordered_json.h"
#include "protocol/codes.h"
#include "serial_numbers/serial_field.h"
#include "serial_numbers/serial_values.h"
#include "telemetry/telemetry_fields.h"
#include "telemetry/telemetry_record_store.h"

namespace qor::cli {
namespace {

// Maps an exit status to the reason the sinks count; any exit status not listed is reported as
// invalid.
std::string_view ErrorReason(const Outcome& o) {
    switch (o.exit) {
        case kExitNoAnswer:
            return monitoring::answer_error::kTimeout;
        case kExitPortError:
            return monitoring::answer_error::kPortLost;
        case kExitRefused:
            return monitoring::answer_error::kRefused;
        default:
            return monitoring::answer_error::kInvalid;
    }
}

}  // namespace

monitoring::ModuleIdentity ReadIdentity(ModuleLink& link, std::ostream& err) {
    QString serial;
    QString version;
    // Both reads are tried even when the first fails; a failed one leaves its text empty and gives
    // a line on err, and the identity is still made with the port.
    const auto serialRead = link.read(serial_numbers::kSerialNumberAnswer);
    if (serialRead.ok())
        serial = serial_numbers::SerialNumberText(serialRead.value());
    else
        err << "qorbms watch: " << serialRead.outcome.message.shown() << "\n";
    const auto versionRead = link.read(bms::kVersionAnswer);
    if (versionRead.ok()) {
        const bms::VersionTexts v = bms::VersionTextsOf(versionRead.value());
        // The first three version numbers are joined with dots and the fourth follows after a
        // space, e.g. 1, 4, 0 and the fourth give "1.4.0" then a space and that fourth text.
        version = v.numbers[0] + u'.' + v.numbers[1] + u'.' + v.numbers[2] + u' ' + v.numbers[3];
    } else {
        err << "qorbms watch: " << versionRead.outcome.message.shown() << "\n";
    }
    return monitoring::MakeIdentity(serial, link.settings().port, version);
}

WatchRun::WatchRun(ModuleLink& link, WatchPlan plan, std::ostream& out, std::ostream& err)
    : link_(link), plan_(plan), out_(out), err_(err) {
    // Before any read the identity holds only the port, so failures before the first connection
    // count under the port's id.
    identity_ = monitoring::MakeIdentity({}, link_.settings().port);
}

void WatchRun::tellIdentity() {
    for (monitoring::TelemetrySink* sink : sinks_) sink->setIdentity(identity_);
}

bool WatchRun::connect(bool again, WatchEnd& end) {
    // The first try is immediate; each later one waits reopenMs first, and a wait that returns
    // false ends connect with the signal received.
    for (bool first = true;; first = false) {
        if (!first && !InterruptSignals::wait(plan_.reopenMs)) {
            end.signal = InterruptSignals::received();
            return false;
        }
        // Only the first try of an initial connect opens and then logs in, skipping the login when
        // the open fails; every retry, and every call with again set, uses reopen.
        const Outcome o = again || !first ? link_.reopen() : [this] {
            Outcome step = link_.open();
            if (step.ok()) step = link_.login();
            return step;
        }();
        if (o.ok()) break;
        // A failure while a signal is pending ends connect without counting it as an error.
        if (InterruptSignals::received() != 0) {
            end.signal = InterruptSignals::received();
            return false;
        }
        // Without keepGoing the first failure ends the run with the exit status Fail gives.
        if (!plan_.keepGoing) {
            end.exit = Fail(err_, o);
            return false;
        }
        // A port that does not open and a login that is not answered count from the first
        // try, as failed queries do: a module that is never reached shows in the metrics.
        const std::string_view reason =
            link_.isOpen() ? ErrorReason(o) : monitoring::answer_error::kOpenFailed;
        for (monitoring::TelemetrySink* sink : sinks_) sink->answerError(reason);
        ++end.errors;
        reportError(o);
    }
    // The identity is read again on every successful connect, reconnections included, so the sinks
    // and the hook follow a module swapped on the same port.
    identity_ = ReadIdentity(link_, err_);
    tellIdentity();
    if (identityHook_) identityHook_();
    return true;
}

void WatchRun::reportError(const Outcome& o) {
    // Every failure is counted, including repeats whose line is not printed.
    ++episodeErrors_;
    // One line per kind of trouble, not one per query: a module unplugged for a night would
    // otherwise fill the journal.
    const std::string text = o.message.shown();
    // Lines are deduplicated by message text only, so alternating kinds of failure each print
    // again.
    if (text == lastError_) return;
    lastError_ = text;
    err_ << "qorbms watch: " << text << "\n";
}

void WatchRun::reportRecovered() {
    // After three timeouts and then an answer, err has one timeout line and then one recovery line
    // with the count 3; with no failure since the last answer nothing is printed.
    if (lastError_.empty()) return;
    err_ << "qorbms watch: "
         << SayCount(QOR_TEXT_N("cli", "又有应答（之前 %n 次查询或连接失败）"), episodeErrors_)
         << "\n";
    lastError_.clear();
    episodeErrors_ = 0;
}

void WatchRun::printAnswer(const telemetry::ModuleTelemetry& t) {
    // quiet skips only the printing; the sinks have already been fed.
    if (plan_.quiet) return;
    if (plan_.csv) {
        out_ << telemetry::TelemetryCsvLine(telemetry::RecordTimeNow(), t).toStdString();
    } else {
        // The time first, then the values in the grid's order, as `read telemetry --json`.
        common::OrderedJson json;
        json.insert(QStringLiteral("time"),
                    QDateTime::currentDateTime().toString(Qt::ISODateWithMs));
        json.insert(protocol::ShowAll(telemetry::TelemetryDescriptions(), t));
        PrintJson(out_, json);
    }
    // Flushed per answer so a reader on a pipe sees each line as it comes.
    out_.flush();
}

WatchEnd WatchRun::exec() {
    WatchEnd end;
    // The monitors know the port's id before the first try, so what fails counts under it.
    tellIdentity();
    if (!connect(false, end)) return end;
    // The CSV is the window's NoModule.csv, byte for byte (GBK, CR LF).
    if (plan_.csv && !plan_.quiet) out_ << telemetry::TelemetryCsvHeader().toStdString();
    // count 0 means no limit; the limit counts answers, not queries, so count 3 with one timeout
    // makes four queries.
    for (long long n = 0; plan_.count == 0 || end.answers < plan_.count; ++n) {
        // No wait before the first query; a wait ended by a signal leaves the loop, and the signal
        // is recorded at the end.
        if (n > 0 && !InterruptSignals::wait(plan_.everyMs)) break;
        if (plan_.mustEnd) {
            if (const std::optional<int> exit = plan_.mustEnd()) {
                end.exit = *exit;
                return end;
            }
        }
        const Outcome answer = link_.command(protocol::code::kTelemetry);
        // A failed query with a signal pending ends the loop instead of being counted as an error.
        if (InterruptSignals::received() != 0 && !answer.ok()) break;
        if (!answer.ok()) {
            for (monitoring::TelemetrySink* sink : sinks_) sink->answerError(ErrorReason(answer));
            if (!plan_.keepGoing) {
                end.exit = Fail(err_, answer);
                return end;
            }
            ++end.errors;
            reportError(answer);
            // A lost port is reconnected with reopen, and connect giving up ends the loop; other
            // failures just retry after everyMs.
            if (answer.exit == kExitPortError && !connect(true, end)) break;
            continue;
        }
        // Told before the answer is handed on, so the recovery line precedes the answer's line in
        // a terminal that mixes out and err.
        reportRecovered();
        const telemetry::ModuleTelemetry t = telemetry::DecodeModuleTelemetry(answer.view());
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        for (monitoring::TelemetrySink* sink : sinks_) sink->answer(t, now);
        printAnswer(t);
        ++end.answers;
    }
    end.signal = InterruptSignals::received();
    return end;
}

}  // namespace qor::cli
