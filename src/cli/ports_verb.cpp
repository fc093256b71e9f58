// `qorbms ports`: the serial ports of this machine, with their stable links.
#include <CLI/CLI.hpp>
#include <QJsonArray>
#include <QJsonObject>
#include <QSerialPortInfo>
#include <ostream>

#include "cli/commands.h"
#include "cli/module_verb.h"
#include "cli/verb_parser.h"
#include "serial/port_list.h"

namespace qor::cli {
namespace {

// Shared by DescribePorts and RunPorts, so the help and the real parse register the same --json
// flag.
void ConfigurePorts(CLI::App& app, bool& json) {
    app.description(QOR_TRANSLATE_NOOP("cli", "列出本机的串口。"));
    app.add_flag("--json", json, QOR_TRANSLATE_NOOP("cli", "一个含端口数组的 JSON 对象"));
}

}  // namespace

void DescribePorts(CLI::App& app) {
    // Static because the app keeps a reference to this bool after the call returns. Its value is
    // never read here.
    static bool json = false;
    ConfigurePorts(app, json);
}

int RunPorts(int argc, char** argv, std::istream&, std::ostream& out, std::ostream& err) {
    CLI::App app{"", "ports"};
    bool json = false;
    ConfigurePorts(app, json);
    // When ParseVerb returns a status, the run stops with it as the exit code before any port is
    // listed.
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    QJsonArray ports;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
        QJsonObject p;
        p.insert(QStringLiteral("device"), info.systemLocation());
        // Only the first stable link is kept. With none, stableLink is JSON null, which the text
        // output reads back as an empty string and skips.
        const QStringList links = serial::StableLinks(
            info.systemLocation(), QString::fromLatin1(serial::kStableLinkFolder));
        p.insert(QStringLiteral("stableLink"),
                 links.isEmpty() ? QJsonValue() : QJsonValue(links.front()));
        p.insert(QStringLiteral("description"), info.description());
        // IDs are written as four zero-padded lowercase hex digits, e.g. 0x403 gives "0403". An
        // absent ID leaves its key out entirely.
        if (info.hasVendorIdentifier())
            p.insert(QStringLiteral("vendorId"),
                     QStringLiteral("%1").arg(info.vendorIdentifier(), 4, 16, QLatin1Char('0')));
        if (info.hasProductIdentifier())
            p.insert(QStringLiteral("productId"),
                     QStringLiteral("%1").arg(info.productIdentifier(), 4, 16, QLatin1Char('0')));
        ports.append(p);
    }
    if (json) {
        QJsonObject o;
        o.insert(QStringLiteral("ports"), ports);
        PrintJson(out, o);
        return kExitOk;
    }
    // The text output walks the same objects built for JSON, printing device, optional link and
    // description separated by two spaces, one port per line.
    for (const QJsonValue& v : ports) {
        const QJsonObject p = v.toObject();
        out << p.value(QStringLiteral("device")).toString().toStdString();
        const QString link = p.value(QStringLiteral("stableLink")).toString();
        if (!link.isEmpty()) out << "  " << link.toStdString();
        out << "  " << p.value(QStringLiteral("description")).toString().toStdString() << "\n";
    }
    return kExitOk;
}

}  // namespace qor::cli
