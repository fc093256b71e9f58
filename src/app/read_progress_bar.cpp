#include "app/read_progress_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "common/tr.h"
#include "records/read_progress.h"

namespace qor::app {

ReadProgressBar::ReadProgressBar(QWidget* parent) : QProgressBar(parent) {
    setObjectName(QStringLiteral("PB_ReadProgress"));
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    silence_ = new QTimer(this);
    silence_->setSingleShot(true);
    silence_->setInterval(int(records::kReadSilenceMs));
    // A coarse timer may fire a little early: its end is the silence, whatever the clock says.
    connect(silence_, &QTimer::timeout, this, [this] {
        silent_ = true;
        refresh();
    });
    fitWidth();
    hide();
}

void ReadProgressBar::start() {
    running_ = true;
    records_ = total_ = 0;
    silent_ = false;
    started_.start();
    lastRecord_.start();
    silence_->start();
    refresh();
    show();
}

void ReadProgressBar::advance(std::size_t records, std::size_t total) {
    if (!running_) start();
    if (records != records_) {
        silent_ = false;
        lastRecord_.start();
        silence_->start();
    }
    records_ = records;
    total_ = total;
    refresh();
}

void ReadProgressBar::end() {
    running_ = false;
    silence_->stop();
    hide();
}

void ReadProgressBar::refresh() {
    if (!running_) return;
    const records::ReadProgressLine line =
        records::DescribeReadProgress(records::EstimateReadProgress(
            records_, total_, started_.elapsed(),
            silent_ ? std::max<std::int64_t>(lastRecord_.elapsed(), records::kReadSilenceMs)
                    : lastRecord_.elapsed()));
    QStringList numbers;
    for (const long long n : line.numbers) numbers << QString::number(n);
    // A range of 0..0 would be Qt's busy indicator, which animates: 0 of 1 until T is known.
    const auto top = int(std::min<std::size_t>(std::max<std::size_t>(total_, 1), INT_MAX));
    setRange(0, top);
    setValue(int(std::min<std::size_t>(records_, std::size_t(top))));
    // The texts hold no %p, %v or %m: the bar shows them as they are.
    setFormat(common::Tr(line.text, numbers));
}

void ReadProgressBar::fitWidth() {
    // The widest line a transfer of up to 65,535 records can give in the language in use, so
    // the bar does not grow while records arrive.
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const bool waiting : {false, true}) {
        records::ReadProgress p;
        p.records = p.total = 65535;
        p.estimated = true;
        p.perSecond = 9999;
        p.secondsLeft = 99999;
        p.waiting = waiting;
        const records::ReadProgressLine line = records::DescribeReadProgress(p);
        QStringList numbers;
        for (const long long n : line.numbers) numbers << QString::number(n);
        widest = std::max(widest, metrics.horizontalAdvance(common::Tr(line.text, numbers)));
    }
    setFixedWidth(widest + 2 * metrics.averageCharWidth() + 8);
}

void ReadProgressBar::changeEvent(QEvent* event) {
    QProgressBar::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange) {
        fitWidth();
        refresh();
    }
}

}  // namespace qor::app
