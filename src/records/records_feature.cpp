/*
 * Builds the history alarm page and the auto-saved record page, each with a log that lives with
 * its grid model, buttons wired to session commands and dialogs, and an answer handler that fills
 * the log frame by frame. Every answer frame sizes the grid to T + 1 rows, writes its batch into
 * the log, reports the changed rows to the model and the progress to the shared sink. The frame
 * that completes a transfer stores all filled rows in Data.db when a forwarder exists, enables the
 * page's buttons again and shows a non-waiting success message. Both pages report to one
 * ReadProgressSink, which lives with the history page and is provided to the host.
 */
#include "records/records_feature.h"

#include "common/tr.h"

#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>

#include "common/data_paths.h"
#include "protocol/codes.h"
#include "records/record_csv.h"
#include "records/record_store.h"
#include "records/record_texts.h"
#include "records/records_pages.h"
#include "store/forwarder.h"
#include "store/sql_table_writer.h"

namespace qor::records {

namespace {

namespace code = protocol::code;
using widgets::Answer;
using widgets::Host;
using widgets::Wait;

constexpr TrText kAskBeforeRead =
    QOR_TEXT("records", "在未出现数据查询成功提示前，请勿进行其他查询!");
constexpr TrText kCreateFailed = QOR_TEXT("records", "创建历史警告记录文件出错！");

// 300 grid rows: the caption row and 299 empty data rows before any read.
constexpr std::size_t kInitialGridRows = 300;

const std::array<PageButton, 5> kHistoryButtons{{
    {"GetHisAlarm", QOR_TEXT("records", "读取全部记录")},
    {"GetanyHisAlarm", QOR_TEXT("records", "读取部分记录")},
    {"SaveHisAlarm", QOR_TEXT("records", "保存全部记录")},
    {"ClearHisAlarm", QOR_TEXT("records", "擦除FLASh所有记录数据")},
    {"ClearLookData", QOR_TEXT("records", "清空记录")},
}};

const std::array<PageButton, 4> kAutoButtons{{
    {"GetAutoTSBSData", QOR_TEXT("records", "读取TSBS数据")},
    {"SaveAutoTSBSData", QOR_TEXT("records", "保存TSBS数据")},
    {"ClearAutoTSBSData", QOR_TEXT("records", "清除FLASH数据")},
    {"ClearTSBSlookData", QOR_TEXT("records", "清空记录")},
}};

// Disabled by every frame of a transfer, enabled by its last one.
constexpr std::array<const char*, 5> kHistoryTransferButtons{
    "GetHisAlarm", "SaveHisAlarm", "ClearHisAlarm", "ClearLookData", "GetanyHisAlarm"};
constexpr std::array<const char*, 3> kAutoLockedButtons{"ClearTSBSlookData", "SaveAutoTSBSData",
                                                        "ClearAutoTSBSData"};
constexpr std::array<const char*, 4> kAutoTransferButtons{"GetAutoTSBSData", "ClearTSBSlookData",
                                                          "SaveAutoTSBSData", "ClearAutoTSBSData"};

// The progress of a transfer: `received` counts the records of the transfer under way (one
// count per page), from the request on, or from its first frame when the stream came unasked.
struct TransferProgress {
    ReadProgressSink& sink;
    std::size_t received = 0;

