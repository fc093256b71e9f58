// Where the metrics service listens, as the settings ([Metrics] listen= of ParaSeting.ini)
// and the command line write it: "9464" or ":9464" (loopback only), "0.0.0.0:9464",
// "192.168.1.20:9464", "[::1]:9464", "[::]:9464", "localhost:9464".
#pragma once

#include <QHostAddress>
#include <QString>
#include <optional>

namespace qor::monitoring {

struct ListenAddress {
    QHostAddress address;
    quint16 port = 0;  // 0 only when set by a program: any free port

    // "127.0.0.1:9464", "[::1]:9464".
    QString text() const;
    // Whether other machines can reach it: any address but a loopback one (0.0.0.0 and ::
    // mean every network this machine is on). The endpoint has no authentication.
    bool reachableFromOtherMachines() const;
    friend bool operator==(const ListenAddress&, const ListenAddress&) = default;
};

struct ParsedListen {
    std::optional<ListenAddress> address;  // set when the text is usable
    QString error;                         // why it is not, for people; empty when it is
};

// ADDRESS:PORT, [IPv6 ADDRESS]:PORT, :PORT or PORT, blanks around it ignored. Without an
// address the service is reached from this machine only (127.0.0.1). ADDRESS is an IPv4 or
// (in brackets) IPv6 address, or "localhost"; PORT is 1..65535. Refused with a reason: an
// empty text, a host name, an IPv6 address without brackets, a missing or bad port.
ParsedListen ParseListenAddress(const QString& text);

// The value of [Metrics] listen= in the settings file at `iniPath`, blanks removed; empty
// when not set (then no metrics are served).
QString MetricsListenSetting(const QString& iniPath);

}  // namespace qor::monitoring
