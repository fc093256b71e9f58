/*
 * Builds the MQTT payloads without touching the network. StateJson writes one telemetry answer as
 * JSON by hand, in the order of the telemetry descriptions, with the time stamp first and the cell
 * spread last. DiscoveryMessages makes one Entity for each sensor and status bit, gives each a
 * config from Common and Device, and turns them into retained messages under
 * prefix/component/node/key/config. HaUnitOf decides which described values become sensors and how
 * they are scaled. A value with no HA unit still appears in the state but gets no entity. Bit
 * sensors read their status word from the same state topic through a template.
 */
#include "monitoring/mqtt_messages.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <ctime>

#include "common/tr.h"
#include "common/value_description.h"
#include "telemetry/cell_statistics.h"
#include "telemetry/status_bits.h"
#include "telemetry/telemetry_fields.h"

namespace qor::monitoring {

namespace {

// The translation context for the texts this file owns itself: the cell spread caption and the
// model name.
constexpr const char* kContext = "monitoring";
// The cell spread is not among the telemetry descriptions, so Entities adds its sensor by hand
// with this caption.
constexpr std::string_view kCellSpreadCaption = QOR_TRANSLATE_NOOP("monitoring", "电芯压差");
// Passing the window's millivolt text makes HaUnitOf treat the spread like a cell: unit mV, class
// voltage, divisor 1, since the key is neither PACK nor BATT.
constexpr std::string_view kCellSpreadUnit = "【mV】";  // as the cells' unit
constexpr const char* kManufacturer = "QOR";
constexpr std::string_view kModel = QOR_TRANSLATE_NOOP("monitoring", "锂电池模块 BMS");

// A string_view need not end in NUL, so the length is passed explicitly.
QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A caption as an entity name: translated, the window's 【】 around numbers dropped and runs
// of blanks made one ("第【8】节电芯" -> "第8节电芯", "PACK  电压" -> "PACK 电压").
QString EntityName(const char* context, std::string_view caption) {
    QString name = common::CaptionText(context, caption);
    name.remove(u'【').remove(u'】');
    return name.simplified();
}

// A JSON string as QJsonDocument writes it: UTF-8 kept, quote, backslash and control
// characters escaped.
void AppendJsonString(QByteArray& out, std::string_view text) {
    // Bytes of 0x20 and above pass through unchanged, so multi-byte UTF-8 sequences stay intact.
    out += '"';
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += "0123456789abcdef"[c >> 4];
                    out += "0123456789abcdef"[c & 15];
                } else {
                    out += ch;
                }
        }
    }
    out += '"';
}

// QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODateWithMs) ("2026-12-14T17:02:03.456",
// local time), through localtime_r: QDateTime's time-zone path costs most of a state.
std::string LocalIsoTime(qint64 epochMs) {
    // The millisecond part is kept in 0..999 even for times before the epoch. For -1500 ms: -1500
    // % 1000 is -500, so ms is 500 and seconds is (-1500 - 500) / 1000 = -2, which gives -2 s +
    // 500 ms.
    const qint64 ms = ((epochMs % 1000) + 1000) % 1000;
    const std::time_t seconds = static_cast<std::time_t>((epochMs - ms) / 1000);
    std::tm local{};
    // When localtime_r fails, or the year has no four-digit form, the text comes from Qt's
    // formatter instead of the fixed pattern below.
    if (localtime_r(&seconds, &local) == nullptr || local.tm_year + 1900 > 9999 ||
        local.tm_year + 1900 < 0)
        return QDateTime::fromMSecsSinceEpoch(epochMs).toString(Qt::ISODateWithMs).toStdString();
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  int(ms));
    return text;
}

// One string serves three uses: the HA device identifier, the prefix of every unique_id, and a
// level of each config topic.
QString NodeId(const ModuleIdentity& identity) {
    return QStringLiteral("qorbms_") + identity.id;
}

QJsonObject Device(const ModuleIdentity& identity) {
    QJsonObject device{
        {QStringLiteral("identifiers"), QJsonArray{NodeId(identity)}},
        {QStringLiteral("name"), QStringLiteral("QOR BMS ") + identity.id},
        {QStringLiteral("manufacturer"), QString::fromLatin1(kManufacturer)},
        {QStringLiteral("model"), common::Tr(kContext, kModel)},
    };
    // Unknown optional fields are left out rather than sent as empty strings.
    if (!identity.version.isEmpty()) device.insert(QStringLiteral("sw_version"), identity.version);
    // A port-derived id has no serial number to show, so serialKnown() keeps this field out of the
    // config.
    if (identity.serialKnown())
        device.insert(QStringLiteral("serial_number"), identity.serialNumber);
    return device;
}

