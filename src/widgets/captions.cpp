/*
 * Keeps, per owner object, a list of caption bindings keyed by name, and runs them all again when
 * the application object gets a language change. BindCaption finds or creates the owner's
 * CaptionSet, a child object registered in a process-wide hash from owner to set, and the set runs
 * each new or replacing binding at once. Each Set* helper picks the setter that matches the
 * target's type and binds a lambda that translates the source text again on every run. One event
 * filter on the application, installed on the first bind, calls RetranslateCaptions.
 */
#include "widgets/captions.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTabWidget>
#include <QTableWidget>
#include <string>
#include <vector>

#include "widgets/string_grid.h"

namespace qor::widgets {
namespace {

// The bindings of one owner; a child of it, so it goes with it.
class CaptionSet final : public QObject {
  public:
    explicit CaptionSet(QObject* owner);
    ~CaptionSet() override;

    // A replacing binding keeps the position of the first one and runs at once; a new key is
    // appended and run at once. The search is linear because a set holds few keys.
    void bind(const QString& key, std::function<void()> apply) {
        for (auto& [k, a] : bindings_) {
            if (k == key) {
                a = std::move(apply);
                a();
                return;
            }
        }
        bindings_.emplace_back(key, std::move(apply));
        bindings_.back().second();
    }
    void applyAll() const {
        for (const auto& binding : bindings_) binding.second();
    }

  private:
    // Few per owner; in the order they were first set.
    std::vector<std::pair<QString, std::function<void()>>> bindings_;
};

// A function-local static, so the hash exists before the first set registers, whatever the order
// of static initialisation.
QHash<QObject*, CaptionSet*>& Sets() {
    static QHash<QObject*, CaptionSet*> sets;
    return sets;
}

// As a child of owner, the set and its bindings are deleted with the owner; the destructor then
// unregisters it.
CaptionSet::CaptionSet(QObject* owner) : QObject(owner) {
    Sets().insert(owner, this);
}

CaptionSet::~CaptionSet() {
    const auto it = Sets().constFind(parent());
    // The entry is erased only while it still points at this set, so a set being destroyed cannot
    // remove a newer set registered for the same owner.
    if (it != Sets().cend() && it.value() == this) Sets().erase(it);
}

// Watches the application object: installing or removing a translator sends it
// QEvent::LanguageChange at once (the widgets get theirs posted later).
class Retranslator final : public QObject {
  public:
    using QObject::QObject;
    // Only the application's own LanguageChange re-runs the bindings, not each widget's later one.
    // The event is passed on, never swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance())
            RetranslateCaptions();
        return QObject::eventFilter(watched, event);
    }
};

void EnsureRetranslator() {
    static QPointer<Retranslator> retranslator;
    QCoreApplication* app = QCoreApplication::instance();
    // QPointer turns null if the filter is destroyed, so the next bind installs a new one; with no
    // application yet, nothing is installed and a later bind tries again.
    if (retranslator || !app) return;
    retranslator = new Retranslator(app);
    app->installEventFilter(retranslator);
}

}  // namespace

void BindCaption(QObject* owner, const QString& key, std::function<void()> apply) {
    EnsureRetranslator();
    CaptionSet* set = Sets().value(owner);
    if (!set) set = new CaptionSet(owner);
    set->bind(key, std::move(apply));
}

