// The settings file of `qorbms watch --settings FILE`, as a service runs it: one INI file per
// module with the link, the data folder, the database and the field monitors.
//
//   [Watch]
//   port=/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0
//   baud=9600
//   address=0
//   interval=1          ; seconds between queries
//   timeout=2000        ; ms to wait for an answer
//   data_dir=           ; empty: $STATE_DIRECTORY (a systemd service), else the usual folder
//   record=1            ; NoModule.csv and Data.db in the data folder
//   lang=en
//   [Database]
//   url=postgresql://qorbms@db.example:5432/fleet
//   [Mqtt]
//   url=mqtts://broker.example:8883
//   ca=
//   credentials=/etc/qorbms/mqtt.credentials
//   discovery_prefix=homeassistant
//   discovery=1
//   [Metrics]
//   listen=127.0.0.1:9690
//
// Every key is optional; an option given on the command line wins over its key. Relative
// paths are taken from the settings file's folder.
#pragma once

#include <QString>
#include <optional>

namespace qor::cli {

struct WatchSettings {
    QString port;
    std::optional<int> baud;
    std::optional<int> address;
    std::optional<double> intervalSeconds;
    std::optional<int> timeoutMs;
    QString dataDir;
    std::optional<bool> record;
    QString lang;
    QString databaseUrl;
    QString mqttUrl;
    QString mqttCa;
    QString mqttCredentials;
    QString haPrefix;
    std::optional<bool> discovery;
    QString metricsListen;
};

struct WatchSettingsRead {
    WatchSettings settings;
    QString error;  // the file and key at fault, and why; empty when read
};

// Reads the settings file (up to common::kIniFileLimit bytes; a pipe is read too); a missing
// or unreadable file, a file that is not text, or a value that is not what its key takes (a
// number its command-line option refuses, a flag other than 0/1) is an error. A file that
// starts with the UTF-8 byte-order mark is read as UTF-8.
WatchSettingsRead ReadWatchSettings(const QString& path);

// The data folder a service gets from systemd (StateDirectory=), or empty.
QString ServiceStateDirectory();

}  // namespace qor::cli
