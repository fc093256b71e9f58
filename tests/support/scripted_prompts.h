// Prompts that answer without blocking and remember every question, for window tests.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <optional>
#include <vector>

#include "widgets/prompts.h"

namespace qor::test {

// Every prompt call is appended to `asked` in call order and answered at once from the queues
// below, so a window test can script replies and later check what was asked.
class ScriptedPrompts final : public widgets::Prompts {
  public:
    enum class Kind { Message, Information, Question, Warning, Error, Input, OpenFile, SaveFile };
    struct Asked {
        Kind kind;
        QString text;
        widgets::Wait wait = widgets::Wait::Yes;
    };

    std::vector<Asked> asked;
    // Each question() takes the front answer, and an empty queue answers Yes.
    std::deque<widgets::Answer> questionAnswers;  // default: Yes
    std::deque<QString> inputAnswers;             // a null QString (or none left) cancels the box
    std::deque<QString> fileAnswers;              // default: cancelled
    // What each file dialog offered: the folder (or path) given, "|", the filter.
    std::vector<QString> fileOffers;

    void message(const QString& text, widgets::Wait wait) override {
        asked.push_back({Kind::Message, text, wait});
    }
    void information(const QString& text, widgets::Wait wait) override {
        asked.push_back({Kind::Information, text, wait});
    }
    widgets::Answer question(const QString& caption, const QString& text) override {
        // A question has no wait argument, so the record keeps the default Wait::Yes; caption and
        // text are joined by '|'.
        asked.push_back({Kind::Question, caption + QLatin1Char('|') + text});
        return pop(questionAnswers, widgets::Answer::Yes);
    }
    void warning(const QString& text, widgets::Wait wait) override {
        asked.push_back({Kind::Warning, text, wait});
    }
    void error(const QString& text, widgets::Wait wait) override {
        asked.push_back({Kind::Error, text, wait});
    }
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& initial, bool) override {
        asked.push_back(
            {Kind::Input, caption + QLatin1Char('|') + prompt + QLatin1Char('|') + initial});
        // A queued null QString, like an empty queue, cancels with nullopt, while QString("") is
        // non-null and comes back as an empty answer.
        const QString answer = pop(inputAnswers, QString());
        if (answer.isNull()) return std::nullopt;
        return std::make_optional(answer);
    }
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override {
        // Only the caption goes into `asked`; dir and filter go to fileOffers. Open and save
        // dialogs pop from the same fileAnswers queue, so answers are used in dialog order
        // whatever the kind.
        asked.push_back({Kind::OpenFile, caption});
        fileOffers.push_back(dir + u'|' + filter);
        return pop(fileAnswers, QString());
    }
    QString saveFile(const QString& caption, const QString& dir, const QString& filter,
                     const QString&) override {
        asked.push_back({Kind::SaveFile, caption});
        fileOffers.push_back(dir + u'|' + filter);
        return pop(fileAnswers, QString());
    }

    // Texts of one kind in the order they were asked, for example every caption|text string of the
    // questions.
    QStringList texts(Kind kind) const {
        QStringList out;
        for (const Asked& a : asked)
            if (a.kind == kind) out << a.text;
        return out;
    }

  private:
    template <typename T>
    static T pop(std::deque<T>& queue, T fallback) {
        if (queue.empty()) return fallback;
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

}  // namespace qor::test
