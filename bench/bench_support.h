// What the window benchmarks share: prompts that answer without a box, the resident memory
// of the process and the event loop's lateness.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "widgets/prompts.h"

namespace qor::bench {

// Answers every question with `answer`; message boxes are remembered and error boxes are
// printed on standard error, unless `quietErrors`.
class BenchPrompts : public widgets::Prompts {
  public:
    explicit BenchPrompts(widgets::Answer answer = widgets::Answer::No, bool quietErrors = false)
        : answer_(answer), quietErrors_(quietErrors) {}

    QStringList messages;

    void message(const QString& text, widgets::Wait) override { messages << text; }
    void information(const QString&, widgets::Wait) override {}
    widgets::Answer question(const QString&, const QString&) override { return answer_; }
    void warning(const QString&, widgets::Wait) override {}
    void error(const QString& text, widgets::Wait) override {
        if (!quietErrors_) std::fprintf(stderr, "error box: %s\n", text.toLocal8Bit().constData());
    }
    std::optional<QString> input(const QString&, const QString&, const QString&, bool) override {
        return std::nullopt;
    }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, const QString&) override {
        return {};
    }

  private:
    widgets::Answer answer_;
    bool quietErrors_;
};

// VmRSS of this process in MB (0 when it cannot be read).
inline double RssMb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).simplified().split(' ')[0].toDouble() / 1024;
    return 0;
}

// How late a 10 ms timer fires is how long the event loop was busy elsewhere. Start it, run
// the loop, then print().
class LatenessProbe {
  public:
    LatenessProbe() {
        tick_.setTimerType(Qt::PreciseTimer);
        tick_.setInterval(10);
        QObject::connect(&tick_, &QTimer::timeout, [this] {
            const auto now = std::chrono::steady_clock::now();
            lateMs_.push_back(std::chrono::duration<double, std::milli>(now - last_).count() -
                              10.0);
            last_ = now;
        });
    }
    void start() {
        last_ = std::chrono::steady_clock::now();
        tick_.start();
    }
    // "event-loop lateness over N ticks: median, p99, max".
    void print() {
        std::sort(lateMs_.begin(), lateMs_.end());
        const auto at = [this](double q) {
            return lateMs_.empty() ? 0.0
                                   : lateMs_[static_cast<std::size_t>(q * (lateMs_.size() - 1))];
        };
        std::printf(
            "event-loop lateness over %zu ticks: median %.1f ms, p99 %.1f ms, max %.1f ms\n",
            lateMs_.size(), at(0.5), at(0.99), lateMs_.empty() ? 0.0 : lateMs_.back());
    }

  private:
    QTimer tick_;
    std::chrono::steady_clock::time_point last_;
    std::vector<double> lateMs_;
};

}  // namespace qor::bench
