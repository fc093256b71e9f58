// The service report's cost (prints its figures): a snapshot folder written from the real
// encoders (snapshot.json of format 2, history.csv and auto-saved.csv through the record
// logs' CSV writer), then read and made into a PDF as `qorbms report` does.
//   bench_report [RECORDS [FOLDER]]   (default 65535 history and 65535 auto-saved records;
//   FOLDER keeps the snapshots and their reports, FOLDER/plain and FOLDER/full)
// Prints for a plain snapshot (12 and 8 records) and for RECORDS: the wall time of reading
// the folder, of painting the PDF and both, the PDF's size, and the peak resident set
// (getrusage ru_maxrss) after each.
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bms/adc_readings.h"
#include "bms/device_blocks.h"
#include "bms/kb_block.h"
#include "bms/run_history.h"
#include "bms/system_control_texts.h"
#include "common/ordered_json.h"
#include "common/whole_file.h"
#include "records/record_csv.h"
#include "serial_numbers/serial_values.h"
#include "service/report_pdf.h"
#include "service/snapshot_report.h"
#include "telemetry/telemetry_fields.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace qor;

// Puts what protocol::ShowAll gives for the description rows and the record into a fresh ordered
// JSON object, so each section of snapshot.json below is one object.
template <typename Record, typename Rows>
common::OrderedJson Described(Rows rows, const Record& r) {
    common::OrderedJson o;
    o.insert(protocol::ShowAll(rows, r));
    return o;
}

// Fills `dir` with snapshot.json, history.csv, auto-saved.csv and trace.txt, all of which Measure
// then reads back through ReadSnapshotFolder.
void WriteSnapshot(const QString& dir, std::size_t history, std::size_t autoSaved) {
    telemetry::ModuleTelemetry t;
    // Cell voltages step by 3: 3300, 3303, … 3345 for the sixteen cells, so no two are equal.
    for (std::size_t i = 0; i < 16; ++i) t.V[i] = std::uint16_t(3300 + i * 3);
    bms::ParameterValues parameters{};
    for (std::size_t i = 0; i < parameters.size(); ++i) parameters[i] = std::int32_t(1000 + i);
    serial_numbers::SerialField serial{};
    const std::string text = "QOR3U48100-0001";
    // Only the first 15 bytes are written; the rest of the field stays zero from the {}
    // initialisation.
    std::copy(text.begin(), text.end(), serial.begin());
    common::OrderedJson s;
    s.insert(QStringLiteral("format"), 2);
    s.insert(QStringLiteral("telemetry"), Described(telemetry::TelemetryDescriptions(), t));
    s.insert(QStringLiteral("params"), Described(bms::ParameterDescriptions(), parameters));
    s.insert(QStringLiteral("kb"),
             Described(bms::KbDescriptions(bms::KbForm::Long), bms::KbBlock{}));
    s.insert(QStringLiteral("version"), Described(bms::VersionDescriptions(true),
                                                  bms::VersionBlock{1, 0, 2, 2024, 5, 20, {}, {}}));
    s.insert(QStringLiteral("clock"),
             Described(bms::ClockDescriptions(), protocol::ClockBlock{2026, 1, 1, 2, 3, 4, 5}));
    s.insert(QStringLiteral("delays"),
             Described(bms::DelayDescriptions(), bms::OverCurrentDelays{150, 3, 600, 4}));
    s.insert(QStringLiteral("capacity"),
             Described(bms::CapacityDescriptions(), bms::RatedCapacity{100000}));
    s.insert(QStringLiteral("adc"), Described(bms::AdcDescriptions(), bms::AdcCounts{}));
    s.insert(QStringLiteral("serial"),
             Described(serial_numbers::SerialNumberDescriptions(), serial));
    s.insert(QStringLiteral("exit-history"),
             Described(bms::RunHistoryDescriptions(), bms::RunHistory{1, 2, 3, 4}));
    common::ReplaceFileContents(dir + "/snapshot.json", s.indented());

    records::HistoryLog log;
    log.setRowCount(history);
    for (std::size_t k = 0; k < history; ++k) {
        records::HistoryRecord r;
        // The stamp is derived from k so that every field stays in range: for k = 1000 the year is
        // 2020 + 0, the month 1 + 1 = 2, the fourth field 1 + 41 % 28 = 14, the hour 1000 % 24 =
        // 16 and the minute 1000 % 60 = 40.
        r.start = {std::uint16_t(2020 + k / 8760 % 6),
                   std::uint8_t(1 + k / 720 % 12),
                   1,
                   std::uint8_t(1 + k / 24 % 28),
                   std::uint8_t(k % 24),
                   std::uint8_t(k % 60),
                   0};
        r.end = r.start;
        // One protection bit from 0 to 18, plus bit 0 on every fifth record. For k = 10 that is
        // 0x400 | 1 = 0x401. Faults set one bit from 0 to 9 on every third record only.
        r.protection = (1u << (k % 19)) | (k % 5 == 0 ? 1u : 0u);
        r.fault = k % 3 == 0 ? 1u << (k % 10) : 0;
        for (std::size_t i = 0; i < r.cells.size(); ++i) r.cells[i] = std::uint16_t(3200 + i);
        // Rows are numbered from 1, so the puts run 1..history, matching setRowCount(history).
        log.put(k + 1, {r, records::HistoryForm::Long});
    }
    records::SaveRecordCsv(dir + "/history.csv", log);
    records::AutoRecordLog autoLog;
    autoLog.setRowCount(autoSaved);
    for (std::size_t k = 0; k < autoSaved; ++k) {
        records::AutoRecord r;
        r.stamp = {std::uint16_t(2020 + k / 8760 % 6),
                   std::uint8_t(1 + k / 720 % 12),
                   1,
                   std::uint8_t(1 + k / 24 % 28),
                   std::uint8_t(k % 24),
                   0,
                   0};
        // Multiplying by 7919 scatters the current over −30000..29999 instead of a ramp. For k = 1
        // it is 7919 − 30000 = −22081, and for k = 2 it is −14162.
        r.current = std::int32_t((k * 7919) % 60000) - 30000;
        r.voltage = 52000 + std::uint32_t(k % 1000);
        r.temperature = std::int16_t(20 + k % 15);
        r.temperatures = {21, 22, 23, 24};
        for (std::size_t i = 0; i < r.cells.size(); ++i)
            r.cells[i] = std::uint16_t(3200 + (k + i) % 200);
        autoLog.put(k + 1, r);
    }
    records::SaveRecordCsv(dir + "/auto-saved.csv", autoLog);
    common::ReplaceFileContents(dir + "/trace.txt", QByteArray("tx 00\n"));
}

double Ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// ru_maxrss is in kilobytes on Linux, and /1024 truncates to whole MB. It is the peak over the
// whole process, so the "full" figure can never be below the "plain" one.
long PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The snapshot and its report go to `keep` when given, else to a temporary folder.
void Measure(const char* name, std::size_t history, std::size_t autoSaved, const QString& keep) {
    QTemporaryDir temporary;
    // With `keep`, each run gets its own subfolder keep/plain or keep/full. Otherwise the
    // temporary folder is removed when Measure returns.
    const QString folder = keep.isEmpty() ? temporary.path() : keep + '/' + name;
    QDir().mkpath(folder);
    WriteSnapshot(folder, history, autoSaved);
    // Only reading and rendering are timed. Writing the snapshot above falls outside the clock.
    const auto start = Clock::now();
    const auto report = service::ReadSnapshotFolder(folder);
    const auto read = Clock::now();
    const QByteArray pdf = service::RenderReportPdf(*report, {QStringLiteral("bench"), {}, {}});
    common::ReplaceFileContents(folder + "/report.pdf", pdf);
    // pdf_ms covers both painting the PDF and writing report.pdf to disk.
    const auto done = Clock::now();
    std::printf(
        "%s history=%zu auto_saved=%zu read_ms=%.0f pdf_ms=%.0f total_ms=%.0f "
        "pdf_kb=%lld peak_rss_mb=%ld\n",
        name, report->historySummary.records, report->trends.records, Ms(start, read),
        Ms(read, done), Ms(start, done), static_cast<long long>(pdf.size() / 1024), PeakRssMb());
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric RECORDS gives 0 from strtoul, so "full" then runs with empty logs.
    const std::size_t records = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 65535;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    // The small run goes first, so its peak resident set is not masked by the full run's peak.
    Measure("plain", 12, 8, keep);
    Measure("full", records, records, keep);
    return 0;
}
