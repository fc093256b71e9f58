// A read-only text log whose lines each carry their own colour, with the pop-up menu entry
// "保存并清空    ". Text is always inserted as plain text, never as markup. A line may have
// a second form for its file (the Chinese one), kept with the line's block, so the file gets
// Chinese whatever language the view shows.
#pragma once

#include <QPlainTextEdit>

#include "common/dated_log.h"

class QAction;

namespace qor::widgets {

class LogView : public QPlainTextEdit {
    Q_OBJECT

  public:
    // `saveActionName` is the objectName of the pop-up menu entry (PM_SaveInfo ...); an
    // empty name gives the view no pop-up entry.
    LogView(const QString& objectName, const QString& saveActionName, QWidget* parent = nullptr);

    // Adds one line at the end in that colour and scrolls to it.
    void appendLine(const QString& text, const QColor& colour);
    // Shows `line.shown`; logText() gives `line.file` for it.
    void appendLine(const common::LogLine& line, const QColor& colour);

    // Lines held; 0 for an empty view.
    int lineCount() const;
    bool isEmpty() const;
    // The text its log file gets: every line (its file form) followed by a line end (as the
    // Windows rich edit gave it), or an empty text for an empty view.
    QString logText() const;

    QAction* saveAction() const { return saveAction_; }

  signals:
    void saveAndClearRequested();

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    QAction* saveAction_ = nullptr;
};

}  // namespace qor::widgets
