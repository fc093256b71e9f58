/*
 * Converts between the texts of the system-control page and the device blocks it sends and
 * receives. Each reader first parses every text with ReadIntegerTexts, which reports the first
 * non-integer as badText; it then checks ranges and scales to wire units (counts of 100 ms, mAh),
 * putting any refusal into message. The writers turn blocks back into the texts the page shows.
 * The ValueDescription tables give each shown value a name, caption, unit, show function and, for
 * most, a widest text that the page uses to size its edits and columns. The clock readers go
 * through ClockBlockFields, so that field order fixes the order of the seven texts.
 */
#include "bms/system_control_texts.h"

#include "common/tr.h"

#include <algorithm>

#include "common/ini_file.h"
#include "common/text_codec.h"
#include "common/value_description.h"

namespace qor::bms {

using protocol::ClockBlock;
using protocol::ClockBlockFields;

namespace {

// Indexed like the delays and kDelayMaxCounts, and each message's upper bound is that max × 100:
// 300 → 30000, 5 → 500, 610 → 61000, 5 → 500 ms.
constexpr std::array<const char*, 4> kDelayRangeMessages{
    QOR_TRANSLATE_NOOP("bms", "1C充电过流保护时间设置范围为 0~30000【mS】!"),
    QOR_TRANSLATE_NOOP("bms", "2C充电过流保护时间设置范围为 0~500【mS】!"),
    QOR_TRANSLATE_NOOP("bms", "1C放电过流保护时间设置范围为 0~61000【mS】!"),
    QOR_TRANSLATE_NOOP("bms", "2C放电过流保护时间设置范围为 0~500【mS】!"),
};

// Carries a failure over to another result type: the value is dropped, and badText and message are
// passed on unchanged.
template <typename T, typename U>
TextsRead<T> Failed(const TextsRead<U>& read) {
    return {std::nullopt, read.badText, read.message};
}

// Decodes only the bytes before the first zero byte. A field with no zero is decoded whole, and a
// leading zero gives an empty text.
template <std::size_t N>
QString GbkUpToZero(const std::array<std::uint8_t, N>& field) {
    const auto end = std::find(field.begin(), field.end(), std::uint8_t{0});
    return common::FromGbk(QByteArrayView(reinterpret_cast<const char*>(field.data()),
                                          static_cast<qsizetype>(end - field.begin())));
}

// Pads single digits only, for example 5 → "05" and 12 → "12".
QString TwoDigits(int v) {
    return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
}

using protocol::Shown;
using protocol::ValueDescription;

// The count is widened to 64 bits before × 100, so the largest 16-bit count 65535 gives 6553500,
// which is kWidestMs.
template <std::size_t I>
Shown DelayMs(const OverCurrentDelays& counts) {
    return std::int64_t{counts[I]} * 100;
}

constexpr std::string_view kMs = QOR_TRANSLATE_NOOP("bms", "【mS】");
// A 16-bit count of 100 ms.
constexpr std::string_view kWidestMs = "6553500";
constexpr ValueDescription<OverCurrentDelays> kDelayValues[] = {
    {"charge1CMs",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "1C充电过流保护延时："),
     kMs,
     &DelayMs<0>,
     {},
     {},
     kWidestMs},
    {"charge2CMs",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "2C充电电流保护延时："),
     kMs,
     &DelayMs<1>,
     {},
     {},
     kWidestMs},
    {"discharge1CMs",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "1C放电过流保护延时："),
     kMs,
     &DelayMs<2>,
     {},
     {},
     kWidestMs},
    {"discharge2CMs",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "2C放电过流保护延时："),
     kMs,
     &DelayMs<3>,
     {},
     {},
     kWidestMs},
};

// Integer division truncates toward zero, so 150999 mAh shows as 150. The widest text is INT32_MIN
// / 1000 truncated, that is -2147483.
constexpr ValueDescription<RatedCapacity> kCapacityValues[] = {
    {"ratedCapacityAh",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "额定容量："),
     QOR_TRANSLATE_NOOP("bms", "【AH】"),
     [](const RatedCapacity& c) -> Shown { return std::int64_t{c.mah / 1000}; },
     {},
     {},
     // A signed 32-bit mAh value in whole Ah.
     "-2147483"},
};

