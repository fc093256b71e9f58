/*
 * Gives widgets accessible names. A fixed table maps object names to translatable descriptions,
 * and these are applied to a root widget and every descendant. LinkCaptionLabels pairs each free
 * label with an unnamed field beside it on the same line by making the field the label's buddy.
 * InstallAccessibleNames runs both steps and then attaches a NamesKeeper that reapplies the
 * descriptions whenever the root receives a language change. Table entries ending in '*' match any
 * longer name with that prefix, and the rest of the name fills %1.
 */
#include "widgets/accessible_names.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QTextEdit>
#include <QWidget>
#include <vector>

namespace qor::widgets {
namespace {

// Controls that show data or take input but carry no caption of their own.
constexpr AccessibleDescription kDescriptions[] = {
    // Telemetry and the automatic query.
    {"SG_TSBS", QT_TRANSLATE_NOOP("qorbms", "遥测数据表")},
    {"Detailinfo", QT_TRANSLATE_NOOP("qorbms", "电芯电压统计表")},
    {"BatPositiveCG", QT_TRANSLATE_NOOP("qorbms", "电池正极状态")},
    {"TSBS_BatRunState", QT_TRANSLATE_NOOP("qorbms", "电池剩余容量")},
    {"PB_SOC", QT_TRANSLATE_NOOP("qorbms", "剩余容量")},
    {"Bls*", QT_TRANSLATE_NOOP("qorbms", "第%1节电芯均衡")},
    {"SG_AutoQueryTitle", QT_TRANSLATE_NOOP("qorbms", "自动查询数据行名")},
    {"SG_AutoQuery", QT_TRANSLATE_NOOP("qorbms", "自动查询数据表")},
    {"SG_AutoQueryScroll", QT_TRANSLATE_NOOP("qorbms", "自动查询数据表滚动条")},
    // Parameters.
    {"SG_TBMS", QT_TRANSLATE_NOOP("qorbms", "BMS参数总表")},
    {"SG_Highbvset", QT_TRANSLATE_NOOP("qorbms", "总电压高保护与恢复值表")},
    {"SG_Lowbvset", QT_TRANSLATE_NOOP("qorbms", "总电压低保护与恢复值表")},
    {"SG_Highcvset", QT_TRANSLATE_NOOP("qorbms", "单体电压高保护与恢复值表")},
    {"SG_Lowcvset", QT_TRANSLATE_NOOP("qorbms", "单体电压低保护与恢复值表")},
    {"SG_Overcurrset", QT_TRANSLATE_NOOP("qorbms", "过流保护值表")},
    {"SG_Hightempset", QT_TRANSLATE_NOOP("qorbms", "过温保护与恢复值表")},
    {"SG_Lowtempset", QT_TRANSLATE_NOOP("qorbms", "低温保护与恢复值表")},
    {"TBMS_SerilNum", QT_TRANSLATE_NOOP("qorbms", "并联模块序号")},
    // Records.
    {"SG_HisAlarm", QT_TRANSLATE_NOOP("qorbms", "历史告警记录表")},
    {"SG_AutoTSBSData", QT_TRANSLATE_NOOP("qorbms", "自动保存的TSBS数据表")},
    // Calibration.
    {"SG_VKB", QT_TRANSLATE_NOOP("qorbms", "电压校准系数表")},
    {"SG_CKB", QT_TRANSLATE_NOOP("qorbms", "电流校准系数表")},
    {"SG_CKB1", QT_TRANSLATE_NOOP("qorbms", "电流校准系数表")},
    // System control.
    {"SG_Life", QT_TRANSLATE_NOOP("qorbms", "容量寿命表")},
    {"SG_History", QT_TRANSLATE_NOOP("qorbms", "运行历史表")},
    {"SG_SoftVersion", QT_TRANSLATE_NOOP("qorbms", "软件版本表")},
    {"E_ReadSerialNum", QT_TRANSLATE_NOOP("qorbms", "读出的序列号")},
    {"E_WriteSerialNum", QT_TRANSLATE_NOOP("qorbms", "要写入的序列号")},
    // ADC values.
    {"SG_VADC", QT_TRANSLATE_NOOP("qorbms", "电压ADC值表")},
    {"SG_CADC", QT_TRANSLATE_NOOP("qorbms", "电流ADC值表")},
    {"SG_TADC", QT_TRANSLATE_NOOP("qorbms", "温度ADC值表")},
    // The frame's logs and grids.
    {"RE_Info", QT_TRANSLATE_NOOP("qorbms", "提示信息记录")},
    {"RE_CommData", QT_TRANSLATE_NOOP("qorbms", "通信数据记录")},
    {"RE_ExtInfo", QT_TRANSLATE_NOOP("qorbms", "客户模块提示信息记录")},
    {"SG_SerialNum", QT_TRANSLATE_NOOP("qorbms", "序列号登记表")},
    {"PC_All", QT_TRANSLATE_NOOP("qorbms", "功能页")},
    // The hidden auto-save controls and the record-count dialog.
    {"E_AutoSaveClear", QT_TRANSLATE_NOOP("qorbms", "读取条数")},
    {"GetHisSetNum", QT_TRANSLATE_NOOP("qorbms", "获取最近记录条数")},
};

// A field that shows or takes a value and has no caption of its own.
bool IsUncaptionedField(const QWidget* w) {
    // When the parent is a combo or spin box, the owner is the field that gets the name, so this
    // inner edit is not counted.
    const QWidget* parent = w->parentWidget();
    // The line edit inside a combo or spin box is named through its owner.
    if (parent &&
        (qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent)))
        return false;
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

// A label that captions something: it has text and names no field yet.
bool IsFreeCaption(const QLabel* label) {
    // A label counts only while it has no buddy and has text that is not just spaces.
    return label->buddy() == nullptr && !label->text().trimmed().isEmpty();
}

bool SameLine(const QRect& a, const QRect& b) {
    const int ca = a.center().y();
    const int cb = b.center().y();
    // Two rectangles share a line when either one's vertical center falls inside the other's span;
    // for example, spans 10..29 (center 19) and 15..40 match because 19 lies in 15..40.
    return (ca >= b.top() && ca <= b.bottom()) || (cb >= a.top() && cb <= a.bottom());
}

// How far apart a caption and its field may sit on one line.
constexpr int kMaxCaptionGap = 48;

class NamesKeeper : public QObject {
  public:
    // Because the keeper is parented to the root, it dies with the root; root_ is still guarded,
    // so it is never left dangling.
    explicit NamesKeeper(QWidget* root) : QObject(root), root_(root) {
        root->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the root's own LanguageChange triggers the walk, which then renames the whole tree
        // at once with the new translations.
        if (watched == root_ && event->type() == QEvent::LanguageChange)
            ApplyAccessibleDescriptions(root_);
        // The base result is returned, so the event still reaches the root.
        return QObject::eventFilter(watched, event);
    }

