// The status bar's progress of a long read (history, recent history, auto-saved records):
// records received of the total and, once a few have arrived, the rate and the time left
// (records::DescribeReadProgress, as the command line tells it); after kReadSilenceMs without
// a record, that the module is awaited. Shown while a read runs, hidden otherwise.
#pragma once

#include <QElapsedTimer>
#include <QProgressBar>
#include <cstddef>

class QTimer;

namespace qor::app {

class ReadProgressBar final : public QProgressBar {
  public:
    explicit ReadProgressBar(QWidget* parent = nullptr);

    // The request went out: shown with nothing received yet.
    void start();
    // A frame arrived: `records` received so far of `total` (started here when the stream
    // came unasked).
    void advance(std::size_t records, std::size_t total);
    // The read ended (its last frame, the port closed or lost): hidden.
    void end();
    bool running() const { return running_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void refresh();
    void fitWidth();

    bool running_ = false;
    bool silent_ = false;  // the silence timer ran out since the last record
    std::size_t records_ = 0;
    std::size_t total_ = 0;
    QElapsedTimer started_;
    QElapsedTimer lastRecord_;
    QTimer* silence_ = nullptr;
};

}  // namespace qor::app
