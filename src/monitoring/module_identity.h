// Who a module is to the field monitors: the id its MQTT topics, Home Assistant entities and
// Prometheus series carry, and the texts its device description shows.
#pragma once

#include <QString>

namespace qor::monitoring {

// The id of a module: its serial number reduced to [A-Za-z0-9_-] (every other character
// dropped), or "port-<device base name>" while no serial number is known ("port-ttyUSB0").
// A serial number that reduces to nothing counts as unknown.
QString ModuleId(const QString& serialNumber, const QString& portPath);

struct ModuleIdentity {
    QString id;            // ModuleId of the two below
    QString serialNumber;  // as the module answered it; empty while unknown
    QString portPath;      // "/dev/ttyUSB0"
    QString version;       // the version answer as the window shows it; empty while unknown

    bool serialKnown() const { return !serialNumber.isEmpty() && !id.startsWith(u"port-"); }
    friend bool operator==(const ModuleIdentity&, const ModuleIdentity&) = default;
};

// The identity of a module from what is known of it; `id` filled in.
ModuleIdentity MakeIdentity(const QString& serialNumber, const QString& portPath,
                            const QString& version = {});

}  // namespace qor::monitoring