// What every entity of the module shares.
QJsonObject Common(const ModuleIdentity& identity, const QString& key, const QString& name) {
    // Every entity carries the same topics and device object, so HA groups them into one device.
    // unique_id joins the node id and the key, so keys must differ within a module; the kind
    // prefix of the bit sensors keeps an alarm bit and a protection bit with the same id apart.
    return {
        {QStringLiteral("name"), name},
        {QStringLiteral("unique_id"), NodeId(identity) + u'_' + key},
        {QStringLiteral("state_topic"), StateTopic(identity.id)},
        {QStringLiteral("availability_topic"), AvailabilityTopic(identity.id)},
        {QStringLiteral("payload_available"), QString::fromLatin1(kOnline)},
        {QStringLiteral("payload_not_available"), QString::fromLatin1(kOffline)},
        {QStringLiteral("device"), Device(identity)},
    };
}

struct Entity {
    QString component;  // "sensor", "binary_sensor"
    QString key;        // object id and unique id suffix
    QJsonObject config;
};

Entity Sensor(const ModuleIdentity& identity, std::string_view key, const char* context,
              std::string_view caption, const HaUnit& unit) {
    const QString k = Utf8(key);
    QJsonObject config = Common(identity, k, EntityName(context, caption));
    // PACK has divisor 1000, so its template is "{{ value_json.PACK / 1000 }}" and a state of
    // 53120 shows as 53.12 V; divisor-1 values are shown as they are.
    config.insert(QStringLiteral("value_template"),
                  unit.divisor == 1
                      ? QStringLiteral("{{ value_json.%1 }}").arg(k)
                      : QStringLiteral("{{ value_json.%1 / %2 }}").arg(k).arg(unit.divisor));
    config.insert(QStringLiteral("unit_of_measurement"), unit.unit);
    if (!unit.deviceClass.isEmpty())
        config.insert(QStringLiteral("device_class"), unit.deviceClass);
    config.insert(QStringLiteral("state_class"), QStringLiteral("measurement"));
    // Only the values divided by 1000 (V and A) ask for three decimals, enough to keep the
    // millivolt or milliampere resolution.
    if (unit.divisor == 1000) config.insert(QStringLiteral("suggested_display_precision"), 3);
    return {QStringLiteral("sensor"), k, config};
}

// A bit of a status word as a problem: ON while the bit is set.
Entity BitSensor(const ModuleIdentity& identity, const QString& kind, std::string_view id,
                 std::string_view word, std::string_view wordCaption, std::string_view bitName,
                 unsigned bit) {
    // For example, "alarm_" or "protection_" plus the bit's id, so the same id yields distinct
    // keys in different words.
    const QString key = kind + u'_' + Utf8(id);
    const QString name =
        EntityName("telemetry", wordCaption) + QStringLiteral(": ") +
        QString::fromStdString(telemetry::NameText(bitName, common::TrUtf8)).simplified();
    QJsonObject config = Common(identity, key, name);
    // The template casts the word to int and tests one mask; bit 3 gives mask 8, so a word of 9
    // turns the sensor ON and a word of 4 turns it OFF.
    config.insert(QStringLiteral("value_template"),
                  QStringLiteral("{{ 'ON' if (value_json.%1 | int) | bitwise_and(%2) else 'OFF' }}")
                      .arg(Utf8(word))
                      .arg(1U << bit));
    config.insert(QStringLiteral("payload_on"), QStringLiteral("ON"));
    config.insert(QStringLiteral("payload_off"), QStringLiteral("OFF"));
    config.insert(QStringLiteral("device_class"), QStringLiteral("problem"));
    return {QStringLiteral("binary_sensor"), key, config};
}

// A linear search of the descriptions. It returns an empty view when no description has the key,
// which gives an empty caption part in the name.
std::string_view CaptionOf(std::string_view key) {
    for (const auto& d : telemetry::TelemetryDescriptions())
        if (d.key == key) return d.caption;
    return {};
}

