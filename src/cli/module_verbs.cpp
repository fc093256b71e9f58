// The verbs that talk to a module from the command line: ports, read, watch. Each opens the
// port, logs in, does its requests through ModuleLink and logs out; the answers are decoded
// by the same field tables as the window's pages and `qorbms decode`.
#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSerialPortInfo>
#include <QThread>
#include <ostream>
#include <string>
#include <vector>

#include "bms/calibration_cells.h"
#include "bms/calibration_files.h"
#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "cli/commands.h"
#include "cli/field_decoders.h"
#include "cli/module_link.h"
#include "common/data_paths.h"
#include "common/whole_file.h"
#include "protocol/codes.h"
#include "serial/comm_settings.h"
#include "serial/port_list.h"
#include "telemetry/module_telemetry.h"
#include "telemetry/telemetry_record_store.h"
#include "telemetry/telemetry_service.h"

namespace qor::cli {
namespace {

// The options every verb that talks to a module shares.
struct LinkOptions {
    std::string port;
    int baud = 0;  // 0: the baudrate of ParaSeting.ini
    int address = 0;
    int timeoutMs = 2000;
    bool json = false;
    std::string dataDir;
};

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
}

LinkSettings ResolveLink(const LinkOptions& o) {
    if (!o.dataDir.empty()) common::SetDataDir(QString::fromStdString(o.dataDir));
    const serial::CommSettings stored = serial::ReadCommSettings(common::ParaSetingIniPath());
    LinkSettings s;
    s.port = o.port.empty() ? stored.commset : QString::fromStdString(o.port);
    // A path relative to the working folder (a link made by `qorbms simulate --link`); the
    // serial layer takes a bare name as a device under /dev.
    if (!s.port.startsWith(QLatin1Char('/')) && QFileInfo::exists(s.port))
        s.port = QFileInfo(s.port).absoluteFilePath();
    s.baud = o.baud > 0 ? o.baud : stored.baudrate;
    s.address = static_cast<std::uint8_t>(o.address);
    s.timeoutMs = o.timeoutMs;
    return s;
}

// Parses argv with `app`; nullopt to go on, else the exit status (help: 0, bad usage: 2).
std::optional<int> Parse(CLI::App& app, int argc, char** argv, std::ostream& out,
                         std::ostream& err) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kExitOk;
    } catch (const CLI::ParseError& e) {
        err << "qorbms " << app.get_name() << ": " << e.what() << "\n";
        err << "Run with --help for more information.\n";
        return kExitUsage;
    }
    return std::nullopt;
}

QJsonValue JsonValue(const DecodedField& f) {
    if (const auto* n = std::get_if<std::int64_t>(&f.value)) return QJsonValue(qint64{*n});
    return QJsonValue(QString::fromStdString(std::get<std::string>(f.value)));
}

std::string FieldText(const DecodedField& f) {
    if (const auto* n = std::get_if<std::int64_t>(&f.value)) return std::to_string(*n);
    return std::get<std::string>(f.value);
}

QJsonObject FieldsObject(const std::vector<DecodedField>& fields) {
    QJsonObject o;
    for (const DecodedField& f : fields) o.insert(QString::fromStdString(f.name), JsonValue(f));
    return o;
}

void PrintJson(std::ostream& out, const QJsonObject& o) {
    out << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString() << "\n";
}

void PrintFields(std::ostream& out, const std::vector<DecodedField>& fields) {
    for (const DecodedField& f : fields) out << f.name << ": " << FieldText(f) << "\n";
}

// Opens, logs in; on failure prints the reason and gives the exit status.
std::optional<int> Connect(ModuleLink& link, std::ostream& err) {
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
    const char* name;
    std::uint8_t request;
    const char* help;
};

constexpr ReadItem kReadItems[] = {
    {"telemetry", protocol::code::kTelemetry, "cell voltages, current, temperatures, state"},
    {"params", protocol::code::kReadParameters, "the 48 protection parameters (P1..P48)"},
    {"kb", protocol::code::kReadKb, "the calibration values (K/B)"},
    {"version", protocol::code::kVersion, "firmware version"},
    {"clock", protocol::code::kReadClock, "the module clock and its drift against this host"},
    {"delays", protocol::code::kReadDelays, "over-current delays"},
    {"capacity", protocol::code::kReadRatedCapacity, "rated capacity"},
    {"adc", protocol::code::kAdc, "raw converter counts"},
};

