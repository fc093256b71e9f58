// One command-line session against the virtual module, run once in Chinese and once in
// English: every file it writes is the same, byte for byte, and so are the JSON keys; only
// what a person reads changes language.
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/commands.h"
#include "cli/read_items.h"
#include "common/language.h"
#include "sim/virtual_module.h"
#include "support/test_dirs.h"
#include "support/test_files.h"
#include "support/verb_run.h"
#include "telemetry/module_telemetry.h"

namespace qor::test {
namespace {

class CliLanguageE2eTest : public testing::Test {
  protected:
    void SetUp() override {
        sim::SimOptions options;
        options.baud = 115200;
        options.historyCount = 7;
        options.autoRecords = 4;
        module = std::make_unique<sim::VirtualModule>(options);
        std::string error;
        ASSERT_TRUE(module->start(&error)) << error;
        // Telemetry that does not move, so the recorded rows differ only in their time.
        telemetry::ModuleTelemetry t = module->telemetry();
        t.PACK = 51234;
        t.I = -2500;
        module->setFixedTelemetry(t);
    }
    void TearDown() override { common::ApplyLanguage(common::Language::Chinese); }

    VerbRun run(std::vector<std::string> args, const QString& dataDir, const char* lang) {
        args.insert(args.end(), {"--port", module->devicePath(), "--baud", "115200", "--data-dir",
                                 dataDir.toStdString(), "--lang", lang});
        return RunVerbInProcess(std::move(args));
    }

    // The session: each verb that writes a file, into `dir`; what each printed, by verb.
    std::map<std::string, VerbRun> session(const QString& dir, const char* lang) {
        const auto file = [&dir](const char* name) { return (dir + "/" + name).toStdString(); };
        std::map<std::string, VerbRun> printed;
        printed["params"] = run({"read", "params", "-o", file("p.bms")}, dir, lang);
        printed["kb"] = run({"read", "kb", "-o", file("k.kb")}, dir, lang);
        printed["watch"] = run({"watch", "--record", "--count", "3", "--every", "0.05"}, dir, lang);
        printed["history"] = run({"history", "-o", file("h.csv")}, dir, lang);
        printed["snapshot"] = run({"snapshot", "-o", file("ticket")}, dir, lang);
        for (const auto& [verb, r] : printed) EXPECT_EQ(r.exit, 0) << verb << ": " << r.err;
        return printed;
    }

    std::unique_ptr<sim::VirtualModule> module;
};

// The files of the data folder and below, by their path relative to it.
QStringList FilesUnder(const QString& dir) {
    QStringList files;
    QDir root(dir);
    for (const QFileInfo& info :
         root.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (info.isDir()) {
            for (const QString& inner : FilesUnder(info.filePath()))
                files << info.fileName() + "/" + inner;
        } else {
            files << info.fileName();
        }
    }
    return files;
}

// What of a file may differ between two runs, masked, each for its reason:
// - NoModule.csv: the record time of each row (the first column) is the host's clock;
// - trace.txt: the milliseconds since the port opened, and the clock answer (0xA9), whose
//   bytes are the module's ticking clock;
// - snapshot.json: the start time and duration, the module's clock and its drift against the
//   host, and the time of the telemetry answer.
QByteArray Masked(const QString& name, QByteArray bytes) {
    if (name.endsWith("NoModule.csv")) {
        QList<QByteArray> lines = bytes.split('\n');
        for (int i = 1; i < lines.size(); ++i) {
            const qsizetype comma = lines[i].indexOf(',');
            if (comma > 0) lines[i] = "<time>" + lines[i].mid(comma);
        }
        return lines.join('\n');
    }
    if (name.endsWith("trace.txt")) {
        QString text = QString::fromLatin1(bytes);
        text.replace(
            QRegularExpression(QStringLiteral("^[0-9.]+ ms "), QRegularExpression::MultilineOption),
            QStringLiteral("<ms> "));
        text.replace(QRegularExpression(QStringLiteral("^(<ms> rx ([0-9A-F]{2} ){4}A9 ).*$"),
                                        QRegularExpression::MultilineOption),
                     QStringLiteral("\\1<clock>"));
        return text.toLatin1();
    }
    if (name.endsWith("snapshot.json")) {
        QJsonObject o = QJsonDocument::fromJson(bytes).object();
        for (const char* key : {"startedAt", "seconds", "clock"}) o.insert(key, "<varies>");
        QJsonObject telemetry = o.value("telemetry").toObject();
        telemetry.insert("time", "<varies>");
        o.insert("telemetry", telemetry);
        return QJsonDocument(o).toJson();
    }
    return bytes;
}

// Data.db's rows without the time the database stamped them with.
QStringList DatabaseRows(const QString& path) {
    QStringList rows;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "rows");
        db.setDatabaseName(path);
        EXPECT_TRUE(db.open());
        QSqlQuery q("SELECT * FROM NoModule ORDER BY rowid", db);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                if (q.record().fieldName(i) != "RecordTime") values << q.value(i).toString();
            rows << values.join(',');
        }
    }
    QSqlDatabase::removeDatabase("rows");
    return rows;
}

