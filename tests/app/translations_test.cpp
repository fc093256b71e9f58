// The English translation is complete for the sources as they are: lupdate is run over src/
// into a copy of translations/qorbms_en.ts, and every message that comes out new, unfinished
// or empty is listed. The embedded translation is the one the window loads.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include "app/language.h"
#include "support/test_dirs.h"
#include "widgets/captions.h"

namespace qor::test {
namespace {

// One message found without English: the context it belongs to and its source text.
struct Message {
    QString context;
    QString source;
};

// Messages of a .ts file whose translation is unfinished, empty or missing.
std::vector<Message> Untranslated(const QByteArray& ts) {
    // The XML is read as a stream, and the last context name and source seen are kept, so each
    // translation element is judged against the message it follows.
    std::vector<Message> untranslated;
    QXmlStreamReader xml(ts);
    QString context;
    QString source;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // Every name element is taken as the context name, replacing the previous one.
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            const bool unfinished = xml.attributes().value(QLatin1String("type")) == u"unfinished";
            // Vanished and obsolete messages are never listed, even when their translation is
            // empty.
            const bool gone = xml.attributes().value(QLatin1String("type")) == u"vanished" ||
                              xml.attributes().value(QLatin1String("type")) == u"obsolete";
            const QString text = xml.readElementText();
            // An unfinished translation counts even when it has text, and an empty one counts even
            // without the unfinished type.
            if (!gone && (unfinished || text.isEmpty())) untranslated.push_back({context, source});
        }
    }
    // A malformed file fails the test here, while the messages read before the error are still
    // returned.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return untranslated;
}

TEST(Translations, everyTextOfTheSourcesHasItsEnglish) {
    // lupdate rewrites the file it is given, so it runs on a copy in a fresh folder and the file
    // under translations/ stays as it is.
    const QString copy = QString::fromStdString((FreshDir("ts") / "qorbms_en.ts").string());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_TS_FILE), copy));
    // QFile::copy keeps the source's permissions, which may be read-only; owner read and write let
    // lupdate update the copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    QProcess lupdate;
    // The aliases make lupdate collect texts marked with QOR_TEXT and QOR_TRANSLATE_NOOP as it
    // does QT_TRANSLATE_NOOP. Without locations or obsolete entries, the copy holds only the
    // messages the current sources use.
    lupdate.start(
        QStringLiteral(QOR_LUPDATE),
        {QStringLiteral("-tr-function-alias"),
         QStringLiteral("QT_TRANSLATE_NOOP+=QOR_TEXT,QT_TRANSLATE_NOOP+=QOR_TRANSLATE_NOOP"),
         QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete"),
         QStringLiteral("-silent"), QStringLiteral(QOR_SOURCE_DIR "/src"), QStringLiteral("-ts"),
         copy});
    // lupdate gets up to two minutes; a timeout or a non-zero exit stops the test, with lupdate's
    // error output shown for the exit.
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::vector<Message> untranslated = Untranslated(file.readAll());
    std::string list;
    for (const Message& m : untranslated)
        list += "  [" + m.context.toStdString() + "] \"" + m.source.toStdString() + "\"\n";
    EXPECT_TRUE(untranslated.empty())
        << untranslated.size()
        << " text(s) without English; run scripts/update-translations.sh and translate:\n"
        << list;
}

// Checks the parser on a small file: the translated and the vanished messages are skipped, leaving
// the unfinished and the empty ones in file order.
TEST(Translations, untranslatedMessagesAreFound) {
    const QByteArray ts = R"(<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS><TS version="2.1" language="en">
<context><name>app</name>
<message><source>注册</source><translation>Log In</translation></message>
<message><source>断开</source><translation type="unfinished"></translation></message>
<message><source>遥调</source><translation></translation></message>
<message><source>旧</source><translation type="vanished">Old</translation></message>
</context></TS>)";
    const std::vector<Message> untranslated = Untranslated(ts);
    ASSERT_EQ(untranslated.size(), 2u);
    EXPECT_EQ(untranslated[0].source, "断开");
    EXPECT_EQ(untranslated[1].source, "遥调");
    // The context comes from the name element before the messages.
    EXPECT_EQ(untranslated[1].context, "app");
}

// In English, Tr finds the translation both for a QOR_TEXT message and for a plain context and
// text pair; back in Chinese, Tr returns the source unchanged, padding spaces and accelerator
// included.
TEST(Translations, theEmbeddedEnglishIsLoadedAndRemoved) {
    ASSERT_TRUE(app::ApplyLanguage(app::Language::English));
    EXPECT_EQ(widgets::Tr(QOR_TEXT("app", "    关于程序(&A)    ")), "&About");
    EXPECT_EQ(widgets::Tr("protocol", std::string_view("串口未打开...")),
              "Serial port not open...");
    ASSERT_TRUE(app::ApplyLanguage(app::Language::Chinese));
    EXPECT_EQ(widgets::Tr(QOR_TEXT("app", "    关于程序(&A)    ")), "    关于程序(&A)    ");
}

}  // namespace
}  // namespace qor::test
