#include "widgets/log_view.h"

#include "widgets/captions.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <utility>

namespace qor::widgets {

namespace {

// The file form of a line whose view shows another text.
class FileForm : public QTextBlockUserData {
  public:
    explicit FileForm(QString fileText) : text(std::move(fileText)) {}
    QString text;
};

}  // namespace

LogView::LogView(const QString& objectName, const QString& saveActionName, QWidget* parent)
    : QPlainTextEdit(parent) {
    setObjectName(objectName);
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Mouse selection only: a keyboard-selectable view blinks a caret while focused, which
    // wakes the process twice a second.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (!saveActionName.isEmpty()) {
        saveAction_ = new QAction(this);
        SetText(saveAction_, QOR_TEXT("widgets", "保存并清空    "));
        saveAction_->setObjectName(saveActionName);
        connect(saveAction_, &QAction::triggered, this, &LogView::saveAndClearRequested);
    }
}

void LogView::appendLine(const QString& text, const QColor& colour) {
    appendLine(common::LogLine::Same(text), colour);
}

void LogView::appendLine(const common::LogLine& line, const QColor& colour) {
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(colour);
    if (!isEmpty()) cursor.insertBlock(QTextBlockFormat(), format);
    cursor.insertText(line.shown, format);
    // A shown line holds no line ends (a log line is one block), so the block is the line's.
    if (line.file != line.shown) cursor.block().setUserData(new FileForm(line.file));
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

bool LogView::isEmpty() const {
    return document()->isEmpty();
}

int LogView::lineCount() const {
    return isEmpty() ? 0 : document()->blockCount();
}

QString LogView::logText() const {
    if (isEmpty()) return {};
    QString text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const auto* fileForm = dynamic_cast<const FileForm*>(block.userData());
        text += fileForm ? fileForm->text : block.text();
        text += QLatin1Char('\n');
    }
    return text;
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
    if (!saveAction_) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    menu.addAction(saveAction_);
    menu.exec(event->globalPos());
}

}  // namespace qor::widgets
