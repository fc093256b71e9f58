// `qorbms write WHAT VALUE...`: one setting to the module, checked as the window checks typed
// values, and read back where the module allows.
#include <CLI/CLI.hpp>
#include <QDateTime>
#include <array>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "bms/calibration_backup.h"
#include "bms/calibration_files.h"
#include "bms/kb_block.h"
#include "bms/run_history.h"
#include "bms/system_control_texts.h"
#include "cli/commands.h"
#include "cli/module_verb.h"
#include "cli/read_items.h"
#include "cli/verb_parser.h"
#include "common/data_paths.h"
#include "common/ordered_json.h"
#include "common/text_codec.h"
#include "common/tr.h"
#include "common/value_description.h"
#include "common/whole_file.h"
#include "protocol/clock_block.h"
#include "protocol/codes.h"
#include "protocol/frame.h"
#include "serial_numbers/serial_field.h"
#include "serial_numbers/serial_values.h"

namespace qor::cli {
namespace {

using protocol::ShownValue;

// Where a write tells what it did: as text, the values read back as `read` prints them (or
// "ok" where the module has nothing to read back); with --json one object
// {"written": {...}, "readBack": {...}} keyed as `read` of the item.
struct Report {
    std::ostream& out;
    bool json;

    // Returns kExitOk in every branch. With --json it prints one compact object whose "readBack"
    // key appears only when a read-back was given. As text it prints only the read-back lines, or
    // the single word for done when there is none, so the written values are never printed as
    // text.
    int done(const std::vector<ShownValue>& written,
             const std::optional<std::vector<ShownValue>>& readBack = std::nullopt) const {
        if (json) {
            common::OrderedJson o;
            o.insert(QStringLiteral("written"), common::OrderedJson().insert(written));
            if (readBack)
                o.insert(QStringLiteral("readBack"), common::OrderedJson().insert(*readBack));
            out << o.compact().toStdString() << "\n";
        } else if (readBack) {
            for (const std::string& line : HumanLines(*readBack)) out << line << "\n";
        } else {
            out << Say(QOR_TEXT("cli", "完成")) << "\n";
        }
        return kExitOk;
    }
};

// One row of kWriteItems: its name is the WHAT argument, and its run function gets only values
// already stripped of units and counted against minValues..maxValues.
struct WriteItem {
    const char* name;
    const char* arguments;  // for the help text
    // Counted in RunWrite after units are stripped. A count outside minValues..maxValues prints
    // the item's name and arguments and exits 2, before the port is opened, so each run function
    // can index up to minValues - 1 without checking.
    std::size_t minValues;
    std::size_t maxValues;
    // The unit `read` prints behind the values, accepted behind each value or as a word of its
    // own; empty when none.
    std::string_view unit;
    // Sends the write and checks it; prints what it did. Returns the exit status.
    int (*run)(ModuleLink& link, const std::vector<std::string>& values, const Report& report,
               std::ostream& err);
};

// A switch's state under its name, for --json.
std::vector<ShownValue> SwitchState(std::string_view key, bool on) {
    // Builds one value with the text "on" or "off" under `key`. It stands for a command the module
    // only acknowledges, so nothing is read back for it.
    return {{key, "cli", key, "", std::string(on ? "on" : "off")}};
}

// The answer to `request` as `read` shows it.
std::vector<ShownValue> ReadBackOf(std::uint8_t request, const Outcome& back) {
    // ShownValuesOf decodes the raw answer of `back` as the answer to `request`, the same way the
    // read verb lays it out.
    return ShownValuesOf(request, back.view());
}

// Joins the shown texts with single spaces; an empty list gives an empty string. Differs uses it
// to print both sides of a clock mismatch.
std::string ValuesText(const std::vector<ShownValue>& values) {
    std::string text;
    for (const ShownValue& v : values)
        text += (text.empty() ? "" : " ") + common::ShownText(v.value).toStdString();
    return text;
}

// Exits 2 with the "qorbms write:" prefix. Every caller returns here before any request is sent,
// or, as in WriteKb, before anything is written.
int Usage(std::ostream& err, const Message& text) {
    err << "qorbms write: " << text.shown() << "\n";
    return kExitUsage;
}

// Used when the module acknowledged the write but the read-back does not match it. The message
// names the item and both values, and the exit is kExitRefused rather than a link failure.
int Differs(std::ostream& err, const Message& what, const Message& wrote, const Message& read) {
    err << "qorbms: "
        << Message(QOR_TEXT("cli", "模块没有接受%1：写入 %2，读回 %3"), {what, wrote, read}).shown()
        << "\n";
    return kExitRefused;
}

// A command without payload whose acknowledgement is all the module says.
int Acknowledged(ModuleLink& link, std::uint8_t code, const Report& report, std::ostream& err,
                 const std::vector<ShownValue>& written) {
    // The acknowledgement is the only check, so report.done gets no read-back, and text output is
    // the single done word.
    const Outcome o = link.command(code);
    if (!o.ok()) return Fail(err, o);
    return report.done(written);
}

// Only the exact lowercase words match; "ON", "1" or "yes" give nullopt, which the callers turn
// into a usage error.
std::optional<bool> OnOff(const std::string& text) {
    if (text == "on") return true;
    if (text == "off") return false;
    return std::nullopt;
}

// v always holds two words here, because the item's count is 2..2. For example, "discharge on"
// selects kDischargeOn and reports discharge=on.
int WriteSwitch(ModuleLink& link, const std::vector<std::string>& v, const Report& report,
                std::ostream& err) {
    const std::optional<bool> on = OnOff(v[1]);
    if (!on || (v[0] != "charge" && v[0] != "discharge"))
        return Usage(err, "switch charge|discharge on|off");
    namespace c = protocol::code;
    const std::uint8_t code = v[0] == "charge" ? (*on ? c::kChargeOn : c::kChargeOff)
                                               : (*on ? c::kDischargeOn : c::kDischargeOff);
    return Acknowledged(link, code, report, err,
                        SwitchState(v[0] == "charge" ? "charge" : "discharge", *on));
}

int WriteChargeLimit(ModuleLink& link, const std::vector<std::string>& v, const Report& report,
                     std::ostream& err) {
    const std::optional<bool> on = OnOff(v[0]);
    if (!on) return Usage(err, "charge-limit on|off");
    return Acknowledged(link,
                        *on ? protocol::code::kCurrentLimitOn : protocol::code::kCurrentLimitOff,
                        report, err, SwitchState("chargeLimit", *on));
}

int WriteBuzzer(ModuleLink& link, const std::vector<std::string>& v, const Report& report,
                std::ostream& err) {
    const std::optional<bool> on = OnOff(v[0]);
    if (!on) return Usage(err, "buzzer on|off");
    return Acknowledged(link, *on ? protocol::code::kBuzzerOn : protocol::code::kBuzzerOff, report,
                        err, SwitchState("buzzer", *on));
}

// "YYYY-MM-DD HH:MM:SS" or now, and the weekday where one is given (as `read clock` prints
// it); without one the date's own.
int WriteClock(ModuleLink& link, const std::vector<std::string>& v, const Report& report,
               std::ostream& err) {
    // A second word, when present, is passed as the weekday; without one ReadClockText picks the
    // date's own weekday.
    const std::optional<protocol::ClockBlock> wanted = bms::ReadClockText(
        QString::fromStdString(v[0]), v.size() > 1 ? QString::fromStdString(v[1]) : QString());
    if (!wanted) return Usage(err, "clock now|\"YYYY-MM-DD HH:MM:SS\" [WEEKDAY 1..7]");
    const QDateTime wantedTime = TimeOf(*wanted);
    const Outcome ack =
        link.request(protocol::code::kSetClock, protocol::EncodeClockBlock(*wanted));
    if (!ack.ok()) return Fail(err, ack);
    // Taken after the acknowledgement, so that the time the module spent setting its clock is not
    // counted as drift.
    const QDateTime sentAt = QDateTime::currentDateTime();
    const Outcome back = link.command(protocol::code::kReadClock);
    if (!back.ok()) return Fail(err, back);
    const auto read = DecodeAnswer(protocol::kClockAnswer, back);
    // The module's clock went on ticking since it was set; on the same day it keeps the
    // weekday it was given.
    const QDateTime expected = wantedTime.addSecs(sentAt.secsTo(QDateTime::currentDateTime()));
    const QDateTime shown = TimeOf(read.value);
    const std::vector<ShownValue> written = protocol::ShowAll(bms::ClockDescriptions(), *wanted);
    const std::vector<ShownValue> readBack = ReadBackOf(protocol::code::kReadClock, back);
    // The weekday is compared only when the shown date is still the wanted date. If the clock
    // crossed midnight between the write and the read, the module's weekday has moved on, so it is
    // not checked.
    const bool sameDay = shown.isValid() && shown.date() == wantedTime.date();
    if (!read.complete() || !shown.isValid() || std::abs(expected.secsTo(shown)) > 2 ||
        (sameDay && read.value.weekday != wanted->weekday))
        return Differs(err, Message(QOR_TEXT("cli", "时钟")), ValuesText(written),
                       ValuesText(readBack));
    return report.done(written, readBack);
}

// A .kb file as the window sends it after loading it: the values of the module's layout, the
// file's temperature K 1 for all eight inputs.
// The serial number the module reports, as text; empty when it does not say.
QString ModuleSerialText(ModuleLink& link) {
    // A failed read yields an empty text, which SaveKbBackup then receives as the serial for the
    // backup's name or place.
    const Reading<serial_numbers::SerialField> r = link.read(serial_numbers::kSerialNumberAnswer);
    return r.ok() ? serial_numbers::SerialNumberText(r.value()) : QString();
}

// Order matters. It reads the file first, then the module's current block, whose form tells how
// the file must be parsed. It saves that block as a backup and writes only after the backup
// succeeded. A backup failure therefore exits kExitLocalWrite with the module untouched.
int WriteKb(ModuleLink& link, const std::vector<std::string>& v, const Report& report,
            std::ostream& err) {
    const common::FileRead file =
        common::ReadFileBounded(QString::fromStdString(v[0]), bms::kCalibrationFileLimit);
    if (!file) return Usage(err, Message(QOR_TEXT("cli", "无法读取 %1：%2"), {v[0], file.error}));
    const std::optional<QByteArray>& bytes = file.bytes;
    const QString serial = ModuleSerialText(link);
    // The module's answer tells its layout, and its block is kept before it is overwritten.
    const Outcome before = link.command(protocol::code::kReadKb);
    if (!before.ok()) return Fail(err, before);
    const auto present = bms::DecodeKbAnswer(before.view());
    if (!present.complete()) {
        err << "qorbms write: " << Say(QOR_TEXT("cli", "应答中没有校准块")) << "\n";
        return kExitRefused;
    }
    const bms::KbForm form = present.value.form;
    // The file is parsed in the module's form only. A long-form file for a short-form module, or
    // the reverse, is a usage error, and the message names the form the module expects.
    std::optional<bms::KbBlock> block = bms::ParseKbFile(
        std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())), form);
    if (!block)
        return Usage(err,
                     form == bms::KbForm::Long
                         ? Message(QOR_TEXT("cli", "%1 不是长格式校准文件（模块的格式）"), {v[0]})
                         : Message(QOR_TEXT("cli", "%1 不是短格式校准文件（模块的格式）"), {v[0]}));
    const bms::KbBackup backup =
        bms::SaveKbBackup(common::DataPath(QStringLiteral("KB")), serial, present.value.block, form,
                          QDateTime::currentDateTime());
    if (!backup.ok()) {
        err << "qorbms write: "
            << Say(QOR_TEXT("cli", "无法把模块的校准值保存在 %1：%2；什么也没有写入"), backup.path,
                   backup.error)
            << "\n";
        return kExitLocalWrite;
    }
    err << "qorbms write: " << Say(QOR_TEXT("cli", "写入前模块的校准值保存在 %1"), backup.path)
        << "\n";
    block->temperatureK.fill(block->temperatureK[0]);
    // The encoded payload is kept for the comparison below. Both sides are encoded the same way,
    // so any difference in any field, or a changed form, counts as not accepted.
    const std::vector<std::uint8_t> payload = bms::EncodeKbBlock(*block, form);
    const Outcome ack = link.request(protocol::code::kWriteKb, payload);
    if (!ack.ok()) return Fail(err, ack);
    const Outcome back = link.command(protocol::code::kReadKb);
    if (!back.ok()) return Fail(err, back);
    const auto read = bms::DecodeKbAnswer(back.view());
    if (!read.complete() || read.value.form != form ||
        bms::EncodeKbBlock(read.value.block, form) != payload)
        return Differs(err, Message(QOR_TEXT("cli", "校准值")), Message(QOR_TEXT("cli", "该文件")),
                       Message(QOR_TEXT("cli", "其他值")));
    // Described as `read kb`: the block the file gave and the block read back.
    const std::vector<ShownValue> written = protocol::ShowAll(bms::KbDescriptions(form), *block);
    // As text only the done word is printed. JSON also carries the block read back, which equals
    // the written one once the check above passed.
    if (!report.json) return report.done(written);
    return report.done(written, protocol::ShowAll(bms::KbDescriptions(form), read.value.block));
}