TEST_F(CliLanguageE2eTest, everyFileOfASessionIsTheSameInChineseAndEnglish) {
    const QString zh = FreshQDir("zh");
    const QString en = FreshQDir("en");
    const auto chinese = session(zh, "zh");
    const auto english = session(en, "en");

    const QStringList files = FilesUnder(zh);
    ASSERT_EQ(files, FilesUnder(en));
    for (const char* expected : {"p.bms", "k.kb", "h.csv", "DataAccess/NoModule.csv",
                                 "DataAccess/Data.db", "ticket/snapshot.json", "ticket/history.csv",
                                 "ticket/auto-saved.csv", "ticket/trace.txt"})
        EXPECT_TRUE(files.contains(expected))
            << expected << " in " << files.join(' ').toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        if (name.endsWith(".db") || name.contains(".db-")) continue;  // compared by its rows
        const QByteArray a = ReadBytes(zh + "/" + name);
        EXPECT_FALSE(a.isEmpty());
        EXPECT_EQ(Masked(name, a), Masked(name, ReadBytes(en + "/" + name)));
    }
    const QStringList rows = DatabaseRows(zh + "/DataAccess/Data.db");
    EXPECT_EQ(rows.size(), 3);
    EXPECT_EQ(rows, DatabaseRows(en + "/DataAccess/Data.db"));

    // What a person reads differs: the history summary is told in each language.
    EXPECT_EQ(chinese.at("history").out, "7 条记录在 " + (zh + "/h.csv").toStdString() + " 中\n");
    EXPECT_EQ(english.at("history").out, "7 records in " + (en + "/h.csv").toStdString() + "\n");
}

// The JSON of every item read has the same keys, in the same order, in both languages.
TEST_F(CliLanguageE2eTest, jsonKeysOfEveryReadAreTheSameInBothLanguages) {
    const QString dir = FreshQDir("json");
    for (const cli::ReadItem& item : cli::kReadItems) {
        SCOPED_TRACE(item.name);
        QStringList keys[2];
        int i = 0;
        for (const char* lang : {"zh", "en"}) {
            const VerbRun r = run({"read", item.name, "--json"}, dir, lang);
            ASSERT_EQ(r.exit, 0) << r.err;
            const QString text = QString::fromStdString(r.out);
            ASSERT_TRUE(QJsonDocument::fromJson(text.toUtf8()).isObject()) << r.out;
            // The keys in their printed order (the objects of `read` are flat).
            static const QRegularExpression key(QStringLiteral("\"([^\"]+)\":"));
            for (const QRegularExpressionMatch& m : key.globalMatch(text)) keys[i] << m.captured(1);
            ++i;
        }
        EXPECT_FALSE(keys[0].isEmpty());
        EXPECT_EQ(keys[0], keys[1]);
    }
}

}  // namespace
}  // namespace qor::test