std::vector<Entity> Entities(const ModuleIdentity& identity) {
    std::vector<Entity> entities;
    // Only described values whose window unit HaUnitOf maps become sensors; the rest exist only in
    // the state JSON.
    for (const auto& d : telemetry::TelemetryDescriptions()) {
        const HaUnit unit = HaUnitOf(d.key, d.unit);
        if (!unit.unit.isEmpty())
            entities.push_back(Sensor(identity, d.key, d.context, d.caption, unit));
    }
    entities.push_back(Sensor(identity, kCellSpreadKey, kContext, kCellSpreadCaption,
                              HaUnitOf(kCellSpreadKey, kCellSpreadUnit)));
    // The Alarm and Protection words share one id list and take their bit names from
    // ProtectionNameTable at the same index, so each bit yields one alarm entity and one
    // protection entity.
    const auto alarmIds = telemetry::AlarmProtectionIds();
    for (unsigned bit = 0; bit < alarmIds.size(); ++bit) {
        const std::string_view name = telemetry::ProtectionNameTable[bit].name;
        entities.push_back(BitSensor(identity, QStringLiteral("alarm"), alarmIds[bit], "Alarm",
                                     CaptionOf("Alarm"), name, bit));
        entities.push_back(BitSensor(identity, QStringLiteral("protection"), alarmIds[bit],
                                     "Protection", CaptionOf("Protection"), name, bit));
    }
    // The Fail word uses its own id list and FaultNameTable names, indexed by the same bit number.
    const auto failIds = telemetry::FailIds();
    for (unsigned bit = 0; bit < failIds.size(); ++bit)
        entities.push_back(BitSensor(identity, QStringLiteral("fault"), failIds[bit], "Fail",
                                     CaptionOf("Fail"), telemetry::FaultNameTable[bit].name, bit));
    return entities;
}

// With the header's example this is "<prefix>/sensor/qorbms_<id>/V1/config".
QString ConfigTopic(const QString& prefix, const ModuleIdentity& identity, const Entity& e) {
    return prefix + u'/' + e.component + u'/' + NodeId(identity) + u'/' + e.key +
           QStringLiteral("/config");
}

}  // namespace

QString StateTopic(const QString& id) {
    return QStringLiteral("qorbms/") + id + QStringLiteral("/state");
}

QString AvailabilityTopic(const QString& id) {
    return QStringLiteral("qorbms/") + id + QStringLiteral("/availability");
}

// The state is written directly, not through common::OrderedJson (which asks QJsonDocument for
// every scalar): the same text, some 20 times faster. A test holds the two to the same bytes.
QByteArray StateJson(const telemetry::ModuleTelemetry& t, qint64 epochMs) {
    QByteArray out;
    out.reserve(1024);
    // The first key opens the object with "{" and each later key adds ","; reserve() leaves out
    // empty, so the first call still sees it empty.
    const auto key = [&out](std::string_view k) {
        out += out.isEmpty() ? "{" : ",";
        AppendJsonString(out, k);
        out += ':';
    };
    key("time");
    AppendJsonString(out, LocalIsoTime(epochMs));
    for (const auto& d : telemetry::TelemetryDescriptions()) {
        key(d.key);
        // The shown value is either an integer, written as a bare JSON number, or a string,
        // written quoted and escaped.
        const protocol::Shown value = d.show(t);
        if (const auto* n = std::get_if<std::int64_t>(&value))
            out += QByteArray::number(qint64{*n});
        else
            AppendJsonString(out, std::get<std::string>(value));
    }
    key(kCellSpreadKey);
    // The spread is computed from the cell voltages t.V at the moment the state is written; it is
    // not a stored field.
    out += QByteArray::number(telemetry::CellStatistics(t.V).difference);
    out += '}';
    return out;
}

HaUnit HaUnitOf(std::string_view key, std::string_view windowUnit) {
    // The window's unit texts are the source texts of the value descriptions.
    if (windowUnit == "【mV】") {
        // Pack and battery voltage go to HA in volts (divided by 1000); every other millivolt
        // value stays in mV.
        if (key == "PACK" || key == "BATT")
            return {QStringLiteral("V"), QStringLiteral("voltage"), 1000};
        return {QStringLiteral("mV"), QStringLiteral("voltage"), 1};
    }
    // Current is sent in mA and shown in A, so -2500 becomes -2.5 A.
    if (windowUnit == "【mA】") return {QStringLiteral("A"), QStringLiteral("current"), 1000};
    if (windowUnit == "【℃】") return {QStringLiteral("°C"), QStringLiteral("temperature"), 1};
    // Among percentages, only SOC gets the battery device class; the others have none.
    if (windowUnit == "【%】")
        return {QStringLiteral("%"), key == "SOC" ? QStringLiteral("battery") : QString(), 1};
    // Any other unit gives an empty unit, so Entities creates no sensor for that value.
    return {};
}

std::vector<MqttMessage> DiscoveryMessages(const ModuleIdentity& identity,
                                           const QString& discoveryPrefix) {
    std::vector<MqttMessage> messages;
    // Each config is retained and written as compact JSON, one message per entity, in the order
    // Entities returns them.
    for (const Entity& e : Entities(identity))
        messages.push_back({ConfigTopic(discoveryPrefix, identity, e),
                            QJsonDocument(e.config).toJson(QJsonDocument::Compact), true});
    return messages;
}

}  // namespace qor::monitoring
