/*
 * Collects what the verbs that talk to a module share. It registers the link and language options
 * on a CLI11 app and applies the language and data folder. It resolves options into link settings,
 * with ParaSeting.ini filling the gaps, connects and prints failures. It formats decoded values
 * for people and for JSON, and makes and flushes the forwarder of a recording run. UseLanguage
 * sets the data folder named by --data-dir, so it comes before ResolveLink and MakeForwarder,
 * which read ParaSeting.ini.
 */
#include "cli/module_verb.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonValue>
#include <ostream>

#include "cli/interrupt.h"
#include "cli/option_rules.h"
#include "common/data_paths.h"
#include "common/language.h"
#include "common/tr.h"
#include "common/value_description.h"
#include "protocol/clock_block.h"
#include "records/record_store.h"
#include "serial/comm_settings.h"
#include "serial/port_list.h"
#include "store/database_url.h"
#include "store/forwarder.h"
#include "telemetry/telemetry_record_store.h"

namespace qor::cli {

void AddLinkOptions(CLI::App& app, LinkOptions& o) {
    // Left empty when not given; ResolveLink then picks the port.
    app.add_option(
        "--port", o.port,
        QOR_TRANSLATE_NOOP("cli", "串口设备（默认：数据文件夹中 ParaSeting.ini 的 commset）"));
    app.add_option("--baud", o.baud,
                   QOR_TRANSLATE_NOOP("cli", "波特率（默认：ParaSeting.ini 的 baudrate）"))
        ->check(NumberValidator(kBaudRule));
    app.add_option("--address", o.address, QOR_TRANSLATE_NOOP("cli", "模块的总线地址"))
        ->check(NumberValidator(kAddressRule));
    app.add_option("--timeout", o.timeoutMs,
                   QOR_TRANSLATE_NOOP("cli", "每个应答的等待时间（毫秒）"))
        ->check(NumberValidator(kTimeoutRule));
    app.add_flag("--json", o.json, QOR_TRANSLATE_NOOP("cli", "机器可读的输出（一个 JSON 对象）"));
    app.add_option("--data-dir", o.dataDir,
                   QOR_TRANSLATE_NOOP("cli", "ParaSeting.ini 和记录所在的文件夹"));
    app.add_option("--trace", o.trace,
                   QOR_TRANSLATE_NOOP("cli", "把收发的每一帧连同时间写入此文件"));
    AddLangOption(app, o.lang);
}

void AddLangOption(CLI::App& app, std::string& lang) {
    app.add_option("--lang", lang,
                   QOR_TRANSLATE_NOOP("cli",
                                      "显示文字的语言（默认：ParaSeting.ini 的 [UI] lang，否则 "
                                      "zh）；文件和 JSON 键在两种语言下相同"))
        ->check(
            CLI::IsMember(std::vector<std::string>(kLanguageCodes.begin(), kLanguageCodes.end())));
}

void UseLanguage(const std::string& lang, const std::string& dataDir) {
    // The data folder is set first, so the ini consulted below is the one in that folder.
    if (!dataDir.empty()) common::SetDataDir(QString::fromStdString(dataDir));
    common::ApplyLanguage(common::StartupLanguage(
        common::LanguageFromCode(QString::fromStdString(lang)), common::ParaSetingIniPath()));
}

LinkSettings ResolveLink(const LinkOptions& o) {
    const serial::CommSettings stored = serial::ReadCommSettings(common::ParaSetingIniPath());
    LinkSettings s;
    // Without --port and without a remembered port, the first port present, as the window does.
    s.port = !o.port.empty() ? QString::fromStdString(o.port)
                             : serial::PortToOpen(stored, serial::SystemPorts(),
                                                  QString::fromLatin1(serial::kStableLinkFolder));
    // A path relative to the working folder (a link made by `qorbms simulate --link`); the
    // serial layer takes a bare name as a device under /dev.
    if (!s.port.startsWith(QLatin1Char('/')) && QFileInfo::exists(s.port))
        s.port = QFileInfo(s.port).absoluteFilePath();
    // A baud of 0 or below, the default, takes the stored baudrate.
    s.baud = o.baud > 0 ? o.baud : stored.baudrate;
    s.address = static_cast<std::uint8_t>(o.address);
    s.timeoutMs = o.timeoutMs;
    s.tracePath = QString::fromStdString(o.trace);
    return s;
}

std::optional<int> Connect(ModuleLink& link, std::ostream& err) {
    // Runs open, then login. The first failure is printed and its exit status returned; nullopt
    // means connected and logged in.
    for (Outcome (ModuleLink::*step)() : {&ModuleLink::open, &ModuleLink::login}) {
        const Outcome o = (link.*step)();
        if (!o.ok()) return Fail(err, o);
    }
    return std::nullopt;
}

int Fail(std::ostream& err, const Outcome& o) {
    // Printed in the run's language, after the "qorbms: " prefix.
    err << "qorbms: " << o.message.shown() << "\n";
    return o.exit;
}

namespace {

// The value as a person reads it: the exit reason is a text the run-history core composes from
// its marked names.
protocol::ShownValue ForPeople(const protocol::ShownValue& v) {
    protocol::ShownValue shown = v;
    // Only a string value under this key is translated, in the "records" context. Every other
    // value passes through unchanged.
    if (v.key == "lastExitReasonText")
        if (const auto* text = std::get_if<std::string>(&v.value))
            shown.value = common::TrUtf8("records", *text);
    return shown;
}

bool SameCaption(const protocol::ShownValue& a, const protocol::ShownValue& b) {
    // The contexts are compared as text, so equal strings stored at different addresses still
    // match.
    return a.caption == b.caption && a.within == b.within &&
           std::string_view(a.context) == std::string_view(b.context);
}

}  // namespace

std::vector<std::string> HumanLines(std::span<const protocol::ShownValue> values) {
    std::vector<std::string> lines;
    // Each pass consumes a run of neighbouring values that share a caption. The first gets the
    // full "caption: value unit" line, and each follower adds " (value unit)". A code 2 followed
    // by its text "空闲" gives "上次退出原因: 2 (空闲)". The same caption further on, after a different one,
    // starts a new line.
    for (std::size_t i = 0; i < values.size();) {
        QString line = common::ShownLine(ForPeople(values[i]));
        std::size_t next = i + 1;
        for (; next < values.size() && SameCaption(values[i], values[next]); ++next) {
            const protocol::ShownValue more = ForPeople(values[next]);
            QString text = common::ShownText(more.value);
            if (!more.unit.empty()) text += u' ' + common::UnitText(more.context, more.unit);
            line += QStringLiteral(" (") + text + u')';
        }
        lines.push_back(line.toStdString());
        i = next;
    }
    return lines;
}

namespace {

QJsonValue JsonValue(const DecodedField& f) {
    // An integer stays a JSON number; any other value is written as a string.
    if (const auto* n = std::get_if<std::int64_t>(&f.value)) return QJsonValue(qint64{*n});
    return QJsonValue(QString::fromStdString(std::get<std::string>(f.value)));
}

}  // namespace

QJsonObject FieldsObject(const std::vector<DecodedField>& fields) {
    QJsonObject o;
    // A later field with the same name replaces the earlier one.
    for (const DecodedField& f : fields) o.insert(QString::fromStdString(f.name), JsonValue(f));
    return o;
}

void PrintJson(std::ostream& out, const QJsonObject& o) {
    out << QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString() << "\n";
}

void PrintJson(std::ostream& out, const common::OrderedJson& o) {
    out << o.compact().toStdString() << "\n";
}

QDateTime TimeOf(const protocol::ClockBlock& c) {
    // Out-of-range fields make the date or time invalid, so the result is invalid.
    return QDateTime(QDate(c.year, c.month, c.day), QTime(c.hour, c.minute, c.second));
}

std::unique_ptr<store::Forwarder> MakeForwarder(const std::string& option, std::ostream& err,
                                                std::optional<int>& exit) {
    // --database wins over the setting. When both are empty there is no forwarder, and `exit` is
    // left untouched.
    const QString url = option.empty() ? store::DatabaseUrlSetting(common::ParaSetingIniPath())
                                       : QString::fromStdString(option);
    if (url.isEmpty()) return nullptr;
    // Every forwarder of a station knows every kind of outbox row.
    store::MadeForwarder made = store::MakeForwarder(
        url, common::DataDir(),
        {telemetry::NoModuleTable(), records::HistoryRecordTable(), records::AutoRecordTable()});
    if (!made.forwarder) {
        err << "qorbms: " << made.error.toStdString() << "\n";
        // Only a refused --database URL sets kExitUsage; a refused setting is printed and the run
        // goes on without a forwarder.
        if (!option.empty()) exit = kExitUsage;
        return nullptr;
    }
    auto forwarder = std::move(made.forwarder);
    QObject::connect(forwarder.get(), &store::Forwarder::stateChanged, forwarder.get(),
                     [&err, last = QString()](const store::ForwarderState& state) mutable {
                         if (state.error == last) return;
                         last = state.error;
                         err << "qorbms: "
                             << (state.error.isEmpty()
                                     ? Say(QOR_TEXT("cli", "数据库：又可以连接"))
                                     : Say(QOR_TEXT("cli", "数据库：%1"), state.error))
                             << "\n";
                     });
    return forwarder;
}

void FlushForwarder(store::Forwarder& forwarder, std::ostream& err) {
    // After a signal has already arrived, no wake descriptor is passed (-1), so that same signal
    // cannot end the flush at once. The deadline comes from InterruptSignals::endWait.
    const bool signalled = InterruptSignals::received() != 0;
    // When the flush does not finish, the count of rows still pending is printed.
    if (!forwarder.flush(InterruptSignals::endWait(kServerFlushMs),
                         signalled ? -1 : InterruptSignals::wakeFd()))
        err << "qorbms: "
            << Say(QOR_TEXT("cli", "数据库：%1 行在 Data.db 中等待下次运行"),
                   forwarder.state().pending)
            << "\n";
}

}  // namespace qor::cli
