// The raw converter readings of the page "    ADC参数    " without widgets: where each of the
// 27 counts of the 0x84 answer is shown, the period of the periodic reading and the ADC log
// (ADC/yyyy-mm-ddADC.csv: a header when the file is created, then one line per reading).
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <array>
#include <memory>
#include <span>
#include <vector>

#include "bms/device_blocks.h"
#include "common/line_file.h"
#include "protocol/field_table.h"
#include "protocol/frame.h"
#include "protocol/value_description.h"

namespace qor::bms {

// The three grids of the page.
enum class AdcGrid { Voltage, Current, Temperature };  // SG_VADC, SG_CADC, SG_TADC

struct AdcCell {
    AdcGrid grid;
    int row;
    int column;
};

// The cell of each count, in answer order: port voltage, cells 1..16, charge current,
// discharge current, temperatures 1..8.
const std::array<AdcCell, kAdcCount>& AdcCells() noexcept;

// The 27 counts as the page shows them, in answer order and keyed by AdcFields' names ("port",
// "V1" ...): the caption above each count's cell ("端口电压", "第【1】个电压" ...), no unit,
// the count as it is, and its column in the ADC log ("PackVADC", "CellVADC1" ...).
std::span<const protocol::ValueDescription<AdcCounts>, kAdcCount> AdcDescriptions() noexcept;

// The caption cells of a grid, row by row (the counts' captions from AdcDescriptions()); an
// empty text is an empty cell.
struct AdcGridLayout {
    int columns;
    int rows;
    std::vector<std::vector<QString>> captions;  // rows x columns
};
AdcGridLayout AdcGridCaptions(AdcGrid grid);

// The period of the periodic reading for the text of CB_AutoReadADCInterval: its integer
// times 1000 ms, 10 s when the text is not an integer. Zero or below: the timer does not
// run. Periods beyond what a timer takes are held at the longest one.
int AdcReadIntervalMs(QStringView text);

// The 28 header fields: RecordTime, then the counts' log columns: PackVADC, CellVADC1..16,
// ChgCADC, DisCADC, TempADC1..8.
QStringList AdcLogHeader();
// A data line's fields: the time as hh:mm:ss, then the 27 cell texts back as integers (a
// text that is not an integer gives 0).
QStringList AdcLogFields(const QTime& time, std::span<const QString, kAdcCount> cellTexts);
// dataDir/ADC/<yyyy-MM-dd>ADC.csv
QString AdcLogPath(const QString& dataDir, const QDate& date);

// The log of one period of reading: opened when the reading starts, every line flushed as
// it is written, closed when the reading stops. It keeps the file it opened, also across
// midnight.
class AdcLog {
  public:
    enum class Opened {
        Appending,     // the file existed and is open for appending
        Created,       // the file was created and holds the header
        OpenFailed,    // the file exists but cannot be opened for appending
        CreateFailed,  // the file could not be created, also when its folder is missing
                       // (nothing is left behind)
    };

    Opened open(const QString& path);
    // One data line; false when no file is open or the write failed.
    bool writeLine(const QStringList& fields);
    void close();
    bool isOpen() const;
    QString path() const;

  private:
    std::unique_ptr<common::LineFile> file_;
};

// The status-line text for a failed open, empty for a success.
QString AdcLogOpenFailureText(AdcLog::Opened opened);

}  // namespace qor::bms
