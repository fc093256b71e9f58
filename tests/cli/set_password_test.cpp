// `qorbms set-password` with the new password on standard input: what is refused, with which
// exit status and message, and that nothing is stored unless the password is taken.
#include <gtest/gtest.h>

#include <QFile>
#include <sstream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "common/data_paths.h"
#include "common/language.h"
#include "common/password.h"
#include "support/test_files.h"

namespace qor::test {
namespace {

struct SetPasswordRun {
    int status = -1;
    std::string out;
    std::string err;
};

SetPasswordRun RunWithInput(const QString& dataDir, std::istream& in,
                            std::vector<std::string> more = {}) {
    std::vector<std::string> args = {"set-password", "--data-dir", dataDir.toStdString()};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream out;
    std::ostringstream err;
    SetPasswordRun run;
    run.status = cli::RunSetPassword(static_cast<int>(argv.size()), argv.data(), in, out, err);
    run.out = out.str();
    run.err = err.str();
    common::SetDataDir(QString());
    return run;
}

TEST(SetPassword, refusesShortPasswordsAndDifferingEntriesStoringNothing) {
    const struct {
        const char* why;
        std::string input;
        int status;
        const char* message;  // part of the error output; nullptr when taken
    } cases[] = {
        {"no input at all", "", 1, "no password given"},
        {"empty", "\n\n", 2, "at least 8 characters"},
        {"three letters", "abc\nabc\n", 2, "at least 8 characters"},
        {"one short", "abcdefg\nabcdefg\n", 2, "at least 8 characters"},
        // Characters, not bytes: four Chinese characters are twelve bytes of UTF-8.
        {"four characters in twelve bytes", "密码密码\n密码密码\n", 2, "at least 8 characters"},
        {"the carriage return of CR LF is not a character", "abcdefg\r\nabcdefg\r\n", 2,
         "at least 8 characters"},
        {"long enough but the second entry differs", "first one\nsecond one\n", 1,
         "the two entries differ"},
        {"the second entry missing", "abcdefgh\n", 1, "no password given"},
        {"exactly eight", "abcdefgh\nabcdefgh\n", 0, nullptr},
        {"eight Chinese characters", "维护密码维护密码\n维护密码维护密码\n", 0, nullptr},
        {"eight with CR LF", "n3w pass\r\nn3w pass\r\n", 0, nullptr},
        // Standard input without a line end (a file, /dev/zero) is not read without bound.
        {"one byte over the longest", std::string(1025, 'x') + "\n", 2, "at most 1024 bytes"},
        {"no line end at all", std::string(100000, 'x'), 2, "at most 1024 bytes"},
        {"the longest", std::string(1024, 'y') + "\n" + std::string(1024, 'y') + "\n", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString dir = FreshQDir("password");
        std::istringstream in(c.input);
        const SetPasswordRun run = RunWithInput(dir, in, {"--lang", "en"});
        EXPECT_EQ(run.status, c.status) << run.err;
        const QString ini = dir + QStringLiteral("/ParaSeting.ini");
        if (c.message) {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("nothing changed"), std::string::npos) << run.err;
            EXPECT_FALSE(QFile::exists(ini)) << "nothing stored";
            EXPECT_EQ(run.out, "");
        } else {
            EXPECT_EQ(run.err, "");
            std::string password = c.input.substr(0, c.input.find('\n'));
            if (!password.empty() && password.back() == '\r') password.pop_back();
            EXPECT_TRUE(common::MaintenancePassword::check(ini, QString::fromStdString(password)))
                << "the entered password now opens the maintenance view";
        }
    }
}

// A refused password is not asked for a second time: the line after it stays unread.
TEST(SetPassword, aShortPasswordIsRefusedBeforeTheSecondEntry) {
    std::istringstream in("abc\nnext line\n");
    EXPECT_EQ(RunWithInput(FreshQDir("password"), in).status, 2);
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "next line");
}

// The messages follow --lang, else [UI] lang of the data folder's ParaSeting.ini, else Chinese.
TEST(SetPassword, tellsItsMessagesInTheLanguageOfTheRun) {
    const struct {
        const char* why;
        const char* ini;  // ParaSeting.ini before the run; nullptr: none
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {"no setting", nullptr, {}, "两次输入不同；没有更改"},
        {"--lang en", nullptr, {"--lang", "en"}, "the two entries differ; nothing changed"},
        {"[UI] lang=en", "[UI]\r\nlang=en\r\n", {}, "the two entries differ; nothing changed"},
        {"--lang zh over [UI] lang=en",
         "[UI]\r\nlang=en\r\n",
         {"--lang", "zh"},
         "两次输入不同；没有更改"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const QString dir = FreshQDir("password");
        if (c.ini) WriteBytes(dir + QStringLiteral("/ParaSeting.ini"), c.ini);
        std::istringstream in("first one\nsecond one\n");
        const SetPasswordRun run = RunWithInput(dir, in, c.options);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, std::string("qorbms set-password: ") + c.message + "\n");
    }
    common::ApplyLanguage(common::Language::Chinese);
}

}  // namespace
}  // namespace qor::test
