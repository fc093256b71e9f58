// A snapshot folder read into the report's model: both formats of snapshot.json, missing and
// broken files, the record files summed up, the parameter groups and golden differences.
// The folders are written here from the real encoders: format 2 as `snapshot` writes it (the
// described values), format 1 as it used to (the raw fields under the field tables' names),
// the record files through the record logs and their CSV writer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "bms/adc_readings.h"
#include "bms/device_blocks.h"
#include "bms/kb_block.h"
#include "bms/run_history.h"
#include "bms/system_control_texts.h"
#include "common/ordered_json.h"
#include "common/text_codec.h"
#include "protocol/clock_block.h"
#include "records/record_csv.h"
#include "records/record_texts.h"
#include "serial_numbers/serial_values.h"
#include "service/parameter_groups.h"
#include "service/snapshot_report.h"
#include "support/test_files.h"
#include "telemetry/telemetry_fields.h"

namespace qor::test {
namespace {

using service::ItemState;

// The module's values every snapshot of these tests holds.
struct ModuleValues {
    // Default-constructed here. The constructor then sets the sixteen cell voltages, the current
    // and one alarm bit, which the cases read back as V16 3315 and I -12000.
    telemetry::ModuleTelemetry telemetry;
    bms::ParameterValues parameters{};
    bms::KbBlock kb;
    // The first case expects the version item's buildDate as "2024.05.20" from the fourth to sixth
    // values. The second case expects minor "4". The two trailing {} leave the text arrays zeroed
    // until the constructor copies the hardware text in.
    bms::VersionBlock version{1, 4, 7, 2024, 5, 20, {}, {}};
    // Both formats are expected to show the clock item's time as "2026-03-09 08:07:06". The third
    // value, 2, has no place in that text.
    protocol::ClockBlock clock{2026, 3, 2, 9, 8, 7, 6};
    // The cases expect charge1CMs "15000" and discharge2CMs "400". The first and last of these
    // values each come out a hundredfold in the shown form, whether described here (format 2) or
    // converted from raw fields (format 1).
    bms::OverCurrentDelays delays{150, 3, 600, 4};
    // Shown as ratedCapacityAh 100, a thousandth of the stored value. The broken-item case
    // searches for exactly that "100" in the indented format-2 text.
    bms::RatedCapacity capacity{100000};
    // Format 1 writes ExitReasonText(2) as lastExitReasonText, the text for this block's last
    // value.
    bms::RunHistory runs{5230, 17, 42, 2};
    // Copied into a fixed SerialField by SerialOf. Both formats are expected to show it back
    // unchanged as serialNumber.
    std::string serial = "QOR3U48100-0001";

