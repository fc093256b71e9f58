/*
 * Parses the metrics listen setting, given as "ADDRESS:PORT", "[IPv6]:PORT" or a bare port, into a
 * ListenAddress or a refusal message that quotes the trimmed text. A bare port or "localhost"
 * means the loopback address. Any other host name is refused, and an IPv4 address must be written
 * as a dotted quad. MetricsListenSetting reads the raw setting text from the ini file.
 */
#include "monitoring/metrics_listen.h"

#include <QAbstractSocket>

#include "common/ini_file.h"

namespace qor::monitoring {

namespace {

ParsedListen Refused(const QString& text, const QString& why) {
    // A refusal carries no address, only a message of the form: metrics listen address "TEXT":
    // REASON.
    return {std::nullopt, QStringLiteral("metrics listen address \"%1\": %2").arg(text, why)};
}

// 1..65535 in decimal digits only (no sign, blanks or hex).
std::optional<quint16> ParsePort(QStringView text) {
    // The port is limited to five digits, so the int cannot overflow; 99999 is the largest value
    // before the range check. Leading zeros are accepted: "09100" gives 9100.
    if (text.isEmpty() || text.size() > 5) return std::nullopt;
    int port = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') return std::nullopt;
        port = port * 10 + (c.unicode() - u'0');
    }
    if (port < 1 || port > 65535) return std::nullopt;
    return static_cast<quint16>(port);
}

}  // namespace

QString ListenAddress::text() const {
    // An IPv6 address is bracketed so that the port's colon stays unambiguous: ::1 with port 9100
    // is written as "[::1]:9100".
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? u'[' + address.toString() + u']'
                             : address.toString();
    return host + u':' + QString::number(port);
}

bool ListenAddress::reachableFromOtherMachines() const {
    // Every address that is not loopback counts as reachable, including 0.0.0.0.
    return !address.isLoopback();
}

ParsedListen ParseListenAddress(const QString& given) {
    const QString text = given.trimmed();
    if (text.isEmpty())
        return Refused(text, QStringLiteral("empty; expected ADDRESS:PORT or PORT"));

    QString host;
    QString portText;
    if (text.startsWith(u'[')) {
        const qsizetype close = text.indexOf(u']');
        if (close < 0) return Refused(text, QStringLiteral("no ] after the IPv6 address"));
        // "[::1]" without ":PORT" is refused here, while "[::1]:" passes this check and is later
        // refused with "no port".
        if (close + 1 >= text.size() || text[close + 1] != u':')
            return Refused(text, QStringLiteral("no :PORT after the ]"));
        host = text.mid(1, close - 1);
        portText = text.mid(close + 2);
        // In the bracket form the host is checked before the port, so "[x]:0" reports the host.
        if (QHostAddress(host).protocol() != QAbstractSocket::IPv6Protocol)
            return Refused(text, QStringLiteral("\"%1\" is not an IPv6 address").arg(host));
    } else {
        const qsizetype colon = text.lastIndexOf(u':');
        // More than one colon without brackets can only be an unbracketed IPv6 address.
        if (colon >= 0 && text.indexOf(u':') != colon)
            return Refused(text,
                           QStringLiteral("write an IPv6 address in brackets: [ADDRESS]:PORT"));
        if (colon >= 0) {
            host = text.left(colon);
            portText = text.mid(colon + 1);
        } else {
            // A bare "9100" leaves the host empty, so the address stays LocalHost below.
            portText = text;
        }
    }

    const std::optional<quint16> port = ParsePort(portText);
    if (!port)
        return Refused(
            text,
            portText.isEmpty()
                ? QStringLiteral("no port")
                : QStringLiteral("the port \"%1\" is not a number from 1 to 65535").arg(portText));

    QHostAddress address(QHostAddress::LocalHost);
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) {
        // LocalHost above.
    } else if (!host.isEmpty()) {
        address = QHostAddress(host);
        // QHostAddress takes a few forms people do not mean as an address ("1" is 0.0.0.1):
        // only the dotted quad and the bracketed IPv6 form are taken.
        const bool dottedQuad = host.count(u'.') == 3;
        if (address.isNull() ||
            (address.protocol() == QAbstractSocket::IPv4Protocol && !dottedQuad))
            return Refused(text, QStringLiteral("\"%1\" is not an IP address (host names are not "
                                                "taken; use the address itself)")
                                     .arg(host));
    }
    return {ListenAddress{address, *port}, {}};
}

QString MetricsListenSetting(const QString& iniPath) {
    common::IniFile ini(iniPath);
    ini.load();
    // Reads key "listen" of section "Metrics", with surrounding blanks removed.
    return ini.readString(u"Metrics", u"listen").trimmed();
}

}  // namespace qor::monitoring
