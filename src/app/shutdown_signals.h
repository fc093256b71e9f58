// SIGTERM, SIGHUP and SIGINT end the tool through its normal shut-down: the handler only
// writes the signal number into a socket pair, and the event loop closes the window (port
// closed, logs and register saved), after which the application leaves with status 0. A
// second signal while that shut-down runs ends the process at once.
#pragma once

#include <QObject>
#include <functional>

class QSocketNotifier;

namespace qor::app {

class ShutdownSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; `shutDown` runs on the event loop at the first signal.
    explicit ShutdownSignals(std::function<void(int signal)> shutDown, QObject* parent = nullptr);
    ~ShutdownSignals() override;

    bool installed() const { return installed_; }

  private:
    void readSignal();

    std::function<void(int)> shutDown_;
    QSocketNotifier* notifier_ = nullptr;
    bool installed_ = false;
};

}  // namespace qor::app