const ReadItem* FindReadItem(std::string_view name) {
    for (const ReadItem& item : kReadItems)
        if (name == item.name) return &item;
    return nullptr;
}

// What the window's TB_Save writes after a read: the read cells hold the block, the write
// cells are empty and the temperature K box shows temperature K 1.
std::string KbFileAfterRead(const bms::KbBlock& block, bms::KbForm form) {
    bms::KbCells cells;
    for (std::size_t i = 0; i < bms::kVoltageKCount; ++i)
        cells.voltageK[i].read = QString::number(block.voltageK[i]);
    for (const auto& [values, target] :
         {std::pair{&block.charge, &cells.charge}, std::pair{&block.discharge, &cells.discharge}}) {
        target->k.read = QString::number(values->k);
        target->b.read = QString::number(values->b);
        if (form == bms::KbForm::Long) {
            target->sk.read = QString::number(values->sk);
            target->sb.read = QString::number(values->sb);
        }
    }
    cells.temperatureK = QString::number(block.temperatureK[0]);
    return bms::EncodeKbFile(bms::KbBlockToSave(cells), form);
}

// The file -o asks for, in the window's format; an error text, or empty when written.
std::string WriteReadFile(const ReadItem& item, const Outcome& answer, const std::string& path,
                          ModuleLink& link) {
    const protocol::Frame frame = answer.view();
    std::string bytes;
    if (item.request == protocol::code::kReadParameters) {
        const auto decoded = bms::DecodeParameterReadResponse(frame);
        if (!decoded.complete()) return "the answer does not hold 48 parameters";
        bytes = bms::EncodeBmsFile(decoded.value);
    } else if (item.request == protocol::code::kReadKb) {
        const bms::KbForm form =
            link.session().state.KbFormatLong == 1 ? bms::KbForm::Long : bms::KbForm::Short;
        const auto decoded = bms::DecodeKbBlock(std::span(frame.bytes.data(), frame.size), form, 8);
        if (!decoded.complete()) return "the answer does not hold a calibration block";
        bytes = KbFileAfterRead(decoded.value, form);
    } else {
        return std::string("-o is for params (.bms) and kb (.kb), not ") + item.name;
    }
    if (!common::ReplaceFileContents(QString::fromStdString(path), bytes))
        return "cannot write " + path;
    return {};
}

int RunRead(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Reads one thing from the module and prints it.", "read"};
    LinkOptions o;
    std::string what;
    std::string file;
    std::vector<std::string> names;
    std::string description = "what to read:";
    for (const ReadItem& item : kReadItems) {
        names.emplace_back(item.name);
        description += std::string("\n  ") + item.name + ": " + item.help;
    }
    app.add_option("what", what, description)->required()->check(CLI::IsMember(names));
    app.add_option("-o,--output", file,
                   "params: a .bms file, kb: a .kb file (the window's format)");
    AddLinkOptions(app, o);
    if (const auto status = Parse(app, argc, argv, out, err)) return *status;
    const ReadItem& item = *FindReadItem(what);

    ModuleLink link(ResolveLink(o));
    if (const auto status = Connect(link, err)) return *status;
    const Outcome answer = link.command(item.request);
    if (!answer.ok()) {
        err << "qorbms: " << answer.message << "\n";
        return answer.exit;
    }
    std::vector<DecodedField> fields;
    DecodeFields(answer.view(), fields);
    QJsonObject json = FieldsObject(fields);
    if (item.request == protocol::code::kReadClock) {
        // The drift: module time minus host time, in seconds.
        const auto get = [&](const char* name) { return json.value(QLatin1String(name)).toInt(); };
        const QDateTime module(QDate(get("year"), get("month"), get("day")),
                               QTime(get("hour"), get("minute"), get("second")));
        const qint64 drift = QDateTime::currentDateTime().secsTo(module);
        if (module.isValid()) {
            json.insert(QStringLiteral("driftSeconds"), drift);
            fields.push_back({"driftSeconds", std::int64_t{drift}});
        }
    }
    if (!file.empty()) {
        const std::string problem = WriteReadFile(item, answer, file, link);
        if (!problem.empty()) {
            err << "qorbms: " << problem << "\n";
            return problem.starts_with("-o") ? kExitUsage : kExitRefused;
        }
    }
    if (o.json)
        PrintJson(out, json);
    else
        PrintFields(out, fields);
    return kExitOk;
}

// ---- watch