// The first four entries carry widest texts for sizing; hardware and function have none, since the
// page elides them in their cells.
constexpr ValueDescription<VersionBlock> kVersionValues[] = {
    {"main",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "主版本号"),
     "",
     [](const VersionBlock& v) -> Shown { return std::int64_t{v.main}; },
     {},
     {},
     protocol::WidestDecimal(protocol::FieldType::U16)},
    {"minor",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "次版本号"),
     "",
     [](const VersionBlock& v) -> Shown { return std::int64_t{v.minor}; },
     {},
     {},
     protocol::WidestDecimal(protocol::FieldType::U16)},
    {"revision",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "修订版本号"),
     "",
     [](const VersionBlock& v) -> Shown { return std::int64_t{v.revision}; },
     {},
     {},
     protocol::WidestDecimal(protocol::FieldType::U16)},
    // A 16-bit year, then month and day (8 bits each) with at least two digits.
    {"buildDate",
     "bms",
     QOR_TRANSLATE_NOOP("bms", "编译时间"),
     "",
     [](const VersionBlock& v) -> Shown { return BuildDateText(v).toStdString(); },
     {},
     {},
     "65535.255.255"},
    {"hardware", "bms", QOR_TRANSLATE_NOOP("bms", "硬件版本"), "",
     [](const VersionBlock& v) -> Shown { return GbkUpToZero(v.hardware).toStdString(); }},
    {"function", "bms", QOR_TRANSLATE_NOOP("bms", "功能版本"), "",
     [](const VersionBlock& v) -> Shown { return GbkUpToZero(v.function).toStdString(); }},
};

// The time is one formatted text and the weekday a plain number; neither entry has a widest text.
constexpr ValueDescription<ClockBlock> kClockValues[] = {
    {"time", "bms", QOR_TRANSLATE_NOOP("bms", "系统时间"), "",
     [](const ClockBlock& c) -> Shown { return ClockTimeText(c).toStdString(); }},
    {"weekday", "bms", QOR_TRANSLATE_NOOP("bms", "星期"), "",
     [](const ClockBlock& c) -> Shown { return std::int64_t{c.weekday}; }},
};

}  // namespace

QString ConversionErrorText(const QString& text) {
    return QStringLiteral("'%1' is not a valid integer value").arg(text);
}

// Stops at the first text that ParseInteger rejects and returns that text as badText with an empty
// message. On success every slot holds a parsed value, and badText and message stay empty.
template <std::size_t N>
TextsRead<std::array<qint32, N>> ReadIntegerTexts(std::span<const QString, N> texts) {
    std::array<qint32, N> values{};
    for (std::size_t i = 0; i < N; ++i) {
        const std::optional<qint32> v = common::ParseInteger(texts[i]);
        if (!v) return {std::nullopt, texts[i], {}};
        values[i] = *v;
    }
    return {values, {}, {}};
}

// The template is defined only in this file, so only these sizes (1, 4 and 7 texts) can be used
// elsewhere.
template TextsRead<std::array<qint32, 1>> ReadIntegerTexts<1>(std::span<const QString, 1>);
template TextsRead<std::array<qint32, 4>> ReadIntegerTexts<4>(std::span<const QString, 4>);
template TextsRead<std::array<qint32, 7>> ReadIntegerTexts<7>(std::span<const QString, 7>);

// The zero check comes before the range check, so any input from -99 to 99 ms gets the edit
// message. For example, "99" → 0 is refused with that message, "-150" → -1 gets the field's range
// message, "30099" → 300 passes and "30100" → 301 fails the first range.
TextsRead<OverCurrentDelays> ReadDelayTexts(std::span<const QString, 4> ms) {
    const auto read = ReadIntegerTexts<4>(ms);
    if (!read.value) return Failed<OverCurrentDelays>(read);
    std::array<qint32, 4> counts{};
    for (std::size_t i = 0; i < counts.size(); ++i) counts[i] = (*read.value)[i] / 100;
    if (std::ranges::find(counts, 0) != counts.end())
        return {std::nullopt, {}, common::Tr(QOR_TEXT("bms", "请对每项延时进行编辑后进行设置!"))};
    for (std::size_t i = 0; i < counts.size(); ++i)
        if (counts[i] < 0 || counts[i] > kDelayMaxCounts[i])
            return {std::nullopt, {}, common::Tr("bms", kDelayRangeMessages[i])};
    OverCurrentDelays out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint16_t>(counts[i]);
    return {out, {}, {}};
}

// Inverse of the reader's scaling: count 150 shows as "15000". The scaling goes through each
// description's show function, so the texts match DelayDescriptions.
std::array<QString, 4> DelayTexts(const OverCurrentDelays& counts) {
    std::array<QString, 4> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = common::ShownText(kDelayValues[i].show(counts));
    return texts;
}

std::span<const ValueDescription<OverCurrentDelays>, 4> DelayDescriptions() noexcept {
    return kDelayValues;
}

// The range is checked before the ×1000, so the product stays within 32 bits. For example, "150" →
// 150000 mAh, and "201" and "99" are refused.
TextsRead<RatedCapacity> ReadCapacityText(const QString& ah) {
    const std::array<QString, 1> texts{ah};
    const auto read = ReadIntegerTexts<1>(texts);
    if (!read.value) return Failed<RatedCapacity>(read);
    const qint32 v = (*read.value)[0];
    if (v > kMaxCapacityAh || v < kMinCapacityAh)
        return {std::nullopt,
                {},
                common::Tr(QOR_TEXT("bms", "容量修改范围为100AH--200AH，请重新设置!"))};
    return {RatedCapacity{v * 1000}, {}, {}};
}