// The window's check of typed values failed: its message, exit 2, nothing sent.
template <typename T>
std::optional<int> Refused(const bms::TextsRead<T>& read, std::ostream& err) {
    // Returns nothing when the texts parsed. Otherwise it prints the conversion error for the
    // offending text if one was named, else the reader's own message, and exits 2 before anything
    // is sent.
    if (read.value) return std::nullopt;
    const QString text = read.badText ? bms::ConversionErrorText(*read.badText) : read.message;
    err << "qorbms write: " << text.toStdString() << "\n";
    return kExitUsage;
}

// Requires values.size() >= N; the callers' items fix their count at exactly N, so the indexing
// stays in range.
template <std::size_t N>
std::array<QString, N> Texts(const std::vector<std::string>& values) {
    std::array<QString, N> texts;
    for (std::size_t i = 0; i < N; ++i) texts[i] = QString::fromStdString(values[i]);
    return texts;
}

// Joins the texts with single spaces for a mismatch message, e.g. {"300","500"} gives "300 500".
std::string Join(std::span<const QString> texts) {
    std::string out;
    for (const QString& t : texts) out += (out.empty() ? "" : " ") + t.toStdString();
    return out;
}

// Written and read-back delays are compared as the texts DelayTexts makes of them, not as raw
// numbers, so only a difference visible in those texts counts as a refusal.
int WriteDelays(ModuleLink& link, const std::vector<std::string>& v, const Report& report,
                std::ostream& err) {
    const std::array<QString, 4> texts = Texts<4>(v);
    const auto read = bms::ReadDelayTexts(texts);
    if (const auto status = Refused(read, err)) return *status;
    const Outcome ack =
        link.request(protocol::code::kWriteDelays, bms::EncodeOverCurrentDelays(*read.value));
    if (!ack.ok()) return Fail(err, ack);
    const Outcome back = link.command(protocol::code::kReadDelays);
    if (!back.ok()) return Fail(err, back);
    const auto delays = DecodeAnswer(bms::kOverCurrentDelaysAnswer, back);
    const std::array<QString, 4> wrote = bms::DelayTexts(*read.value);
    const std::array<QString, 4> shown = bms::DelayTexts(delays.value);
    if (!delays.complete() || shown != wrote)
        return Differs(err, Message(QOR_TEXT("cli", "延时")), Join(wrote), Join(shown));
    return report.done(protocol::ShowAll(bms::DelayDescriptions(), *read.value),
                       ReadBackOf(protocol::code::kReadDelays, back));
}

