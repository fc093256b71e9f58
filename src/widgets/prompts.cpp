/*
 * Implements the Qt prompts and the process-wide application title. Every box that only informs
 * goes through ShowBox, with the title set by SetApplicationTitle. Questions, input and file
 * dialogs are modal and carry their own captions.
 */
#include "widgets/prompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace qor::widgets {
namespace {

QString& Title() {
    // Empty until SetApplicationTitle is called, so boxes shown before then have an empty title.
    static QString title;
    return title;
}

// The Windows tool titled its plain boxes with the application title.
QString BoxTitle() {
    return Title();
}

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, Wait wait) {
    // Heap-allocated with WA_DeleteOnClose, so a box shown with open() outlives this call and
    // frees itself once closed.
    auto* box = new QMessageBox(icon, BoxTitle(), text, QMessageBox::Ok, parent);
    // Plain text, so markup-like characters in a message are shown as written.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (wait == Wait::Yes)
        box->exec();
    else
        box->open();
}

}  // namespace

void SetApplicationTitle(const QString& title) {
    Title() = title;
}

QString ApplicationTitle() {
    return Title();
}

void QtPrompts::message(const QString& text, Wait wait) {
    ShowBox(parent_, QMessageBox::NoIcon, text, wait);
}

void QtPrompts::information(const QString& text, Wait wait) {
    ShowBox(parent_, QMessageBox::Information, text, wait);
}

Answer QtPrompts::question(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::Yes | QMessageBox::No,
                    parent_);
    box.setTextFormat(Qt::PlainText);
    return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void QtPrompts::warning(const QString& text, Wait wait) {
    ShowBox(parent_, QMessageBox::Warning, text, wait);
}

void QtPrompts::error(const QString& text, Wait wait) {
    ShowBox(parent_, QMessageBox::Critical, text, wait);
}

std::optional<QString> QtPrompts::input(const QString& caption, const QString& prompt,
                                        const QString& initial, bool secret) {
    bool ok = false;
    QString text = QInputDialog::getText(
        parent_, caption, prompt, secret ? QLineEdit::Password : QLineEdit::Normal, initial, &ok);
    // Cancel gives nullopt; an accepted empty entry gives an empty string.
    if (!ok) return std::nullopt;
    return text;
}

QString QtPrompts::openFile(const QString& caption, const QString& dir, const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, caption, dir, filter);
}

QString QtPrompts::saveFile(const QString& caption, const QString& dir, const QString& filter,
                            const QString& defaultSuffix) {
    QFileDialog dialog(parent_, caption, dir, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Overwrite confirmation stays on, so replacing an existing file is asked about first.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    // A rejected dialog and an empty selection both give an empty path, the same as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace qor::widgets