    // Cells get 3300..3315 mV, so V16 reads 3315. Parameter i holds 1000 + i, so P1 is 1000 and
    // P48 (index 47) is 1047.
    ModuleValues() {
        for (std::size_t i = 0; i < 16; ++i) telemetry.V[i] = std::uint16_t(3300 + i);
        telemetry.I = -12000;
        telemetry.Alarm = 1u << 2;
        for (std::size_t i = 0; i < parameters.size(); ++i) parameters[i] = std::int32_t(1000 + i);
        kb.charge.k = 10020;
        kb.charge.b = -3;
        // No terminator is copied. The bytes after "HW-2.1" stay zero from the version's {}
        // initialiser, which ends the text.
        const std::string hw = "HW-2.1";
        std::copy(hw.begin(), hw.end(), version.hardware.begin());
    }
};

// Builds a format-2 item: the rows' described values as ShowAll gives them, inserted into an
// order-keeping JSON object.
template <typename Record, typename Rows>
common::OrderedJson Described(Rows rows, const Record& r) {
    common::OrderedJson o;
    o.insert(protocol::ShowAll(rows, r));
    return o;
}

// Builds a format-1 item: each table field's name paired with its raw integer from access.get, in
// table order.
template <typename Record>
common::OrderedJson RawFields(std::span<const protocol::Field<Record>> rows, const Record& r) {
    common::OrderedJson o;
    for (const protocol::Field<Record>& f : rows)
        o.insert(QString::fromUtf8(f.name.data(), qsizetype(f.name.size())),
                 qint64(f.access.get(r)));
    return o;
}

// The field starts zeroed, so the bytes after the text stay zero.
serial_numbers::SerialField SerialOf(const std::string& text) {
    serial_numbers::SerialField field{};
    std::copy(text.begin(), text.end(), field.begin());
    return field;
}

// snapshot.json of format 2: what `qorbms snapshot` writes.
QByteArray Format2(const ModuleValues& m) {
    // OrderedJson keeps insertion order. The indented text therefore has a fixed layout, and the
    // replace() calls in the tests below search it verbatim.
    common::OrderedJson s;
    s.insert(QStringLiteral("format"), 2);
    s.insert(QStringLiteral("tool"), QStringLiteral("qorbms 1.0.2"));
    s.insert(QStringLiteral("host"), QStringLiteral("desk"));
    s.insert(QStringLiteral("startedAt"), QStringLiteral("2026-03-02T09:08:07.000"));
    s.insert(QStringLiteral("telemetry"),
             Described(telemetry::TelemetryDescriptions(), m.telemetry));
    s.insert(QStringLiteral("params"), Described(bms::ParameterDescriptions(), m.parameters));
    s.insert(QStringLiteral("kb"), Described(bms::KbDescriptions(bms::KbForm::Long), m.kb));
    s.insert(QStringLiteral("version"), Described(bms::VersionDescriptions(true), m.version));
    common::OrderedJson clock = Described(bms::ClockDescriptions(), m.clock);
    // A key the clock table does not describe, added to the item; the first case reads it back as
    // "3".
    clock.insert(QStringLiteral("driftSeconds"), 3);
    s.insert(QStringLiteral("clock"), clock);
    s.insert(QStringLiteral("delays"), Described(bms::DelayDescriptions(), m.delays));
    s.insert(QStringLiteral("capacity"), Described(bms::CapacityDescriptions(), m.capacity));
    // A default AdcCounts, so the adc item is present in format 2 though its counts are all zero.
    s.insert(QStringLiteral("adc"), Described(bms::AdcDescriptions(), bms::AdcCounts{}));
    s.insert(QStringLiteral("serial"),
             Described(serial_numbers::SerialNumberDescriptions(), SerialOf(m.serial)));
    s.insert(QStringLiteral("exit-history"), Described(bms::RunHistoryDescriptions(), m.runs));
    // The history item names its record file, not its data. The hostile test swaps this "file"
    // value for other paths.
    s.insert(QStringLiteral("history"),
             common::OrderedJson()
                 .insert(QStringLiteral("file"), QStringLiteral("history.csv"))
                 .insert(QStringLiteral("records"), 3));
    // The indentation matters: the broken-item case matches "\"capacity\": {\n
    // \"ratedCapacityAh\": 100\n    }" character for character.
    return s.indented();
}

// snapshot.json without "format": each answer's wire fields under the field tables' names
// and the texts the decoders added (hardware, function, serialNumber, lastExitReasonText).
QByteArray Format1(const ModuleValues& m) {
    // QJsonObject sorts its keys itself, and no "format" key is written. The reader must tell this
    // format by that absence alone.
    QJsonObject s;
    s.insert(QStringLiteral("tool"), QStringLiteral("qorbms 1.0.0"));
    QJsonObject t;
    const auto fields = telemetry::TelemetryFields();
    for (std::size_t i = 0; i < fields.size(); ++i)
        t.insert(QString::fromUtf8(fields[i].name.data()),
                 qint64(telemetry::TelemetryValue(m.telemetry, i)));
    s.insert(QStringLiteral("telemetry"), t);
    // Turns an OrderedJson into a QJsonObject by round-tripping its compact text, so RawFields
    // serves both formats.
    const auto json = [](const common::OrderedJson& o) {
        return QJsonDocument::fromJson(o.compact()).object();
    };
    s.insert(QStringLiteral("params"),
             json(RawFields<bms::ParameterValues>(bms::ParameterFields(), m.parameters)));
    s.insert(QStringLiteral("kb"), json(RawFields(bms::KbFields(bms::KbForm::Long), m.kb)));
    QJsonObject version = json(RawFields(bms::VersionFields(), m.version));
    // Format 1 carried the decoded texts beside the raw fields. The hardware text is written here
    // as the decoder gave it, not from the zero-padded array.
    version.insert(QStringLiteral("hardware"), QStringLiteral("HW-2.1"));
    version.insert(QStringLiteral("function"), QString());
    s.insert(QStringLiteral("version"), version);
    QJsonObject clock = json(RawFields(protocol::ClockBlockFields(), m.clock));
    clock.insert(QStringLiteral("driftSeconds"), 3);
    s.insert(QStringLiteral("clock"), clock);
    s.insert(QStringLiteral("delays"), json(RawFields(bms::OverCurrentDelayFields(), m.delays)));
    s.insert(QStringLiteral("capacity"), json(RawFields(bms::RatedCapacityFields(), m.capacity)));
    s.insert(QStringLiteral("serial"),
             QJsonObject{{"serialNumber", QString::fromStdString(m.serial)}});
    QJsonObject runs = json(RawFields(bms::RunHistoryFields(), m.runs));
    runs.insert(QStringLiteral("lastExitReasonText"),
                QString::fromUtf8(bms::ExitReasonText(2).data()));
    s.insert(QStringLiteral("exit-history"), runs);
    // An object holding only a "missing" reason. The second case expects the adc item to come out
    // as Missing, not Broken.
    s.insert(QStringLiteral("adc"), QJsonObject{{"missing", QStringLiteral("no answer")}});
    return QJsonDocument(s).toJson();
}

records::HistoryRecord Episode(int day, std::uint32_t protection, std::uint32_t fault) {
    // One protection/fault episode from 10:00 to 11:00 of the given day. The day is passed
    // unchecked, so day 40 yields a stamp that is no date.
    records::HistoryRecord r;
    r.start = {2026, 2, 0, std::uint8_t(day), 10, 0, 0};
    r.end = {2026, 2, 0, std::uint8_t(day), 11, 0, 0};
    r.protection = protection;
    r.fault = fault;
    return r;
}

void WriteHistory(const QString& dir, const std::vector<records::HistoryRecord>& episodes) {
    records::HistoryLog log;
    // Rows are sized first and filled with 1-based row numbers (i + 1). The long form keeps both
    // the protection and fault masks.
    log.setRowCount(episodes.size());
    for (std::size_t i = 0; i < episodes.size(); ++i)
        log.put(i + 1, {episodes[i], records::HistoryForm::Long});
    // An ASSERT in a void helper returns only from the helper, so the calling test runs on.
    ASSERT_EQ(records::SaveRecordCsv(dir + "/history.csv", log), records::CsvSaveResult::Written);
}

void WriteAutoSaved(const QString& dir, std::size_t count) {
    records::AutoRecordLog log;
    log.setRowCount(count);
    for (std::size_t i = 0; i < count; ++i) {
        records::AutoRecord r;
        // Row i is stamped at hour i % 24 of the same day. The trend test below expects 3600 s
        // between the first two samples.
        r.stamp = {2026, 3, 0, 1, std::uint8_t(i % 24), 0, 0};
        // Row i carries 1000·i as current, 52000 as voltage and cells 3200+i..3215+i. For row 2
        // the trends expect cellMin 3202 and cellMax 3217, and for row 3 a current of 3.0 A.
        r.current = std::int32_t(1000 * i);
        r.voltage = 52000;
        for (std::size_t c = 0; c < 16; ++c) r.cells[c] = std::uint16_t(3200 + c + i);
        r.temperature = 20;
        log.put(i + 1, r);
    }
    ASSERT_EQ(records::SaveRecordCsv(dir + "/auto-saved.csv", log),
              records::CsvSaveResult::Written);
}

std::string Text(const protocol::ShownValue* v) {
    // A missing value compares as "(none)", so a lookup that finds nothing fails with readable
    // text instead of crashing.
    if (!v) return "(none)";
    if (const auto* n = std::get_if<std::int64_t>(&v->value)) return std::to_string(*n);
    return std::get<std::string>(v->value);
}

TEST(SnapshotReport, readsEachItemOfEitherFormatOrSaysWhyItIsNotThere) {
    const ModuleValues m;
    // A complete folder: snapshot.json, three history episodes, five auto-saved rows and a trace
    // file.
    const auto full = [&](const QString& dir, const QByteArray& json) {
        WriteBytes(dir + "/snapshot.json", json);
        WriteHistory(dir, {Episode(1, 1, 0), Episode(2, 4, 0), Episode(3, 0, 0)});
        WriteAutoSaved(dir, 5);
        WriteBytes(dir + "/trace.txt", "tx 00\nrx 00\n");
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        std::map<std::string, ItemState> states;
        std::map<std::pair<std::string, std::string>, std::string> values;
    } cases[] = {
        {"format 2, complete",
         [&](const QString& d) { full(d, Format2(m)); },
         {{"snapshot.json", ItemState::Present},
          {"delays", ItemState::Present},
          {"history", ItemState::Present},
          {"auto-saved", ItemState::Present},
          {"trace", ItemState::Present}},
         {{{"delays", "charge1CMs"}, "15000"},
          {{"capacity", "ratedCapacityAh"}, "100"},
          {{"version", "buildDate"}, "2024.05.20"},
          {{"version", "hardware"}, "HW-2.1"},
          {{"clock", "time"}, "2026-03-09 08:07:06"},
          {{"clock", "driftSeconds"}, "3"},
          {{"serial", "serialNumber"}, "QOR3U48100-0001"},
          {{"params", "P48"}, "1047"},
          {{"kb", "ChargeB"}, "-3"},
          {{"telemetry", "I"}, "-12000"},
          {{"snapshot.json", "host"}, "desk"}}},
        {"format 1: the raw fields, shown as format 2 shows them",
         [&](const QString& d) { full(d, Format1(m)); },
         {{"snapshot.json", ItemState::Present}, {"adc", ItemState::Missing}},
         {{{"delays", "charge1CMs"}, "15000"},
          {{"delays", "discharge2CMs"}, "400"},
          {{"capacity", "ratedCapacityAh"}, "100"},
          {{"version", "buildDate"}, "2024.05.20"},
          {{"version", "minor"}, "4"},
          {{"clock", "time"}, "2026-03-09 08:07:06"},
          {{"exit-history", "lastExitReasonText"}, std::string(bms::ExitReasonText(2))},
          {{"params", "P1"}, "1000"},
          {{"kb", "ChargeK"}, "10020"},
          {{"telemetry", "V16"}, "3315"}}},
        {"record files and trace missing",
         [&](const QString& d) { WriteBytes(d + "/snapshot.json", Format2(m)); },
         {{"history", ItemState::Missing},
          {"auto-saved", ItemState::Missing},
          {"trace", ItemState::Missing},
          {"params", ItemState::Present}},
         {}},
        {"snapshot.json broken, the record files read",
         [&](const QString& d) { full(d, "{\"format\": 2, \"telemetry\": {"); },
         {{"snapshot.json", ItemState::Broken},
          {"telemetry", ItemState::Missing},
          {"history", ItemState::Present},
          {"auto-saved", ItemState::Present}},
         {}},
        {"a CSV that is not a record file, an item that is not an object",
         [&](const QString& d) {
             // Replacing the capacity object with the number 7 leaves the JSON valid but makes
             // that item not an object, which the reader must mark Broken on its own.
             QByteArray json = Format2(m);
             json.replace("\"capacity\": {\n        \"ratedCapacityAh\": 100\n    }",
                          "\"capacity\": 7");
             full(d, json);
             // Written after full(), so it replaces the real history.csv with a CSV whose columns
             // are no record file's.
             WriteBytes(d + "/history.csv", "a,b,c\r\n1,2,3\r\n");
         },
         {{"history", ItemState::Broken},
          {"capacity", ItemState::Broken},
          {"auto-saved", ItemState::Present}},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets an empty folder of its own, so files from one case never reach the next.
        const QString dir = FreshQDir("snapshot");
        c.make(dir);
        const auto report = service::ReadSnapshotFolder(dir);
        // Every case has a snapshot.json or record files, so each must yield a report, even when
        // snapshot.json is broken.
        ASSERT_TRUE(report.has_value());
        for (const auto& [name, state] : c.states) {
            const service::ReportItem* item = report->item(name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_EQ(item->state, state) << name << ": " << item->reason.shown().toStdString();
            // Whatever is not Present must say why, because the report shows that reason.
            if (state != ItemState::Present) {
                EXPECT_FALSE(item->reason.empty()) << name;
            }
        }
        for (const auto& [where, value] : c.values)
            EXPECT_EQ(Text(report->value(where.first, where.second)), value)
                << where.first << "." << where.second;
        std::set<std::string> problems;
        for (const service::ReportItem* i : report->problems()) problems.insert(i->name);
        // Without snapshot.json its items are one problem, not ten.
        const bool perItem = report->snapshotFile.present();
        for (const auto& [name, state] : c.states) {
            const bool inJson = std::ranges::find(service::kSnapshotItems, name) !=
                                std::end(service::kSnapshotItems);
            // In the third case history is Missing and snapshot.json is present, so told is true
            // and history must appear exactly once among the problems.
            const bool told = state != ItemState::Present && (perItem || !inJson);
            EXPECT_EQ(problems.count(name), told ? 1u : 0u) << name;
        }
    }
}

// Every file of the folder is a regular file inside it, also after its links are followed: a
// FIFO never holds the report, a link to a device is not read, and an item naming a file
// outside the folder is refused with the same words whether that file exists or not.
TEST(SnapshotReport, filesOutsideTheFolderOrNotRegularAreRefusedUnread) {
    const ModuleValues m;
    const QString base = FreshQDir("snapshot-hostile");
    const QString outside = base + "/outside";
    // The outside folder holds a genuine record file, so a refusal below cannot come from
    // unreadable content.
    QDir().mkpath(outside);
    WriteHistory(outside, {Episode(1, 1, 0)});  // a real record file, outside the folder
    const auto link = [](const QString& target, const QString& at) {
        // symlink returns 0 on success. The ASSERT returns only from this lambda on failure.
        ASSERT_EQ(
            ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0);
    };
    const auto fifo = [](const QString& at) {
        // Opening a FIFO for reading waits for a writer. Reading one would stall the test, so each
        // FIFO case also checks that the reader does not block.
        ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
    };
    const auto naming = [&m](const QString& d, const QString& file) {
        QByteArray json = Format2(m);
        // The match relies on Format2's spelling of the history entry, so only the named file
        // changes.
        json.replace("\"file\": \"history.csv\"", "\"file\": \"" + file.toUtf8() + "\"");
        WriteBytes(d + "/snapshot.json", json);
    };
    const struct {
        const char* name;
        std::function<void(const QString&)> make;
        std::map<std::string, ItemState> states;
    } cases[] = {
        {"snapshot.json a FIFO",
         [&](const QString& d) { fifo(d + "/snapshot.json"); },
         {{"snapshot.json", ItemState::Broken}, {"telemetry", ItemState::Missing}}},
        {"snapshot.json a link to /dev/zero",
         [&](const QString& d) { link("/dev/zero", d + "/snapshot.json"); },
         {{"snapshot.json", ItemState::Broken}}},
        {"history.csv a link to /dev/zero, trace.txt a FIFO",
         [&](const QString& d) {
             WriteBytes(d + "/snapshot.json", Format2(m));
             link("/dev/zero", d + "/history.csv");
             fifo(d + "/trace.txt");
         },
         {{"snapshot.json", ItemState::Present},
          {"history", ItemState::Broken},
          {"trace", ItemState::Broken}}},
        {"an item naming ../../../../etc/shadow",
         [&](const QString& d) { naming(d, "../../../../etc/shadow"); },
         {{"history", ItemState::Broken}}},
        {"an item naming an absolute path",
         [&](const QString& d) { naming(d, outside + "/history.csv"); },
         {{"history", ItemState::Broken}}},
        {"an item naming a record file beside the folder",
         [&](const QString& d) { naming(d, "../outside/history.csv"); },
         {{"history", ItemState::Broken}}},
        {"history.csv a link to a record file outside",
         [&](const QString& d) {
             WriteBytes(d + "/snapshot.json", Format2(m));
             link(outside + "/history.csv", d + "/history.csv");
         },
         {{"history", ItemState::Broken}}},
        {"a folder inside linking outside",
         [&](const QString& d) {
             naming(d, "records/history.csv");
             link(outside, d + "/records");
         },
         {{"history", ItemState::Broken}}},
        {"a link inside the folder to a file inside",
         [&](const QString& d) {
             naming(d, "records/history.csv");
             QDir().mkpath(d + "/kept");
             WriteHistory(d + "/kept", {Episode(1, 1, 0)});
             // A relative link target resolves against the link's own folder, so records points at
             // d/kept, inside the folder, and history is expected Present.
             link("kept", d + "/records");
         },
         {{"history", ItemState::Present}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString dir = FreshQDir("snapshot-hostile-case");
        c.make(dir);
        const auto report = service::ReadSnapshotFolder(dir);
        ASSERT_TRUE(report.has_value());
        for (const auto& [name, state] : c.states) {
            const service::ReportItem* item = report->item(name);
            ASSERT_NE(item, nullptr) << name;
            EXPECT_EQ(item->state, state) << name << ": " << item->reason.shown().toStdString();
        }
        // Only the accepted case's single episode may be counted. A refused file must add no
        // records, even when it is a valid record file outside.
        EXPECT_EQ(
            report->historySummary.records,
            c.states.count("history") && c.states.at("history") == ItemState::Present ? 1u : 0u);
    }

    // The same refusal whether the file outside exists or not.
    QStringList reasons;
    // One target exists and one does not. Both links must be refused without revealing which.
    for (const QString& target : {outside + "/history.csv", outside + "/no-such.csv"}) {
        const QString dir = FreshQDir("snapshot-hostile-exists");
        WriteBytes(dir + "/snapshot.json", Format2(m));
        link(target, dir + "/history.csv");
        const auto report = service::ReadSnapshotFolder(dir);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->history.state, ItemState::Broken);
        reasons << report->history.reason.shown();
    }
    for (const QString& file : {QString("../outside/history.csv"), QString("../outside/no.csv")}) {
        const QString dir = FreshQDir("snapshot-hostile-exists");
        naming(dir, file);
        const auto report = service::ReadSnapshotFolder(dir);
        ASSERT_TRUE(report.has_value());
        EXPECT_EQ(report->history.state, ItemState::Broken);
        // Replacing the named path with "history.csv" makes reasons from named paths comparable
        // with those from links.
        reasons << report->history.reason.shown().replace(file, "history.csv");
    }
    // All four reasons must equal the first, so the existence of an outside file leaves no trace
    // in the words.
    EXPECT_EQ(reasons.count(reasons.front()), reasons.size()) << reasons.join('\n').toStdString();
}

TEST(SnapshotReport, aFolderWithoutAnySnapshotFileIsNoSnapshot) {
    // The only file is unrelated, so the folder holds neither snapshot.json nor record files.
    const QString empty = FreshQDir("empty");
    WriteBytes(empty + "/notes.txt", "x");
    EXPECT_FALSE(service::ReadSnapshotFolder(empty).has_value());
    // A path that does not exist and a path to a plain file must both give no report either.
    EXPECT_FALSE(service::ReadSnapshotFolder(empty + "/nowhere").has_value());
    EXPECT_FALSE(service::ReadSnapshotFolder(empty + "/notes.txt").has_value());
}

TEST(SnapshotReport, alarmKindsAreTheNamesTheStatusTextIsMadeOf) {
    const struct {
        std::string text;
        std::vector<std::string> kinds;
    } cases[] = {
        {records::LongStatusText(0, 0), {"关机"}},
        {records::LongStatusText(1u << 0 | 1u << 2, 1u << 1),
         {"Pack过压保护", "Cell过压保护", "温度传感器故障"}},
        // "充电短路保护" is one name, not "短路保护" behind two characters.
        {records::LongStatusText(1u << 13 | 1u << 14, 0), {"充电短路保护", "短路保护"}},
        {records::ShortStatusText(1u << 19 | 1u << 6), {"充电过流保护", "电压传感器故障"}},
        {records::LongStatusText(1u << 25, 0), {"未定义位25"}},
        {"", {}},
    };
    // The empty text yields no kinds at all.
    for (const auto& c : cases) EXPECT_EQ(service::AlarmKindsOf(c.text), c.kinds) << c.text;
}

TEST(SnapshotReport, historyIsCountedByKindAndAutoSavedRecordsBecomeTrends) {
    const QString dir = FreshQDir("records");
    // Protection bit 0 occurs four times (days 1, 2, 4 and 40). Day 2's fault bit 1 and day 3's
    // empty status add one kind each, giving three kinds.
    WriteHistory(dir, {Episode(1, 1, 0), Episode(2, 1, 2), Episode(3, 0, 0), Episode(4, 1, 0),
                       Episode(40, 1, 0)});  // day 40 is no date: counted, not on the line
    WriteAutoSaved(dir, 4);
    const auto report = service::ReadSnapshotFolder(dir);
    ASSERT_TRUE(report.has_value());
    const service::HistorySummary& h = report->historySummary;
    EXPECT_EQ(h.records, 5u);
    // Day 40 is counted among the records but not dated, so only four episodes are placed on the
    // time line.
    EXPECT_EQ(h.undated, 1u);
    ASSERT_EQ(h.kinds.size(), 3u);
    EXPECT_EQ(h.kinds[0].name, "Pack过压保护") << "the most frequent first";
    EXPECT_EQ(h.kinds[0].count, 4u);
    EXPECT_EQ(h.episodes.size(), 4u);
    // From day 1 to day 4 is 3 × 86400 = 259200 seconds. Day 40 does not stretch the span.
    EXPECT_EQ(h.last - h.first, 3 * 86400);
    const service::TrendSamples& t = report->trends;
    ASSERT_EQ(t.time.size(), 4u);
    // Row 3 stores 3000, shown in amperes as 3.0. The 52000 voltage becomes 52.0 V the same way.
    EXPECT_FLOAT_EQ(t.current[3], 3.0f) << "A";
    EXPECT_FLOAT_EQ(t.voltage[0], 52.0f) << "V";
    EXPECT_FLOAT_EQ(t.cellMin[2], 3202.0f);
    EXPECT_FLOAT_EQ(t.cellMax[2], 3217.0f);
    EXPECT_EQ(t.time[1] - t.time[0], 3600.0);
}

TEST(SnapshotReport, everyParameterIsInOneGroupAndGoldenDifferencesNameIt) {
    std::multiset<std::size_t> seen;
    const auto groups = service::ParameterGroups();
    // One group per group grid, plus a last group for the parameters no grid shows.
    ASSERT_EQ(groups.size(), bms::kGroupGrids.size() + 1);
    for (const service::ParameterGroup& g : groups) seen.insert(g.rows.begin(), g.rows.end());
    EXPECT_EQ(seen.size(), bms::kParameterCount);
    for (std::size_t i = 0; i < bms::kParameterCount; ++i) EXPECT_EQ(seen.count(i), 1u) << i;
    // P1 (index 0) is on no group grid, so it opens that last group.
    EXPECT_EQ(groups.back().rows.front(), 0u) << "P1 is on no group grid";

    bms::ParameterValues module{};
    bms::ParameterValues golden{};
    // Only index 4 differs from the all-zero module values. Its key comes out 1-based as P5.
    golden[4] = 58000;
    const auto differences = service::GoldenDifferences(module, golden);
    ASSERT_EQ(differences.size(), 1u);
    EXPECT_EQ(differences[0].key, "P5");
}

}  // namespace
}  // namespace qor::test