// Same pattern as the delays: the check compares CapacityText of both sides, and " Ah" is added
// only to the mismatch message.
int WriteCapacity(ModuleLink& link, const std::vector<std::string>& v, const Report& report,
                  std::ostream& err) {
    const auto read = bms::ReadCapacityText(QString::fromStdString(v[0]));
    if (const auto status = Refused(read, err)) return *status;
    const Outcome ack =
        link.request(protocol::code::kWriteRatedCapacity, bms::EncodeRatedCapacity(*read.value));
    if (!ack.ok()) return Fail(err, ack);
    const Outcome back = link.command(protocol::code::kReadRatedCapacity);
    if (!back.ok()) return Fail(err, back);
    const auto capacity = DecodeAnswer(bms::kRatedCapacityAnswer, back);
    const QString wrote = bms::CapacityText(*read.value);
    const QString shown = bms::CapacityText(capacity.value);
    if (!capacity.complete() || shown != wrote)
        return Differs(err, Message(QOR_TEXT("cli", "额定容量")), wrote + QStringLiteral(" Ah"),
                       shown + QStringLiteral(" Ah"));
    return report.done(protocol::ShowAll(bms::CapacityDescriptions(), *read.value),
                       ReadBackOf(protocol::code::kReadRatedCapacity, back));
}

