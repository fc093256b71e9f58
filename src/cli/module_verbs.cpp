// The verbs that talk to a module from the command line: ports, read, watch. Each opens the
// port, logs in, does its requests through ModuleLink and logs out; the answers are decoded
// by the same field tables as the window's pages and `qorbms decode`.
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSerialPortInfo>
#include <QSysInfo>
#include <QThread>
#include <QTime>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "bms/adc_readings.h"
#include "bms/calibration_cells.h"
#include "bms/calibration_files.h"
#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "bms/run_history.h"
#include "bms/system_control_texts.h"
#include "cli/commands.h"
#include "cli/field_decoders.h"
#include "cli/module_link.h"
#include "cli/verb_parser.h"
#include "common/csv_writer.h"
#include "common/data_paths.h"
#include "common/text_codec.h"
#include "common/whole_file.h"
#include "protocol/clock_block.h"
#include "protocol/codes.h"
#include "records/record_csv.h"
#include "records/record_log.h"
#include "records/record_store.h"
#include "serial/comm_settings.h"
#include "serial/port_list.h"
#include "serial_numbers/serial_field.h"
#include "store/database_url.h"
#include "store/forwarder.h"
#include "telemetry/module_telemetry.h"
#include "telemetry/telemetry_fields.h"
#include "telemetry/telemetry_record_store.h"
#include "telemetry/telemetry_service.h"