  private:
    QPointer<QWidget> root_;
};

}  // namespace

std::span<const AccessibleDescription> AccessibleDescriptions() {
    return kDescriptions;
}

QString AccessibleDescriptionFor(const QString& objectName) {
    // Widgets without an object name match no entry and are left alone.
    if (objectName.isEmpty()) return {};
    for (const AccessibleDescription& row : kDescriptions) {
        const QLatin1String name(row.objectName);
        if (name.endsWith(u'*')) {
            const QLatin1String stem = name.chopped(1);
            // For "Bls*" and the object name "Bls12", the stem is "Bls" and "12" fills %1; the
            // name must be longer than the stem, so "Bls" alone does not match.
            if (objectName.startsWith(stem) && objectName.size() > stem.size())
                return QCoreApplication::translate("qorbms", row.text)
                    .arg(objectName.mid(stem.size()));
        } else if (objectName == name) {
            // The first matching row wins, so the table order decides any overlap.
            return QCoreApplication::translate("qorbms", row.text);
        }
    }
    return {};
}

void ApplyAccessibleDescriptions(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    // The root is added so that it can get a name too.
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        const QString text = AccessibleDescriptionFor(w->objectName());
        // A widget with no entry keeps whatever accessible name it already has.
        if (!text.isEmpty()) w->setAccessibleName(text);
    }
}

void LinkCaptionLabels(QWidget* root) {
    // Every widget serves in turn as a parent, and only its direct children are compared, so
    // captions and fields are paired only among siblings.
    QList<QWidget*> parents = root->findChildren<QWidget*>();
    parents.prepend(root);
    for (QWidget* parent : parents) {
        std::vector<QLabel*> labels;
        std::vector<QWidget*> fields;
        for (QObject* child : parent->children()) {
            auto* w = qobject_cast<QWidget*>(child);
            // A hidden control has no place of its own in the layout to go by.
            if (!w || w->isWindow() || w->isHidden()) continue;
            if (auto* label = qobject_cast<QLabel*>(w)) {
                if (IsFreeCaption(label)) labels.push_back(label);
            } else if (IsUncaptionedField(w) && w->accessibleName().isEmpty()) {
                fields.push_back(w);
            }
        }
        if (labels.empty() || fields.empty()) continue;

        QHash<QWidget*, bool> named;
        // Fields that already have a buddy label, even a hidden label, count as named and are not
        // offered to free captions.
        for (QWidget* field : fields) {
            for (QObject* child : parent->children())
                if (auto* label = qobject_cast<QLabel*>(child); label && label->buddy() == field)
                    named.insert(field, true);
        }
        // First every caption takes the field right after it, then a field still unnamed
        // takes a free caption right after it (a field placed before its caption).
        for (const bool captionFirst : {true, false}) {
            for (QLabel* label : labels) {
                // The check is repeated because the first pass may already have given this label a
                // buddy.
                if (!IsFreeCaption(label)) continue;
                const QRect lr = label->geometry();
                QWidget* best = nullptr;
                // Starting one past the limit lets gaps up to kMaxCaptionGap (48 pixels) through.
                int bestGap = kMaxCaptionGap + 1;
                for (QWidget* field : fields) {
                    if (named.value(field)) continue;
                    const QRect fr = field->geometry();
                    if (!SameLine(lr, fr)) continue;
                    const int gap =
                        captionFirst ? fr.left() - lr.right() - 1 : lr.left() - fr.right() - 1;
                    // A gap down to -2 allows a slight overlap; an equal gap keeps the field found
                    // first.
                    if (gap < -2 || gap >= bestGap) continue;
                    best = field;
                    bestGap = gap;
                }
                if (best) {
                    label->setBuddy(best);
                    named.insert(best, true);
                }
            }
        }
    }
}

void InstallAccessibleNames(QWidget* root) {
    // Descriptions come first, so that fields named from the table are skipped when captions are
    // linked.
    ApplyAccessibleDescriptions(root);
    LinkCaptionLabels(root);
    // The keeper is owned by the root, so nothing needs to delete it.
    new NamesKeeper(root);
}

}  // namespace qor::widgets
