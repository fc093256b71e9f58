// The bash completion script made from the verbs' parsers: bash takes it, and it offers the
// verbs, a verb's options and the words an option or positional accepts.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include "cli/verb_parser.h"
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
    WriteBytes(script, QByteArray::fromStdString(cli::BashCompletion(cli::AllVerbs())));

    const struct {
        QStringList words;
        QStringList expected;
    } cases[] = {
        {{"qorbms", "re"}, {"read"}},
        {{"qorbms", "read", "te"}, {"telemetry"}},
        {{"qorbms", "read", "--ti"}, {"--timeout"}},
        {{"qorbms", "write", "cl"}, {"clock"}},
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

}  // namespace
}  // namespace qor::test
