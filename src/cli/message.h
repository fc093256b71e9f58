// The command line's own messages: kept as their marked source texts (context "cli", Chinese)
// and what fills them, so one message is told in the run's language on a terminal and written
// with its Chinese source texts into a file (the reasons in snapshot.json). Machine output
// (JSON keys, CSV, exit codes) never passes through here.
#pragma once

#include <QString>
#include <concepts>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/tr_text.h"

namespace qor::cli {

class Message {
  public:
    Message() = default;
    // Text that no translation touches: a path, a number, the system's reason, a module's text.
    Message(std::string plain);
    Message(const char* plain);
    Message(std::string_view plain);
    Message(const QString& plain);
    template <std::integral N>
    Message(N number) : Message(std::to_string(number)) {}
    // A marked text whose %1, %2, ... the arguments fill.
    Message(TrText text, std::vector<Message> args = {});
    // A text marked with QOR_TEXT_N: its %n is `count`, in the plural form the language gives
    // that count; %1, %2, ... the arguments fill.
    Message(TrText text, long long count, std::vector<Message> args);

    // A source text marked in another context where it is defined (a command name, a result
    // text, an exit reason), translated like any other.
    static Message Marked(const char* context, std::string_view source);

    Message& operator+=(const Message& more);
    friend Message operator+(Message a, const Message& b) { return a += b; }

    // In the run's language (the translators installed by common::ApplyLanguage).
    std::string shown() const;
    // With every marked text in its Chinese source, as files get it.
    std::string source() const;
    bool empty() const { return pieces_.empty(); }

  private:
    struct Piece {
        const char* context = nullptr;  // nullptr: plain text
        std::string text;
        std::vector<Message> args;
        long long count = -1;  // the %n of a text with plural forms; -1: none
    };
    QString render(bool translate) const;
    std::vector<Piece> pieces_;
};

// A marked text with its arguments, in the run's language.
template <typename... Args>
std::string Say(TrText text, const Args&... args) {
    return Message(text, {Message(args)...}).shown();
}

// The same for a text with plural forms (QOR_TEXT_N) and its count.
template <typename... Args>
std::string SayCount(TrText text, long long count, const Args&... args) {
    return Message(text, count, {Message(args)...}).shown();
}

}  // namespace qor::cli
