// The telemetry path without widgets: the 0x83 and 0x94 handlers on the protocol session,
// the NoModule CSV line and database row of every record from the module wired directly,
// and the calibration sampling hooks. The pages listen through a Listener; the command line
// can use the service on its own.
#pragma once

#include "protocol/tr_text.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/colours.h"
#include "common/dated_log.h"
#include "protocol/session.h"
#include "store/outbox.h"
#include "telemetry/module_telemetry.h"

namespace qor::store {
class Forwarder;
}

namespace qor::telemetry {

class TelemetryWriter;

// How one batch of records went: whether its CSV lines and its rows were tried and failed. A
// row held while another program locks Data.db is not tried yet.
struct StoreReport {
    std::size_t csvLines = 0;  // CSV lines tried
    std::size_t csvFailed = 0;
    std::uint64_t rows = 0;  // Data.db rows tried (written or given up)
    std::uint64_t rowsFailed = 0;
};

class TelemetryService : public QObject {
    Q_OBJECT
  public:
    struct Sinks {
        // The status line: success colour when `success`, failure colour otherwise.
        std::function<void(bool success, const QString& text)> showStatus;
        // Appends one finished line (its time stamp already in front) to the result log in
        // the given colour, as plain text.
        std::function<void(const common::LogLine& line, const QColor& colour)> addResultLine;
        // After each batch of records the writer took, on this object's thread.
        std::function<void(const StoreReport& report)> stored;
    };
    // What the pages do with a record: `decoded` runs before it is stored (the telemetry
    // page's steps), `recorded` after (the auto-query column).
    struct Listener {
        std::function<void(const ModuleTelemetry& t, const std::string& recordTime)> decoded;
        std::function<void(const ModuleTelemetry& t)> recorded;
    };
    // Called with the decoded record after it was stored, while its sampling flag is set.
    using SamplingHook = std::function<void(const ModuleTelemetry&)>;

    static constexpr std::uint8_t kQueryRequest = 0x03;
    static inline const QColor kResultSuccessColour{common::kLogGreenRgb.r, common::kLogGreenRgb.g,
                                                    common::kLogGreenRgb.b};
    static inline const QColor kResultFailureColour{common::kFailureRgb.r, common::kFailureRgb.g,
                                                    common::kFailureRgb.b};

    // Registers the 0x83 and 0x94 handlers on the session. `dataDir` holds
    // DataAccess/NoModule.csv and Data.db.
    TelemetryService(protocol::ProtocolSession& session, QString dataDir, Sinks sinks,
                     QObject* parent = nullptr);
    ~TelemetryService() override;

    protocol::ProtocolSession& session() { return session_; }

    // Sends the telemetry query through the login gate; false when refused.
    bool sendQuery();

    // The decoded 0x83 answer and the text bytes of a 0x94 message (GBK), both from bus
    // address 0.
    void DirectTelemetry(const ModuleTelemetry& t);
    void AppendModuleMessage(const std::string& bytes);

    void setListener(Listener listener) { listener_ = std::move(listener); }

    // Whoever else takes each record (the field monitors), after it was stored; `epochMs` is
    // its arrival, in ms since the epoch.
    using RecordObserver = std::function<void(const ModuleTelemetry& t, qint64 epochMs)>;
    void addRecordObserver(RecordObserver observer) { observers_.push_back(std::move(observer)); }

    // A server is configured: each NoModule row goes into Data.db with its Outbox row in one
    // transaction, and the forwarder is told. `tags` is asked for the row's port and serial
    // number at each record.
    void setForwarder(store::Forwarder* forwarder, std::function<store::OutboxTags()> tags);

    // Waits until every record so far is in NoModule.csv and Data.db (they are written on
    // the writer thread) and reports how that went; false after `timeoutMs`.
    bool flushRecords(int timeoutMs = 10000);

    // The most recently decoded record (all zeros before the first).
    const ModuleTelemetry& lastRecord() const { return last_; }

    // The calibration sampling registration point: each hook runs after the record was
    // stored and the auto-query column written, only while its session flag
    // (VoltageSampleRequested / CurrentSampleRequested) is set.
    void setVoltageSamplingHook(SamplingHook hook) { voltageHook_ = std::move(hook); }
    void setCurrentSamplingHook(SamplingHook hook) { currentHook_ = std::move(hook); }

    // Texts of a store that writes again after a failure.
    static inline const QString kCsvRecoveredText =
        QStringLiteral(QOR_TRANSLATE_NOOP("telemetry", "数据记录文件恢复写入！"));
    static inline const QString kDatabaseRecoveredText =
        QStringLiteral(QOR_TRANSLATE_NOOP("telemetry", "数据库恢复写入！"));

  private:
    // A store's failure is told once per episode, on the status line and in the result log,
    // and its recovery once, in the success colour.
    void reportStore(bool& failing, const QString& error, const QString& reason,
                     const QString& recoveredText);
    TelemetryWriter& writer();
    // The writer's reports so far, on this object's thread.
    void deliverReports();

    protocol::ProtocolSession& session_;
    QString dataDir_;
    Sinks sinks_;
    Listener listener_;
    std::mutex reportsMutex_;
    struct BatchReport {
        QString csvError;
        QString csvReason;
        QString dbError;
        StoreReport counts;
    };
    std::vector<BatchReport> reports_;
    std::unique_ptr<TelemetryWriter> writer_;
    store::Forwarder* forwarder_ = nullptr;
    std::function<store::OutboxTags()> tags_;
    ModuleTelemetry last_;
    bool csvFailing_ = false;
    bool databaseFailing_ = false;
    SamplingHook voltageHook_;
    SamplingHook currentHook_;
    std::vector<RecordObserver> observers_;
};

}  // namespace qor::telemetry
