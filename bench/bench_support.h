// What the window benchmarks share: prompts that answer without a box, and the resident
// memory of the process.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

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

}  // namespace qor::bench
