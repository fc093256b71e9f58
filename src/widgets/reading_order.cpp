#include "widgets/reading_order.h"

#include <QEvent>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

#include "widgets/accessible_names.h"

namespace qor::widgets {
namespace {

// One stop, or a container with its own stops in order, at its place in its parent.
struct Block {
    QRect rect;
    QList<QWidget*> stops;
};

bool TakesTabFocus(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) != 0;
}

void Arrange(std::vector<Block>& blocks, QList<QWidget*>& out);

// Splits `blocks` into runs that do not overlap along one axis: rows at every gap from the
// top; columns only at the widest gap, so that the rows inside each side are read across
// before the next side (a form beside a tall box reads row by row, then the box). False when
// they all overlap as one run.
bool SplitRuns(std::vector<Block>& blocks, bool rows, std::vector<std::vector<Block>>& runs) {
    const auto start = [rows](const Block& b) { return rows ? b.rect.top() : b.rect.left(); };
    const auto end = [rows](const Block& b) { return rows ? b.rect.bottom() : b.rect.right(); };
    std::stable_sort(blocks.begin(), blocks.end(),
                     [&](const Block& a, const Block& b) { return start(a) < start(b); });
    runs.clear();
    std::size_t widestAfter = 0;
    int widestGap = -1;
    int reach = 0;
    for (Block& b : blocks) {
        if (runs.empty() || start(b) > reach) {
            if (!runs.empty() && start(b) - reach > widestGap) {
                widestGap = start(b) - reach;
                widestAfter = runs.size();
            }
            runs.emplace_back();
            reach = end(b);
        }
        reach = std::max(reach, end(b));
        runs.back().push_back(std::move(b));
    }
    if (!rows && runs.size() > 2) {
        std::vector<std::vector<Block>> two(2);
        for (std::size_t i = 0; i < runs.size(); ++i)
            for (Block& b : runs[i]) two[i < widestAfter ? 0 : 1].push_back(std::move(b));
        runs = std::move(two);
    }
    return runs.size() > 1;
}

// Recursive cuts: rows from the top, each row's columns from the left, and so on.
void Arrange(std::vector<Block>& blocks, QList<QWidget*>& out) {
    if (blocks.size() == 1) {
        out += blocks.front().stops;
        return;
    }
    std::vector<std::vector<Block>> runs;
    if (!SplitRuns(blocks, true, runs)) {
        blocks = std::move(runs.front());
        if (!SplitRuns(blocks, false, runs)) {
            // Blocks that overlap both ways: by their top left corner.
            blocks = std::move(runs.front());
            std::stable_sort(blocks.begin(), blocks.end(), [](const Block& a, const Block& b) {
                return std::pair(a.rect.top(), a.rect.left()) <
                       std::pair(b.rect.top(), b.rect.left());
            });
            for (const Block& b : blocks) out += b.stops;
            return;
        }
    }
    for (std::vector<Block>& run : runs) Arrange(run, out);
}

QList<QWidget*> Stops(QWidget* container) {
    std::vector<Block> blocks;
    for (QObject* child : container->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || w->isHidden()) continue;
        if (TakesTabFocus(w)) {
            blocks.push_back({w->geometry(), {w}});
            continue;
        }
        QList<QWidget*> inner = Stops(w);
        if (!inner.isEmpty()) blocks.push_back({w->geometry(), std::move(inner)});
    }
    QList<QWidget*> out;
    if (!blocks.empty()) Arrange(blocks, out);
    return out;
}

// Follows the page: once it is shown, and after its layout changed (a control shown or
// hidden), the captions and the tab order are worked out again from the new geometry.
class LayoutFollower : public QObject {
  public:
    explicit LayoutFollower(QWidget* page) : QObject(page), page_(page) {
        page->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == page_ && !pending_ &&
            (event->type() == QEvent::Show || event->type() == QEvent::LayoutRequest)) {
            // After the event: the layout sets the new geometry while handling it.
            pending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    pending_ = false;
                    if (!page_->isVisible()) return;
                    LinkCaptionLabels(page_);
                    OrderTabsByLayout(page_);
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    QWidget* page_;
    bool pending_ = false;
};

}  // namespace

QList<QWidget*> ReadingOrder(QWidget* page) {
    return Stops(page);
}

void OrderTabsByLayout(QWidget* page) {
    const QList<QWidget*> order = ReadingOrder(page);
    for (qsizetype i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void FollowLayout(QWidget* page) {
    LinkCaptionLabels(page);
    OrderTabsByLayout(page);
    new LayoutFollower(page);
}

}  // namespace qor::widgets
