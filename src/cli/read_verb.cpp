// `qorbms read WHAT`: one item from the module, printed with the window's captions, as JSON or
// as the window's CSV line; params and kb also into the window's files.
#include <CLI/CLI.hpp>
#include <QDateTime>
#include <QTime>
#include <array>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bms/adc_readings.h"
#include "bms/calibration_cells.h"
#include "bms/calibration_files.h"
#include "bms/kb_block.h"
#include "bms/parameter_block.h"
#include "bms/run_history.h"
#include "bms/system_control_texts.h"
#include "cli/commands.h"
#include "cli/module_verb.h"
#include "cli/read_items.h"
#include "cli/verb_parser.h"
#include "common/csv_writer.h"
#include "common/tr.h"
#include "common/value_description.h"
#include "common/whole_file.h"
#include "protocol/clock_block.h"
#include "protocol/frame.h"
#include "protocol/tables.h"
#include "serial_numbers/serial_values.h"
#include "telemetry/module_telemetry.h"
#include "telemetry/telemetry_fields.h"
#include "telemetry/telemetry_record_store.h"

namespace qor::cli {

// Linear search by exact name. An unknown name gives nullptr.
const ReadItem* FindReadItem(std::string_view name) {
    for (const ReadItem& item : kReadItems)
        if (name == item.name) return &item;
    return nullptr;
}

namespace {

using protocol::ShownValue;

}  // namespace

std::vector<ShownValue> ShownValuesOf(std::uint8_t request, const protocol::Frame& answer) {
    namespace c = protocol::code;
    using protocol::ShowAll;
    // Each case pairs an item's description table with the decoder of its answer. A request not
    // listed gives no values.
    switch (request) {
        case c::kTelemetry:
            return ShowAll(telemetry::TelemetryDescriptions(),
                           telemetry::kTelemetryAnswer.decode(answer).value);
        case c::kReadParameters:
            return ShowAll(bms::ParameterDescriptions(),
                           bms::kParametersAnswer.decode(answer).value);
        // The kb answer is decoded first because its form selects which description table applies.
        case c::kReadKb: {
            const bms::KbReading kb = bms::kKbAnswer.decode(answer).value;
            return ShowAll(bms::KbDescriptions(kb.form), kb.block);
        }
        case c::kVersion:
            // The description set depends on whether the answer's length differs from the short
            // version length.
            return ShowAll(
                bms::VersionDescriptions(answer.length() != protocol::length::kVersionShort),
                bms::kVersionAnswer.decode(answer).value);
        case c::kReadClock:
            return ShowAll(bms::ClockDescriptions(), protocol::kClockAnswer.decode(answer).value);
        case c::kReadDelays:
            return ShowAll(bms::DelayDescriptions(),
                           bms::kOverCurrentDelaysAnswer.decode(answer).value);
        case c::kReadRatedCapacity:
            return ShowAll(bms::CapacityDescriptions(),
                           bms::kRatedCapacityAnswer.decode(answer).value);
        case c::kAdc:
            return ShowAll(bms::AdcDescriptions(), bms::kAdcAnswer.decode(answer).value);
        case c::kReadSerial:
            return ShowAll(serial_numbers::SerialNumberDescriptions(),
                           serial_numbers::kSerialNumberAnswer.decode(answer).value);
        case c::kExitHistory:
            return ShowAll(bms::RunHistoryDescriptions(),
                           bms::kRunHistoryAnswer.decode(answer).value);
        default:
            return {};
    }
}

// Sends the item's request and, on success, builds rows in order: a time stamp first for
// telemetry, then the decoded values, then a drift row for the clock. The same rows fill json. A
// failed answer returns with values and json left empty.
ItemRead ReadOne(ModuleLink& link, const ReadItem& item) {
    ItemRead r;
    r.answer = link.command(item.request);
    if (!r.answer.ok()) return r;
    const protocol::Frame frame = r.answer.view();
    if (item.request == protocol::code::kTelemetry) {
        // The time of the answer, as `watch` stamps each line.
        r.values.push_back(
            {"time", "telemetry", telemetry::kRecordTimeCaption, "",
             QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString()});
    }
    for (ShownValue& v : ShownValuesOf(item.request, frame)) r.values.push_back(std::move(v));
    // The clock answer is decoded again here to compute drift. Drift is added only when the block
    // is complete and gives a valid time, e.g. module 12:00:05 against host 12:00:00 gives 5.
    if (item.request == protocol::code::kReadClock) {
        const auto block = protocol::kClockAnswer.decode(frame);
        const QDateTime module = TimeOf(block.value);
        // Module time minus host time, in seconds.
        if (block.complete() && module.isValid())
            r.values.push_back({"driftSeconds", "cli",
                                QOR_TRANSLATE_NOOP("cli", "时钟偏差（模块减本机）"),
                                QOR_TRANSLATE_NOOP("cli", "秒"),
                                std::int64_t{QDateTime::currentDateTime().secsTo(module)}});
    }
    r.json.insert(r.values);
    return r;
}

namespace {

// What the window's TB_Save writes after a read: the read cells hold the block, the write
// cells are empty and the temperature K box shows temperature K 1.
std::string KbFileAfterRead(const bms::KbBlock& block, bms::KbForm form) {
    // Only read cells are filled below, so every write cell stays empty as the file expects.
    bms::KbCells cells;
    for (std::size_t i = 0; i < bms::kVoltageKCount; ++i)
        cells.voltageK[i].read = QString::number(block.voltageK[i]);
    for (const auto& [values, target] :
         {std::pair{&block.charge, &cells.charge}, std::pair{&block.discharge, &cells.discharge}}) {
        target->k.read = QString::number(values->k);
        target->b.read = QString::number(values->b);
        // sk and sb exist only in the long form, so the short form leaves those cells empty.
        if (form == bms::KbForm::Long) {
            target->sk.read = QString::number(values->sk);
            target->sb.read = QString::number(values->sb);
        }
    }
    // Only the first temperature K value goes into the box.
    cells.temperatureK = QString::number(block.temperatureK[0]);
    return bms::EncodeKbFile(bms::KbBlockToSave(cells), form);
}

// The file -o asks for, in the window's format: kExitOk when written, otherwise the exit
// code and a message.
Outcome WriteReadFile(const ReadItem& item, const Outcome& answer, const std::string& path) {
    // Only params and kb have a file format, and each needs a complete decode, otherwise the
    // result is kExitRefused. Any other item is a usage error.
    const protocol::Frame frame = answer.view();
    std::string bytes;
    if (item.request == protocol::code::kReadParameters) {
        const auto decoded = bms::DecodeParameterReadResponse(frame);
        if (!decoded.complete())
            return {kExitRefused, Message(QOR_TEXT("cli", "应答中没有 48 个参数")), {}, 0};
        bytes = bms::EncodeBmsFile(decoded.value);
    } else if (item.request == protocol::code::kReadKb) {
        const auto decoded = bms::kKbAnswer.decode(frame);
        if (!decoded.complete())
            return {kExitRefused, Message(QOR_TEXT("cli", "应答中没有校准块")), {}, 0};
        bytes = KbFileAfterRead(decoded.value.block, decoded.value.form);
    } else {
        return {kExitUsage,
                Message(QOR_TEXT("cli", "-o 只用于 params（.bms）和 kb（.kb），不用于 %1"),
                        {item.name}),
                {},
                0};
    }
    // "-" is standard output; a device or FIFO is written into, a regular file replaced.
    const common::FileWriteResult written =
        common::ReplaceFileContents(QString::fromStdString(path), bytes);
    if (!written.ok)
        return {kExitLocalWrite,
                Message(QOR_TEXT("cli", "无法写入 %1：%2"), {path, written.error}),
                {},
                0};
    return {};
}

struct ReadArgs {
    LinkOptions link;
    std::string what;
    std::string file;
    bool csv = false;
};

// Used by DescribeRead for help and by RunRead for the real parse. `what` accepts only a name from
// kReadItems, and each item's help text is listed under it.
void ConfigureRead(CLI::App& app, ReadArgs& a) {
    app.description(QOR_TRANSLATE_NOOP("cli", "从模块读取一项并输出。"));
    std::vector<std::string> names;
    // Told in the run's language, which is set before the parser is made.
    std::string description = common::Tr(QOR_TEXT("cli", "读取什么：")).toStdString();
    for (const ReadItem& item : kReadItems) {
        names.emplace_back(item.name);
        description += std::string("\n  ") + item.name + ": " + common::TrUtf8("cli", item.help);
    }
    app.add_option("what", a.what, description)->required()->check(CLI::IsMember(names));
    app.add_option("-o,--output", a.file,
                   QOR_TRANSLATE_NOOP("cli", "params：.bms 文件，kb：.kb 文件（窗口的格式）"));
    app.add_flag("--csv", a.csv,
                 QOR_TRANSLATE_NOOP("cli", "telemetry 和 adc：窗口写入其 CSV 日志的表头和一行"));
    AddLinkOptions(app, a.link);
}

// The window's CSV line of an answer, behind its header (GBK, CR LF): the NoModule.csv line
// for telemetry, the ADC log line for ADC values. Empty for other answers.
std::string CsvOf(std::uint8_t request, const Outcome& answer) {
    // Telemetry gives the CSV header followed by one line from the decoded answer, stamped with
    // the current record time.
    if (request == protocol::code::kTelemetry) {
        return (telemetry::TelemetryCsvHeader() +
                telemetry::TelemetryCsvLine(telemetry::RecordTimeNow(),
                                            telemetry::DecodeModuleTelemetry(answer.view())))
            .toStdString();
    }
    if (request == protocol::code::kAdc) {
        // Each ADC count becomes text before going to the shared CSV line builder. The line
        // carries the host's current time of day.
        const auto counts = bms::DecodeAdcResponse(answer.view());
        std::array<QString, bms::kAdcCount> texts;
        for (std::size_t i = 0; i < texts.size(); ++i) texts[i] = QString::number(counts.value[i]);
        return (common::CsvLine(bms::AdcLogHeader()) +
                common::CsvLine(bms::AdcLogFields(QTime::currentTime(), texts)))
            .toStdString();
    }
    return {};
}

}  // namespace

void DescribeRead(CLI::App& app) {
    // Static because the app keeps references to these fields after this call returns.
    static ReadArgs values;
    ConfigureRead(app, values);
}

int RunRead(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "read"};
    ReadArgs a;
    ConfigureRead(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    // Applied after parsing, from the parsed language and data directory, before any further
    // message is formatted.
    UseLanguage(a.link.lang, a.link.dataDir);
    // The dereference relies on CLI::IsMember having already refused any name outside kReadItems.
    const ReadItem& item = *FindReadItem(a.what);
    // This check comes before Connect, so a wrong combination is refused without opening the link.
    if (a.csv && item.request != protocol::code::kTelemetry &&
        item.request != protocol::code::kAdc) {
        err << "qorbms read: " << Say(QOR_TEXT("cli", "--csv 只用于 telemetry 和 adc")) << "\n";
        return kExitUsage;
    }

    ModuleLink link(ResolveLink(a.link));
    if (const auto status = Connect(link, err)) return *status;
    const ItemRead r = ReadOne(link, item);
    if (!r.answer.ok()) return Fail(err, r.answer);
    // With -o the file is written first, and a write failure ends the run with its code. Output to
    // the stream still follows unless the file itself went to standard output.
    if (!a.file.empty()) {
        const Outcome written = WriteReadFile(item, r.answer, a.file);
        if (!written.ok()) {
            return Fail(err, written);
        }
        // The file went to standard output: no text after its bytes.
        if (a.file == "-") return kExitOk;
    }
    // Output precedence is --csv, then --json, then the human-readable lines.
    if (a.csv) {
        out << CsvOf(item.request, r.answer);
    } else if (a.link.json) {
        PrintJson(out, r.json);
    } else {
        for (const std::string& line : HumanLines(r.values)) out << line << "\n";
    }
    return kExitOk;
}

}  // namespace qor::cli
