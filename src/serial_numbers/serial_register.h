// The list of up to 64 module serial numbers kept in ParaSeting.ini, section SequenceNum:
// `TotalNum` (slots in use) and `Num1`..`Num64`. Loaded once at start, written once at
// shut-down; a TotalNum outside 1..64 is clamped into 1..64.
#pragma once

#include <QString>
#include <QStringView>
#include <array>

namespace qor::common {
class IniFile;
}

namespace qor::serial_numbers {

inline constexpr int kSerialSlotCount = 64;
inline constexpr int kSerialSlotMaxChars = 29;
inline constexpr QStringView kSerialSection = u"SequenceNum";
inline constexpr QStringView kSerialTotalKey = u"TotalNum";

// The hidden grid SG_SerialNum: 4 columns by 32 rows; slot j sits in cell
// (column j / 32, row j % 32), so columns 2 and 3 stay empty.
inline constexpr int kSerialGridColumns = 4;
inline constexpr int kSerialGridRows = 32;

struct GridCell {
    int column = 0;
    int row = 0;
    friend bool operator==(const GridCell&, const GridCell&) = default;
};

constexpr GridCell SerialSlotCell(int slot) {
    return {slot / kSerialGridRows, slot % kSerialGridRows};
}
// The slot held by a cell, or -1 for a cell outside slots 0..63.
constexpr int SerialSlotOfCell(int column, int row) {
    if (column < 0 || row < 0 || row >= kSerialGridRows) return -1;
    const int slot = column * kSerialGridRows + row;
    return slot < kSerialSlotCount ? slot : -1;
}

struct SerialRegister {
    std::array<QString, kSerialSlotCount> SerialSlot{};  // slot texts, possibly empty
    quint8 SerialLastIndex = 0;                          // slots 0..SerialLastIndex form the list

    // Every slot emptied; SerialLastIndex = TotalNum - 1 (TotalNum default 1, clamped into
    // 1..64); slots 0..TotalNum-1 from Num1..NumTotalNum, at most 29 characters each.
    void load(const common::IniFile& ini);
    // All 64 Num keys (empty slots empty), then TotalNum = SerialLastIndex + 1.
    void save(common::IniFile& ini) const;

    // The same on a file: a missing file gives the defaults; save loads the file first so
    // its other sections stay, and returns false when it cannot be written.
    void loadFile(const QString& iniPath);
    bool saveFile(const QString& iniPath) const;
};

}  // namespace qor::serial_numbers
