// Binds the telemetry pages to the telemetry service: the query button, the automatic query
// with its timer and its lock on other controls, the page steps of every decoded record and
// the auto-query column.
#pragma once

#include <QObject>

#include "telemetry/telemetry_service.h"

namespace qor::telemetry {

class AutoQueryPage;
class TelemetryPage;

class TelemetryController : public QObject {
    Q_OBJECT
  public:
    // Listens to `service` and connects the query controls. `lockRoot` is searched by
    // objectName for the controls the automatic query disables (usually the main window).
    TelemetryController(TelemetryService& service, TelemetryPage& page,
                        AutoQueryPage& autoQueryPage, QObject* lockRoot, QObject* parent = nullptr);

    void B_QueryClick();
    // Starts or stops the automatic query after the tick of CB_AutoQuery changed, whatever
    // changed it (mouse, keyboard, accessibility interface, code). A refused start takes the
    // tick back without another change notice.
    void CB_AutoQueryClick();
    void Timer1Timer();
    // Ends a running automatic query exactly as unticking CB_AutoQuery does (the window's
    // port-lost path); does nothing while none runs.
    void stopAutoQuery();
    bool autoQueryRunning() const { return autoQueryRunning_; }

    TelemetryService& service() { return service_; }

  private:
    void setAutoQueryRunning(bool running);
    void showRecord(const ModuleTelemetry& t, const std::string& recordTime);

    TelemetryService& service_;
    TelemetryPage& page_;
    AutoQueryPage& autoQueryPage_;
    QObject* lockRoot_;
    bool autoQueryRunning_ = false;
};

}  // namespace qor::telemetry
