#include "monitoring/mqtt_messages.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include "common/ordered_json.h"
#include "telemetry/cell_statistics.h"
#include "telemetry/status_bits.h"
#include "telemetry/telemetry_fields.h"

namespace qor::monitoring {
namespace {

using telemetry::ModuleTelemetry;

// A record with negative current and temperature, a high bit in a status word and a spread.
ModuleTelemetry Sample() {
    ModuleTelemetry t;
    t.PACK = 53120;
    t.BATT = 53080;
    for (std::size_t i = 0; i < 16; ++i) t.V[i] = static_cast<std::uint16_t>(3310 + i);
    t.V[6] = 3290;  // lowest
    // The spread is the highest cell minus the lowest: 3342 - 3290 = 52.
    t.V[9] = 3342;  // highest: spread 52 mV
    t.I = -12345;
    for (std::size_t i = 0; i < 8; ++i) t.T[i] = static_cast<std::int16_t>(20 + i);
    t.T[3] = -5;
    t.Alarm = (1U << 12) | (1U << 2);  // soc_low, cell_overvoltage
    t.Protection = 1U << 20;           // parallel_short_circuit
    // Bit 31 has no name, so it gets no discovery sensor but still appears in the raw Fail value.
    t.Fail = (1U << 12) | (1U << 31);  // switch_off, and a bit without a name
    t.Balance = 0x8001;
    t.BattState = 2;
    t.SOC = 87;
    t.SOCHealth = 96;
    t.DiscTimes = 123;
    t.TotalDiscSOC = 4567;
    return t;
}

TEST(MqttStateTest, isOneObjectWithTimeFirstTheDescribedValuesAndTheCellSpread) {
    // A local time, so the expected string has no zone offset.
    const qint64 ms = QDateTime(QDate(2026, 12, 14), QTime(17, 2, 3, 456)).toMSecsSinceEpoch();
    const QByteArray json = StateJson(Sample(), ms);
    // The state must be compact, a single line.
    ASSERT_FALSE(json.contains('\n'));
    ASSERT_TRUE(
        json.startsWith("{\"time\":\"2026-12-14T17:02:03.456\",\"PACK\":53120,\"BATT\":53080,"))
        << json.toStdString();
    ASSERT_TRUE(json.endsWith(",\"cellSpread\":52}")) << json.toStdString();

    const QJsonObject o = QJsonDocument::fromJson(json).object();
    // Every described value under its key, as `read telemetry --json` gives it.
    const auto descriptions = telemetry::TelemetryDescriptions();
    // The two extra keys are time and cellSpread.
    EXPECT_EQ(o.size(), qsizetype(descriptions.size()) + 2);
    const ModuleTelemetry t = Sample();
    for (std::size_t i = 0; i < descriptions.size(); ++i) {
        const QString key =
            QString::fromUtf8(descriptions[i].key.data(), qsizetype(descriptions[i].key.size()));
        SCOPED_TRACE(key.toStdString());
        ASSERT_TRUE(o.contains(key));
        EXPECT_EQ(o.value(key).toInteger(), telemetry::TelemetryValue(t, i));
    }
    EXPECT_EQ(o.value(QStringLiteral("I")).toInteger(), -12345);
    EXPECT_EQ(o.value(QStringLiteral("T4")).toInteger(), -5);
    // With bit 31 set, Fail must stay 2147487744 and not turn negative.
    EXPECT_EQ(o.value(QStringLiteral("Fail")).toInteger(), qint64{(1U << 12) | (1U << 31)});
}

TEST(MqttStateTest, readsByteForByteAsWatchPrintsALineWithTheSpreadAfterIt) {
    ModuleTelemetry extreme;
    // INT32_MIN is written this way because the literal 2147483648 does not fit an int.
    extreme.PACK = -2147483647 - 1;
    extreme.I = 2147483647;
    extreme.V.fill(65535);
    extreme.T.fill(-32768);
    extreme.Alarm = extreme.Protection = extreme.Fail = extreme.Balance = 0xFFFFFFFFu;
    extreme.TotalDiscSOC = 0xFFFFFFFFu;
    // Times around the year's turn and midsummer (DST where the zone has it), before 1970.
    const qint64 times[] = {1765731723456, 0, 1719791999999, 1735689600001, -1500};
    // Three records times five instants gives fifteen byte-for-byte comparisons.
    for (const ModuleTelemetry& t : {Sample(), ModuleTelemetry{}, extreme})
        for (const qint64 ms : times) {
            // How `watch` and `read telemetry --json` build their object.
            common::OrderedJson watch;
            watch.insert(QStringLiteral("time"),
                         QDateTime::fromMSecsSinceEpoch(ms).toString(Qt::ISODateWithMs));
            watch.insert(protocol::ShowAll(telemetry::TelemetryDescriptions(), t));
            QByteArray expected = watch.compact();
            // Removing the closing brace lets cellSpread be appended inside the same object.
            expected.chop(1);
            expected +=
                ",\"cellSpread\":" + QByteArray::number(telemetry::CellStatistics(t.V).difference) +
                "}";
            EXPECT_EQ(StateJson(t, ms), expected);
        }
}

TEST(MqttStateTest, topicsCarryTheModuleId) {
    EXPECT_EQ(StateTopic(QStringLiteral("QOR0001")), QStringLiteral("qorbms/QOR0001/state"));
    EXPECT_EQ(AvailabilityTopic(QStringLiteral("port-ttyUSB0")),
              QStringLiteral("qorbms/port-ttyUSB0/availability"));
}

TEST(HaUnitTest, mapsTheWindowsUnitsToHomeAssistants) {
    struct Case {
        const char* key;
        const char* unit;
        const char* ha;
        const char* deviceClass;
        int divisor;
    };
    // PACK and V3 share the mV unit but map differently, so the result depends on the key as well
    // as the unit. PACK becomes volts by dividing by 1000, while cells stay in mV. SOCHealth keeps
    // % without a device class. DiscTimes and Alarm get no unit.
    const Case cases[] = {
        {"PACK", "【mV】", "V", "voltage", 1000}, {"V3", "【mV】", "mV", "voltage", 1},
        {"I", "【mA】", "A", "current", 1000},    {"T1", "【℃】", "°C", "temperature", 1},
        {"SOC", "【%】", "%", "battery", 1},      {"SOCHealth", "【%】", "%", "", 1},
        {"DiscTimes", "【Times】", "", "", 1},    {"Alarm", "", "", "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const HaUnit u = HaUnitOf(c.key, c.unit);
        EXPECT_EQ(u.unit, QString::fromUtf8(c.ha));
        EXPECT_EQ(u.deviceClass, QString::fromUtf8(c.deviceClass));
        EXPECT_EQ(u.divisor, c.divisor);
    }
}

// What Home Assistant makes of a config's value template over a state: the two forms the
// publisher writes, "{{ value_json.K }}" / "{{ value_json.K / N }}" and the bit test.
QString Render(const QString& tpl, const QJsonObject& state) {
    // Matches a plain read, optionally divided by an integer. For example "{{ value_json.PACK /
    // 1000 }}" with PACK 53120 gives 53.12.
    static const QRegularExpression plain(
        QStringLiteral("^\\{\\{ value_json\\.(\\w+)(?: / (\\d+))? \\}\\}$"));
    static const QRegularExpression bit(QStringLiteral(
        "^\\{\\{ 'ON' if \\(value_json\\.(\\w+) \\| int\\) \\| bitwise_and\\((\\d+)\\) else "
        "'OFF' \\}\\}$"));
    if (const auto m = plain.match(tpl); m.hasMatch()) {
        // "<missing>" and "<unknown template>" start with '<', which the discovery test treats as
        // a failure.
        if (!state.contains(m.captured(1))) return QStringLiteral("<missing>");
        const qint64 v = state.value(m.captured(1)).toInteger();
        return m.captured(2).isEmpty() ? QString::number(v)
                                       : QString::number(double(v) / m.captured(2).toInt());
    }
    if (const auto m = bit.match(tpl); m.hasMatch()) {
        if (!state.contains(m.captured(1))) return QStringLiteral("<missing>");
        // Widened to unsigned 64 bits so a word with bit 31 set tests correctly against its mask.
        const quint64 word = quint64(state.value(m.captured(1)).toInteger());
        return (word & m.captured(2).toULongLong()) != 0 ? QStringLiteral("ON")
                                                         : QStringLiteral("OFF");
    }
    return QStringLiteral("<unknown template>");
}

TEST(MqttDiscoveryTest, describesEachValueAndStatusBitOfOneDevice) {
    const ModuleIdentity identity =
        MakeIdentity(QStringLiteral("QOR-0001"), QStringLiteral("/dev/ttyUSB0"),
                     QStringLiteral("V2.13 2014-12-05"));
    const std::vector<MqttMessage> messages = DiscoveryMessages(identity, QStringLiteral("ha"));
    // The state comes from the same sample with time 0, so every value a template needs is
    // present.
    const QJsonObject state = QJsonDocument::fromJson(StateJson(Sample(), 0)).object();

    // pack, battery, 16 cells, current, 8 temperatures, SOC, SOH, spread; 21 alarm, 21
    // protection and 13 fault bits.
    ASSERT_EQ(messages.size(), std::size_t{30 + 21 + 21 + 13});
    QMap<QString, QJsonObject> byKey;
    QSet<QString> topics;
    for (const MqttMessage& m : messages) {
        SCOPED_TRACE(m.topic.toStdString());
        EXPECT_TRUE(m.retain);
        topics.insert(m.topic);
        // The first capture is the component and the second is the object id, which must also end
        // the unique_id.
        static const QRegularExpression topic(
            QStringLiteral("^ha/(sensor|binary_sensor)/qorbms_QOR-0001/([A-Za-z0-9_-]+)/config$"));
        const auto match = topic.match(m.topic);
        ASSERT_TRUE(match.hasMatch());
        const QJsonObject c = QJsonDocument::fromJson(m.payload).object();
        EXPECT_EQ(c.value(QStringLiteral("unique_id")).toString(),
                  QStringLiteral("qorbms_QOR-0001_") + match.captured(2));
        EXPECT_EQ(c.value(QStringLiteral("state_topic")).toString(),
                  QStringLiteral("qorbms/QOR-0001/state"));
        EXPECT_EQ(c.value(QStringLiteral("availability_topic")).toString(),
                  QStringLiteral("qorbms/QOR-0001/availability"));
        EXPECT_FALSE(c.value(QStringLiteral("name")).toString().isEmpty());
        const QJsonObject device = c.value(QStringLiteral("device")).toObject();
        EXPECT_EQ(device.value(QStringLiteral("identifiers")).toArray(),
                  QJsonArray{QStringLiteral("qorbms_QOR-0001")});
        EXPECT_EQ(device.value(QStringLiteral("sw_version")).toString(),
                  QStringLiteral("V2.13 2014-12-05"));
        EXPECT_EQ(device.value(QStringLiteral("serial_number")).toString(),
                  QStringLiteral("QOR-0001"));
        EXPECT_FALSE(device.value(QStringLiteral("manufacturer")).toString().isEmpty());
        EXPECT_FALSE(device.value(QStringLiteral("model")).toString().isEmpty());
        if (match.captured(1) == u"binary_sensor") {
            EXPECT_EQ(c.value(QStringLiteral("device_class")).toString(),
                      QStringLiteral("problem"));
            EXPECT_EQ(c.value(QStringLiteral("payload_on")).toString(), QStringLiteral("ON"));
            EXPECT_EQ(c.value(QStringLiteral("payload_off")).toString(), QStringLiteral("OFF"));
        } else {
            EXPECT_EQ(c.value(QStringLiteral("state_class")).toString(),
                      QStringLiteral("measurement"));
        }
        // Every template reads a value the state has.
        EXPECT_FALSE(
            Render(c.value(QStringLiteral("value_template")).toString(), state).startsWith(u'<'))
            << c.value(QStringLiteral("value_template")).toString().toStdString();
        byKey.insert(match.captured(2), c);
    }
    // A set of topics as large as the message list means no two configs share a topic.
    EXPECT_EQ(topics.size(), qsizetype(messages.size()));

    // What Home Assistant shows for the sample, with unit and device class.
    struct Case {
        const char* key;
        const char* shown;
        const char* unit;         // nullptr: binary sensor
        const char* deviceClass;  // "" none
    };
    // Names count cells and temperatures from 1: V16 is V[15] = 3325 and T4 is T[3] = -5. Current
    // -12345 mA divided by 1000 shows as -12.345.
    const Case cases[] = {
        {"PACK", "53.12", "V", "voltage"},
        {"BATT", "53.08", "V", "voltage"},
        {"V1", "3310", "mV", "voltage"},
        {"V16", "3325", "mV", "voltage"},
        {"I", "-12.345", "A", "current"},
        {"T4", "-5", "°C", "temperature"},
        {"SOC", "87", "%", "battery"},
        {"SOCHealth", "96", "%", ""},
        {"cellSpread", "52", "mV", "voltage"},
        {"alarm_soc_low", "ON", nullptr, "problem"},
        {"alarm_cell_overvoltage", "ON", nullptr, "problem"},
        {"alarm_pack_overvoltage", "OFF", nullptr, "problem"},
        {"protection_parallel_short_circuit", "ON", nullptr, "problem"},
        {"protection_soc_low", "OFF", nullptr, "problem"},
        {"fault_switch_off", "ON", nullptr, "problem"},
        {"fault_voltage_sensor", "OFF", nullptr, "problem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(byKey.contains(QString::fromUtf8(c.key)));
        const QJsonObject config = byKey.value(QString::fromUtf8(c.key));
        EXPECT_EQ(Render(config.value(QStringLiteral("value_template")).toString(), state),
                  QString::fromUtf8(c.shown));
        if (c.unit) {
            EXPECT_EQ(config.value(QStringLiteral("unit_of_measurement")).toString(),
                      QString::fromUtf8(c.unit));
        } else {
            EXPECT_FALSE(config.contains(QStringLiteral("unit_of_measurement")));
        }
        EXPECT_EQ(config.value(QStringLiteral("device_class")).toString(),
                  QString::fromUtf8(c.deviceClass));
    }
    // No sensor for values without a Home Assistant unit.
    EXPECT_FALSE(byKey.contains(QStringLiteral("DiscTimes")));
    EXPECT_FALSE(byKey.contains(QStringLiteral("Balance")));
    // Names are the values' captions without the window's brackets.
    EXPECT_EQ(byKey.value(QStringLiteral("V8")).value(QStringLiteral("name")).toString(),
              QStringLiteral("第8节电芯"));
    EXPECT_EQ(byKey.value(QStringLiteral("PACK")).value(QStringLiteral("name")).toString(),
              QStringLiteral("PACK 电压"));
}

TEST(MqttDiscoveryTest, leavesOutTheVersionWhileUnknown) {
    // An empty version leaves sw_version out of the device entirely rather than sending it empty.
    const auto messages = DiscoveryMessages(MakeIdentity(QStringLiteral("QOR-0001"), {}),
                                            QStringLiteral("homeassistant"));
    ASSERT_FALSE(messages.empty());
    const QJsonObject device = QJsonDocument::fromJson(messages.front().payload)
                                   .object()
                                   .value(QStringLiteral("device"))
                                   .toObject();
    EXPECT_FALSE(device.contains(QStringLiteral("sw_version")));
    // The discovery prefix argument becomes the root of every config topic.
    EXPECT_TRUE(
        messages.front().topic.startsWith(QStringLiteral("homeassistant/sensor/qorbms_QOR-0001/")));
}

}  // namespace
}  // namespace qor::monitoring
