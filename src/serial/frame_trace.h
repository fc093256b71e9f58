// The frame trace of `--trace FILE` (the verbs' and the window's): one line for every burst
// sent or received, "12.345 ms tx 7E 01 ..." / "... rx ...", the milliseconds counted from
// the port's opening. Each line is flushed as it is written, so a trace cut short by a crash
// still holds everything up to it.
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <cstdint>
#include <span>
#include <string>

namespace qor::serial {

// "7E 01 0F" (upper-case hex, one blank apart).
std::string HexBytes(std::span<const std::uint8_t> bytes);

class FrameTrace {
  public:
    // Creates or empties `path`; false with the system's reason in `error`.
    bool open(const QString& path, QString* error);
    bool isOpen() const { return file_.isOpen(); }
    const QString& path() const { return path_; }

    // The port was opened: the lines' times count from now.
    void restartClock() { clock_.start(); }
    // The line for a burst sent (`sent`) or received at this moment.
    std::string line(bool sent, std::span<const std::uint8_t> bytes) const;
    // Writes `line` and a line feed, flushed; nothing when not open.
    void write(const std::string& line);

  private:
    QString path_;
    QFile file_;
    QElapsedTimer clock_;
};

}  // namespace qor::serial
