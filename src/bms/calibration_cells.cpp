/*
 * Turns the calibration page's cell texts into integers, calibration points and K/B blocks.
 * ChainedInteger is the base rule: the write cell wins, then the read cell, then a fallback.
 * ChainedCurrent applies that rule to the four values of one current direction, and KbBlockToWrite
 * applies it to every voltage K and to both directions. KbBlockToSave starts from the write block
 * and rewrites only the temperature Ks, so the two blocks differ only there. VoltageKText works on
 * one voltage row and CalibrationPoints on one current column.
 */
#include "bms/calibration_cells.h"

#include "common/ini_file.h"

namespace qor::bms {

namespace {

constexpr qint32 kVoltageDefault = 3000;  // measured or sampled mV that is not an integer

// K and SK fall back to kUnitK, and B and SB fall back to 0. An empty cell pair, such as the SK
// and SB of a form without those rows, therefore yields exactly these defaults.
CurrentKb ChainedCurrent(const CurrentCells& c) {
    CurrentKb kb;
    // The cast keeps the low 16 bits, so a write cell of 70000 becomes 4464 in the block.
    kb.k = static_cast<std::uint16_t>(ChainedInteger(c.k.write, c.k.read, kUnitK));
    kb.b = ChainedInteger(c.b.write, c.b.read, 0);
    kb.sk = static_cast<std::uint16_t>(ChainedInteger(c.sk.write, c.sk.read, kUnitK));
    kb.sb = ChainedInteger(c.sb.write, c.sb.read, 0);
    return kb;
}

}  // namespace

qint32 ChainedInteger(QStringView writeCell, QStringView readCell, qint32 fallback) {
    // Any write cell that parses takes precedence. The module's read value is used only when the
    // write cell does not parse.
    if (const auto v = common::ParseInteger(writeCell)) return *v;
    if (const auto v = common::ParseInteger(readCell)) return *v;
    return fallback;
}

QString VoltageKText(QStringView measured, QStringView presentK, QStringView sampled) {
    // A row with no measurement or no sample is not computed. Its K is reset to kUnitK instead.
    const auto unset = [](QStringView text) { return text.isEmpty() || text == u"0"; };
    if (unset(measured) || unset(sampled)) return QString::number(kUnitK);
    return QString::number(VoltageK(common::IntegerOrDefault(measured, kVoltageDefault),
                                    common::IntegerOrDefault(presentK, kUnitK),
                                    common::IntegerOrDefault(sampled, kVoltageDefault)));
}

std::vector<CalibrationPoint> CalibrationPoints(std::span<const CurrentPointCells> cells) {
    std::vector<CalibrationPoint> points;
    points.reserve(cells.size());
    for (const CurrentPointCells& c : cells)
        points.push_back(
            {common::IntegerOrDefault(c.sampled, 0), common::IntegerOrDefault(c.measured, 0)});
    return points;
}

KbBlock KbBlockToWrite(const KbCells& cells) {
    KbBlock block;
    for (std::size_t i = 0; i < block.voltageK.size(); ++i)
        block.voltageK[i] = static_cast<std::uint16_t>(
            ChainedInteger(cells.voltageK[i].write, cells.voltageK[i].read, kUnitK));
    block.charge = ChainedCurrent(cells.charge);
    block.discharge = ChainedCurrent(cells.discharge);
    block.temperatureK.fill(
        static_cast<std::uint16_t>(common::IntegerOrDefault(cells.temperatureK, kUnitK)));
    return block;
}

KbBlock KbBlockToSave(const KbCells& cells) {
    KbBlock block = KbBlockToWrite(cells);
    // Only temperature K 1 comes from the edit box. The other slots are forced back to kUnitK,
    // whereas the write block fills every slot with the edit box value.
    block.temperatureK.fill(kUnitK);
    block.temperatureK[0] =
        static_cast<std::uint16_t>(common::IntegerOrDefault(cells.temperatureK, kUnitK));
    return block;
}

}  // namespace qor::bms