namespace qor::cli {
namespace {

// The length of the text array CsvOf fills for the ADC log line, one text per converter count.
constexpr std::size_t kAdcTexts = bms::kAdcCount;

// The options every verb that talks to a module shares.
struct LinkOptions {
    // Empty means the commset entry of ParaSeting.ini. A relative path that exists is made
    // absolute by ResolveLink.
    std::string port;
    int baud = 0;  // 0: the baudrate of ParaSeting.ini
    // Range-checked to 0..63 by AddLinkOptions, so ResolveLink's cast to std::uint8_t keeps the
    // value unchanged.
    int address = 0;
    // Passed unchanged into LinkSettings; it is the wait for each single answer, not for the whole
    // verb.
    int timeoutMs = 2000;
    bool json = false;
    // Empty keeps the current data folder; otherwise ResolveLink switches to it before
    // ParaSeting.ini is read.
    std::string dataDir;
    // Empty means no trace file; the text is copied into LinkSettings::tracePath unchanged.
    std::string trace;
};

// Binds the shared options into `o` by reference, so `o` must outlive the parse. CLI11 rejects
// out-of-range values during parsing, before any verb runs.
void AddLinkOptions(CLI::App& app, LinkOptions& o) {
    app.add_option("--port", o.port,
                   "serial device (default: commset of ParaSeting.ini in the data folder)");
    app.add_option("--baud", o.baud, "baud rate (default: baudrate of ParaSeting.ini)")
        ->check(CLI::Range(1, 4000000));
    app.add_option("--address", o.address, "the module's bus address")->check(CLI::Range(0, 63));
    app.add_option("--timeout", o.timeoutMs, "milliseconds to wait for each answer")
        ->check(CLI::Range(1, 3600000));
    app.add_flag("--json", o.json, "machine-readable output (one JSON object)");
    app.add_option("--data-dir", o.dataDir, "folder of ParaSeting.ini and the records");
    app.add_option("--trace", o.trace,
                   "write every frame sent and received, with its time, to this file");
}

// The data folder is set first, because ParaSetingIniPath and every later DataDir call follow it.
// Each setting takes the command-line value when one was given and otherwise the stored one. For
// example, --baud 0 (the default) falls back to the stored baudrate. An empty --port falls back to
// commset. A relative port that names an existing file becomes an absolute path; a name that is
// not a file is passed on as given.
LinkSettings ResolveLink(const LinkOptions& o) {
    if (!o.dataDir.empty()) common::SetDataDir(QString::fromStdString(o.dataDir));
    const serial::CommSettings stored = serial::ReadCommSettings(common::ParaSetingIniPath());
    LinkSettings s;
    // An empty --port takes the stored commset, which may itself be empty if ParaSeting.ini has
    // none.
    s.port = o.port.empty() ? stored.commset : QString::fromStdString(o.port);
    // A path relative to the working folder (a link made by `qorbms simulate --link`); the
    // serial layer takes a bare name as a device under /dev.
    if (!s.port.startsWith(QLatin1Char('/')) && QFileInfo::exists(s.port))
        s.port = QFileInfo(s.port).absoluteFilePath();
    // Only a positive --baud overrides; the option's range check already keeps explicit values at
    // 1 or more.
    s.baud = o.baud > 0 ? o.baud : stored.baudrate;
    s.address = static_cast<std::uint8_t>(o.address);
    s.timeoutMs = o.timeoutMs;
    s.tracePath = QString::fromStdString(o.trace);
    return s;
}

// A decoded field holds either an int64 or a string. Integers become JSON numbers; every other
// value becomes a JSON string.
QJsonValue JsonValue(const DecodedField& f) {
    if (const auto* n = std::get_if<std::int64_t>(&f.value)) return QJsonValue(qint64{*n});
    return QJsonValue(QString::fromStdString(std::get<std::string>(f.value)));
}

// The text form of a field for the human-readable and captioned output: integers in decimal,
// strings as they are.
std::string FieldText(const DecodedField& f) {
    if (const auto* n = std::get_if<std::int64_t>(&f.value)) return std::to_string(*n);
    return std::get<std::string>(f.value);
}

// QJsonObject::insert replaces an existing key, so when two fields share a name only the later
// value stays in the object.
QJsonObject FieldsObject(const std::vector<DecodedField>& fields) {
    QJsonObject o;
    for (const DecodedField& f : fields) o.insert(QString::fromStdString(f.name), JsonValue(f));
    return o;
}

// Compact output keeps each object on one line, which is what lets watch print one JSON line per
// answer.
void PrintJson(std::ostream& out, const QJsonObject& o) {
    out << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString() << "\n";
}

// Opens, logs in; on failure prints the reason and gives the exit status.
std::optional<int> Connect(ModuleLink& link, std::ostream& err) {
    // Walks the two member-function steps in order: open, then login. Login is tried only after
    // open succeeded. The first failing step's message is printed and its exit status returned;
    // nullopt means both steps succeeded.
    for (Outcome (ModuleLink::*step)() : {&ModuleLink::open, &ModuleLink::login}) {
        const Outcome o = (link.*step)();
        if (!o.ok()) {
            err << "qorbms: " << o.message << "\n";
            return o.exit;
        }
    }
    return std::nullopt;
}

// ---- read

struct ReadItem {
    // The word given on the command line and the key under which snapshot stores the item.
    const char* name;
    // The request code sent with ModuleLink::command, with no payload.
    std::uint8_t request;
    const char* help;
};

// Table order is also the order of the read help text and the order in which snapshot reads the
// items one after another.
constexpr ReadItem kReadItems[] = {
    {"telemetry", protocol::code::kTelemetry, "cell voltages, current, temperatures, state"},
    {"params", protocol::code::kReadParameters, "the 48 protection parameters (P1..P48)"},
    {"kb", protocol::code::kReadKb, "the calibration values (K/B)"},
    {"version", protocol::code::kVersion, "firmware version"},
    {"clock", protocol::code::kReadClock, "the module clock and its drift against this host"},
    {"delays", protocol::code::kReadDelays, "over-current delays"},
    {"capacity", protocol::code::kReadRatedCapacity, "rated capacity"},
    {"adc", protocol::code::kAdc, "raw converter counts"},
    {"serial", protocol::code::kReadSerial, "the serial number"},
    {"exit-history", protocol::code::kExitHistory,
     "run-time counters and the reason of the last exit"},
};

// Returns nullptr for an unknown name; RunRead dereferences the result only after CLI::IsMember
// has limited `what` to these names.
const ReadItem* FindReadItem(std::string_view name) {
    for (const ReadItem& item : kReadItems)
        if (name == item.name) return &item;
    return nullptr;
}

// What the window's TB_Save writes after a read: the read cells hold the block, the write
// cells are empty and the temperature K box shows temperature K 1.
std::string KbFileAfterRead(const bms::KbBlock& block, bms::KbForm form) {
    // Only the read cells are filled; every write cell stays default, so the saved file carries
    // the module's values in the read columns.
    bms::KbCells cells;
    for (std::size_t i = 0; i < bms::kVoltageKCount; ++i)
        cells.voltageK[i].read = QString::number(block.voltageK[i]);
    // Handles charge and discharge with one body: each pair joins a decoded value set with the
    // cells it fills.
    for (const auto& [values, target] :
         {std::pair{&block.charge, &cells.charge}, std::pair{&block.discharge, &cells.discharge}}) {
        target->k.read = QString::number(values->k);
        target->b.read = QString::number(values->b);
        // The sk and sb cells exist in the long layout only, so a short block leaves them unset.
        if (form == bms::KbForm::Long) {
            target->sk.read = QString::number(values->sk);
            target->sb.read = QString::number(values->sb);
        }
    }
    // Only the first temperature K is kept in the file; WriteKb later copies that single value to
    // all inputs when sending.
    cells.temperatureK = QString::number(block.temperatureK[0]);
    // The cells go back through KbBlockToSave and EncodeKbFile, the same path as a save from the
    // window, so the bytes match its .kb format.
    return bms::EncodeKbFile(bms::KbBlockToSave(cells), form);
}

// The file -o asks for, in the window's format; an error text, or empty when written.
std::string WriteReadFile(const ReadItem& item, const Outcome& answer, const std::string& path,
                          ModuleLink& link) {
    // Returns an empty string when the file was written, otherwise the reason. RunRead maps a
    // reason starting with "-o" to a usage error and any other reason to a refusal.
    const protocol::Frame frame = answer.view();
    std::string bytes;
    // A parameter answer is written only when all 48 values decoded; a partial answer writes
    // nothing and leaves any existing file untouched.
    if (item.request == protocol::code::kReadParameters) {
        const auto decoded = bms::DecodeParameterReadResponse(frame);
        if (!decoded.complete()) return "the answer does not hold 48 parameters";
        bytes = bms::EncodeBmsFile(decoded.value);
    } else if (item.request == protocol::code::kReadKb) {
        // The session's KbFormatLong flag picks the layout; any value other than 1 means the short
        // form.
        const bms::KbForm form =
            link.session().state.KbFormatLong == 1 ? bms::KbForm::Long : bms::KbForm::Short;
        // The block is decoded from byte 8 of the frame, the same offset WriteKb reads its
        // read-back from.
        const auto decoded = bms::DecodeKbBlock(std::span(frame.bytes.data(), frame.size), form, 8);
        if (!decoded.complete()) return "the answer does not hold a calibration block";
        bytes = KbFileAfterRead(decoded.value, form);
    } else {
        // Every other item is a usage error. Its text starts with "-o", which is what RunRead
        // checks to choose kExitUsage.
        return std::string("-o is for params (.bms) and kb (.kb), not ") + item.name;
    }
    // ReplaceFileContents replaces the file as a whole; when it fails, its error is reduced to the
    // path in the message.
    if (!common::ReplaceFileContents(QString::fromStdString(path), bytes))
        return "cannot write " + path;
    return {};
}

struct ReadArgs {
    LinkOptions link;
    std::string what;
    std::string file;
    bool csv = false;
};

// Builds the IsMember list and the help text from the same table, so a new ReadItem appears in
// both without further changes.
void ConfigureRead(CLI::App& app, ReadArgs& a) {
    app.description("Reads one thing from the module and prints it.");
    std::vector<std::string> names;
    std::string description = "what to read:";
    for (const ReadItem& item : kReadItems) {
        names.emplace_back(item.name);
        description += std::string("\n  ") + item.name + ": " + item.help;
    }
    app.add_option("what", a.what, description)->required()->check(CLI::IsMember(names));
    app.add_option("-o,--output", a.file,
                   "params: a .bms file, kb: a .kb file (the window's format)");
    app.add_flag("--csv", a.csv,
                 "telemetry and adc: the header and the line the window writes to its CSV log");
    AddLinkOptions(app, a.link);
}

// The human-readable lines: the window's caption and unit where the field has one.
void PrintCaptioned(std::ostream& out, std::uint8_t request,
                    const std::vector<DecodedField>& fields) {
    // Returns the window's caption and unit for a field name, or the name itself with no unit when
    // no table knows the field.
    const auto caption = [request](const std::string& name) -> std::pair<std::string, std::string> {
        if (request == protocol::code::kTelemetry) {
            const std::size_t i = telemetry::FindTelemetryField(name);
            if (i < telemetry::kTelemetryValueCount) {
                const telemetry::TelemetryField& f = telemetry::TelemetryFields()[i];
                return {std::string(f.caption), std::string(f.unit)};
            }
        }
        // Parameter fields are named P1..P48. For example, "P7" gives atoi("7") = 7, which is
        // matched against BmsParameter::number. A name such as "Px" gives 0 and finds no
        // parameter.
        if (request == protocol::code::kReadParameters && name.size() > 1 && name[0] == 'P') {
            const int number = std::atoi(name.c_str() + 1);
            for (const bms::BmsParameter& p : bms::kBmsParameterSet)
                if (p.number == number)
                    return {std::string(p.caption),
                            "【" + std::string(bms::UnitText(p.unit)) + "】"};
        }
        // Fallback for fields of other answers and for names neither table knows, such as the
        // added driftSeconds.
        return {name, {}};
    };
    for (const DecodedField& f : fields) {
        const auto [text, unit] = caption(f.name);
        // The unit is added only when the field has one, with a single space before it; otherwise
        // the line ends at the value.
        out << text << ": " << FieldText(f) << (unit.empty() ? "" : " " + unit) << "\n";
    }
}

// The window's CSV line of an answer, behind its header (GBK, CR LF): the NoModule.csv line
// for telemetry, the ADC log line for ADC values. Empty for other answers.
std::string CsvOf(std::uint8_t request, const Outcome& answer) {
    // Header and one data line together, so each `read --csv` call prints a small, complete CSV.
    if (request == protocol::code::kTelemetry) {
        return (telemetry::TelemetryCsvHeader() +
                telemetry::TelemetryCsvLine(telemetry::RecordTimeNow(),
                                            telemetry::DecodeModuleTelemetry(answer.view())))
            .toStdString();
    }
    if (request == protocol::code::kAdc) {
        const auto counts = bms::DecodeAdcResponse(answer.view());
        // The converter counts are turned into decimal texts, because AdcLogFields takes the same
        // texts the window shows.
        std::array<QString, kAdcTexts> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = QString::number(counts.value[i]);
        // The ADC line is stamped with the host's time of day, not with any time from the module.
        return (common::CsvLine(bms::AdcLogHeader()) +
                common::CsvLine(bms::AdcLogFields(QTime::currentTime(), texts)))
            .toStdString();
    }
    return {};
}

// Declared here because ReadOne needs it; the definition sits with the clock writer further down.
QDateTime TimeOf(const protocol::ClockBlock& c);

// One item read and decoded: its fields (and for the clock the drift against this host).
struct ItemRead {
    Outcome answer;
    std::vector<DecodedField> fields;
    QJsonObject json;
};

ItemRead ReadOne(ModuleLink& link, const ReadItem& item) {
    ItemRead r;
    // A failed answer returns at once with empty fields and an empty JSON object; callers check
    // answer.ok() before using either.
    r.answer = link.command(item.request);
    if (!r.answer.ok()) return r;
    DecodeFields(r.answer.view(), r.fields);
    // For the clock, the fields are extended with the module's offset against this host, in
    // addition to the decoded fields.
    if (item.request == protocol::code::kReadClock) {
        const auto block =
            protocol::DecodeClockBlock(std::span(r.answer.frame.data(), r.answer.size), 8);
        // A block whose date or time parts form no valid date gives an invalid QDateTime, and then
        // no drift is added. For example, module 12:00:05 read at host 12:00:00 gives driftSeconds
        // 5; a module running late gives a negative value.
        const QDateTime module = TimeOf(block.value);
        // Module time minus host time, in seconds.
        if (block.complete() && module.isValid())
            r.fields.push_back(
                {"driftSeconds", std::int64_t{QDateTime::currentDateTime().secsTo(module)}});
    }
    // The JSON is built after the drift is added, so `read clock --json` and the snapshot both
    // carry driftSeconds.
    r.json = FieldsObject(r.fields);
    return r;
}

int RunRead(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "read"};
    ReadArgs a;
    ConfigureRead(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    const LinkOptions& o = a.link;
    const std::string& file = a.file;
    // Cannot be null here: CLI::IsMember rejected every name that is not in kReadItems during
    // parsing.
    const ReadItem& item = *FindReadItem(a.what);
    // Checked before the link is built, so a wrong --csv never opens the port.
    if (a.csv && item.request != protocol::code::kTelemetry &&
        item.request != protocol::code::kAdc) {
        err << "qorbms read: --csv is for telemetry and adc\n";
        return kExitUsage;
    }

    // The module is logged into before the read. A failed read returns its own exit status, with
    // no output on stdout.
    ModuleLink link(ResolveLink(o));
    if (const auto status = Connect(link, err)) return *status;
    const ItemRead r = ReadOne(link, item);
    if (!r.answer.ok()) {
        err << "qorbms: " << r.answer.message << "\n";
        return r.answer.exit;
    }
    const Outcome& answer = r.answer;
    // The file is written before anything is printed, so a failed -o leaves stdout empty.
    if (!file.empty()) {
        const std::string problem = WriteReadFile(item, answer, file, link);
        if (!problem.empty()) {
            err << "qorbms: " << problem << "\n";
            // "-o ..." messages mean the item has no file form (usage). Any other message means an
            // incomplete answer or a write error (refused).
            return problem.starts_with("-o") ? kExitUsage : kExitRefused;
        }
    }
    // Only one output form is printed: --csv wins over --json, and the captioned lines are the
    // fallback.
    if (a.csv) {
        out << CsvOf(item.request, r.answer);
    } else if (o.json) {
        PrintJson(out, r.json);
    } else {
        PrintCaptioned(out, item.request, r.fields);
    }
    return kExitOk;
}

// ---- history

struct HistoryArgs {
    LinkOptions link;
    bool autoSaved = false;
    // Nonzero values are limited to 1..256 by the option check; RunHistory refuses a nonzero value
    // together with --auto-saved.
    int last = 0;  // 0: the whole alarm history
    std::string file;
    bool erase = false;
    // Empty means the [Database] url= setting of ParaSeting.ini; when that is empty too, no
    // forwarder is made.
    std::string database;
};

// Defined with the watch verb; declared here because RunHistory uses it as well.
std::unique_ptr<store::Forwarder> MakeForwarder(const std::string& option, std::ostream& err,
                                                std::optional<int>& exit);

void ConfigureHistory(CLI::App& app, HistoryArgs& a) {
    app.description(
        "Reads the module's alarm history (or its auto-saved telemetry) into a CSV file in the\n"
        "window's format, written as the records arrive. While it runs the file is called\n"
        "NAME.partial.csv; a complete transfer renames it to NAME.csv.");
    app.add_flag("--auto-saved", a.autoSaved, "the auto-saved telemetry records instead");
    app.add_option("--last", a.last, "only the newest N alarm records (1..256)")
        ->check(CLI::Range(1, 256));
    app.add_option("-o,--output", a.file, "the CSV file")->required();
    app.add_flag("--erase", a.erase,
                 "erase the records in the module after a complete, verified transfer");
    app.add_option("--database", a.database,
                   "also keep the records of a complete transfer in Data.db and send them to "
                   "this shared PostgreSQL database, postgresql://user@host:port/dbname "
                   "(default: [Database] url= of ParaSeting.ini)");
    AddLinkOptions(app, a.link);
}

// The partial file's name: "x.csv" -> "x.partial.csv".
QString PartialName(const QString& file) {
    // The match is case-insensitive: "Log.CSV" becomes "Log.partial.csv" and "log.txt" becomes
    // "log.txt.partial".
    return file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)
               ? file.left(file.size() - 4) + QStringLiteral(".partial.csv")
               : file + QStringLiteral(".partial");
}

// A record transfer into a CSV file as the records arrive: the header, then each row as soon
// as it and the rows before it are in. The log keeps the records (about 100 bytes a row).
template <typename Log>
class CsvTransfer {
  public:
    // Keeps a reference to the file only; the caller opens it, closes it and keeps it alive for
    // the whole transfer.
    explicit CsvTransfer(QFile& file) : file_(file) {}