QString CapacityText(const RatedCapacity& capacity) {
    return common::ShownText(kCapacityValues[0].show(capacity));
}

std::span<const ValueDescription<RatedCapacity>, 1> CapacityDescriptions() noexcept {
    return kCapacityValues;
}

// Nothing here is range-checked. The int16 cast keeps the low 16 bits, so "70000" goes out as
// 4464, and the other fields are reinterpreted as unsigned 32-bit values.
TextsRead<LifeCounters> ReadLifeTexts(std::span<const QString, 4> cells) {
    const auto read = ReadIntegerTexts<4>(cells);
    if (!read.value) return Failed<LifeCounters>(read);
    const auto& v = *read.value;
    LifeCounters out;
    out.remainingCapacity = static_cast<std::int16_t>(v[0]);
    out.retention = static_cast<std::uint32_t>(v[1]);
    out.discharges = static_cast<std::uint32_t>(v[2]);
    out.totalDischarged = static_cast<std::uint32_t>(v[3]);
    return {out, {}, {}};
}

// The year is not padded. For example, 2014, 12 and 5 give "2014.12.05".
QString BuildDateText(const VersionBlock& v) {
    return QString::number(v.buildYear) + QLatin1Char('.') + TwoDigits(v.buildMonth) +
           QLatin1Char('.') + TwoDigits(v.buildDay);
}

VersionTexts VersionTextsOf(const VersionBlock& v) {
    VersionTexts t;
    t.numbers = {QString::number(v.main), QString::number(v.minor), QString::number(v.revision),
                 BuildDateText(v)};
    t.hardware = GbkUpToZero(v.hardware);
    t.function = GbkUpToZero(v.function);
    return t;
}

// Returns the first 4 entries (numbers and build date) or all 6 (adding hardware and function).
std::span<const ValueDescription<VersionBlock>> VersionDescriptions(bool longForm) noexcept {
    return std::span<const ValueDescription<VersionBlock>>(kVersionValues).first(longForm ? 6 : 4);
}

TextsRead<ClockBlock> ReadClockTexts(std::span<const QString, 7> fields) {
    const auto read = ReadIntegerTexts<7>(fields);
    if (!read.value) return Failed<ClockBlock>(read);
    // Each field goes out as the low bits its width holds; nothing is range-checked.
    ClockBlock c;
    const auto& v = *read.value;
    // Value i goes to field i of ClockBlockFields, so the texts must come in that field order,
    // which is the order of the page's clock edits.
    for (std::size_t i = 0; i < v.size(); ++i) ClockBlockFields()[i].access.set(c, v[i]);
    return {c, {}, {}};
}

std::array<QString, 7> ClockTexts(const ClockBlock& c) {
    std::array<QString, 7> texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = QString::number(ClockBlockFields()[i].access.get(c));
    return texts;
}

// Each part is narrowed by a plain cast with no check. ReadClockText rejects years above 65535
// before it calls this.
ClockBlock ClockOf(const QDateTime& time) {
    const QDate d = time.date();
    const QTime t = time.time();
    ClockBlock c;
    c.year = static_cast<std::uint16_t>(d.year());
    c.month = static_cast<std::uint8_t>(d.month());
    c.weekday = static_cast<std::uint8_t>(d.dayOfWeek());  // Qt counts 1 = Monday .. 7 = Sunday
    c.day = static_cast<std::uint8_t>(d.day());
    c.hour = static_cast<std::uint8_t>(t.hour());
    c.minute = static_cast<std::uint8_t>(t.minute());
    c.second = static_cast<std::uint8_t>(t.second());
    return c;
}

// Prints the fields as stored, so for example month 13 shows as "13" with no date check.
QString ClockTimeText(const ClockBlock& c) {
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", int{c.year}, int{c.month}, int{c.day},
                             int{c.hour}, int{c.minute}, int{c.second});
}

std::span<const ValueDescription<ClockBlock>, 2> ClockDescriptions() noexcept {
    return kClockValues;
}

// The text must match the format exactly, unless it is "now", which uses the PC's current time. An
// empty weekday keeps the date's own 1..7 value. "0", "8" or a non-integer weekday gives no block.
std::optional<ClockBlock> ReadClockText(const QString& time, const QString& weekday) {
    const QDateTime when = time == QLatin1String("now")
                               ? QDateTime::currentDateTime()
                               : QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!when.isValid() || when.date().year() > 65535) return std::nullopt;
    ClockBlock c = ClockOf(when);
    if (!weekday.isEmpty()) {
        const std::optional<qint32> day = common::ParseInteger(weekday);
        if (!day || *day < 1 || *day > 7) return std::nullopt;
        c.weekday = static_cast<std::uint8_t>(*day);
    }
    return c;
}

}  // namespace qor::bms
