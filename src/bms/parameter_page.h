// The page "遥调" (TS_TBMS): the hidden full grid SG_TBMS that stores the whole parameter set,
// the seven group grids where the user edits values, the read button and the pop-up menu
// (load the edition's defaults, clear, compare with a .bms file) on every grid. It only copies
// values between the parameter set and its cells.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <cstddef>
#include <span>

#include "bms/parameter_block.h"

class QAction;
class QPushButton;
class QTableWidget;

namespace qor::bms {

class ParameterPage : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kCaption = QStringLiteral("遥调");

    explicit ParameterPage(QWidget* parent = nullptr);

    // Every value into its full-grid cell and, where it has one, into its group-grid row.
    void showValues(const ParameterValues& values);
    // Every value into its full-grid cell only (a .bms load leaves the group grids as they were).
    void showFullGridValues(const ParameterValues& values);
    // Empties every value cell of every grid.
    void clearValues();
    // Marks the value cells (full grid and group grid) of the parameters of index 0..47 that
    // differ from a file; the marks of an earlier comparison go.
    void markDiffering(std::span<const std::size_t> indexes);
    // Takes every mark off (the next read answer).
    void clearMarks();
    // Whether the full-grid cell of parameter index 0..47 is marked.
    bool isMarked(std::size_t index) const;
    // The texts of the value cells of SG_TBMS in parameter order (what a .bms save reads).
    std::array<QString, kParameterCount> fullGridTexts() const;

    QTableWidget* fullGrid() const { return full_; }  // SG_TBMS
    QTableWidget* groupGrid(GroupGrid grid) const;
    QPushButton* readButton() const { return read_; }              // B_ReadBMS
    QAction* loadDefaultsAction() const { return loadDefaults_; }  // PM_LoadBMS
    QAction* clearAction() const { return clear_; }                // PM_ClearBMS
    QAction* compareAction() const { return compare_; }            // PM_CompareBMS

  private:
    QTableWidget* makeGroupGrid(const GroupGridInfo& info);
    void setCell(QTableWidget* grid, int row, int column, const QString& text);

    QTableWidget* full_ = nullptr;
    std::array<QTableWidget*, kGroupGrids.size()> groups_{};
    QPushButton* read_ = nullptr;
    QAction* loadDefaults_ = nullptr;
    QAction* clear_ = nullptr;
    QAction* compare_ = nullptr;
};

}  // namespace qor::bms