    // Each header field is followed by a comma, including the last, and the line ends with CR LF.
    // The whole header is written as GBK. Returns false on a short write.
    bool start(const Log& log) {
        QString header;
        for (const std::string_view field : log.csvHeader()) {
            header += QString::fromUtf8(field.data(), static_cast<qsizetype>(field.size()));
            header += u',';
        }
        // The trailing comma before CR LF is kept, so the header has the same field count as the
        // rows RecordCsvLine writes.
        header += QLatin1String(common::kCrLf);
        const QByteArray bytes = common::ToGbk(header);
        return file_.write(bytes) == bytes.size();
    }
    // Writes the rows that are ready; `all`: the empty ones too (the end of the transfer).
    bool flush(const Log& log, bool all) {
        QByteArray block;
        // Rows are numbered from 1 and written in order. Without `all`, the loop stops at the
        // first row not yet received. For example, with rows 1, 2 and 4 in: rows 1 and 2 are
        // written and next_ becomes 3. The final flush writes row 3 empty, then row 4.
        while (next_ <= log.rowCount() && (all || log.at(next_)))
            block += records::RecordCsvLine(log, next_++);
        if (block.isEmpty()) return true;
        // Flushes after every block, so the rows written so far are on disk even when the transfer
        // breaks off later.
        return file_.write(block) == block.size() && file_.flush();
    }
    // Counts rows written to the file, empty ones included, because next_ starts at 1.
    std::size_t written() const { return next_ - 1; }

  private:
    QFile& file_;
    // The next row number to write; rows are written only once, each time this moves forward.
    std::size_t next_ = 1;
};

struct TransferResult {
    Outcome outcome;
    // The sum of rowsWritten over all batches, as the decoder reports it.
    std::size_t records = 0;
    // The log's row count after the latest batch; RunHistory compares it with `records` before
    // erasing.
    std::size_t total = 0;
    bool complete = false;
};

// Requests the records, takes the stream frame by frame into `log` and the CSV file.
template <typename Log, typename Decode>
TransferResult Transfer(ModuleLink& link, Log& log, QFile& file, std::uint8_t request,
                        std::span<const std::uint8_t> payload, std::uint8_t answer, Decode decode,
                        std::ostream& err) {
    TransferResult r;
    CsvTransfer<Log> csv(file);
    if (!csv.start(log)) {
        r.outcome = {kExitUsage, "cannot write " + file.fileName().toStdString(), {}, 0};
        return r;
    }
    // The progress line is shown only when stderr is a terminal, so scripts and the quiet snapshot
    // stream get no carriage-return output.
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    QElapsedTimer clock;
    clock.start();
    // The first frame is the request itself, with a payload only when one is given. Every later
    // frame is fetched with link.next using the answer code.
    Outcome frame = payload.empty() ? link.command(request) : link.request(request, payload);
    for (;;) {
        if (!frame.ok()) {
            r.outcome = frame;
            break;
        }
        // The decoder puts the frame into the log and tells whether the transfer is complete; a
        // write failure is tested before that completion is used.
        const records::BatchApplied applied = decode(log, frame.view());
        // The total is read again after each batch, so the progress line and the result follow the
        // log's row count as it grows.
        r.total = log.rowCount();
        // On the final batch, `all` also writes the rows that never arrived, so the file has every
        // row up to the total.
        if (!csv.flush(log, applied.complete)) {
            r.outcome = {kExitUsage, "cannot write " + file.fileName().toStdString(), {}, 0};
            break;
        }
        // A write error breaks the loop before this line, so the failing batch is not counted.
        r.records += applied.rowsWritten;
        const std::size_t filled = r.records;
        if (progress) {
            const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
            const double rate = seconds > 0 ? static_cast<double>(filled) / seconds : 0.0;
            // std::min keeps the unsigned subtraction from wrapping when more rows are filled than
            // the total shows. For example, 50 of 200 records after 2 s gives 25 per second and
            // 150 / 25 = 6 s left.
            const double left =
                rate > 0 ? static_cast<double>(r.total - std::min(filled, r.total)) / rate : 0.0;
            err << "\r" << filled << " / " << r.total << " records, " << static_cast<int>(rate)
                << " per second, " << static_cast<int>(left) << " s left   " << std::flush;
        }
        // Completion is the only way the loop ends with complete set; a failed frame or a write
        // error leaves it false.
        if (applied.complete) {
            r.complete = true;
            break;
        }
        // Waits for the next frame with the expected answer code; a failed wait ends the loop
        // through the check at the top.
        frame = link.next(answer);
    }
    if (progress) err << "\n";
    return r;
}

// The records into `target` (NAME.partial.csv while they arrive, renamed at the end).
TransferResult RecordsToCsv(ModuleLink& link, bool autoSaved, int last, const QString& target,
                            std::ostream& err, QList<QVariantList>* tableRows = nullptr) {
    // Records always go to the partial name first; the target name appears only once a complete
    // transfer is renamed.
    const QString partial = PartialName(target);
    QFile file(partial);
    // Truncate discards any partial file left by an earlier run before the new header is written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        TransferResult r;
        r.outcome = {
            kExitUsage,
            "cannot write " + partial.toStdString() + ": " + file.errorString().toStdString(),
            {},
            0};
        return r;
    }
    namespace c = protocol::code;
    TransferResult r;
    // Auto-saved records take no payload. The answer code of later frames comes from c::Response
    // of the request code.
    if (autoSaved) {
        records::AutoRecordLog log;
        r = Transfer(
            link, log, file, c::kReadAutoRecords, {}, c::Response(c::kReadAutoRecords),
            [](records::AutoRecordLog& l, const protocol::Frame& f) {
                return l.apply(records::DecodeAutoBatch(f));
            },
            err);
        // Table rows for Data.db are produced only when asked for and only from a complete
        // transfer.
        if (tableRows && r.complete) *tableRows = records::AutoTableRows(log);
    } else {
        records::HistoryLog log;
        // Only the low byte of `last` goes into the one-byte payload of the recent-history
        // request.
        const std::uint8_t count[] = {static_cast<std::uint8_t>(last & 0xFF)};
        // A positive `last` picks the recent-history request with its own acknowledgement code; 0
        // reads the whole history.
        const bool recent = last > 0;
        r = Transfer(
            link, log, file, recent ? c::kReadRecentHistory : c::kReadHistory,
            recent ? std::span<const std::uint8_t>(count) : std::span<const std::uint8_t>(),
            recent ? c::kRecentHistoryAck : c::kHistoryAck,
            [&link](records::HistoryLog& l, const protocol::Frame& f) {
                // The layout is taken from the session state again for every batch, with any value
                // other than 1 meaning the short form.
                const records::HistoryForm form = link.session().state.HistoryLongForm == 1
                                                      ? records::HistoryForm::Long
                                                      : records::HistoryForm::Short;
                return l.apply(records::DecodeHistoryBatch(f, form), form);
            },
            err);
        // As in the auto-saved branch, table rows come only from a complete transfer.
        if (tableRows && r.complete) *tableRows = records::HistoryTableRows(log);
    }
    // Closed before any rename, so all written rows are on disk and the file can be renamed.
    file.close();
    // An incomplete transfer keeps the partial file and adds to the message how many records it
    // holds and where.
    if (!r.complete) {
        r.outcome.message += "; " + std::to_string(r.records) + " of " + std::to_string(r.total) +
                             " records are in " + partial.toStdString();
        // An outcome that still reads as success becomes a refusal, so an incomplete file never
        // ends the run with exit 0.
        if (r.outcome.exit == kExitOk) r.outcome.exit = kExitRefused;
        return r;
    }
    // QFile::rename does not overwrite an existing file, so an old target is removed first.
    QFile::remove(target);
    // When the rename fails, the partial file stays, and the result is reported as incomplete with
    // a usage exit.
    if (!QFile::rename(partial, target)) {
        r.complete = false;
        r.outcome = {kExitUsage,
                     "cannot rename " + partial.toStdString() + " to " + target.toStdString(),
                     {},
                     0};
    }
    return r;
}

