// Ties the telemetry pages to the protocol session: the 0x83 decoder with its page steps,
// the NoModule CSV line and database row, the automatic query and its column writer, the
// calibration sampling hooks, and the module's own 0x94 messages.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringDecoder>
#include <functional>
#include <memory>

#include "protocol/session.h"
#include "telemetry/module_telemetry.h"

namespace qor::telemetry {

class AutoQueryPage;
class TelemetryPage;
class TelemetryRecorder;

class TelemetryController : public QObject {
    Q_OBJECT
  public:
    struct Sinks {
        // The status line: success colour when `success`, failure colour otherwise.
        std::function<void(bool success, const QString& text)> showStatus;
        // Appends one finished line (its time stamp already in front) to the result log in
        // the given colour, as plain text.
        std::function<void(const QString& line, const QColor& colour)> addResultLine;
    };
    // Called with the decoded record after it was stored, while its sampling flag is set.
    using SamplingHook = std::function<void(const ModuleTelemetry&)>;

    static constexpr std::uint8_t kQueryRequest = 0x03;
    static inline const QColor kResultSuccessColour{0, 128, 0};
    static inline const QColor kResultFailureColour{255, 106, 106};

    // Registers the 0x83 and 0x94 handlers on the session and connects the query controls.
    // `lockRoot` is searched by objectName for the controls the automatic query disables
    // (usually the main window); `dataDir` holds DataAccess/NoModule.csv and Data.db.
    TelemetryController(protocol::ProtocolSession& session, TelemetryPage& page,
                        AutoQueryPage& autoQueryPage, QObject* lockRoot, QString dataDir,
                        Sinks sinks, QObject* parent = nullptr);
    ~TelemetryController() override;

    void B_QueryClick();
    // Starts or stops the automatic query after CB_AutoQuery changed by a click.
    void CB_AutoQueryClick();
    void Timer1Timer();
    // Ends a running automatic query exactly as unticking CB_AutoQuery does (the window's
    // port-lost path); does nothing while none runs.
    void stopAutoQuery();
    bool autoQueryRunning() const { return autoQueryRunning_; }

    // The 0x83 handler (answers from address 0 only) and the 0x94 handler.
    void DecodeDirectTelemetry(const protocol::Frame& frame);
    void AppendModuleMessage(const protocol::Frame& frame);

    const LastStatusWords& lastStatusWords() const { return lastStatusWords_; }

    // The calibration sampling registration point: each hook runs after the record was
    // stored and the auto-query column written, only while its session flag
    // (VoltageSampleRequested / CurrentSampleRequested) is set.
    void setVoltageSamplingHook(SamplingHook hook) { voltageHook_ = std::move(hook); }
    void setCurrentSamplingHook(SamplingHook hook) { currentHook_ = std::move(hook); }

  private:
    void setAutoQueryRunning(bool running);
    void reportDatabaseError(const QString& text);
    TelemetryRecorder& recorder();

    protocol::ProtocolSession& session_;
    TelemetryPage& page_;
    AutoQueryPage& autoQueryPage_;
    QObject* lockRoot_;
    QString dataDir_;
    Sinks sinks_;
    std::unique_ptr<TelemetryRecorder> recorder_;
    QStringDecoder gbk_;
    LastStatusWords lastStatusWords_;
    bool autoQueryRunning_ = false;
    SamplingHook voltageHook_;
    SamplingHook currentHook_;
};

}  // namespace qor::telemetry
