// What the MQTT publisher sends, built without a network: the state of one telemetry answer
// as one JSON object, the availability payloads, and the retained Home Assistant discovery
// configs that turn the state into entities of one device.
//
//   qorbms/<id>/state          {"time":"2026-12-14T17:02:03.456","PACK":53120,...,"cellSpread":12}
//   qorbms/<id>/availability   online / offline (retained; offline is also the last will)
//   <prefix>/sensor/qorbms_<id>/V1/config                 (retained)
//   <prefix>/binary_sensor/qorbms_<id>/alarm_soc_low/config (retained)
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>
#include <vector>

#include "monitoring/module_identity.h"
#include "telemetry/module_telemetry.h"

namespace qor::monitoring {

inline constexpr const char* kOnline = "online";
inline constexpr const char* kOffline = "offline";
// The derived value of the state: highest cell minus lowest cell, mV.
inline constexpr std::string_view kCellSpreadKey = "cellSpread";

QString StateTopic(const QString& id);         // qorbms/<id>/state
QString AvailabilityTopic(const QString& id);  // qorbms/<id>/availability

// The state of one answer received at `epochMs`: "time" first (local ISO 8601 with ms, as
// `watch` stamps a line), then the described values with the keys and values of
// `qorbms read telemetry --json`, then the derived cell spread (mV).
QByteArray StateJson(const telemetry::ModuleTelemetry& t, qint64 epochMs);

// How Home Assistant takes a value whose window unit is `unit` ("【mV】"): the unit HA shows,
// its device class and the factor from the JSON value to that unit (1 or 1/1000). `unit` empty
// in the result: HA gets no sensor for the value.
struct HaUnit {
    QString unit;         // "V", "mV", "A", "mA", "°C", "%"
    QString deviceClass;  // "voltage", "current", "temperature", "battery"; empty: none
    int divisor = 1;      // the JSON value divided by this is in `unit`
};
HaUnit HaUnitOf(std::string_view key, std::string_view windowUnit);

struct MqttMessage {
    QString topic;
    QByteArray payload;
    bool retain = false;
};

// The retained discovery configs of a module: a sensor for pack and battery voltage, each
// cell, current, each temperature, SOC, state of health and the cell spread; a binary sensor
// (device class problem) for each alarm, protection and fault bit. Each names the state and
// availability topics of identity.id and one device (identifiers, name, manufacturer, model,
// sw_version = identity.version). Names are the values' captions in the current language.
std::vector<MqttMessage> DiscoveryMessages(const ModuleIdentity& identity,
                                           const QString& discoveryPrefix);

}  // namespace qor::monitoring
