// Where the MQTT publisher sends the module's values and how it logs in: read from the [Mqtt]
// section of ParaSeting.ini or from the command line, then checked and completed once before a
// publisher is made. The password never sits in the URL or the settings: it comes from a
// credentials file only its owner can read (user on the first line, password on the second).
//
//   [Mqtt]
//   url=mqtts://broker.lan:8883
//   ca=/etc/qorbms/broker-ca.pem
//   credentials=/etc/qorbms/mqtt.cred
//   discovery_prefix=homeassistant
//   discovery=1
#pragma once

#include <QString>

namespace qor::common {
class IniFile;
}

namespace qor::monitoring {

inline constexpr int kMqttPort = 1883;
inline constexpr int kMqttTlsPort = 8883;
inline constexpr const char* kDefaultDiscoveryPrefix = "homeassistant";
// The longest user name or password MQTT can carry (a string with a 16-bit length), in bytes.
inline constexpr int kMqttMaxStringBytes = 65535;
// Where TLS looks for the system's certificate authorities when no CA file is given.
inline constexpr const char* kSystemCaPath = "/etc/ssl/certs";

struct MqttOptions {
    // As given: url, ca, credentials, discovery_prefix and discovery.
    QString url;              // mqtt://host[:port] or mqtts://host[:port]; empty: no publisher
    QString caFile;           // --mqtt-ca / [Mqtt] ca=; empty: the system's CAs (mqtts only)
    QString credentialsFile;  // --mqtt-credentials / [Mqtt] credentials=; empty: anonymous
    QString discoveryPrefix = QString::fromLatin1(kDefaultDiscoveryPrefix);
    bool discovery = true;

    // Filled in by CheckMqttOptions.
    QString host;
    int port = 0;
    bool tls = false;
    QString caPath;  // kSystemCaPath for mqtts without a CA file
    QString user;
    QString password;

    bool enabled() const { return !url.trimmed().isEmpty(); }
};

// The [Mqtt] section of a loaded settings file (missing keys keep MqttOptions' defaults;
// discovery=0 turns discovery off).
MqttOptions MqttOptionsFromIni(const common::IniFile& ini);
// The same from the settings file at `iniPath` (ParaSetingIniPath()).
MqttOptions MqttOptionsFromSettings(const QString& iniPath);

// The URL's parts into `o`: empty when usable, otherwise why not, in the current language.
// A password (mqtt://user:secret@host) is refused without repeating it; a user name alone is
// refused as well: both belong in the credentials file.
QString ParseMqttUrl(const QString& url, MqttOptions& o);

// Checks everything and completes `o` (host, port, TLS, CA path, user and password from the
// credentials file). Empty when the publisher can be made, otherwise the first reason why not,
// in the current language. A credentials file that is missing, a folder, or readable or
// writable by group or others (mode & 077) is refused, as libpq refuses a .pgpass; so is a
// user name or password longer than kMqttMaxStringBytes.
QString CheckMqttOptions(MqttOptions& o);

// Why a discovery prefix cannot be used (empty, +, #, NUL, a leading $, a leading or trailing
// /), or empty.
QString CheckDiscoveryPrefix(const QString& prefix);

// The URL as a message may show it: anything between :// and @ replaced by ***.
QString MqttUrlShown(const QString& url);

}  // namespace qor::monitoring