int RunHistory(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "history"};
    HistoryArgs a;
    ConfigureHistory(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    // Checked before any link or forwarder is made, so this usage error never opens the port or a
    // database.
    if (a.autoSaved && a.last > 0) {
        err << "qorbms history: --last is for the alarm history only\n";
        return kExitUsage;
    }
    ModuleLink link(ResolveLink(a.link));
    std::optional<int> exit;
    // A rejected --database URL ends the run before the port is opened; a rejected URL from the
    // settings only prints its error and leaves `forwarder` null.
    const std::unique_ptr<store::Forwarder> forwarder = MakeForwarder(a.database, err, exit);
    if (exit) return *exit;
    // The link is opened and logged into only after the forwarder question is settled.
    if (const auto status = Connect(link, err)) return *status;
    // Filled only when a forwarder exists, because RecordsToCsv gets a null pointer otherwise and
    // builds no table rows.
    QList<QVariantList> tableRows;
    const TransferResult r = RecordsToCsv(link, a.autoSaved, a.last, QString::fromStdString(a.file),
                                          err, forwarder ? &tableRows : nullptr);
    if (!r.complete) {
        err << "qorbms: " << r.outcome.message << "\n";
        return r.outcome.exit;
    }
    if (forwarder) {
        // The transfer's records in one transaction with their outbox rows, then sent.
        store::SqlTableWriter writer(
            store::DataDbConnection(common::DataDir()),
            a.autoSaved ? records::AutoRecordTable() : records::HistoryRecordTable());
        // Outbox rows are tagged with the port the records came from.
        writer.enableOutbox({link.settings().port, {}});
        // A Data.db error is printed but does not end the run; the CSV is already complete and the
        // erase step still follows.
        const QString error = writer.insertRows(tableRows);
        if (!error.isEmpty()) err << "qorbms: Data.db: " << error.toStdString() << "\n";
        // Started only after the rows and their outbox entries are in Data.db.
        forwarder->start();
        // Waits up to 10000 ms for the server to take the outbox; rows it has not taken stay
        // pending and only a note is printed.
        if (!forwarder->flush(10000))
            err << "qorbms: database: " << forwarder->state().pending
                << " rows wait in Data.db for the next run\n";
    }
    // The erase comes after the CSV and the database step, so the records are stored before the
    // module forgets them.
    if (a.erase) {
        // Only a transfer that delivered every record it announced is erased.
        if (r.records != r.total) {
            // Record counts that do not match refuse the erase, even though the CSV itself is
            // complete.
            err << "qorbms history: " << r.records << " of " << r.total
                << " records arrived; nothing erased\n";
            return kExitRefused;
        }
        namespace c = protocol::code;
        // Erases the kind of records that was transferred: auto-saved records or alarm history.
        const Outcome erased = link.command(a.autoSaved ? c::kEraseAutoRecords : c::kEraseHistory);
        if (!erased.ok()) {
            err << "qorbms: " << erased.message << "\n";
            return erased.exit;
        }
    }
    out << r.records << " records in " << a.file << (a.erase ? ", erased in the module" : "")
        << "\n";
    return kExitOk;
}

// ---- snapshot

struct SnapshotArgs {
    LinkOptions link;
    std::string dir;
};

void ConfigureSnapshot(CLI::App& app, SnapshotArgs& a) {
    app.description(
        "Reads everything the module tells and writes it into one folder for a service ticket:\n"
        "snapshot.json, the alarm history and auto-saved records (history.csv,\n"
        "auto-saved.csv) and the frame trace of the session (trace.txt).");
    app.add_option("-o,--output", a.dir, "the folder (made when missing)")->required();
    AddLinkOptions(app, a.link);
}