int WriteSerial(ModuleLink& link, const std::vector<std::string>& v, const Report& report,
                std::ostream& err) {
    // As the window: the one-character text "0" sends nothing.
    if (v[0] == "0") return Usage(err, Message(QOR_TEXT("cli", "序列号 \"0\" 不会写入")));
    // The length limit is checked on GBK bytes, not characters: each Chinese character takes two
    // bytes here, so at most nine fit alongside one ASCII byte.
    const QByteArray gbk = common::ToGbk(QString::fromStdString(v[0]));
    // The module's field holds 19 bytes and a zero: a longer text is refused, not cut.
    if (gbk.size() >= static_cast<qsizetype>(serial_numbers::kSerialFieldSize))
        return Usage(
            err, Message(QOR_TEXT("cli", "序列号在 GBK 中有 %1 字节；最多 19 字节"), {gbk.size()}));
    const std::string_view text(gbk.constData(), static_cast<std::size_t>(gbk.size()));
    const serial_numbers::SerialField field = serial_numbers::EncodeSerialField(text);
    const Outcome ack = link.request(protocol::code::kWriteSerial, field);
    if (!ack.ok()) return Fail(err, ack);
    const Outcome back = link.command(protocol::code::kReadSerial);
    if (!back.ok()) return Fail(err, back);
    // Both sides go through SerialFieldText of a whole field. An incomplete read-back gives an
    // empty text, which differs from any non-empty serial that was written.
    const std::string wrote = serial_numbers::SerialFieldText(field);
    const auto readBack = DecodeAnswer(serial_numbers::kSerialNumberAnswer, back);
    const std::string shown =
        readBack.complete() ? serial_numbers::SerialFieldText(readBack.value) : std::string();
    // The serial texts are GBK bytes; they are converted to UTF-8 only for the mismatch message.
    const auto utf8 = [](const std::string& bytes) {
        return common::FromGbk(QByteArray::fromStdString(bytes)).toStdString();
    };
    if (shown != wrote)
        return Differs(err, Message(QOR_TEXT("cli", "序列号")), utf8(wrote), utf8(shown));
    return report.done(protocol::ShowAll(serial_numbers::SerialNumberDescriptions(), field),
                       ReadBackOf(protocol::code::kReadSerial, back));
}

