/*
 * AutoQueryModel keeps one packed Sample per telemetry record and formats a cell's text only when
 * it is asked for. Its column count grows ahead of the samples in blocks, so the trailing columns
 * read empty. AutoQueryWindowModel shows a slice of those columns by calling the source's cellText
 * with its offset first_. Its column count changes only through setWindow, and the page calls
 * setWindow after each sample and refreshColumn for the new column.
 */
#include "telemetry/auto_query_model.h"

#include <QDateTime>
#include <algorithm>

namespace qor::telemetry {

AutoQueryModel::AutoQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

int AutoQueryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kRows;
}

int AutoQueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

// Row map: 0 is the sample number, 1 PACK, 2 BATT, 3..18 V[0..15], 19 I, 20..27 T[0..7], 28
// SOCHealth. For example row 5 reads V[2]. A spare column with no sample yet, or any index out of
// range, gives empty text.
QString AutoQueryModel::cellText(int column, int row) const {
    if (column < 0 || row < 0 || row >= kRows ||
        static_cast<std::size_t>(column) >= samples_.size())
        return {};
    const Sample& s = samples_[static_cast<std::size_t>(column)];
    // The number is the column plus 1; it equals the sample's count because samples are only ever
    // appended.
    if (row == 0) return QString::number(static_cast<std::uint32_t>(column) + 1u);
    if (row == 1) return QString::number(s.PACK);
    if (row == 2) return QString::number(s.BATT);
    if (row <= 18) return QString::number(s.V[static_cast<std::size_t>(row - 3)]);
    if (row == 19) return QString::number(s.I);
    if (row <= 27) return QString::number(s.T[static_cast<std::size_t>(row - 20)]);
    return QString::number(s.SOCHealth);
}

QVariant AutoQueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return cellText(index.column(), index.row());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

AutoQueryModel::Sample AutoQueryModel::Sample::Of(const ModuleTelemetry& t, std::uint32_t socHealth,
                                                  qint64 timeMs) {
    // A negative time is clamped to 0 before the split, so 12345 ms is stored as 12 seconds and
    // 345 milliseconds.
    const qint64 ms = std::max<qint64>(0, timeMs);
    return Sample{t.PACK,
                  t.BATT,
                  t.I,
                  socHealth,
                  t.V,
                  t.T,
                  static_cast<std::uint32_t>(ms / 1000),
                  static_cast<std::uint16_t>(ms % 1000),
                  t.SOC};
}

int AutoQueryModel::appendSample(const ModuleTelemetry& t, std::uint32_t socHealth) {
    return appendSample(t, socHealth, QDateTime::currentMSecsSinceEpoch());
}

int AutoQueryModel::appendSample(const ModuleTelemetry& t, std::uint32_t socHealth, qint64 timeMs) {
    // counter_ and samples_ grow by one together, which keeps sample c in column c.
    ++counter_;
    // Column counter - 1 holds this sample; the vector index and the column agree because
    // the counter and the sample list grow together.
    const int column = static_cast<int>(counter_ - 1);
    // Growth example: the table starts with 15 columns. The 16th sample makes newCount 30 and
    // inserts columns 15..29; the next growth comes with sample 31, giving 45.
    if (columns_ < static_cast<int>(counter_)) {
        const int newCount = static_cast<int>(counter_) + kSpareColumns;
        beginInsertColumns({}, columns_, newCount - 1);
        columns_ = newCount;
        endInsertColumns();
    }
    samples_.push_back(Sample::Of(t, socHealth, timeMs));
    const QModelIndex top = index(0, column);
    // The column already exists in the view, so the whole column is reported as changed rather
    // than inserted.
    emit dataChanged(top, index(kRows - 1, column), {Qt::DisplayRole});
    emit sampleAppended(column);
    return column;
}

AutoQueryWindowModel::AutoQueryWindowModel(const AutoQueryModel& source, QObject* parent)
    : QAbstractTableModel(parent), source_(source) {}

int AutoQueryWindowModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : AutoQueryModel::kRows;
}

int AutoQueryWindowModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

QVariant AutoQueryWindowModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) return source_.cellText(first_ + index.column(), index.row());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

void AutoQueryWindowModel::setWindow(int first, int width) {
    // A negative start is clamped to 0. The shown count is the smaller of width and the source
    // columns past first, never below 0: with 30 source columns, first 20 and width 16, 10 columns
    // are shown.
    first = std::max(0, first);
    width_ = std::max(0, width);
    const int columns = std::clamp(source_.columnCount() - first, 0, width_);
    // Columns are only inserted or removed at the end of the window, so the earlier ones keep
    // their positions.
    if (columns > columns_) {
        beginInsertColumns({}, columns_, columns - 1);
        columns_ = columns;
        endInsertColumns();
    } else if (columns < columns_) {
        beginRemoveColumns({}, columns, columns_ - 1);
        columns_ = columns;
        endRemoveColumns();
    }
    // A moved window changes the text of every shown cell; the row count never changes.
    if (first != first_) {
        first_ = first;
        if (columns_ > 0)
            emit dataChanged(index(0, 0), index(AutoQueryModel::kRows - 1, columns_ - 1),
                             {Qt::DisplayRole});
    }
}

void AutoQueryWindowModel::refreshColumn(int sourceColumn) {
    const int column = sourceColumn - first_;
    // Columns outside the window are ignored: with first 10 and 16 shown, source column 30 maps to
    // 20 and nothing is emitted.
    if (column < 0 || column >= columns_) return;
    emit dataChanged(index(0, column), index(AutoQueryModel::kRows - 1, column), {Qt::DisplayRole});
}

}  // namespace qor::telemetry
