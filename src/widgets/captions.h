// Captions that follow the language. A caption is set from its Chinese source text and a
// translation context; the binding remembers both on the widget (or action, tab, grid cell)
// and applies the translation again whenever the application's language changes
// (QEvent::LanguageChange, sent when a translator is installed or removed). Setting a caption
// again through the same call replaces the binding, so a caption that code changes at run
// time ("打开串口"/"关闭串口") follows the language too. With no translator installed every
// caption is its source text, byte for byte.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "common/tr.h"
#include "protocol/tr_text.h"

class QObject;
class QWidget;
class QTabWidget;
class QTableWidget;
class QComboBox;

namespace qor::widgets {

using common::Tr;

// Runs `apply` now and again after every language change while `owner` lives. `key` names
// the caption on the owner: a second binding with the same key replaces the first.
void BindCaption(QObject* owner, const QString& key, std::function<void()> apply);

// The caption of a label, button, check box, action, group box (its title) or menu (its
// title). `args` fill the translation's %1, %2, ... in order.
void SetText(QObject* target, TrText text, const QStringList& args = {});
// Hint of a widget or action.
void SetToolTip(QObject* target, TrText text);
void SetWindowTitle(QWidget* target, TrText text);
// Placeholder of a line edit.
void SetPlaceholder(QObject* target, TrText text);
void SetTabText(QTabWidget* tabs, QWidget* page, TrText text);
// A fixed cell of a grid (the item is created when missing).
void SetItemText(QTableWidget* grid, int row, int column, TrText text,
                 const QStringList& args = {});
// The texts of a combo box's items, in order (the current index is kept).
void SetItemTexts(QComboBox* box, std::initializer_list<TrText> texts);

// Re-applies every binding now (what a language change does).
void RetranslateCaptions();

}  // namespace qor::widgets