// The range a value of the command line must lie in; the window keeps its own parsing.
struct ValueRange {
    // min > max marks a value that is not range-checked at all, as EXIT-REASON's {1, 0} below.
    const char* name;
    qint64 min;
    qint64 max;
};
// An upper bound equal to the largest qint32 means "no upper limit". The message then reads "min
// or above" instead of "min..max".
constexpr qint64 kNoLimit = std::numeric_limits<qint32>::max();

// Exit 2 with the value's name when one lies outside its range (unchecked when the range is
// empty); nothing when all are inside.
template <std::size_t N>
std::optional<int> OutOfRange(const std::array<std::int32_t, N>& values,
                              const std::array<ValueRange, N>& ranges, std::ostream& err) {
    // Only the first value outside its range is reported. For example, SOC 101 gives "SOC must be
    // 0..100, not 101" and exit 2, and nothing is sent.
    for (std::size_t i = 0; i < N; ++i) {
        const ValueRange& r = ranges[i];
        if (r.min > r.max || (values[i] >= r.min && values[i] <= r.max)) continue;
        const Message range = r.max == kNoLimit
                                  ? Message(QOR_TEXT("cli", "%1 或以上"), {r.min})
                                  : Message(std::to_string(r.min) + ".." + std::to_string(r.max));
        return Usage(
            err, Message(QOR_TEXT("cli", "%1 必须是 %2，而不是 %3"), {r.name, range, values[i]}));
    }
    return std::nullopt;
}