bool WriteText(const QString& path, const QByteArray& bytes) {
    return common::ReplaceFileContents(
        path, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

int RunSnapshot(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "snapshot"};
    SnapshotArgs a;
    ConfigureSnapshot(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    const QString dir = QString::fromStdString(a.dir);
    // mkpath also makes missing parent folders; it succeeds when the folder already exists.
    if (!QDir().mkpath(dir)) {
        err << "qorbms snapshot: cannot make the folder " << a.dir << "\n";
        return kExitUsage;
    }
    QElapsedTimer taken;
    taken.start();
    LinkSettings settings = ResolveLink(a.link);
    // Keeps the session's frame lines in memory, so they can be written to trace.txt at the end.
    settings.keepTrace = true;  // trace.txt
    QJsonObject snapshot;
    // The header fields are recorded before connecting, so snapshot.json holds the settings that
    // were used.
    snapshot.insert(QStringLiteral("tool"), QStringLiteral("qorbms " QORBMS_VERSION));
    snapshot.insert(QStringLiteral("host"), QSysInfo::machineHostName());
    snapshot.insert(QStringLiteral("port"), settings.port);
    snapshot.insert(QStringLiteral("baud"), settings.baud);
    snapshot.insert(QStringLiteral("address"), settings.address);
    snapshot.insert(QStringLiteral("startedAt"),
                    QDateTime::currentDateTime().toString(Qt::ISODateWithMs));

    // Stays kExitOk unless the port is lost; items missing for other reasons do not change the
    // exit status.
    int status = kExitOk;
    {
        // The block ends the link before snapshot.json is written, so the elapsed seconds include
        // closing the link.
        ModuleLink link(settings);
        // A failed open or login returns at once; the folder is left as made, with no files in it.
        if (const auto failed = Connect(link, err)) return *failed;
        QString lostReason;
        // Once the port is lost, every remaining item is marked missing with the same reason
        // instead of being requested.
        for (const ReadItem& item : kReadItems) {
            const QString name = QString::fromLatin1(item.name);
            if (!lostReason.isEmpty()) {
                snapshot.insert(name, QJsonObject{{QStringLiteral("missing"), lostReason}});
                continue;
            }
            // Other failures, such as a refused or incomplete answer, mark only this item as
            // missing and the loop goes on.
            const ItemRead r = ReadOne(link, item);
            if (r.answer.ok()) {
                snapshot.insert(name, r.json);
                continue;
            }
            // The item is missing; the snapshot goes on with the next one.
            const QString reason = QString::fromStdString(r.answer.message);
            snapshot.insert(name, QJsonObject{{QStringLiteral("missing"), reason}});
            // Only a port error stops all further requests; its message becomes the reason for
            // every later item.
            if (r.answer.exit == kExitPortError) {
                lostReason = reason;
                status = kExitPortError;
            }
        }
        // The two record logs as the window saves them.
        for (const auto& [name, autoSaved] :
             {std::pair{"history", false}, std::pair{"auto-saved", true}}) {
            // The record logs use the same lost-port rule as the items above.
            const QString key = QString::fromLatin1(name);
            if (!lostReason.isEmpty()) {
                snapshot.insert(key, QJsonObject{{QStringLiteral("missing"), lostReason}});
                continue;
            }
            const QString file = key + QStringLiteral(".csv");
            // Progress goes into a stream that is never printed, because Transfer writes its line
            // only when stderr is a terminal.
            std::ostringstream quiet;  // no progress line inside a snapshot
            // 0 reads the whole alarm history. The file is written into the snapshot folder, with
            // its partial name while the records arrive.
            const TransferResult r = RecordsToCsv(link, autoSaved, 0, dir + '/' + file, quiet);
            if (r.complete) {
                snapshot.insert(key, QJsonObject{{QStringLiteral("file"), file},
                                                 {QStringLiteral("records"), qint64(r.records)}});
            } else {
                snapshot.insert(key, QJsonObject{{QStringLiteral("missing"),
                                                  QString::fromStdString(r.outcome.message)}});
                // A record transfer that loses the port also sets the lost-port reason and the
                // port-error status.
                if (r.outcome.exit == kExitPortError) {
                    lostReason = QString::fromStdString(r.outcome.message);
                    status = kExitPortError;
                }
            }
        }
        // Logout is skipped when the port is lost, because no request can reach the module then.
        if (lostReason.isEmpty()) link.logout();
        QByteArray trace;
        // One trace line per text line; the trace is written even when items are missing.
        for (const std::string& line : link.trace())
            trace += QByteArray::fromStdString(line) + '\n';
        // A trace that cannot be written ends the run with a usage exit, and snapshot.json is
        // never written.
        if (!WriteText(dir + QStringLiteral("/trace.txt"), trace)) {
            err << "qorbms snapshot: cannot write " << a.dir << "/trace.txt\n";
            return kExitUsage;
        }
    }
    // Seconds from before the link settings were resolved up to now, in milliseconds precision.
    snapshot.insert(QStringLiteral("seconds"), static_cast<double>(taken.elapsed()) / 1000.0);
    const QString file = dir + QStringLiteral("/snapshot.json");
    if (!WriteText(file, QJsonDocument(snapshot).toJson(QJsonDocument::Indented))) {
        err << "qorbms snapshot: cannot write " << file.toStdString() << "\n";
        return kExitUsage;
    }
    out << file.toStdString() << "\n";
    // The printed path is the only stdout output; the status tells whether the port was lost on
    // the way.
    return status;
}

// ---- write

struct WriteItem {
    // The word after `write` on the command line; RunWrite looks the item up by it.
    const char* name;
    // Shown after the name in the help text and in the usage message for a wrong value count.
    const char* arguments;  // for the help text
    // RunWrite checks this bound and maxValues before connecting, so each run function can index
    // its values without checking.
    std::size_t minValues;
    std::size_t maxValues;
    // Sends the write and checks it; prints what it did. Returns the exit status.
    int (*run)(ModuleLink& link, const std::vector<std::string>& values, std::ostream& out,
               std::ostream& err);
};

// Prints the outcome's message and returns its own exit status.
int Fail(std::ostream& err, const Outcome& o) {
    err << "qorbms: " << o.message << "\n";
    return o.exit;
}

// Prints a write-verb usage message and returns kExitUsage; the run functions return it before
// anything is sent.
int Usage(std::ostream& err, const std::string& text) {
    err << "qorbms write: " << text << "\n";
    return kExitUsage;
}

// Used when the acknowledged write reads back different from what was sent: it prints both texts
// and returns a refusal.
int Differs(std::ostream& err, const std::string& what, const std::string& wrote,
            const std::string& read) {
    err << "qorbms: the module did not take the " << what << ": wrote " << wrote << ", read back "
        << read << "\n";
    return kExitRefused;
}

// A command without payload whose acknowledgement is all the module says.
int Acknowledged(ModuleLink& link, std::uint8_t code, std::ostream& out, std::ostream& err) {
    // The acknowledgement alone counts as success; nothing is read back for these commands.
    const Outcome o = link.command(code);
    if (!o.ok()) return Fail(err, o);
    out << "ok\n";
    return kExitOk;
}

// Only lowercase "on" and "off" are accepted; any other text gives nullopt.
std::optional<bool> OnOff(const std::string& text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

int WriteSwitch(ModuleLink& link, const std::vector<std::string>& v, std::ostream& out,
                std::ostream& err) {
    // Two values are guaranteed by the item's count of 2. An unknown switch name or state word
    // gives the usage message.
    const std::optional<bool> on = OnOff(v[1]);
    if (!on || (v[0] != "charge" && v[0] != "discharge"))
        return Usage(err, "switch charge|discharge on|off");
    namespace c = protocol::code;
    // Each switch name and state pair maps to one of four command codes, none of which carries a
    // payload.
    const std::uint8_t code = v[0] == "charge" ? (*on ? c::kChargeOn : c::kChargeOff)
                                               : (*on ? c::kDischargeOn : c::kDischargeOff);
    return Acknowledged(link, code, out, err);
}

int WriteChargeLimit(ModuleLink& link, const std::vector<std::string>& v, std::ostream& out,
                     std::ostream& err) {
    const std::optional<bool> on = OnOff(v[0]);
    if (!on) return Usage(err, "charge-limit on|off");
    return Acknowledged(
        link, *on ? protocol::code::kCurrentLimitOn : protocol::code::kCurrentLimitOff, out, err);
}

int WriteBuzzer(ModuleLink& link, const std::vector<std::string>& v, std::ostream& out,
                std::ostream& err) {
    const std::optional<bool> on = OnOff(v[0]);
    if (!on) return Usage(err, "buzzer on|off");
    return Acknowledged(link, *on ? protocol::code::kBuzzerOn : protocol::code::kBuzzerOff, out,
                        err);
}

// Date or time parts out of range give an invalid QDateTime; ReadOne and WriteClock test isValid
// before using it.
QDateTime TimeOf(const protocol::ClockBlock& c) {
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
}

// Uses the same pattern that WriteClock parses, so a printed time can be given back as a value.
std::string ClockText(const QDateTime& t) {
    return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
}

int WriteClock(ModuleLink& link, const std::vector<std::string>& v, std::ostream& out,
               std::ostream& err) {
    // "now" takes the host's current time; any other text must match the pattern exactly, or the
    // result is invalid.
    const bool now = v[0] == "now";
    const QDateTime wanted = now ? QDateTime::currentDateTime()
                                 : QDateTime::fromString(QString::fromStdString(v[0]),
                                                         QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Invalid texts and years above 65535 are usage errors, and nothing is sent.
    if (!wanted.isValid() || wanted.date().year() > 65535)
        return Usage(err, "clock now|\"YYYY-MM-DD HH:MM:SS\"");
    // The local date and time fields of `wanted` are encoded; time zones play no part.
    const auto block = protocol::EncodeClockBlock(bms::ClockOf(wanted));
    const Outcome ack = link.request(protocol::code::kSetClock, block);
    if (!ack.ok()) return Fail(err, ack);
    // Taken after the acknowledgement, as the moment the module's clock counts from.
    const QDateTime sentAt = QDateTime::currentDateTime();
    // The clock is read back to check the write.
    const Outcome back = link.command(protocol::code::kReadClock);
    if (!back.ok()) return Fail(err, back);
    const auto read = protocol::DecodeClockBlock(std::span(back.frame.data(), back.size), 8);
    // The module's clock went on ticking since it was set.
    const QDateTime expected = wanted.addSecs(sentAt.secsTo(QDateTime::currentDateTime()));
    // The tolerance is 2 s. For example, wanted 10:00:00 and read back 1 s after sentAt gives
    // expected 10:00:01; a shown 10:00:03 passes and 10:00:04 is reported as different.
    const QDateTime shown = TimeOf(read.value);
    if (!read.complete() || !shown.isValid() || std::abs(expected.secsTo(shown)) > 2)
        return Differs(err, "clock", ClockText(wanted), ClockText(shown));
    out << ClockText(shown) << "\n";
    return kExitOk;
}

// A .kb file as the window sends it after loading it: the values of the module's layout, the
// file's temperature K 1 for all eight inputs.
int WriteKb(ModuleLink& link, const std::vector<std::string>& v, std::ostream& out,
            std::ostream& err) {
    // The file is read before anything is sent, so a missing file never reaches the module.
    const std::optional<QByteArray> bytes = common::ReadWholeFile(QString::fromStdString(v[0]));
    if (!bytes) return Usage(err, "cannot read " + v[0]);
    // The module's answer tells its layout.
    const Outcome before = link.command(protocol::code::kReadKb);
    // The module's answer to this read is what sets the session's KbFormatLong flag used just
    // below.
    if (!before.ok()) return Fail(err, before);
    // As in WriteReadFile: 1 means the long layout, any other value the short one.
    const bms::KbForm form =
        link.session().state.KbFormatLong == 1 ? bms::KbForm::Long : bms::KbForm::Short;
    // A file that does not parse in the module's layout is a usage error, and nothing is sent.
    std::optional<bms::KbBlock> block = bms::ParseKbFile(
        std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())), form);
    if (!block)
        return Usage(err, v[0] + " is not a " + (form == bms::KbForm::Long ? "long" : "short") +
                              " calibration file (the module's layout)");
    // All temperature K values take the first one, the value the file format carries.
    block->temperatureK.fill(block->temperatureK[0]);
    // The encoded payload is kept, so the read-back can be compared with it byte for byte.
    const std::vector<std::uint8_t> payload = bms::EncodeKbBlock(*block, form);
    const Outcome ack = link.request(protocol::code::kWriteKb, payload);
    if (!ack.ok()) return Fail(err, ack);
    const Outcome back = link.command(protocol::code::kReadKb);
    if (!back.ok()) return Fail(err, back);
    // Takes KbBlockSize(form) bytes from byte 8 of the answer frame, the same length the payload
    // has.
    const std::vector<std::uint8_t> read(
        back.frame.begin() + 8,
        back.frame.begin() + 8 + static_cast<std::ptrdiff_t>(bms::KbBlockSize(form)));
    // Any byte that differs refuses the write; the message names no single value.
    if (read != payload) return Differs(err, "calibration values", "the file", "other values");
    out << "ok\n";
    return kExitOk;
}

// The window's check of typed values failed: its message, exit 2, nothing sent.
template <typename T>
std::optional<int> Refused(const bms::TextsRead<T>& read, std::ostream& err) {
    // Converted values mean no refusal. Otherwise a bad text gets the window's conversion message,
    // and any other failure its own message.
    if (read.value) return std::nullopt;
    const QString text = read.badText ? bms::ConversionErrorText(*read.badText) : read.message;
    err << "qorbms write: " << text.toStdString() << "\n";
    return kExitUsage;
}

// Precondition: `values` holds at least N texts, which the WriteItem counts of 4 ensure for every
// caller here.
template <std::size_t N>
std::array<QString, N> Texts(const std::vector<std::string>& values) {
    std::array<QString, N> texts;
    for (std::size_t i = 0; i < N; ++i) texts[i] = QString::fromStdString(values[i]);
    return texts;
}

// Joins with single spaces and adds no leading space; an empty span gives an empty string.
std::string Join(std::span<const QString> texts) {
    std::string out;
    for (const QString& t : texts) out += (out.empty() ? "" : " ") + t.toStdString();
    return out;
}

int WriteDelays(ModuleLink& link, const std::vector<std::string>& v, std::ostream& out,
                std::ostream& err) {
    // Four values come from the item's fixed count; ReadDelayTexts applies the window's checks to
    // them.
    const std::array<QString, 4> texts = Texts<4>(v);
    const auto read = bms::ReadDelayTexts(texts);
    if (const auto status = Refused(read, err)) return *status;
    // Sent only after the texts passed; the encoded delays are the payload.
    const Outcome ack =
        link.request(protocol::code::kWriteDelays, bms::EncodeOverCurrentDelays(*read.value));
    if (!ack.ok()) return Fail(err, ack);
    const Outcome back = link.command(protocol::code::kReadDelays);
    if (!back.ok()) return Fail(err, back);
    // Decoded from byte 8 of the read-back frame, the same offset the other read-backs use.
    const auto delays = bms::DecodeOverCurrentDelays(std::span(back.frame.data(), back.size), 8);
    // Written and read delays are compared as the window's texts, not as raw numbers.
    const std::array<QString, 4> wrote = bms::DelayTexts(*read.value);
    const std::array<QString, 4> shown = bms::DelayTexts(delays.value);
    // An incomplete read-back and a different text are both reported as a refusal.
    if (!delays.complete() || shown != wrote)
        return Differs(err, "delays", Join(wrote), Join(shown));
    out << Join(shown) << "\n";
    return kExitOk;
}

int WriteCapacity(ModuleLink& link, const std::vector<std::string>& v, std::ostream& out,
                  std::ostream& err) {
    // ReadCapacityText applies the window's check to the given text; the help lists the range
    // 100..200 Ah.
    const auto read = bms::ReadCapacityText(QString::fromStdString(v[0]));
    if (const auto status = Refused(read, err)) return *status;
    const Outcome ack =
        link.request(protocol::code::kWriteRatedCapacity, bms::EncodeRatedCapacity(*read.value));
    if (!ack.ok()) return Fail(err, ack);
    const Outcome back = link.command(protocol::code::kReadRatedCapacity);
    if (!back.ok()) return Fail(err, back);
    const auto capacity = bms::DecodeRatedCapacity(std::span(back.frame.data(), back.size), 8);
    // As with the delays, both values are compared through their display text.
    const QString wrote = bms::CapacityText(*read.value);
    const QString shown = bms::CapacityText(capacity.value);
    if (!capacity.complete() || shown != wrote)
        return Differs(err, "rated capacity", wrote.toStdString() + " Ah",
                       shown.toStdString() + " Ah");
    out << shown.toStdString() << " Ah\n";
    return kExitOk;
}

int WriteSerial(ModuleLink& link, const std::vector<std::string>& v, std::ostream& out,
                std::ostream& err) {
    // As the window: the one-character text "0" sends nothing.
    if (v[0] == "0") return Usage(err, "the serial number \"0\" is not written");
    // The text goes to the module in GBK, so its length in bytes is what the field's limit counts.
    const QByteArray gbk = common::ToGbk(QString::fromStdString(v[0]));
    const std::string_view text(gbk.constData(), static_cast<std::size_t>(gbk.size()));
    // The field is built from the GBK bytes and sent as the write's payload.
    const serial_numbers::SerialField field = serial_numbers::EncodeSerialField(text);
    const Outcome ack = link.request(protocol::code::kWriteSerial, field);
    if (!ack.ok()) return Fail(err, ack);
    const Outcome back = link.command(protocol::code::kReadSerial);
    if (!back.ok()) return Fail(err, back);
    // The sent field and the read-back go through SerialFieldText, so both are compared in the
    // same text form.
    const std::string wrote = serial_numbers::SerialFieldText(field);
    // The read-back starts at byte 8 and leaves out the frame's last byte. For example, a 30-byte
    // frame gives 21 bytes. Frames of 9 bytes or fewer give an empty span.
    const std::string shown = serial_numbers::SerialFieldText(
        std::span(back.frame.data() + 8, back.size > 9 ? back.size - 9 : 0));
    // Turns GBK bytes back into UTF-8, both for the terminal and for the mismatch message.
    const auto utf8 = [](const std::string& bytes) {
        return common::FromGbk(QByteArray::fromStdString(bytes)).toStdString();
    };
    if (shown != wrote) return Differs(err, "serial number", utf8(wrote), utf8(shown));
    out << utf8(shown) << "\n";
    return kExitOk;
}

// The four values are checked, sent and acknowledged; there is no read-back, so "ok" means
// acknowledged only.
int WriteLifeCounters(ModuleLink& link, const std::vector<std::string>& v, std::ostream& out,
                      std::ostream& err) {
    const std::array<QString, 4> texts = Texts<4>(v);
    const auto read = bms::ReadLifeTexts(texts);
    if (const auto status = Refused(read, err)) return *status;
    const Outcome ack =
        link.request(protocol::code::kWriteLife, bms::EncodeLifeCounters(*read.value));
    if (!ack.ok()) return Fail(err, ack);
    out << "ok\n";
    return kExitOk;
}

// Four integers in the order of the window's grid; like the life counters, nothing is read back
// after the acknowledgement.
int WriteHistoryCounters(ModuleLink& link, const std::vector<std::string>& v, std::ostream& out,
                         std::ostream& err) {
    const std::array<QString, 4> texts = Texts<4>(v);
    const auto read = bms::ReadIntegerTexts<4>(texts);
    if (const auto status = Refused(read, err)) return *status;
    const Outcome ack =
        link.request(protocol::code::kWriteRunHistory, bms::EncodeRunHistory(*read.value));
    if (!ack.ok()) return Fail(err, ack);
    out << "ok\n";
    return kExitOk;
}

// The table order is the order of the help text; each entry's value counts are checked before its
// run function is called.
constexpr WriteItem kWriteItems[] = {
    {"serial", "TEXT (19 bytes at most)", 1, 1, &WriteSerial},
    {"delays", "C1 C2 D1 D2 (ms: 1C, 2C charge, 1C, 2C discharge)", 4, 4, &WriteDelays},
    {"capacity", "AH (100..200)", 1, 1, &WriteCapacity},
    {"life-counters", "SOC RETENTION DISCHARGES TOTAL-AH", 4, 4, &WriteLifeCounters},
    {"history-counters", "the four run-history values of the window's grid", 4, 4,
     &WriteHistoryCounters},
    {"clock", "now|\"YYYY-MM-DD HH:MM:SS\"", 1, 1, &WriteClock},
    {"kb", "FILE.kb", 1, 1, &WriteKb},
    {"switch", "charge|discharge on|off", 2, 2, &WriteSwitch},
    {"charge-limit", "on|off", 1, 1, &WriteChargeLimit},
    {"buzzer", "on|off", 1, 1, &WriteBuzzer},
};

struct WriteArgs {
    LinkOptions link;
    std::string what;
    std::vector<std::string> values;
};

// Builds the IsMember list and the help text from kWriteItems. `values` must get at least one
// value; the exact count is checked in RunWrite.
void ConfigureWrite(CLI::App& app, WriteArgs& a) {
    app.description("Writes one setting to the module and reads it back where the module allows.");
    std::vector<std::string> names;
    std::string description = "what to write:";
    for (const WriteItem& item : kWriteItems) {
        names.emplace_back(item.name);
        description += std::string("\n  ") + item.name + " " + item.arguments;
    }
    app.add_option("what", a.what, description)->required()->check(CLI::IsMember(names));
    app.add_option("values", a.values, "the value(s)")->required();
    AddLinkOptions(app, a.link);
}

// Parses the arguments, checks the value count for the chosen item and only then connects and
// hands over to the item's run function.
int RunWrite(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "write"};
    WriteArgs a;
    ConfigureWrite(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    const LinkOptions& o = a.link;
    const std::string& what = a.what;
    const std::vector<std::string>& values = a.values;
    // Ends up non-null because IsMember limited `what` to the table's names; with duplicate names
    // the last entry would win.
    const WriteItem* item = nullptr;
    for (const WriteItem& w : kWriteItems)
        if (what == w.name) item = &w;
    // A wrong value count is a usage error before the port is opened.
    if (values.size() < item->minValues || values.size() > item->maxValues)
        return Usage(err, std::string(item->name) + " " + item->arguments);

    ModuleLink link(ResolveLink(o));
    if (const auto status = Connect(link, err)) return *status;
    // Each run function returns its own exit status; the session is not logged out here.
    return item->run(link, values, out, err);
}

// ---- watch

struct WatchArgs {
    LinkOptions link;
    // Limited to 0.05..86400 s by the option check; this is the pause between answers, added to
    // the time each answer takes.
    double every = 1.0;
    // 0 means no limit, so the loop runs until the process is stopped or an answer fails.
    int count = 0;
    bool record = false;
    bool csv = false;
    // Accepted only together with --record; RunWatch refuses it otherwise.
    std::string database;
};

void ConfigureWatch(CLI::App& app, WatchArgs& a) {
    app.description(
        "Queries telemetry periodically and prints one JSON line (or CSV row) per answer.");
    app.add_option("--every", a.every, "seconds between queries")->check(CLI::Range(0.05, 86400.0));
    app.add_option("--count", a.count, "stop after N answers (default: until interrupted)")
        ->check(CLI::Range(0, 1000000000));
    app.add_flag("--record", a.record,
                 "also write DataAccess/NoModule.csv and Data.db in the data folder, as the "
                 "window's automatic query does");
    app.add_flag("--csv", a.csv, "the window's NoModule.csv rows instead of JSON lines");
    app.add_option("--database", a.database,
                   "with --record, also send the rows to this shared PostgreSQL database, "
                   "postgresql://user@host:port/dbname (default: [Database] url= of "
                   "ParaSeting.ini; the password goes in ~/.pgpass or PGPASSFILE)");
    AddLinkOptions(app, a.link);
}

// The forwarder of a command-line run that records: the URL of --database, else of the
// settings. A refused --database URL ends the run before anything starts (nullopt and
// `exit` set); a refused setting is told and the rows stay in Data.db.
std::unique_ptr<store::Forwarder> MakeForwarder(const std::string& option, std::ostream& err,
                                                std::optional<int>& exit) {
    // An explicit --database wins over the setting; an empty result means no database, and nothing
    // is printed.
    const QString url = option.empty() ? store::DatabaseUrlSetting(common::ParaSetingIniPath())
                                       : QString::fromStdString(option);
    if (url.isEmpty()) return nullptr;
    const store::ParsedUrl parsed = store::ParseDatabaseUrl(url);
    // A URL that does not parse prints its error. Only a --database given on the command line sets
    // `exit`; a bad URL from the settings only leaves the forwarder null.
    if (!parsed.connection) {
        err << "qorbms: " << parsed.error.toStdString() << "\n";
        if (!option.empty()) exit = kExitUsage;
        return nullptr;
    }
    // Rows are kept in Data.db of the data folder and sent from there, so the data folder must be
    // resolved before this is called.
    store::ForwarderOptions fo;
    fo.local = store::DataDbConnection(common::DataDir());
    fo.server = *parsed.connection;
    fo.dataDir = common::DataDir();
    // Every forwarder of a station knows every kind of outbox row.
    fo.tables = {telemetry::NoModuleTable(), records::HistoryRecordTable(),
                 records::AutoRecordTable()};
    // The forwarder is returned not yet started; callers call start() once rows can be put in the
    // outbox.
    auto forwarder = std::make_unique<store::Forwarder>(std::move(fo));
    // Reports only changes of the error text. `err` is captured by reference and must outlive the
    // forwarder. An empty error right after an empty start prints nothing; the first empty error
    // after an error prints "reachable again".
    QObject::connect(forwarder.get(), &store::Forwarder::stateChanged, forwarder.get(),
                     [&err, last = QString()](const store::ForwarderState& state) mutable {
                         if (state.error == last) return;
                         last = state.error;
                         err << "qorbms: database: "
                             << (state.error.isEmpty() ? std::string("reachable again")
                                                       : state.error.toStdString())
                             << "\n";
                     });
    return forwarder;
}

// Order matters: ResolveLink sets the data folder, then the forwarder is made, and only then is
// the module opened. The recorder and the forwarder start after login.
int RunWatch(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "watch"};
    WatchArgs a;
    ConfigureWatch(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    const LinkOptions& o = a.link;
    const double every = a.every;
    const int count = a.count;
    const bool record = a.record;
    const bool csv = a.csv;

    // Refused before any link is made, because only recorded rows are forwarded.
    if (!record && !a.database.empty()) {
        err << "qorbms watch: --database goes with --record\n";
        return kExitUsage;
    }
    // After ResolveLink: it sets the data folder of --data-dir.
    ModuleLink link(ResolveLink(o));
    // Null when not recording or when no database URL is set; flushForwarder then does nothing.
    std::unique_ptr<store::Forwarder> forwarder;
    if (record) {
        std::optional<int> exit;
        forwarder = MakeForwarder(a.database, err, exit);
        if (exit) return *exit;
    }
    std::unique_ptr<telemetry::TelemetryService> recorder;
    // Connect comes after the forwarder check, so a bad --database never opens the port.
    if (const auto status = Connect(link, err)) return *status;
    if (record) {
        telemetry::TelemetryService::Sinks sinks;
        // Only failures reach stderr; success notes are dropped, so stdout keeps only the watched
        // data.
        sinks.showStatus = [&err](bool success, const QString& text) {
            if (!success) err << "qorbms: " << text.toStdString() << "\n";
        };
        // The recorder is built on the link's session and the data folder. The loop below never
        // calls it directly.
        recorder = std::make_unique<telemetry::TelemetryService>(link.session(), common::DataDir(),
                                                                 std::move(sinks));
        if (forwarder) {
            const QString port = link.settings().port;
            // The recorder's outbox rows are tagged with the port the link uses, the same tag
            // RunHistory gives its records.
            recorder->setForwarder(forwarder.get(), [port] { return store::OutboxTags{port, {}}; });
            forwarder->start();
        }
    }
    // Whatever the server has not taken when the run ends waits in Data.db for the next run.
    const auto flushForwarder = [&forwarder, &err] {
        // Waits up to 10000 ms; rows still pending after that stay in Data.db and are counted in
        // the note.
        if (forwarder && !forwarder->flush(10000))
            err << "qorbms: database: " << forwarder->state().pending
                << " rows wait in Data.db for the next run\n";
    };
    // The CSV is the window's NoModule.csv, byte for byte (GBK, CR LF).
    if (csv) out << telemetry::TelemetryCsvHeader().toStdString();
    // With count 0 the loop only ends when an answer fails.
    for (int n = 0; count == 0 || n < count; ++n) {
        // No pause before the first query. The seconds are cut to whole milliseconds: 0.05 s gives
        // 50 ms, and 1.2345 s gives 1234 ms.
        if (n > 0) QThread::msleep(static_cast<unsigned long>(every * 1000));
        // A failed answer ends the run with its exit status, after the forwarder had its chance to
        // send the rows it holds.
        const Outcome answer = link.command(protocol::code::kTelemetry);
        if (!answer.ok()) {
            err << "qorbms: " << answer.message << "\n";
            flushForwarder();
            return answer.exit;
        }
        // CSV rows follow the single header printed before the loop, each with the host's record
        // time.
        if (csv) {
            out << telemetry::TelemetryCsvLine(telemetry::RecordTimeNow(),
                                               telemetry::DecodeModuleTelemetry(answer.view()))
                       .toStdString();
        } else {
            const QString time = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
            std::vector<DecodedField> fields;
            DecodeFields(answer.view(), fields);
            // The time of the answer is added last, so it replaces any decoded field that is also
            // named "time".
            QJsonObject json = FieldsObject(fields);
            json.insert(QStringLiteral("time"), time);
            PrintJson(out, json);
        }
        // Flushed after every answer, so a pipe or a file sees each line as soon as it is read.
        out.flush();
    }
    // Reached only when --count answers were read; the forwarder gets its last chance to send
    // before the run ends with exit 0.
    flushForwarder();
    return kExitOk;
}

// ---- ports

void ConfigurePorts(CLI::App& app, bool& json) {
    app.description("Lists the serial ports of this machine.");
    app.add_flag("--json", json, "one JSON object with an array of ports");
}

// Lists the machine's serial ports without opening any of them, either as one JSON object or as
// one text line per port.
int RunPorts(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "ports"};
    bool json = false;
    ConfigurePorts(app, json);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    QJsonArray ports;
    // Ports are listed in the order QSerialPortInfo returns them.
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QJsonObject p;
        p.insert(QStringLiteral("device"), info.systemLocation());
        // The by-id links are looked up for this one device at a time.
        const QStringList links =
            serial::WithStableLinks({info.systemLocation()}, QStringLiteral("/dev/serial/by-id"));
        // A stable link is stored only when the returned list has more than the one device passed
        // in; otherwise the key holds JSON null.
        p.insert(QStringLiteral("stableLink"),
                 links.size() > 1 ? QJsonValue(links.front()) : QJsonValue());
        p.insert(QStringLiteral("description"), info.description());
        // Vendor and product ids are four lowercase hexadecimal digits, zero-padded; for example,
        // 0x403 gives "0403". Ports without an id leave the key out.
        if (info.hasVendorIdentifier())
            p.insert(QStringLiteral("vendorId"),
                     QStringLiteral("%1").arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0')));
        if (info.hasProductIdentifier())
            p.insert(QStringLiteral("productId"),
                     QStringLiteral("%1").arg(info.productIdentifier(), 4, 16, QLatin1Char('0')));
        ports.append(p);
    }
    if (json) {
        QJsonObject o;
        o.insert(QStringLiteral("ports"), ports);
        PrintJson(out, o);
        return kExitOk;
    }
    // The text lines are built from the same JSON objects, so both outputs carry the same data.
    for (const QJsonValue& v : ports) {
        const QJsonObject p = v.toObject();
        out << p.value(QStringLiteral("device")).toString().toStdString();
        const QString link = p.value(QStringLiteral("stableLink")).toString();
        // A null stableLink gives an empty string here, so ports without a link show only the
        // device and its description.
        if (!link.isEmpty()) out << "  " << link.toStdString();
        out << "  " << p.value(QStringLiteral("description")).toString().toStdString() << "\n";
    }
    return kExitOk;
}

}  // namespace