int RunWatch(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Queries telemetry periodically and prints one JSON line (or CSV row) per answer.",
                 "watch"};
    LinkOptions o;
    double every = 1.0;
    int count = 0;
    bool record = false;
    bool csv = false;
    app.add_option("--every", every, "seconds between queries")->check(CLI::Range(0.05, 86400.0));
    app.add_option("--count", count, "stop after N answers (default: until interrupted)")
        ->check(CLI::Range(0, 1000000000));
    app.add_flag("--record", record,
                 "also write DataAccess/NoModule.csv and Data.db in the data folder, as the "
                 "window's automatic query does");
    app.add_flag("--csv", csv, "CSV rows (the NoModule.csv columns) instead of JSON lines");
    AddLinkOptions(app, o);
    if (const auto status = Parse(app, argc, argv, out, err)) return *status;

    ModuleLink link(ResolveLink(o));
    std::unique_ptr<telemetry::TelemetryService> recorder;
    if (const auto status = Connect(link, err)) return *status;
    if (record) {
        telemetry::TelemetryService::Sinks sinks;
        sinks.showStatus = [&err](bool success, const QString& text) {
            if (!success) err << "qorbms: " << text.toStdString() << "\n";
        };
        recorder = std::make_unique<telemetry::TelemetryService>(link.session(), common::DataDir(),
                                                                 std::move(sinks));
    }
    // The CSV is the window's NoModule.csv, byte for byte (GBK, CR LF).
    if (csv) out << telemetry::TelemetryCsvHeader().toStdString();
    for (int n = 0; count == 0 || n < count; ++n) {
        if (n > 0) QThread::msleep(static_cast<unsigned long>(every * 1000));
        const Outcome answer = link.command(protocol::code::kTelemetry);
        if (!answer.ok()) {
            err << "qorbms: " << answer.message << "\n";
            return answer.exit;
        }
        if (csv) {
            out << telemetry::TelemetryCsvLine(telemetry::RecordTimeNow(),
                                               telemetry::DecodeModuleTelemetry(answer.view()))
                       .toStdString();
        } else {
            const QString time = QDateTime::currentDateTime().toString(Qt::ISODateWithMs);
            std::vector<DecodedField> fields;
            DecodeFields(answer.view(), fields);
            QJsonObject json = FieldsObject(fields);
            json.insert(QStringLiteral("time"), time);
            PrintJson(out, json);
        }
        out.flush();
    }
    return kExitOk;
}

// ---- ports

int RunPorts(int argc, char** argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Lists the serial ports of this machine.", "ports"};
    bool json = false;
    app.add_flag("--json", json, "one JSON object with an array of ports");
    if (const auto status = Parse(app, argc, argv, out, err)) return *status;
    QJsonArray ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QJsonObject p;
        p.insert(QStringLiteral("device"), info.systemLocation());
        const QStringList links =
            serial::WithStableLinks({info.systemLocation()}, QStringLiteral("/dev/serial/by-id"));
        p.insert(QStringLiteral("stableLink"),
                 links.size() > 1 ? QJsonValue(links.front()) : QJsonValue());
        p.insert(QStringLiteral("description"), info.description());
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
    for (const QJsonValue& v : ports) {
        const QJsonObject p = v.toObject();
        out << p.value(QStringLiteral("device")).toString().toStdString();
        const QString link = p.value(QStringLiteral("stableLink")).toString();
        if (!link.isEmpty()) out << "  " << link.toStdString();
        out << "  " << p.value(QStringLiteral("description")).toString().toStdString() << "\n";
    }
    return kExitOk;
}

}  // namespace

int RunModuleVerb(int argc, char** argv, std::ostream& out, std::ostream& err) {
    // The serial layer needs an event loop; the verbs run without a display.
    int qtArgc = 1;
    char name[] = "qorbms";
    char* qtArgv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> owned;
    if (!QCoreApplication::instance()) owned = std::make_unique<QCoreApplication>(qtArgc, qtArgv);
    // The serial layer's open/close notes are for the window's log, not for a script's output.
    QLoggingCategory::setFilterRules(QStringLiteral("qor.*.info=false\nqor.*.warning=false"));
    const std::string_view verb = argv[0];
    if (verb == "ports") return RunPorts(argc, argv, out, err);
    if (verb == "read") return RunRead(argc, argv, out, err);
    if (verb == "watch") return RunWatch(argc, argv, out, err);
    err << "qorbms: unknown verb " << verb << "\n";
    return kExitUsage;
}

bool IsModuleVerb(std::string_view verb) {
    return verb == "ports" || verb == "read" || verb == "watch";
}

}  // namespace qor::cli