    void started() {
        received = 0;
        if (sink.started) sink.started();
    }
    // Example: frames writing 5, 5 and 2 rows of T = 12 report 5, 10 and 12 of 12; the completing
    // frame then resets the count and signals the end, so the next transfer starts from zero even
    // without started().
    void advanced(const BatchApplied& applied, std::size_t total) {
        received += applied.rowsWritten;
        if (sink.advanced) sink.advanced(received, total);
        if (applied.complete) {
            received = 0;
            if (sink.ended) sink.ended();
        }
    }
};

// A QObject so the sink can be parented and destroyed with a page.
struct SinkHolder : QObject {
    ReadProgressSink sink;
};

// A grid's log lives with its model.
template <typename Log>
struct LogHolder : QObject {
    Log log;
};

template <typename Log>
RecordGridModel* MakeModel(Log*& log) {
    auto* holder = new LogHolder<Log>;
    auto* model = new RecordGridModel(
        holder->log, [holder](std::size_t rows) { holder->log.setRowCount(rows); });
    holder->setParent(model);
    log = &holder->log;
    model->setGridRowCount(kInitialGridRows);
    return model;
}

void Connect(RecordPage* page, const char* button, std::function<void()> action) {
    // The page is the connection's context, so the action is disconnected when the page is
    // destroyed.
    QObject::connect(page->button(button), &QPushButton::clicked, page,
                     [action = std::move(action)] { action(); });
}

void SetEnabled(RecordPage* page, std::span<const char* const> names, bool enabled) {
    for (const char* name : names) page->button(name)->setEnabled(enabled);
}

struct CsvFile {
    QString title;
    QString folder;
    QString filter;
    QString openFailed;
};

// The save dialog with the dated default name; a confirmed replace of an existing file
// writes it anew.
void Save(Host& host, const RecordRows& rows, const CsvFile& csv, const QString& name) {
    const QString path =
        host.prompts().saveFile(csv.title, common::DataPath(csv.folder) + QLatin1Char('/') + name,
                                csv.filter, QStringLiteral("csv"));
    // An empty path means the dialog was cancelled; nothing is written.
    if (path.isEmpty()) return;
    // The failure text, then the system's reason.
    QString reason;
    switch (SaveRecordCsv(path, rows, &reason)) {
        case CsvSaveResult::Written:
            break;
        case CsvSaveResult::CreateFailed:
            host.prompts().message(common::Tr(kCreateFailed) + u' ' + reason);
            break;
        case CsvSaveResult::OpenFailed:
            host.prompts().message(csv.openFailed + u' ' + reason);
            break;
    }
}

// With a shared database: the records a transfer read go into their table of Data.db with
// their Outbox rows, in one transaction, and the forwarder is told. A failure is shown on the
// status line; the grid and the files are not affected.
std::function<void(const QList<QVariantList>&)> TransferStore(
    Host& host, const store::TableDescription& table) {
    store::Forwarder* forwarder = host.find<store::Forwarder>();
    // Without a forwarder an empty function is returned; callers test it before calling, so
    // nothing is stored.
    if (!forwarder) return {};
    auto writer =
        std::make_shared<store::SqlTableWriter>(store::DataDbConnection(host.dataDir()), table);
    writer->enableOutbox({});
    return [&host, forwarder, writer](const QList<QVariantList>& rows) {
        // The tags are set on every store, so they carry the port and module serial current when
        // the transfer completes.
        writer->setOutboxTags({host.portName(), host.moduleSerial()});
        const QString error = writer->insertRows(rows);
        // On an insert error the forwarder is not told.
        if (!error.isEmpty()) return host.ShowStatus(false, error);
        forwarder->rowsAdded();
    };
}

RecordPage* MakeHistoryPage(Host& host, ReadProgressSink& sink) {
    HistoryLog* log = nullptr;
    RecordGridModel* model = MakeModel(log);
    auto* page = new RecordPage(QStringLiteral("TS_HisAlarm"), QStringLiteral("SG_HisAlarm"), model,
                                kHistoryColumnWidths, kHistoryButtons);
    auto* dialog = new RecentRecordsDialog(page);
    // Hidden until the "GetanyHisAlarm" button shows it.
    dialog->hide();

    // Every answer frame of a transfer: rows T + 1, its records in place; the frame whose D
    // reaches T ends the transfer. The box does not wait, so dispatch ends at once.
    auto keep = TransferStore(host, HistoryRecordTable());
    // One progress shared by the frame handler and the request buttons, so a request's started()
    // and the frames' advanced() count the same transfer.
    auto progress = std::make_shared<TransferProgress>(TransferProgress{sink, 0});
    auto onFrame = [&host, page, model, log, keep, progress](const HistoryBatch& answer) {
        SetEnabled(page, kHistoryTransferButtons, false);
        const HistoryForm form = answer.form;
        const RecordBatch<HistoryRecord>& batch = answer.batch;
        // header.total is T; one more grid row for the captions. The model announces nothing when
        // the count is already right.
        model->setGridRowCount(std::size_t{batch.header.total} + 1);
        const BatchApplied applied = log->apply(batch, form);
        model->rowsChanged(applied.firstRow, applied.rowsWritten);
        progress->advanced(applied, batch.header.total);
        if (applied.complete) {
            if (keep) keep(HistoryTableRows(*log));
            SetEnabled(page, kHistoryTransferButtons, true);
            host.prompts().message(common::Tr(QOR_TEXT("records", "历史告警记录查询成功!")),
                                   Wait::No);
        }
    };
    host.session().onAnswer(kHistoryAnswer, onFrame);
    // Full and recent reads share one handler, so both fill the same log and grid.
    host.session().onAnswer(kRecentHistoryAnswer, onFrame);

    Connect(page, "GetHisAlarm", [&host, progress] {
        if (!host.session().RequireLogin()) return;
        if (host.prompts().question(widgets::ApplicationTitle(), common::Tr(kAskBeforeRead)) !=
            Answer::Yes)
            return;
        // Progress starts only when the command was actually sent.
        if (host.session().SendCommand(code::kReadHistory)) progress->started();
    });
    Connect(page, "GetanyHisAlarm", [&host, dialog] {
        if (!host.session().RequireLogin()) return;
        dialog->show();
        dialog->raise();
    });
    QObject::connect(
        dialog->confirmButton(), &QPushButton::clicked, dialog, [&host, dialog, progress] {
            const QString text = dialog->countEdit()->text();
            bool isNumber = false;
            // Base 10 only: "abc" shows the error, "300" the range message; 0 and 256 are both
            // accepted.
            const int n = text.toInt(&isNumber, 10);
            if (!isNumber) {
                host.prompts().error(QStringLiteral("'%1' is not a valid integer value").arg(text));
                return;
            }
            if (n < 0 || n > 256) {
                host.prompts().message(
                    common::Tr(QOR_TEXT("records", "读取部分记录条数范围为0~256,请重新设置!")));
                return;
            }
            if (host.prompts().question(widgets::ApplicationTitle(), common::Tr(kAskBeforeRead)) !=
                Answer::Yes)
                return;
            // N travels in one byte (256 goes out as 0); always to address 0, without the login
            // gate, and LastCommandCode stays as it is.
            const std::uint8_t payload[] = {static_cast<std::uint8_t>(n & 0xFF)};
            protocol::SendOptions options;
            options.checkLogin = false;
            options.setLastCode = false;
            options.address = 0;
            if (host.session().sendRequest(code::kReadRecentHistory, payload, options))
                progress->started();
            // The dialog closes whether or not the request could be sent.
            dialog->accept();
        });
    Connect(page, "ClearHisAlarm", [&host, model] {
        if (host.prompts().question(
                widgets::ApplicationTitle(),
                common::Tr(QOR_TEXT("records",
                                    "将清空存储器中所有历史数据，请检测是否已保存所需数据!"))) !=
            Answer::Yes)
            return;
        host.session().SendCommand(code::kEraseHistory);
        // The grid is emptied whether or not the command could be sent.
        model->setGridRowCount(1);
    });
    Connect(page, "ClearLookData", [page, model] {
        // The log is emptied and released; only the full read button is enabled again, the others
        // keep their state.
        model->clear();
        page->button("GetHisAlarm")->setEnabled(true);
    });
    Connect(page, "SaveHisAlarm", [&host, log] {
        Save(host, *log,
             {common::Tr(QOR_TEXT("records", "保存警告记录至")), QStringLiteral("Alarm_Data"),
              common::Tr(QOR_TEXT("records", "历史警告记录(*.csv)")),
              common::Tr(QOR_TEXT("records", "打开历史警告记录文件出错!"))},
             HistoryCsvName(QDateTime::currentDateTime()));
    });
    return page;
}

RecordPage* MakeAutoRecordsPage(Host& host, ReadProgressSink& sink) {
    AutoRecordLog* log = nullptr;
    RecordGridModel* model = MakeModel(log);
    auto* page =
        new RecordPage(QStringLiteral("TS_AutoTSBSData"), QStringLiteral("SG_AutoTSBSData"), model,
                       kAutoColumnWidths, kAutoButtons);

    // The read button goes off at the end of the first frame that does not complete the
    // transfer, the other three from the first frame on; the last frame enables all four.
    auto keep = TransferStore(host, AutoRecordTable());
    auto progress = std::make_shared<TransferProgress>(TransferProgress{sink, 0});
    host.session().onAnswer(kAutoRecordsAnswer, [&host, page, model, log, keep,
                                                 progress](const RecordBatch<AutoRecord>& batch) {
        // The locked buttons go off on every frame, before the batch is applied, and stay off
        // until the completing frame.
        SetEnabled(page, kAutoLockedButtons, false);
        const std::size_t gridRows = std::size_t{batch.header.total} + 1;
        model->setGridRowCount(gridRows);
        const BatchApplied applied = log->apply(batch);
        model->rowsChanged(applied.firstRow, applied.rowsWritten);
        progress->advanced(applied, batch.header.total);
        QPushButton* read = page->button("GetAutoTSBSData");
        if (read->isEnabled()) {
            read->setEnabled(false);
            model->setGridRowCount(gridRows);
        }
        if (applied.complete) {
            if (keep) keep(AutoTableRows(*log));
            SetEnabled(page, kAutoTransferButtons, true);
            host.prompts().message(common::Tr(QOR_TEXT("records", "自动保存TSBS记录查询成功!")),
                                   Wait::No);
        }
    });

    Connect(page, "GetAutoTSBSData", [&host, progress] {
        if (!host.session().RequireLogin()) return;
        if (host.prompts().question(widgets::ApplicationTitle(), common::Tr(kAskBeforeRead)) !=
            Answer::Yes)
            return;
        // As with the history read, progress starts only when the command was sent.
        if (host.session().SendCommand(code::kReadAutoRecords)) progress->started();
    });
    Connect(page, "ClearAutoTSBSData", [&host, model] {
        if (host.prompts().question(
                widgets::ApplicationTitle(),
                common::Tr(
                    QOR_TEXT("records",
                             "将清空存储器中所有自动保存的TSBS数据，请检测是否已保存所需数据!"))) !=
            Answer::Yes)
            return;
        host.session().SendCommand(code::kEraseAutoRecords);
        // The grid is emptied whether or not the erase command could be sent.
        model->setGridRowCount(1);
    });
    Connect(page, "ClearTSBSlookData", [page, model] {
        model->clear();
        page->button("GetAutoTSBSData")->setEnabled(true);
    });
    Connect(page, "SaveAutoTSBSData", [&host, log] {
        Save(host, *log,
             {common::Tr(QOR_TEXT("records", "保存自动保存TSBS记录至")),
              QStringLiteral("AutoTSBS_Data"),
              common::Tr(QOR_TEXT("records", "自动保存TSBS记录(*.csv)")),
              common::Tr(QOR_TEXT("records", "打开自动保存TSBS记录文件出错!"))},
             AutoRecordsCsvName(QDateTime::currentDateTime()));
    });
    return page;
}

}  // namespace

widgets::FeaturePages MakeRecordsFeature(Host& host) {
    // The holder is parented to the history page once that page exists, so the sink lives as long
    // as the history page; both pages keep a reference to this one sink.
    auto* sink = new SinkHolder;
    RecordPage* history = MakeHistoryPage(host, sink->sink);
    sink->setParent(history);
    // The same sink is handed to the host, so other code can set the callbacks that both pages
    // call.
    host.provide(sink->sink);
    return {{history, MakeAutoRecordsPage(host, sink->sink)}};
}

}  // namespace qor::records
