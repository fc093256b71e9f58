// The dialogs the window raises: message boxes, the input box and the file dialogs. The
// window is given one Prompts object; the real one shows Qt dialogs, tests give a scripted
// one that records every question and answers it without blocking.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace qor::widgets {

// The application title: the title of the plain boxes. It is the tool's own state, not Qt's
// application display name, which Qt would append to the caption of every window.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

enum class Answer { Ok, Yes, No, Cancel };

// How a box that only informs is shown. `Wait` runs the box's own event loop; `NoWait`
// shows it and returns at once. Boxes raised while a received frame is handled must use
// NoWait: a nested event loop there would let the next burst be handled inside this one.
enum class Wait { Yes, No };

class Prompts {
  public:
    virtual ~Prompts() = default;

    // A plain box with an OK button.
    virtual void message(const QString& text, Wait wait = Wait::Yes) = 0;
    // An information box with OK.
    virtual void information(const QString& text, Wait wait = Wait::Yes) = 0;
    // An information box with Yes and No; always waits for the answer.
    virtual Answer question(const QString& caption, const QString& text) = 0;
    // A warning box with OK.
    virtual void warning(const QString& text, Wait wait = Wait::Yes) = 0;
    // The application's error box (a failed port open, a failed integer parse).
    virtual void error(const QString& text, Wait wait = Wait::Yes) = 0;
    // The input box: the entered text, or nullopt when cancelled. A secret input (a
    // password) is not echoed.
    virtual std::optional<QString> input(const QString& caption, const QString& prompt,
                                         const QString& initial, bool secret = false) = 0;
    // File dialogs: the chosen path, or an empty text when cancelled. `filter` uses Qt's
    // form ("Calibration files (*.kb)"). The save dialog asks before replacing a file.
    virtual QString openFile(const QString& caption, const QString& dir, const QString& filter) = 0;
    virtual QString saveFile(const QString& caption, const QString& dir, const QString& filter,
                             const QString& defaultSuffix) = 0;
};

// QMessageBox, QInputDialog and QFileDialog over the given parent.
class QtPrompts final : public Prompts {
  public:
    explicit QtPrompts(QWidget* parent = nullptr) : parent_(parent) {}
    void setParent(QWidget* parent) { parent_ = parent; }

    void message(const QString& text, Wait wait = Wait::Yes) override;
    void information(const QString& text, Wait wait = Wait::Yes) override;
    Answer question(const QString& caption, const QString& text) override;
    void warning(const QString& text, Wait wait = Wait::Yes) override;
    void error(const QString& text, Wait wait = Wait::Yes) override;
    std::optional<QString> input(const QString& caption, const QString& prompt,
                                 const QString& initial, bool secret = false) override;
    QString openFile(const QString& caption, const QString& dir, const QString& filter) override;
    QString saveFile(const QString& caption, const QString& dir, const QString& filter,
                     const QString& defaultSuffix) override;

  private:
    QWidget* parent_;
};

}  // namespace qor::widgets
