// A record grid's model: the rows of a RecordRows, each cell made into text only when the
// view asks for it. The column captions are the horizontal header (the grid's fixed row 0).
#pragma once

#include <QAbstractTableModel>
#include <functional>

#include "records/record_log.h"

namespace qor::records {

class RecordGridModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    // `resize` sets the data rows of `rows`; the model announces the change around it.
    RecordGridModel(const RecordRows& rows, std::function<void(std::size_t)> resize,
                    QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The grid's row count: the caption row and the data rows.
    int gridRowCount() const { return rowCount() + 1; }
    // Sets the grid's row count (at least 1, the caption row).
    void setGridRowCount(std::size_t gridRows);
    // Data rows [first, first + count) (1-based) changed.
    void rowsChanged(std::size_t first, std::size_t count);
    // Every data row emptied, the row count 1.
    void clear();

    // The text of grid cell (row, column); row 0 holds the captions.
    QString cellText(int row, int column) const;

  private:
    const RecordRows& rows_;
    std::function<void(std::size_t)> resize_;
};

}  // namespace qor::records
