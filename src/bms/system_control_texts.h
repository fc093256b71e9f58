// What the page "    系统控制    " types and shows, as values: the edit and cell texts read into
// the requests (over-current delays with their range checks, rated capacity, capacity and
// life counters, run-history counters, module clock) and the answers turned into texts
// (delays, capacity, version, clock). No widgets; the page only copies texts.
#pragma once

#include <QDateTime>
#include <QString>
#include <array>
#include <optional>
#include <span>

#include "bms/device_blocks.h"
#include "protocol/clock_block.h"
#include "protocol/value_description.h"

namespace qor::bms {

// A request read from texts: the value, or why there is none. `badText` is a text that is
// not an integer (the conversion error box shows it); otherwise `message` is the range
// message box.
template <typename T>
struct TextsRead {
    std::optional<T> value;
    std::optional<QString> badText;
    QString message;
};

// The conversion error box for a text that is not an integer.
QString ConversionErrorText(const QString& text);

// Every text read strictly as an integer (common::ParseInteger); the first one that is not
// is reported.
template <std::size_t N>
TextsRead<std::array<qint32, N>> ReadIntegerTexts(std::span<const QString, N> texts);

// ---- over-current protection delays: typed in ms, on the line in counts of 100 ms

// Order of the edit boxes and of the wire: 1C charge, 2C charge, 1C discharge, 2C discharge.
inline constexpr std::array<qint32, 4> kDelayDefaultsMs{15000, 300, 60000, 400};
inline constexpr std::array<qint32, 4> kDelayMaxCounts{300, 5, 610, 5};

// ms / 100 (remainder dropped); any count 0 refuses the set with "请对每项延时进行编辑后进行
// 设置!"; then the first count outside 0..max gives its field's range message.
TextsRead<OverCurrentDelays> ReadDelayTexts(std::span<const QString, 4> ms);
// Each count × 100, in decimal.
std::array<QString, 4> DelayTexts(const OverCurrentDelays& counts);
// The four delays as the page shows them: charge1CMs, charge2CMs, discharge1CMs, discharge2CMs
// in ms, with the page's captions.
std::span<const protocol::ValueDescription<OverCurrentDelays>, 4> DelayDescriptions() noexcept;

// ---- rated capacity: typed in Ah (100..200), on the line in mAh

inline constexpr qint32 kMinCapacityAh = 100;
inline constexpr qint32 kMaxCapacityAh = 200;
TextsRead<RatedCapacity> ReadCapacityText(const QString& ah);
// mAh / 1000, truncated toward zero.
QString CapacityText(const RatedCapacity& capacity);
// ratedCapacityAh: the page's Ah, truncated as CapacityText.
std::span<const protocol::ValueDescription<RatedCapacity>, 1> CapacityDescriptions() noexcept;

// ---- capacity and life counters (column 1 of SG_Life, rows 0..3)

// The remaining capacity goes out as its low 16 bits, the others as 32-bit values.
TextsRead<LifeCounters> ReadLifeTexts(std::span<const QString, 4> cells);

// ---- firmware version

struct VersionTexts {
    std::array<QString, 4> numbers;  // main, minor, revision, build date yyyy.mm.dd
    QString hardware;                // GBK up to the first zero byte
    QString function;
};
// Month and day get a leading 0 below 10.
QString BuildDateText(const VersionBlock& v);
VersionTexts VersionTextsOf(const VersionBlock& v);
// main, minor, revision, buildDate ("2014.12.05"); the long form adds hardware and function.
std::span<const protocol::ValueDescription<VersionBlock>> VersionDescriptions(
    bool longForm) noexcept;

// ---- module clock: year, month, weekday, day, hour, minute, second

TextsRead<protocol::ClockBlock> ReadClockTexts(std::span<const QString, 7> fields);
std::array<QString, 7> ClockTexts(const protocol::ClockBlock& c);
// The PC's time as a block; the weekday 1 (Monday) .. 7 (Sunday).
protocol::ClockBlock ClockOf(const QDateTime& time);
// "YYYY-MM-DD HH:MM:SS" of the block's numbers as they are (also when they are no date).
QString ClockTimeText(const protocol::ClockBlock& c);
// time ("YYYY-MM-DD HH:MM:SS") and weekday (1 = Monday .. 7 = Sunday, as the module keeps it).
std::span<const protocol::ValueDescription<protocol::ClockBlock>, 2> ClockDescriptions() noexcept;
// A time typed as "YYYY-MM-DD HH:MM:SS" (or "now") and an optional weekday 1..7: the block to
// set; without a weekday the date's own. Empty when the text is no date or the weekday is
// not 1..7.
std::optional<protocol::ClockBlock> ReadClockText(const QString& time, const QString& weekday = {});

}  // namespace qor::bms
