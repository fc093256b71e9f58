// What the verbs that talk to a module share: the link options, connecting, the JSON form of
// decoded fields, the exit-status helpers and the forwarder of a run that records.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/field_decoders.h"
#include "cli/module_link.h"
#include "common/ordered_json.h"
#include "protocol/value_description.h"

namespace CLI {
class App;
}

namespace qor::protocol {
struct ClockBlock;
}

namespace qor::store {
class Forwarder;
}

namespace qor::cli {

// The options every verb that talks to a module shares.
struct LinkOptions {
    std::string port;
    int baud = 0;  // 0: the baudrate of ParaSeting.ini
    int address = 0;
    int timeoutMs = 2000;
    bool json = false;
    std::string dataDir;
    std::string trace;
    std::string lang;  // "en" or "zh"; empty: [UI] lang of the data folder's ParaSeting.ini
};

void AddLinkOptions(CLI::App& app, LinkOptions& o);
// --lang en|zh alone, for the verbs that talk to no module.
void AddLangOption(CLI::App& app, std::string& lang);

// The language of the run's texts: `lang` ("en", "zh"), else [UI] lang of the data folder's
// ParaSeting.ini, else Chinese. `dataDir`, when given, becomes the data folder first.
void UseLanguage(const std::string& lang, const std::string& dataDir = {});

// The link the options ask for, the settings of ParaSeting.ini filling the gaps. Called after
// UseLanguage, which set the data folder of --data-dir and the run's language.
LinkSettings ResolveLink(const LinkOptions& o);

// Opens, logs in; on failure prints the reason and gives the exit status.
std::optional<int> Connect(ModuleLink& link, std::ostream& err);

// Prints the outcome's message and gives its exit status.
int Fail(std::ostream& err, const Outcome& o);

// "<caption>: <value> <unit>" in the run's language, one line per caption, as the human
// output prints values: a value under the same caption as the one before it joins that line in
// brackets (the last exit's code, then its text: "上次退出原因: 2 (空闲)"); a composed text (the
// last exit's reason) in the run's language too; JSON keeps the source and every key.
std::vector<std::string> HumanLines(std::span<const protocol::ShownValue> values);

// The decoded fields as one JSON object, in their order of decoding.
QJsonObject FieldsObject(const std::vector<DecodedField>& fields);
// One compact JSON object on a line of its own.
void PrintJson(std::ostream& out, const QJsonObject& o);
void PrintJson(std::ostream& out, const common::OrderedJson& o);

// The date and time a clock block holds (invalid when the module's values are not a date).
QDateTime TimeOf(const protocol::ClockBlock& c);

// The forwarder of a command-line run that records: the URL of --database (`option`), else of
// the settings; nullptr when neither names one. A refused --database URL ends the run before
// anything starts (`exit` set); a refused setting is told and the rows stay in Data.db.
std::unique_ptr<store::Forwarder> MakeForwarder(const std::string& option, std::ostream& err,
                                                std::optional<int>& exit);

// How long the end of a run waits for the server to take the rows still waiting.
inline constexpr int kServerFlushMs = 10000;
// The end of a run that recorded: the rows still waiting go to the server, waiting at most
// kServerFlushMs (at most kAfterSignalMs after a signal; a signal during the wait ends it);
// what is left is told on `err` and waits in Data.db for the next run.
void FlushForwarder(store::Forwarder& forwarder, std::ostream& err);

}  // namespace qor::cli
