// The calibration page's cell texts turned into values: the integer of a cell (a failed
// parse never stops an operation, it takes the default), the voltage K of a grid row, the
// current points of a column, and the fallback chains of the write and of the .kb save.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <span>
#include <vector>

#include "bms/calibration.h"
#include "bms/kb_block.h"

namespace qor::bms {

// The write chain of one value: the integer in the cell to write ("下载"), else the integer
// in the cell read from the module ("上传"), else `fallback`.
qint32 ChainedInteger(QStringView writeCell, QStringView readCell, qint32 fallback);

// The new K text of a voltage row: "10000" when the measured or the sampled cell is empty or
// exactly "0"; otherwise VoltageK(measured, present K, sampled) with 3000, 10000 and 3000
// for cells that are not integers.
QString VoltageKText(QStringView measured, QStringView presentK, QStringView sampled);

// The texts of one current point of a column.
struct CurrentPointCells {
    QString measured;
    QString sampled;
};
// The points of a column; a cell that is not an integer counts as 0 (the point is unused).
std::vector<CalibrationPoint> CalibrationPoints(std::span<const CurrentPointCells> cells);

// The write and read cells of one value.
struct KbCellPair {
    QString write;
    QString read;
};
struct CurrentCells {
    KbCellPair k;
    KbCellPair b;
    KbCellPair sk;  // long block only; empty cells give the defaults
    KbCellPair sb;
};
struct KbCells {
    std::array<KbCellPair, kVoltageKCount> voltageK;  // pack, then cells 1..16
    CurrentCells charge;
    CurrentCells discharge;
    QString temperatureK;  // the temperature K edit box
};

// The block the write sends: each value by its chain (K, SK and voltage K default 10000, B
// and SB 0), every temperature K from the edit box (10000 when it is not an integer).
KbBlock KbBlockToWrite(const KbCells& cells);
// The values a .kb save writes: the same chains, temperature K 1 from the edit box and
// temperature K 2..4 always 10000.
KbBlock KbBlockToSave(const KbCells& cells);

}  // namespace qor::bms
