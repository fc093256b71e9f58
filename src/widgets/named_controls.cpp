/*
 * Enables, shows or hides, or counts every widget and action below a root that carries a given
 * objectName. The shared walk checks the root itself by hand, because findChildren searches only
 * descendants, at any depth.
 */
#include "widgets/named_controls.h"

#include <QAction>
#include <QObject>
#include <QString>
#include <QWidget>

namespace qor::widgets {
namespace {

// Each byte of the name becomes one character (Latin-1).
QString ToQString(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

template <typename WidgetFn, typename ActionFn>
void ForEachNamed(QObject* root, std::string_view name, WidgetFn onWidget, ActionFn onAction) {
    if (!root) return;
    const QString objectName = ToQString(name);
    if (root->objectName() == objectName) {
        if (auto* widget = qobject_cast<QWidget*>(root)) onWidget(widget);
    }
    // Widgets and actions are gathered by two separate searches, and each match gets the matching
    // callback.
    for (QWidget* widget : root->findChildren<QWidget*>(objectName)) onWidget(widget);
    for (QAction* action : root->findChildren<QAction*>(objectName)) onAction(action);
}

}  // namespace

void SetEnabledByName(QObject* root, std::string_view name, bool enabled) {
    ForEachNamed(
        root, name, [enabled](QWidget* w) { w->setEnabled(enabled); },
        [enabled](QAction* a) { a->setEnabled(enabled); });
}

void SetVisibleByName(QObject* root, std::string_view name, bool visible) {
    ForEachNamed(
        root, name, [visible](QWidget* w) { w->setVisible(visible); },
        [visible](QAction* a) { a->setVisible(visible); });
}

int CountNamed(const QObject* root, std::string_view name) {
    if (!root) return 0;
    const QString objectName = ToQString(name);
    // The root counts once when it is a widget or an action.
    int count = root->objectName() == objectName &&
                        (root->isWidgetType() || qobject_cast<const QAction*>(root))
                    ? 1
                    : 0;
    count += static_cast<int>(root->findChildren<QWidget*>(objectName).size());
    count += static_cast<int>(root->findChildren<QAction*>(objectName).size());
    return count;
}

}  // namespace qor::widgets
