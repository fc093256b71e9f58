// The page "    校准模块    " (TS_Adjust): the voltage K grid SG_VKB, the current K/B grids
// SG_CKB (long block) and SG_CKB1 (short block), the temperature K box E_TempK, the buttons
// and the grids' pop-up menus (with the comparison of the read values with a .kb file). It copies
// values between the calibration core and its cells; the arithmetic and the fallback chains live in
// calibration.h and calibration_cells.h.
#pragma once

#include "protocol/tr_text.h"

#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "bms/bms_defaults.h"
#include "bms/calibration.h"
#include "bms/calibration_cells.h"
#include "bms/kb_block.h"

class QAction;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace qor::bms {

class CalibrationPage : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kNonDigitText =
        QStringLiteral(QOR_TRANSLATE_NOOP("bms", "不可输入非数字字符！"));

    // Rows of SG_VKB: 0 the headers, 1 the pack voltage, 2..17 the cells. Columns: 1 measured,
    // 2 sampled, 3 K read from the module, 4 K to write.
    static constexpr int kVoltageMeasured = 1;
    static constexpr int kVoltageSampled = 2;
    static constexpr int kVoltageRead = 3;
    static constexpr int kVoltageWrite = 4;

    // The rows of one block form's current grid: point p (1-based) has its measured current in
    // row 2p-1 and its sampled one in row 2p; K, B (and in the long grid SK, SB) each have a
    // read row ("上传") directly above their write row ("下载").
    struct CurrentRows {
        int points;
        int kRead;
        int bRead;
        int skRead;  // -1: the grid has no small-current segment
        int sbRead;
    };
    static constexpr CurrentRows kLongRows{6, 13, 15, 17, 19};
    static constexpr CurrentRows kShortRows{5, 11, 13, -1, -1};
    static constexpr const CurrentRows& RowsOf(KbForm form) {
        return form == KbForm::Long ? kLongRows : kShortRows;
    }
    static constexpr int kChargeColumn = 1;
    static constexpr int kDischargeColumn = 2;

    explicit CalibrationPage(QWidget* parent = nullptr);

    // The answer to a read: K read into SG_VKB column 3, the current values into the read rows
    // of the form's grid, temperature K 1 into E_TempK; the form's grid is shown and the
    // other hidden (the short grid moves to the long grid's place for good).
    void showReadBlock(const KbBlock& block, KbForm form);
    // Shows the form's current grid only (the first answer decides).
    void showForm(KbForm form);
    // The pack and cell voltages of a telemetry answer into SG_VKB column 2.
    void showVoltageSamples(std::int32_t pack, const std::array<std::uint16_t, 16>& cells);
    // A sampled current into point `point` (1-based) of the form's grid: the charge column
    // for a current >= 0, the discharge column otherwise.
    void showCurrentSample(KbForm form, int point, std::int32_t current);
    // Column 4 of SG_VKB from columns 1..3 (VoltageKText per row).
    void computeVoltageK();
    // The points of one column of the form's grid.
    std::vector<CalibrationPoint> currentPoints(KbForm form, int column) const;
    // A successful fit into the write rows of one column; SK/SB only when the fit has them.
    void showFit(KbForm form, int column, const CurrentFit& fit);
    // The cells the write and the .kb save read (the form's grid).
    KbCells kbCells(KbForm form) const;
    // A loaded .kb file into the write cells only, temperature K 1 into E_TempK.
    void showLoadedBlock(const KbBlock& block, KbForm form);
    // The measured-current rows from BMSAdjust.ini; the short grid only when the defaults
    // carry its points.
    void prefillMeasuredCurrents(const CurrentPointDefaults& defaults);

    // Marks the read cells of the values keyed `keys` (KbDescriptions' keys: SG_VKB column 3,
    // the read rows of the form's grid, E_TempK for any temperature K) that differ from a
    // file; the marks of an earlier comparison go. The next read answer takes them off.
    void markDiffering(KbForm form, std::span<const std::string_view> keys);
    void clearMarks();
    // Whether a cell or E_TempK is marked.
    static bool isMarked(const QTableWidget* grid, int row, int column);
    bool isTemperatureKMarked() const { return tempKMarked_; }

    // The pop-up menus.
    void loadDefaultVoltageK();           // PM_LoadVK: "10000" into column 4
    void copyReadVoltageK();              // PM_CopyVK: column 3 into column 4
    void loadDefaultCurrentKb(KbForm f);  // PM_LoadCKB: 10000 / 0 into the write rows
    void copyReadCurrentKb(KbForm f);     // PM_CopyCKB: every read row into the row below

    QTableWidget* voltageGrid() const { return vkb_; }  // SG_VKB
    QTableWidget* longGrid() const { return ckb_; }     // SG_CKB
    QTableWidget* shortGrid() const { return ckb1_; }   // SG_CKB1
    QTableWidget* currentGrid(KbForm form) const { return form == KbForm::Long ? ckb_ : ckb1_; }
    QLineEdit* temperatureK() const { return tempK_; }             // E_TempK
    QPushButton* readButton() const { return read_; }              // B_ReadKB
    QPushButton* writeButton() const { return write_; }            // B_WriteKB
    QPushButton* sampleVoltageButton() const { return sampleV_; }  // B_SampleV
    QPushButton* sampleCurrentButton() const { return sampleC_; }  // B_SampleC
    QPushButton* computeVoltageButton() const { return calcV_; }   // B_CalcVK
    QPushButton* computeCurrentButton() const { return calcC_; }   // B_CalcCKB
    QAction* loadVoltageAction() const { return loadVK_; }         // PM_LoadVK
    QAction* copyVoltageAction() const { return copyVK_; }         // PM_CopyVK
    QAction* loadCurrentAction() const { return loadCKB_; }        // PM_LoadCKB
    QAction* copyCurrentAction() const { return copyCKB_; }        // PM_CopyCKB
    QAction* compareAction() const { return compare_; }            // PM_CompareKB, every grid

  signals:
    // A key E_TempK refuses; the key was discarded.
    void nonDigitRefused(const QString& text);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPushButton* makeButton(const char* name, TrText caption);
    QTableWidget* makeCurrentGrid(const char* name, const CurrentRows& rows, int rowCount,
                                  int rowHeight);
    static QString cell(const QTableWidget* grid, int row, int column);
    static void setCell(QTableWidget* grid, int row, int column, const QString& text);

    QTableWidget* vkb_ = nullptr;
    QTableWidget* ckb_ = nullptr;
    QTableWidget* ckb1_ = nullptr;
    QLineEdit* tempK_ = nullptr;
    QPushButton* read_ = nullptr;
    QPushButton* write_ = nullptr;
    QPushButton* sampleV_ = nullptr;
    QPushButton* sampleC_ = nullptr;
    QPushButton* calcV_ = nullptr;
    QPushButton* calcC_ = nullptr;
    QAction* loadVK_ = nullptr;
    QAction* copyVK_ = nullptr;
    QAction* loadCKB_ = nullptr;
    QAction* copyCKB_ = nullptr;
    QAction* compare_ = nullptr;
    bool tempKMarked_ = false;
};

}  // namespace qor::bms