int WriteLifeCounters(ModuleLink& link, const std::vector<std::string>& v, const Report& report,
                      std::ostream& err) {
    const std::array<QString, 4> texts = Texts<4>(v);
    const auto read = bms::ReadLifeTexts(texts);
    if (const auto status = Refused(read, err)) return *status;
    // SOC and retention are percentages; discharges and Ah only count up.
    if (const auto status = OutOfRange(*bms::ReadIntegerTexts<4>(texts).value,
                                       std::array<ValueRange, 4>{{{"SOC", 0, 100},
                                                                  {"RETENTION", 0, 100},
                                                                  {"DISCHARGES", 0, kNoLimit},
                                                                  {"TOTAL-AH", 0, kNoLimit}}},
                                       err))
        return *status;
    const Outcome ack =
        link.request(protocol::code::kWriteLife, bms::EncodeLifeCounters(*read.value));
    if (!ack.ok()) return Fail(err, ack);
    // The module is not read back for these counters. The report lists each field of
    // LifeCounterFields under its own name, with the value that was sent.
    std::vector<ShownValue> written;
    for (const protocol::Field<bms::LifeCounters>& f : bms::LifeCounterFields())
        written.push_back({f.name, "cli", f.name, "", f.access.get(*read.value)});
    return report.done(written);
}

int WriteHistoryCounters(ModuleLink& link, const std::vector<std::string>& v, const Report& report,
                         std::ostream& err) {
    const std::array<QString, 4> texts = Texts<4>(v);
    const auto read = bms::ReadIntegerTexts<4>(texts);
    if (const auto status = Refused(read, err)) return *status;
    // Minutes and runs only count up; the last exit's reason is a code of any value.
    if (const auto status = OutOfRange(*read.value,
                                       std::array<ValueRange, 4>{{{"RUNNING-MINUTES", 0, kNoLimit},
                                                                  {"RUN-MINUTES", 0, kNoLimit},
                                                                  {"RUNS", 0, kNoLimit},
                                                                  {"EXIT-REASON", 1, 0}}},
                                       err))
        return *status;
    // Like the life counters, this write has no read-back, so only the module's acknowledgement
    // confirms it.
    const Outcome ack =
        link.request(protocol::code::kWriteRunHistory, bms::EncodeRunHistory(*read.value));
    if (!ack.ok()) return Fail(err, ack);
    return report.done(protocol::ShowAll(bms::RunHistoryDescriptions(), *read.value));
}