// The first matching type wins, and QAbstractButton covers buttons and check boxes. Any other
// target binds nothing and only asserts. Text and args are captured by value, so every run
// translates the same source.
void SetText(QObject* target, TrText text, const QStringList& args) {
    if (auto* button = qobject_cast<QAbstractButton*>(target))
        BindCaption(target, QStringLiteral("text"),
                    [button, text, args] { button->setText(Tr(text, args)); });
    else if (auto* label = qobject_cast<QLabel*>(target))
        BindCaption(target, QStringLiteral("text"),
                    [label, text, args] { label->setText(Tr(text, args)); });
    else if (auto* action = qobject_cast<QAction*>(target))
        BindCaption(target, QStringLiteral("text"),
                    [action, text, args] { action->setText(Tr(text, args)); });
    else if (auto* group = qobject_cast<QGroupBox*>(target))
        BindCaption(target, QStringLiteral("text"),
                    [group, text, args] { group->setTitle(Tr(text, args)); });
    else if (auto* menu = qobject_cast<QMenu*>(target))
        BindCaption(target, QStringLiteral("text"),
                    [menu, text, args] { menu->setTitle(Tr(text, args)); });
    else
        Q_ASSERT_X(false, "SetText", "a target without a caption");
}

void SetToolTip(QObject* target, TrText text) {
    // QAction is tested first because it is not a widget; a target that is neither binds nothing.
    if (auto* action = qobject_cast<QAction*>(target))
        BindCaption(target, QStringLiteral("toolTip"),
                    [action, text] { action->setToolTip(Tr(text)); });
    else if (auto* widget = qobject_cast<QWidget*>(target))
        BindCaption(target, QStringLiteral("toolTip"),
                    [widget, text] { widget->setToolTip(Tr(text)); });
}

void SetWindowTitle(QWidget* target, TrText text) {
    BindCaption(target, QStringLiteral("windowTitle"),
                [target, text] { target->setWindowTitle(Tr(text)); });
}

void SetPlaceholder(QObject* target, TrText text) {
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        BindCaption(target, QStringLiteral("placeholder"),
                    [edit, text] { edit->setPlaceholderText(Tr(text)); });
}

void SetTabText(QTabWidget* tabs, QWidget* page, TrText text) {
    const QPointer<QTabWidget> owner(tabs);
    // The binding lives on the page, so it goes with the page. The index is looked up on each run,
    // so a moved tab still gets its text, and a page no longer in the tabs, or tabs already
    // deleted, is skipped.
    BindCaption(page, QStringLiteral("tab"), [owner, page, text] {
        if (!owner) return;
        const int index = owner->indexOf(page);
        if (index >= 0) owner->setTabText(index, Tr(text));
    });
}

void SetItemText(QTableWidget* grid, int row, int column, TrText text, const QStringList& args) {
    // The key holds the row and column (for example "cell 2 3"), so each cell has its own
    // replaceable binding on the grid.
    BindCaption(grid, QStringLiteral("cell %1 %2").arg(row).arg(column),
                [grid, row, column, text, args] {
                    if (QTableWidgetItem* item = grid->item(row, column))
                        item->setText(Tr(text, args));
                    else
                        grid->setItem(row, column, new QTableWidgetItem(Tr(text, args)));
                    FitCaptionCell(grid, row, column);
                });
}

void SetItemTexts(QComboBox* box, std::initializer_list<TrText> texts) {
    // Copied into a vector because the initializer_list's array ends with the call. Existing items
    // are renamed in place, so the current index holds; missing ones are appended; items past the
    // list stay as they are.
    BindCaption(box, QStringLiteral("items"), [box, list = std::vector<TrText>(texts)] {
        for (int i = 0; i < static_cast<int>(list.size()); ++i) {
            if (i < box->count())
                box->setItemText(i, Tr(list[static_cast<std::size_t>(i)]));
            else
                box->addItem(Tr(list[static_cast<std::size_t>(i)]));
        }
    });
}

void RetranslateCaptions() {
    // A binding may create or drop others (a caption that rebuilds a child): walk a copy.
    QList<QPointer<CaptionSet>> sets;
    // Sets created during the walk wait for the next change; sets deleted during it read as null
    // and are skipped.
    sets.reserve(Sets().size());
    for (CaptionSet* set : std::as_const(Sets())) sets.append(set);
    for (const QPointer<CaptionSet>& set : sets)
        if (set) set->applyAll();
}

}  // namespace qor::widgets
