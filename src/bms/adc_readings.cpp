#include "bms/adc_readings.h"

#include "common/tr.h"

#include <QFile>
#include <algorithm>
#include <climits>

#include "common/csv_writer.h"
#include "common/ini_file.h"

namespace qor::bms {

namespace {

constexpr int kFallbackSeconds = 10;
constexpr int kCellCount = 16;
constexpr int kTemperatureCount = 8;

std::array<AdcCell, kAdcCount> MakeCells() {
    std::array<AdcCell, kAdcCount> cells{};
    std::size_t k = 0;
    cells[k++] = {AdcGrid::Voltage, 1, 1};
    for (int c = 0; c < 8; ++c) cells[k++] = {AdcGrid::Voltage, 1, 2 + c};
    for (int c = 0; c < 8; ++c) cells[k++] = {AdcGrid::Voltage, 3, 2 + c};
    cells[k++] = {AdcGrid::Current, 1, 1};
    cells[k++] = {AdcGrid::Current, 1, 2};
    for (int c = 0; c < kTemperatureCount; ++c) cells[k++] = {AdcGrid::Temperature, 1, 1 + c};
    return cells;
}

QString Numbered(TrText text, int n) {
    return common::Tr(text, {QString::number(n)});
}

}  // namespace

const std::array<AdcCell, kAdcCount>& AdcCells() noexcept {
    static const std::array<AdcCell, kAdcCount> cells = MakeCells();
    return cells;
}

AdcGridLayout AdcGridCaptions(AdcGrid grid) {
    const QString item = common::Tr(QOR_TEXT("bms", "采样项"));
    const QString value = common::Tr(QOR_TEXT("bms", "采样值"));
    AdcGridLayout layout;
    switch (grid) {
        case AdcGrid::Voltage: {
            layout.columns = 10;
            layout.rows = 4;
            QStringList first{item, common::Tr(QOR_TEXT("bms", "端口电压"))};
            QStringList second{item, QString()};
            for (int n = 1; n <= 8; ++n) {
                first << Numbered(QOR_TEXT("bms", "第【%1】个电压"), n);
                second << Numbered(QOR_TEXT("bms", "第【%1】个电压"), n + 8);
            }
            layout.captions = {{first.begin(), first.end()},
                               {value, {}, {}, {}, {}, {}, {}, {}, {}, {}},
                               {second.begin(), second.end()},
                               {value, {}, {}, {}, {}, {}, {}, {}, {}, {}}};
            break;
        }
        case AdcGrid::Current:
            layout.columns = 3;
            layout.rows = 2;
            layout.captions = {{item, common::Tr(QOR_TEXT("bms", "充电电流")),
                                common::Tr(QOR_TEXT("bms", "放电电流"))},
                               {value, {}, {}}};
            break;
        case AdcGrid::Temperature: {
            layout.columns = 9;
            layout.rows = 2;
            QStringList first{item};
            for (int n = 1; n <= kTemperatureCount; ++n)
                first << Numbered(QOR_TEXT("bms", "第【%1】个温度"), n);
            layout.captions = {{first.begin(), first.end()},
                               {value, {}, {}, {}, {}, {}, {}, {}, {}}};
            break;
        }
    }
    return layout;
}

int AdcReadIntervalMs(QStringView text) {
    const long long seconds = common::IntegerOrDefault(text, kFallbackSeconds);
    if (seconds <= 0) return 0;
    return static_cast<int>(std::min<long long>(seconds * 1000, INT_MAX));
}

QStringList AdcLogHeader() {
    QStringList header{QStringLiteral("RecordTime"), QStringLiteral("PackVADC")};
    for (int n = 1; n <= kCellCount; ++n) header << QStringLiteral("CellVADC%1").arg(n);
    header << QStringLiteral("ChgCADC") << QStringLiteral("DisCADC");
    for (int n = 1; n <= kTemperatureCount; ++n) header << QStringLiteral("TempADC%1").arg(n);
    return header;
}

QStringList AdcLogFields(const QTime& time, std::span<const QString, kAdcCount> cellTexts) {
    QStringList fields{time.toString(QStringLiteral("HH:mm:ss"))};
    for (const QString& text : cellTexts)
        fields << QString::number(common::IntegerOrDefault(text, 0));
    return fields;
}

QString AdcLogPath(const QString& dataDir, const QDate& date) {
    return dataDir + QStringLiteral("/ADC/") + date.toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("ADC.csv");
}

AdcLog::Opened AdcLog::open(const QString& path) {
    close();
    file_ = std::make_unique<common::LineFile>(path);
    // The ADC folder is made at start-up; a log whose folder is gone cannot be created.
    const common::LineAppendResult opened = file_->open(common::LineFile::Folder::MustExist);
    if (!opened.ok) {
        file_.reset();
        return opened.created ? Opened::CreateFailed : Opened::OpenFailed;
    }
    if (!opened.created) return Opened::Appending;
    if (!file_->append(common::CsvLine(AdcLogHeader())).ok) {
        file_.reset();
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
