/*
 * Writes the frame trace: each burst is turned into a timestamped hex line and written with an
 * immediate flush. The clock is started at the first open() and restarted by restartClock().
 */
#include "serial/frame_trace.h"

#include <cstdio>

namespace qor::serial {

std::string HexBytes(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Each byte takes two hex digits and a blank.
    out.reserve(bytes.size() * 3);
    char two[4];
    for (const std::uint8_t b : bytes) {
        std::snprintf(two, sizeof two, "%02X ", b);
        out += two;
    }
    // Drops the blank after the last byte; an empty span gives an empty string.
    if (!out.empty()) out.pop_back();
    return out;
}

bool FrameTrace::open(const QString& path, QString* error) {
    // Opening again closes the earlier file first and truncates the new one.
    if (file_.isOpen()) file_.close();
    path_ = path;
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) *error = file_.errorString();
        return false;
    }
    // A reopened trace keeps counting from the earlier start; only restartClock() sets the time
    // back to zero.
    if (!clock_.isValid()) clock_.start();
    return true;
}

std::string FrameTrace::line(bool sent, std::span<const std::uint8_t> bytes) const {
    char stamp[40];
    // A clock that was never started stamps 0.000 ms. The 40-character buffer limits the stamp's
    // length.
    std::snprintf(stamp, sizeof stamp, "%.3f ms %s ",
                  clock_.isValid() ? static_cast<double>(clock_.nsecsElapsed()) / 1e6 : 0.0,
                  sent ? "tx" : "rx");
    return stamp + HexBytes(bytes);
}

void FrameTrace::write(const std::string& line) {
    if (!file_.isOpen()) return;
    file_.write(line.data(), static_cast<qint64>(line.size()));
    file_.write("\n", 1);
    // Flushed on every line, so the file is complete up to the last burst even if the program
    // stops.
    file_.flush();
}

}  // namespace qor::serial
