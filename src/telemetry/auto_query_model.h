// The automatic-query table: one column per sample, 29 rows (sample number, PACK, BATT,
// V1..V16, I, T1..T8, SOCHealth). Samples are kept as packed numbers and turned into text
// only when a cell is shown, so a long run costs 72 bytes per column. The same samples, with
// their arrival time and SOC, feed the trend charts: one store, two views.
//
// AutoQueryModel holds the whole table. The grid shows it through AutoQueryWindowModel, a
// window of the few columns that fit the viewport: a header view keeps per-section data and
// recomputes every section position after a column insert, which would make each new
// column cost time in proportion to the columns before it.
#pragma once

#include <QAbstractTableModel>
#include <QtGlobal>
#include <array>
#include <cstdint>
#include <vector>

#include "telemetry/module_telemetry.h"

namespace qor::telemetry {

class AutoQueryModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kRows = 29;
    static constexpr int kInitialColumns = 15;
    static constexpr int kSpareColumns = 14;  // added beyond the newest sample when growing

    struct Sample {
        std::int32_t PACK;
        std::int32_t BATT;
        std::int32_t I;
        std::uint32_t SOCHealth;
        std::array<std::uint16_t, 16> V;
        std::array<std::int16_t, 8> T;
        // Arrival time, milliseconds since the epoch, split so the sample stays 72 bytes.
        std::uint32_t timeSeconds;
        std::uint16_t timeMillis;
        std::uint16_t SOC;

        static Sample Of(const ModuleTelemetry& t, std::uint32_t socHealth, qint64 timeMs);
        qint64 timeMs() const { return qint64(timeSeconds) * 1000 + timeMillis; }
        friend bool operator==(const Sample&, const Sample&) = default;
    };
    static_assert(sizeof(Sample) == 72);

    explicit AutoQueryModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Counts the sample, widens the table to counter + 14 columns when it has fewer than
    // counter, and fills column counter - 1. Returns that column.
    // The sample's time is the current time unless given.
    int appendSample(const ModuleTelemetry& t, std::uint32_t socHealth);
    int appendSample(const ModuleTelemetry& t, std::uint32_t socHealth, qint64 timeMs);

    // Samples since the program started; never reset.
    std::uint32_t sampleCounter() const { return counter_; }
    std::size_t sampleCount() const { return samples_.size(); }
    // Cell text as the grid shows it; empty for a column without a sample yet.
    QString cellText(int column, int row) const;
    // Bytes held for the samples (for the memory benchmark).
    std::size_t sampleBytes() const { return samples_.capacity() * sizeof(Sample); }
    // Every sample in arrival order (column c holds samples()[c]).
    const std::vector<Sample>& samples() const { return samples_; }

  signals:
    // Emitted after a sample was stored at `index` of samples().
    void sampleAppended(int index);

  private:
    std::vector<Sample> samples_;  // column c holds sample number c + 1
    std::uint32_t counter_ = 0;
    int columns_ = kInitialColumns;
};

// The columns [first, first + width) of an AutoQueryModel, cut at its column count.
class AutoQueryWindowModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit AutoQueryWindowModel(const AutoQueryModel& source, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    int firstColumn() const { return first_; }
    // Moves or widens the window; the view sees inserted or removed columns at its end and a
    // change of every shown cell when the window moved.
    void setWindow(int first, int width);
    // Repaints the cells of one source column when the window shows it.
    void refreshColumn(int sourceColumn);

  private:
    const AutoQueryModel& source_;
    int first_ = 0;
    int width_ = 0;
    int columns_ = 0;
};

}  // namespace qor::telemetry
