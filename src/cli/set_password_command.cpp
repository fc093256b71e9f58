// `qorbms set-password`: changes the password of the maintenance view. The new password is
// read twice without echo from the terminal (or as two lines from standard input when that is
// not a terminal) and stored only as a salted hash in ParaSeting.ini of the data folder. A
// password shorter than kMinimumPasswordLength characters is refused before it is asked for
// again.
#include <termios.h>
#include <unistd.h>

#include <istream>
#include <ostream>
#include <string>

#include "cli/commands.h"
#include "cli/message.h"
#include "cli/module_link.h"
#include "cli/module_verb.h"
#include "cli/verb_parser.h"
#include "common/data_paths.h"
#include "common/password.h"

namespace qor::cli {
namespace {

void ConfigureSetPassword(CLI::App& app, std::string& dataDir, std::string& lang) {
    app.description(
        QOR_TRANSLATE_NOOP("cli",
                           "两次询问维护视图的新密码（至少 8 "
                           "个字符），并把其加盐散列存入数据文件夹的 ParaSeting.ini。"));
    app.add_option("--data-dir", dataDir,
                   QOR_TRANSLATE_NOOP("cli", "数据文件夹（默认：可执行文件所在的文件夹）"));
    AddLangOption(app, lang);
}

// Turns the terminal's echo off while it lives, when standard input is a terminal.
class NoEcho {
  public:
    NoEcho() {
        if (::isatty(STDIN_FILENO) == 0 || ::tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
        active_ = ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    ~NoEcho() {
        if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    NoEcho(const NoEcho&) = delete;
    NoEcho& operator=(const NoEcho&) = delete;

  private:
    termios saved_{};
    bool active_ = false;
};

// The longest password taken, in UTF-8 bytes.
constexpr std::size_t kMaxPasswordBytes = 1024;

bool ReadSecret(std::istream& in, std::ostream& err, const std::string& prompt, std::string& out) {
    const bool terminal = ::isatty(STDIN_FILENO) != 0;
    if (terminal) err << prompt << std::flush;
    // Standard input may be a file without line ends: reading stops one byte past the
    // longest password, which the caller then refuses.
    out.clear();
    bool got = false;
    for (char c; in.get(c);) {
        got = true;
        if (c == '\n') break;
        out += c;
        if (out.size() > kMaxPasswordBytes) break;
    }
    if (terminal) err << "\n";
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return got;
}

constexpr TrText kNoPassword = QOR_TEXT("cli", "没有输入密码；没有更改");

// Characters as a person counts them: code points, not UTF-8 bytes.
qsizetype PasswordLength(const std::string& password) {
    return QString::fromUtf8(password.data(), static_cast<qsizetype>(password.size()))
        .toUcs4()
        .size();
}

}  // namespace

void DescribeSetPassword(CLI::App& app) {
    static std::string dataDir;
    static std::string lang;
    ConfigureSetPassword(app, dataDir, lang);
}

int RunSetPassword(int argc, char** argv, std::istream& in, std::ostream& out, std::ostream& err) {
    std::string dataDir;
    std::string lang;
    CLI::App app{"", "set-password"};
    ConfigureSetPassword(app, dataDir, lang);
    if (const auto status = ParseVerb(app, argc, argv, out, err)) return *status;
    UseLanguage(lang, dataDir);
    const QString path = common::ParaSetingIniPath();

    std::string first;
    std::string second;
    {
        const NoEcho quiet;
        if (!ReadSecret(in, err, Say(QOR_TEXT("cli", "新的维护密码：")), first)) {
            err << "qorbms set-password: " << Say(kNoPassword) << "\n";
            return 1;
        }
        if (PasswordLength(first) < kMinimumPasswordLength) {
            err << "qorbms set-password: "
                << Say(QOR_TEXT("cli", "密码至少需要 %1 个字符；没有更改"), kMinimumPasswordLength)
                << "\n";
            return 2;
        }
        if (first.size() > kMaxPasswordBytes) {
            err << "qorbms set-password: "
                << Say(QOR_TEXT("cli", "密码最多 %1 个字节；没有更改"), kMaxPasswordBytes) << "\n";
            return 2;
        }
        if (!ReadSecret(in, err, Say(QOR_TEXT("cli", "再输入一次：")), second)) {
            err << "qorbms set-password: " << Say(kNoPassword) << "\n";
            return 1;
        }
    }
    if (first != second) {
        err << "qorbms set-password: " << Say(QOR_TEXT("cli", "两次输入不同；没有更改")) << "\n";
        return 1;
    }
    QString error;
    if (!common::MaintenancePassword::set(path, QString::fromUtf8(first.c_str()), &error)) {
        err << "qorbms set-password: " << Say(QOR_TEXT("cli", "无法写入 %1：%2"), path, error)
            << "\n";
        return kExitLocalWrite;
    }
    out << Say(QOR_TEXT("cli", "维护密码已更改（%1）。"), path) << "\n";
    return 0;
}

}  // namespace qor::cli