// The table order is the order the help lists the items in. The unit column is what WithoutUnits
// strips from the values, so text copied from `read` output can be passed back unchanged.
constexpr WriteItem kWriteItems[] = {
    {"serial", "TEXT (19 bytes at most)", 1, 1, "", &WriteSerial},
    {"delays", "C1 C2 D1 D2 (ms: 1C, 2C charge, 1C, 2C discharge; \"300ms\" or \"300\")", 4, 4,
     "【mS】", &WriteDelays},
    {"capacity", "AH (100..200; \"150Ah\" or \"150\")", 1, 1, "【AH】", &WriteCapacity},
    {"life-counters", "SOC% RETENTION% DISCHARGES TOTAL-AH", 4, 4, "", &WriteLifeCounters},
    {"history-counters",
     "RUNNING-MINUTES RUN-MINUTES RUNS EXIT-REASON (the codes of read "
     "exit-history)",
     4, 4, "", &WriteHistoryCounters},
    {"clock", "now|\"YYYY-MM-DD HH:MM:SS\" [WEEKDAY 1..7, default: the date's]", 1, 2, "",
     &WriteClock},
    {"kb", "FILE.kb (as read kb -o writes it)", 1, 1, "", &WriteKb},
    {"switch", "charge|discharge on|off", 2, 2, "", &WriteSwitch},
    {"charge-limit", "on|off", 1, 1, "", &WriteChargeLimit},
    {"buzzer", "on|off", 1, 1, "", &WriteBuzzer},
};

struct WriteArgs {
    LinkOptions link;
    std::string what;
    std::vector<std::string> values;
};

// The help for WHAT is built from kWriteItems, so it lists one line per item with its arguments.
// CLI::IsMember rejects any other name during parsing.
void ConfigureWrite(CLI::App& app, WriteArgs& a) {
    app.description(QOR_TRANSLATE_NOOP("cli", "向模块写入一项设置，模块允许时读回。"));
    std::vector<std::string> names;
    // Told in the run's language, which is set before the parser is made.
    std::string description = common::Tr(QOR_TEXT("cli", "写入什么：")).toStdString();
    for (const WriteItem& item : kWriteItems) {
        names.emplace_back(item.name);
        description += std::string("\n  ") + item.name + " " + item.arguments;
    }
    app.add_option("what", a.what, description)->required()->check(CLI::IsMember(names));
    app.add_option("values", a.values, QOR_TRANSLATE_NOOP("cli", "值"))->required();
    AddLinkOptions(app, a.link);
}

}  // namespace

void DescribeWrite(CLI::App& app) {
    // Static because CLI11 binds each option to the variable given, which must outlive the app
    // that describes the verb.
    static WriteArgs values;
    ConfigureWrite(app, values);
}

int RunWrite(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "write"};
    WriteArgs a;
    ConfigureWrite(app, a);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    UseLanguage(a.link.lang, a.link.dataDir);
    // The lookup cannot miss: parsing already refused any WHAT that is not in kWriteItems.
    const WriteItem* item = nullptr;
    for (const WriteItem& w : kWriteItems)
        if (a.what == w.name) item = &w;
    // What `read` printed goes back as it is: the unit behind a value or as a word of its own.
    std::vector<std::string> values;
    // Strips the item's unit whether it is attached to a value or stands as its own word, so
    // "300ms" and "300 ms" both give "300".
    for (const QString& value : common::WithoutUnits(a.values, item->unit))
        values.push_back(value.toStdString());
    if (values.size() < item->minValues || values.size() > item->maxValues)
        return Usage(err, std::string(item->name) + " " + item->arguments);

    // The link is made only after every usage check, so a bad command line never opens the port.
    ModuleLink link(ResolveLink(a.link));
    if (const auto status = Connect(link, err)) return *status;
    return item->run(link, values, Report{out, a.link.json}, err);
}

}  // namespace qor::cli
