// The verb table and what reads it: the bash completion script (bash takes it, and it offers
// the verbs, a verb's options and the words an option or positional accepts), the verbs' lines
// of `qorbms --help` and the dispatch.
#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <QProcess>
#include <QStringList>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/verb_parser.h"
#include "cli/verb_table.h"
#include "support/test_files.h"

namespace qor::test {
namespace {

// What the completion offers for the words typed so far (the last one being completed).
QStringList Offered(const QString& script, const QStringList& words) {
    QString quoted;
    for (const QString& w : words) quoted += QLatin1Char('"') + w + QLatin1String("\" ");
    const QString program = QStringLiteral(
                                "source '%1'; COMP_WORDS=(%2); COMP_CWORD=%3; "
                                "_qorbms; printf '%s\\n' \"${COMPREPLY[@]}\"")
                                .arg(script, quoted)
                                .arg(words.size() - 1);
    QProcess bash;
    bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), program});
    EXPECT_TRUE(bash.waitForFinished(10000));
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    return QString::fromUtf8(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(CompletionTest, offersVerbsOptionsAndTheirWords) {
    const QString script = FreshQDir("completion") + "/qorbms.bash";
    WriteBytes(script, QByteArray::fromStdString(cli::BashCompletion(cli::Verbs())));

    const struct {
        QStringList words;
        QStringList expected;
    } cases[] = {
        {{"qorbms", "re"}, {"read", "report"}},
        {{"qorbms", "read", "te"}, {"telemetry"}},
        {{"qorbms", "read", "--ti"}, {"--timeout"}},
        {{"qorbms", "write", "cl"}, {"clock"}},
        {{"qorbms", "diff", "p"}, {"params"}},
        {{"qorbms", "simulate", "--fault", "ig"}, {"ignore-writes"}},
        {{"qorbms", "simulate", "--kb-form", ""}, {"long", "short"}},
        {{"qorbms", "decode", "--lo"}, {"--logged-out"}},
        {{"qorbms", "watch", "--count", ""}, {}},
    };
    for (const auto& c : cases) {
        QStringList offered = Offered(script, c.words);
        offered.sort();
        EXPECT_EQ(offered, c.expected) << c.words.join(' ').toStdString();
    }
}

// Every row of the table is found by its name, has its line in the help, is offered by the
// completion, and the completion offers the options of the parser the row describes.
TEST(CompletionTest, helpCompletionAndDispatchListEveryVerbOfTheTable) {
    const QString script = FreshQDir("verb-table") + "/qorbms.bash";
    WriteBytes(script, QByteArray::fromStdString(cli::BashCompletion(cli::Verbs())));

    std::istringstream help(cli::VerbsHelp());
    std::vector<std::string> helpLines;
    for (std::string line; std::getline(help, line);) helpLines.push_back(line);
    ASSERT_EQ(helpLines.size(), cli::Verbs().size());

    QStringList verbs;
    std::set<std::string> names;
    for (std::size_t i = 0; i < cli::Verbs().size(); ++i) {
        const cli::Verb& verb = cli::Verbs()[i];
        SCOPED_TRACE(verb.name);
        EXPECT_TRUE(names.insert(verb.name).second) << "named twice";
        EXPECT_EQ(cli::FindVerb(verb.name), &verb);
        EXPECT_TRUE(helpLines[i].starts_with("  " + std::string(verb.name) + " " + verb.arguments))
            << helpLines[i];
        EXPECT_TRUE(helpLines[i].ends_with(verb.summary)) << helpLines[i];
        verbs << QString::fromLatin1(verb.name);

        CLI::App app{"", verb.name};
        verb.describe(app);
        QStringList options;
        for (const CLI::Option* option : app.get_options())
            for (const std::string& name : option->get_lnames())
                options << QString::fromStdString("--" + name);
        options.sort();
        QStringList offered = Offered(script, {"qorbms", verbs.back(), "--"});
        offered.sort();
        EXPECT_EQ(offered, options);
    }
    EXPECT_EQ(cli::FindVerb("window"), nullptr);

    verbs << "--data-dir"
          << "--demo"
          << "--help";
    verbs.sort();
    QStringList offered = Offered(script, {"qorbms", ""});
    offered.sort();
    EXPECT_EQ(offered, verbs);
}

// A verb's --help comes from the parser it runs with; the table's describe function must give
// the same parser, or the completion offers options the verb does not take.
TEST(CompletionTest, eachVerbRunsWithTheParserTheTableDescribes) {
    for (const cli::Verb& verb : cli::Verbs()) {
        SCOPED_TRACE(verb.name);
        CLI::App app{"", verb.name};
        verb.describe(app);
        std::string name = verb.name;
        std::string flag = "--help";
        char* argv[] = {name.data(), flag.data()};
        std::istringstream in;
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(cli::RunVerb(verb, 2, argv, in, out, err), 0) << err.str();
        cli::UseTranslatedHelp(app);
        EXPECT_EQ(out.str(), app.help());
    }
}

}  // namespace
}  // namespace qor::test