// Adds one verb's options to `app` for describing them; an unknown verb adds nothing.
void DescribeModuleVerb(std::string_view verb, CLI::App& app) {
    // Values the parser binds to; the description only looks at the options.
    static ReadArgs read;
    // Static because the options bind to these objects by reference, and `app` may use them after
    // this function returns.
    static WriteArgs write;
    static WatchArgs watch;
    static SnapshotArgs snapshot;
    static HistoryArgs history;
    static bool json = false;
    // Each verb reuses its own Configure function, so the description always matches the options
    // the verb parses.
    if (verb == "ports") ConfigurePorts(app, json);
    if (verb == "read") ConfigureRead(app, read);
    if (verb == "watch") ConfigureWatch(app, watch);
    if (verb == "write") ConfigureWrite(app, write);
    if (verb == "snapshot") ConfigureSnapshot(app, snapshot);
    if (verb == "history") ConfigureHistory(app, history);
}

// argv[0] must be the verb's name; each Run function parses the same argc and argv itself.
int RunModuleVerb(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // The serial layer needs an event loop; the verbs run without a display.
    int qtArgc = 1;
    // A writable array, because QCoreApplication takes a char* argv. qtArgc and qtArgv outlive
    // `owned`, which is destroyed first on return.
    char name[] = "qorbms";
    char* qtArgv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> owned;
    // An existing application object is reused; one is made only when none exists, and it is
    // destroyed when this function returns.
    if (!QCoreApplication::instance()) owned = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    // The serial layer's open/close notes are for the window's log, not for a script's output.
    QLoggingCategory::setFilterRules(QStringLiteral("qor.*.info=false\nqor.*.warning=false"));
    // The verb name decides which Run function parses the arguments; each one builds its own CLI11
    // app named after the verb.
    const std::string_view verb = argv[0];
    if (verb == "ports") return RunPorts(argc, argv, out, err);
    if (verb == "read") return RunRead(argc, argv, out, err);
    if (verb == "watch") return RunWatch(argc, argv, out, err);
    if (verb == "write") return RunWrite(argc, argv, out, err);
    if (verb == "snapshot") return RunSnapshot(argc, argv, out, err);
    if (verb == "history") return RunHistory(argc, argv, out, err);
    // Reached only for names not handled above, the same six names IsModuleVerb accepts.
    err << "qorbms: unknown verb " << verb << "\n";
    return kExitUsage;
}

// Accepts exactly the six names that RunModuleVerb dispatches and DescribeModuleVerb describes.
bool IsModuleVerb(std::string_view verb) {
    return verb == "ports" || verb == "read" || verb == "watch" || verb == "write" ||
           verb == "snapshot" || verb == "history";
}

}  // namespace qor::cli
