/*
 * Builds a message as a list of pieces, each either plain text or a marked source text with its
 * arguments and an optional plural count, and renders it either through
 * QCoreApplication::translate or in its source text. Arguments are Messages themselves, rendered
 * recursively in the same mode, so a nested marked text follows the same choice. Concatenation
 * appends pieces, so one message can mix plain and marked parts.
 */
#include "cli/message.h"

#include <QCoreApplication>
#include <algorithm>
#include <climits>

namespace qor::cli {
namespace {

// `pattern` with each %N (1..99) replaced by args[N - 1] in one pass, so an argument that
// holds a '%' is never filled again; a %N without its argument stays as it is.
QString Fill(const QString& pattern, const std::vector<QString>& args) {
    QString out;
    out.reserve(pattern.size());
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c != u'%' || i + 1 >= pattern.size() || !pattern[i + 1].isDigit()) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        int n = 0;
        // At most two digits are read (end < i + 3), so "%123" fills %12 and copies "3". With
        // three arguments, "%10" reads n = 10, which has no argument: only the '%' is copied here,
        // and the loop then copies "1" and "0" as plain characters.
        while (end < pattern.size() && end < i + 3 && pattern[end].isDigit())
            n = n * 10 + pattern[end++].digitValue();
        if (n >= 1 && n <= static_cast<int>(args.size())) {
            out += args[static_cast<std::size_t>(n - 1)];
            // Moves i onto the last digit read, so the loop's ++i resumes right after %N and the
            // inserted argument text is never scanned.
            i = end - 1;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

Message::Message(std::string plain) {
    // An empty plain text adds no piece, so Message("") stays empty().
    if (!plain.empty()) pieces_.push_back({nullptr, std::move(plain), {}});
}

// A null pointer becomes the empty string, which adds no piece.
Message::Message(const char* plain) : Message(std::string(plain ? plain : "")) {}

Message::Message(std::string_view plain) : Message(std::string(plain)) {}

Message::Message(const QString& plain) : Message(plain.toStdString()) {}

// A marked text always adds a piece; its count keeps the default -1, meaning no plural form.
Message::Message(TrText text, std::vector<Message> args) {
    pieces_.push_back({text.context, text.source, std::move(args)});
}

Message::Message(TrText text, long long count, std::vector<Message> args) {
    pieces_.push_back({text.context, text.source, std::move(args), count});
}

Message Message::Marked(const char* context, std::string_view source) {
    Message m;
    // Unlike the TrText constructor, an empty source adds no piece, so Marked() with empty text
    // joins a message without a trace.
    if (!source.empty()) m.pieces_.push_back({context, std::string(source), {}});
    return m;
}

Message& Message::operator+=(const Message& more) {
    pieces_.insert(pieces_.end(), more.pieces_.begin(), more.pieces_.end());
    return *this;
}

QString Message::render(bool translate) const {
    QString out;
    for (const Piece& p : pieces_) {
        if (!p.context) {
            out += QString::fromStdString(p.text);
            continue;
        }
        // translate() takes an int, so larger counts are clamped to INT_MAX. A piece without a
        // count passes -1, meaning no plural form.
        const int n = static_cast<int>(std::min<long long>(p.count, INT_MAX));
        QString pattern = translate ? QCoreApplication::translate(p.context, p.text.c_str(),
                                                                  nullptr, p.count >= 0 ? n : -1)
                                    : QString::fromStdString(p.text);
        // The source text's %n, as translate() fills it.
        if (p.count >= 0 && !translate) pattern.replace(QStringLiteral("%n"), QString::number(n));
        std::vector<QString> args;
        args.reserve(p.args.size());
        // Each argument is rendered in the same mode as its container, so source() never mixes in
        // translated arguments.
        for (const Message& a : p.args) args.push_back(a.render(translate));
        out += Fill(pattern, args);
    }
    return out;
}

std::string Message::shown() const {
    return render(true).toStdString();
}

std::string Message::source() const {
    return render(false).toStdString();
}

}  // namespace qor::cli
