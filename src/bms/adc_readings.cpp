/*
 * Describes the 27 counts of the ADC answer for display and logging without widgets. The same
 * index k means the same count in the answer array, the caption table, the cell table and the log
 * columns, so these tables must stay in step. AdcGridCaptions joins captions and cells into
 * per-grid layouts. AdcLog wraps one line file per period of reading, and its open result tells
 * whether a header was written.
 */
#include "bms/adc_readings.h"

#include "common/tr.h"

#include <QFile>
#include <algorithm>
#include <climits>
#include <string_view>
#include <utility>

#include "common/csv_writer.h"
#include "common/ini_file.h"

namespace qor::bms {

namespace {

constexpr int kFallbackSeconds = 10;

using protocol::Shown;
using Description = protocol::ValueDescription<AdcCounts>;

// The getter of count K, widened to 64 bits; there is one instantiation per count, so each
// description holds a plain function pointer.
template <std::size_t K>
Shown Count(const AdcCounts& counts) {
    return std::int64_t{counts[K]};
}

struct Captioned {
    std::string_view caption;
    std::string_view csvColumn;
};

// Entry K belongs to count K of the answer; its order must match MakeCells and AdcFields.
constexpr std::array<Captioned, kAdcCount> kCaptions{{
    {QOR_TRANSLATE_NOOP("bms", "端口电压"), "PackVADC"},
    {QOR_TRANSLATE_NOOP("bms", "第【1】个电压"), "CellVADC1"},
    {QOR_TRANSLATE_NOOP("bms", "第【2】个电压"), "CellVADC2"},
    {QOR_TRANSLATE_NOOP("bms", "第【3】个电压"), "CellVADC3"},
    {QOR_TRANSLATE_NOOP("bms", "第【4】个电压"), "CellVADC4"},
    {QOR_TRANSLATE_NOOP("bms", "第【5】个电压"), "CellVADC5"},
    {QOR_TRANSLATE_NOOP("bms", "第【6】个电压"), "CellVADC6"},
    {QOR_TRANSLATE_NOOP("bms", "第【7】个电压"), "CellVADC7"},
    {QOR_TRANSLATE_NOOP("bms", "第【8】个电压"), "CellVADC8"},
    {QOR_TRANSLATE_NOOP("bms", "第【9】个电压"), "CellVADC9"},
    {QOR_TRANSLATE_NOOP("bms", "第【10】个电压"), "CellVADC10"},
    {QOR_TRANSLATE_NOOP("bms", "第【11】个电压"), "CellVADC11"},
    {QOR_TRANSLATE_NOOP("bms", "第【12】个电压"), "CellVADC12"},
    {QOR_TRANSLATE_NOOP("bms", "第【13】个电压"), "CellVADC13"},
    {QOR_TRANSLATE_NOOP("bms", "第【14】个电压"), "CellVADC14"},
    {QOR_TRANSLATE_NOOP("bms", "第【15】个电压"), "CellVADC15"},
    {QOR_TRANSLATE_NOOP("bms", "第【16】个电压"), "CellVADC16"},
    {QOR_TRANSLATE_NOOP("bms", "充电电流"), "ChgCADC"},
    {QOR_TRANSLATE_NOOP("bms", "放电电流"), "DisCADC"},
    {QOR_TRANSLATE_NOOP("bms", "第【1】个温度"), "TempADC1"},
    {QOR_TRANSLATE_NOOP("bms", "第【2】个温度"), "TempADC2"},
    {QOR_TRANSLATE_NOOP("bms", "第【3】个温度"), "TempADC3"},
    {QOR_TRANSLATE_NOOP("bms", "第【4】个温度"), "TempADC4"},
    {QOR_TRANSLATE_NOOP("bms", "第【5】个温度"), "TempADC5"},
    {QOR_TRANSLATE_NOOP("bms", "第【6】个温度"), "TempADC6"},
    {QOR_TRANSLATE_NOOP("bms", "第【7】个温度"), "TempADC7"},
    {QOR_TRANSLATE_NOOP("bms", "第【8】个温度"), "TempADC8"},
}};

// Expands once per index 0..26, pairing AdcFields' name K with caption K and log column K.
template <std::size_t... K>
std::array<Description, kAdcCount> Describe(std::index_sequence<K...>) {
    const auto fields = AdcFields();
    return {Description{
        fields[K].name, "bms", kCaptions[K].caption, "", &Count<K>, {}, kCaptions[K].csvColumn}...};
}

// Fills k from 0 to 26 in answer order: the port voltage, cells 1..8 on value row 1 and cells
// 9..16 on value row 3 (columns 2..9, so row 3 column 1 stays empty), the two currents, then the
// eight temperatures from column 1.
std::array<AdcCell, kAdcCount> MakeCells() {
    std::array<AdcCell, kAdcCount> cells{};
    std::size_t k = 0;
    cells[k++] = {AdcGrid::Voltage, 1, 1};
    for (int c = 0; c < 8; ++c) cells[k++] = {AdcGrid::Voltage, 1, 2 + c};
    for (int c = 0; c < 8; ++c) cells[k++] = {AdcGrid::Voltage, 3, 2 + c};
    cells[k++] = {AdcGrid::Current, 1, 1};
    cells[k++] = {AdcGrid::Current, 1, 2};
    for (int c = 0; c < 8; ++c) cells[k++] = {AdcGrid::Temperature, 1, 1 + c};
    return cells;
}

}  // namespace

// Built on the first call and kept for the program's life; the span points into that static array.
std::span<const protocol::ValueDescription<AdcCounts>, kAdcCount> AdcDescriptions() noexcept {
    static const std::array<Description, kAdcCount> described =
        Describe(std::make_index_sequence<kAdcCount>());
    return described;
}

const std::array<AdcCell, kAdcCount>& AdcCells() noexcept {
    static const std::array<AdcCell, kAdcCount> cells = MakeCells();
    return cells;
}

// Example for the current grid: 3 columns by 2 rows; row 0 gets its label in column 0 and the two
// current captions in columns 1 and 2, and row 1 gets only its label.
AdcGridLayout AdcGridCaptions(AdcGrid grid) {
    AdcGridLayout layout;
    switch (grid) {
        case AdcGrid::Voltage:
            layout.columns = 10;
            layout.rows = 4;
            break;
        case AdcGrid::Current:
            layout.columns = 3;
            layout.rows = 2;
            break;
        case AdcGrid::Temperature:
            layout.columns = 9;
            layout.rows = 2;
            break;
    }
    layout.captions.assign(static_cast<std::size_t>(layout.rows),
                           std::vector<QString>(static_cast<std::size_t>(layout.columns)));
    // Caption rows and value rows take turns; column 0 names them.
    for (std::size_t r = 0; r < layout.captions.size(); ++r)
        layout.captions[r][0] =
            common::Tr(r % 2 == 0 ? QOR_TEXT("bms", "采样项") : QOR_TEXT("bms", "采样值"));
    // Each count's caption stands above its cell.
    const auto described = AdcDescriptions();
    for (std::size_t k = 0; k < kAdcCount; ++k) {
        const AdcCell& cell = AdcCells()[k];
        if (cell.grid != grid) continue;
        // A caption goes one row above its value: a count on row 3 takes its caption on row 2.
        layout.captions[static_cast<std::size_t>(cell.row - 1)]
                       [static_cast<std::size_t>(cell.column)] =
            common::Tr(described[k].context, described[k].caption);
    }
    return layout;
}

// Worked: "5" gives 5000; "0" or "-2" give 0; "3000000" gives 3,000,000,000 ms, which is above
// INT_MAX and is held at 2147483647.
int AdcReadIntervalMs(QStringView text) {
    const long long seconds = common::IntegerOrDefault(text, kFallbackSeconds);
    if (seconds <= 0) return 0;
    return static_cast<int>(std::min<long long>(seconds * 1000, INT_MAX));
}

QStringList AdcLogHeader() {
    QStringList header{QStringLiteral("RecordTime")};
    for (const Description& d : AdcDescriptions()) {
        const std::string_view column = protocol::CsvColumn(d);
        header << QString::fromLatin1(column.data(), static_cast<qsizetype>(column.size()));
    }
    return header;
}

// The cells hold the decimal text that showCounts wrote, so parsing that text gives the count
// back.
QStringList AdcLogFields(const QTime& time, std::span<const QString, kAdcCount> cellTexts) {
    QStringList fields{time.toString(QStringLiteral("HH:mm:ss"))};
    for (const QString& text : cellTexts)
        fields << QString::number(common::IntegerOrDefault(text, 0));
    return fields;
}

// There is no separator between the date and "ADC": the file name is the date directly followed by
// ADC.csv.
QString AdcLogPath(const QString& dataDir, const QDate& date) {
    return dataDir + QStringLiteral("/ADC/") + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("ADC.csv");
}

// Any file already open is closed first, so an AdcLog never holds two files.
AdcLog::Opened AdcLog::open(const QString& path) {
    close();
    file_ = std::make_unique<common::LineFile>(path);
    // The ADC folder is made at start-up; a log whose folder is gone cannot be created.
    const common::LineAppendResult opened = file_->open(common::LineFile::Folder::MustExist);
    if (!opened.ok) {
        file_.reset();
        return opened.created ? Opened::CreateFailed : Opened::OpenFailed;
    }
    // An existing file gets no header; new lines follow its old ones.
    if (!opened.created) return Opened::Appending;
    if (!file_->append(common::CsvLine(AdcLogHeader())).ok) {
        file_.reset();
        // The half-made file is removed so that the next open creates it again and writes the
        // header, rather than appending to a file without one.
        QFile::remove(path);
        return Opened::CreateFailed;
    }
    return Opened::Created;
}

bool AdcLog::writeLine(const QStringList& fields) {
    return isOpen() && file_->append(common::CsvLine(fields)).ok;
}

void AdcLog::close() {
    if (file_) file_->close();
    file_.reset();
}

bool AdcLog::isOpen() const {
    return file_ && file_->isOpen();
}

QString AdcLog::path() const {
    return file_ ? file_->path() : QString();
}

// Appending and Created give an empty text, which the caller takes as success.
QString AdcLogOpenFailureText(AdcLog::Opened opened) {
    switch (opened) {
        case AdcLog::Opened::OpenFailed:
            return common::Tr(QOR_TEXT("bms", "打开数据记录文件出错！"));
        case AdcLog::Opened::CreateFailed:
            return common::Tr(QOR_TEXT("bms", "创建ADC记录文件出错！"));
        case AdcLog::Opened::Appending:
        case AdcLog::Opened::Created:
            break;
    }
    return {};
}

}  // namespace qor::bms
