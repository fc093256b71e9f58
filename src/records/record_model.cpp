/*
 * Adapts a RecordRows to a Qt table model whose row r is data row r + 1, because grid row 0, the
 * captions, is shown as the horizontal header instead of as a model row. Cell text is made only
 * when a view asks, through cellText, so the model holds no copies of the rows. Row count changes
 * go through the resize callback and are wrapped in Qt's insert, remove or reset notifications, so
 * the count must only be changed through this model while views are attached.
 */
#include "records/record_model.h"

#include "common/tr.h"

namespace qor::records {

namespace {

// The length is passed explicitly because a string_view need not end in a null byte.
QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

RecordGridModel::RecordGridModel(const RecordRows& rows, std::function<void(std::size_t)> resize,
                                 QObject* parent)
    : QAbstractTableModel(parent), rows_(rows), resize_(std::move(resize)) {}

int RecordGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.rowCount());
}

int RecordGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.columnCount();
}

// Row 0 reads the caption array; any other row is a 1-based data row, so grid row 3 asks rows_ for
// cell(3, column).
QString RecordGridModel::cellText(int row, int column) const {
    if (row < 0 || column < 0 || column >= rows_.columnCount()) return {};
    if (row == 0) return Utf8(rows_.captions()[static_cast<std::size_t>(column)]);
    // Mode and status names in the window's language (the CSV files take the rows' own texts).
    return Utf8(rows_.cell(static_cast<std::size_t>(row), column, common::TrUtf8));
}

QVariant RecordGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // Model row 0 is data row 1, hence the + 1 when asking cellText.
    if (role == Qt::DisplayRole) return cellText(index.row() + 1, index.column());
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

QVariant RecordGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The caption row of the files keeps the source texts; the header speaks the language.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return common::Tr("records", cellText(0, section));
    // Vertical header numbers start at 1 so they match the record numbers in column 0.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Example: gridRows 301 gives wanted 300; with 0 rows held, rows 0..299 are announced as inserted
// around the resize. A gridRows of 0 is treated like 1, leaving no data rows.
void RecordGridModel::setGridRowCount(std::size_t gridRows) {
    const std::size_t wanted = gridRows == 0 ? 0 : gridRows - 1;
    const std::size_t have = rows_.rowCount();
    if (wanted > have) {
        beginInsertRows({}, static_cast<int>(have), static_cast<int>(wanted) - 1);
        resize_(wanted);
        endInsertRows();
    } else if (wanted < have) {
        beginRemoveRows({}, static_cast<int>(wanted), static_cast<int>(have) - 1);
        resize_(wanted);
        endRemoveRows();
    }
}

// first is 1-based: first 3, count 2 reports model rows 2..3 across every column. A first of 0 or
// a count of 0 reports nothing.
void RecordGridModel::rowsChanged(std::size_t first, std::size_t count) {
    if (count == 0 || first == 0) return;
    emit dataChanged(index(static_cast<int>(first) - 1, 0),
                     index(static_cast<int>(first + count) - 2, rows_.columnCount() - 1),
                     {Qt::DisplayRole});
}

// A reset rather than a row removal, as every row goes at once.
void RecordGridModel::clear() {
    beginResetModel();
    resize_(0);
    endResetModel();
}

}  // namespace qor::records
