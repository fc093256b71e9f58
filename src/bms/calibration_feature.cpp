/*
 * Connects the calibration page to the protocol session, the telemetry service and the host.
 * MakeCalibrationFeature creates the page and a controller that is a child of the page, then
 * routes buttons, menu actions and host hooks to controller or page methods. A KB read answer
 * reaches showKbAnswer, which fills the read cells and remembers the block. Sampling sets a
 * session flag and sends a telemetry query, and the answer comes back through the service's
 * sampling hooks. A write first backs up the remembered block, then encodes the page's cells and
 * sends them. Every time the port opens, the remembered block is dropped.
 */
#include "bms/calibration_feature.h"

#include "common/tr.h"

#include <QAction>
#include <QPushButton>

#include "bms/calibration_backup.h"
#include "bms/calibration_files.h"
#include "bms/calibration_page.h"
#include "bms/value_diff.h"
#include "common/data_paths.h"
#include "common/dated_log.h"
#include "common/whole_file.h"
#include "protocol/codes.h"
#include "telemetry/telemetry_service.h"
#include "widgets/auto_query_guard.h"
#include "widgets/colours.h"

namespace qor::bms {
namespace {

// This filter is shared by the save, load and compare dialogs.
const QString kKbFilter = QStringLiteral("KB (*.kb)");

// This folder is where every KB dialog opens and where the backup before a write is stored.
QString KbFolder() {
    return common::DataPath(QStringLiteral("KB"));
}

// What the page needs besides its cells: the point the next current sample fills.
struct CalibrationState {
    // 0 before the first sample; 1..6 (long) or 1..5 (short) after it, in turn.
    int CalibrationPointIndex = 0;
};

// Lives as a child of the page.
class CalibrationController : public QObject {
  public:
    // Making the page the QObject parent ties the controller's lifetime to the page. The
    // connections below capture the controller by raw pointer.
    CalibrationController(widgets::Host& host, CalibrationPage& page)
        : QObject(&page), host_(host), page_(page) {}

    // Any flag value other than 1 counts as Short here. currentSampled, by contrast, drops samples
    // when the flag is above 1.
    KbForm form() const {
        return host_.session().state.KbFormatLong == 1 ? KbForm::Long : KbForm::Short;
    }

    // The block in the form its L announces, the one KbFormatLong now holds.
    void showKbAnswer(const KbReading& reading) {
        // The answer's own form chooses the grid. lastRead_ is replaced on every answer, so later
        // backups and comparisons use the newest read.
        page_.showReadBlock(reading.block, reading.form);
        lastRead_ = reading;
    }

    // Another module may hang on the port now: its block is unknown until read again.
    void forgetReadBlock() { lastRead_.reset(); }

    // B_SampleV / B_SampleC: the flag, then the telemetry query; its answer runs the hook.
    void requestSample(bool voltage) {
        // Both checks come before the flag is set, so a refused click leaves no sample pending.
        if (widgets::RefuseWhileAutoQueryRuns(host_)) return;
        protocol::ProtocolSession& session = host_.session();
        if (!session.RequireLogin()) return;
        (voltage ? session.state.VoltageSampleRequested : session.state.CurrentSampleRequested) =
            true;
        // The sample does not come back from this call. It arrives later through the hooks set in
        // MakeCalibrationFeature.
        session.SendCommand(protocol::code::kTelemetry);
    }

    void voltageSampled(const telemetry::ModuleTelemetry& t) {
        // The flag is cleared on every answer, so one click yields at most one sample.
        host_.session().state.VoltageSampleRequested = false;
        page_.showVoltageSamples(t.PACK, t.V);
    }

    void currentSampled(const telemetry::ModuleTelemetry& t) {
        host_.session().state.CurrentSampleRequested = false;
        const std::uint32_t flag = host_.session().state.KbFormatLong;
        // A flag above 1 names no known form, so the sample is dropped. The request flag has
        // already been cleared.
        if (flag > 1) return;
        const KbForm f = flag == 1 ? KbForm::Long : KbForm::Short;
        const int points = CalibrationPage::RowsOf(f).points;
        // The point index advances once per sample and wraps. For example, in the long form the
        // seventh sample goes back to point 1.
        if (++state_.CalibrationPointIndex > points) state_.CalibrationPointIndex = 1;
        page_.showCurrentSample(f, state_.CalibrationPointIndex, t.I);
    }

    // B_CalcCKB: charge first, then discharge; the discharge message stays visible.
    void computeCurrentKb() {
        // The form is read once, so both directions use the same grid and row layout.
        const KbForm f = form();
        struct Direction {
            CurrentDirection direction;
            int column;
            const char* success;
            const char* failure;
        };
        // These are untranslated source texts. They are translated by Tr only when shown, so the
        // status follows the current language.
        static constexpr Direction kDirections[] = {
            {CurrentDirection::Charge, CalibrationPage::kChargeColumn,
             QOR_TRANSLATE_NOOP("bms", "计算充电电流KB成功。"),
             QOR_TRANSLATE_NOOP("bms", "计算充电电流KB失败！")},
            {CurrentDirection::Discharge, CalibrationPage::kDischargeColumn,
             QOR_TRANSLATE_NOOP("bms", "计算放电电流KB成功。"),
             QOR_TRANSLATE_NOOP("bms", "计算放电电流KB失败！")},
        };
        for (const Direction& d : kDirections) {
            const std::vector<CalibrationPoint> points = page_.currentPoints(f, d.column);
            const std::optional<CurrentFit> fit = FitCurrent(f, d.direction, points);
            // A failed fit leaves that column's write cells as they were.
            if (fit) page_.showFit(f, d.column, *fit);
            host_.ShowStatus(fit.has_value(), common::Tr("bms", fit ? d.success : d.failure));
        }
    }

    // B_WriteKB: the block of the present form, each value by its fallback chain. The block
    // last read since the port opened is kept in the KB folder first; the result log names
    // the file, or says that there is no backup. A backup that cannot be written stops the
    // write.
    void writeKb() {
        if (widgets::RefuseWhileAutoQueryRuns(host_)) return;
        if (!host_.session().RequireLogin()) return;
        // A failed backup returns before anything is encoded or sent, so the module is never
        // written without the logged backup.
        if (!backUpReadBlock()) return;
        const KbForm f = form();
        // The block is built in the present form, which can differ from the form of lastRead_.
        const std::vector<std::uint8_t> payload =
            EncodeKbBlock(KbBlockToWrite(page_.kbCells(f)), f);
        host_.session().sendRequest(protocol::code::kWriteKb, payload);
    }

    bool backUpReadBlock() {
        static constexpr const char* kNoBackup =
            QOR_TRANSLATE_NOOP("bms", "KB备份：无（打开串口后未读取KB）");
        static constexpr const char* kBackup = QOR_TRANSLATE_NOOP("bms", "KB备份：%1");
        static constexpr const char* kBackupFailed =
            QOR_TRANSLATE_NOOP("bms", "KB备份失败，未写入KB：%1");
        // A single timestamp serves both the log line and SaveKbBackup, so the logged line and the
        // backup carry the same time.
        const QDateTime now = QDateTime::currentDateTime();
        // The file gets the Chinese line, the view shows it in the window's language.
        const auto log = [&](const char* text, const QString& arg, bool success) {
            QString file = QString::fromUtf8(text);
            QString shown = common::Tr("bms", text);
            // kNoBackup has no %1, so arg is applied only when there is an argument to insert.
            if (!arg.isEmpty()) {
                file = file.arg(arg);
                shown = shown.arg(arg);
            }
            host_.appendResultLog(common::ResultLogLine(now, file, shown),
                                  success ? widgets::kLogGreen : widgets::kFailureColour);
            return shown;
        };
        // When nothing has been read since the port opened, the write still proceeds. The log
        // notes that no backup exists.
        if (!lastRead_) {
            log(kNoBackup, QString(), true);
            return true;
        }
        // The backup uses the form the block was read in, not the present form.
        const KbBackup backup =
            SaveKbBackup(KbFolder(), host_.moduleSerial(), lastRead_->block, lastRead_->form, now);
        if (!backup.ok()) {
            // The status line shows the translated failure text with the backup path and the error
            // after it.
            host_.ShowStatus(false, log(kBackupFailed, backup.path + u' ' + backup.error, false));
            return false;
        }
        log(kBackup, backup.path, true);
        return true;
    }

    void saveKbFile() {
        const QString path = host_.prompts().saveFile(QStringLiteral("Save"), KbFolder(), kKbFilter,
                                                      QStringLiteral("kb"));
        // An empty path means the dialog was cancelled, and nothing is written.
        if (path.isEmpty()) return;
        const KbForm f = form();
        const common::FileWriteResult written =
            common::ReplaceFileContents(path, EncodeKbFile(KbBlockToSave(page_.kbCells(f)), f));
        if (written.ok) {
            // The long form reports in translated text, while the short form always reports in
            // fixed English text.
            host_.ShowStatus(true, f == KbForm::Long
                                       ? common::Tr(QOR_TEXT("bms", "保存KB参数成功!"))
                                       : QStringLiteral("Succeed to save KB!"));
        } else {
            // The failure text, then the system's reason ("No space left on device").
            host_.ShowStatus(false,
                             (f == KbForm::Long ? common::Tr(QOR_TEXT("bms", "保存KB参数出错!"))
                                                : QStringLiteral("Fail to save KB!")) +
                                 u' ' + written.error);
        }
    }

    void loadKbFile() {
        const QString path =
            host_.prompts().openFile(QStringLiteral("Load KB"), KbFolder(), kKbFilter);
        if (path.isEmpty()) return;
        const KbForm f = form();
        std::optional<KbBlock> block;
        // When ReadFileBounded yields no bytes, the block stays empty and the failure status is
        // shown.
        if (const auto bytes = common::ReadFileBounded(path, kCalibrationFileLimit).bytes) {
            // The file is parsed in the present form's layout, because the file itself carries no
            // layout marker.
            block = ParseKbFile(
                std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())), f);
        }
        // Loaded values go only into the write cells. The values read from the module remain
        // visible beside them.
        if (block) page_.showLoadedBlock(*block, f);
        const bool ok = block.has_value();
        if (f == KbForm::Long) {
            host_.ShowStatus(ok, ok ? common::Tr(QOR_TEXT("bms", "导入KB参数成功!"))
                                    : common::Tr(QOR_TEXT("bms", "导入KB参数失败!")));
        } else {
            host_.ShowStatus(ok, ok ? QStringLiteral("Succeed to load KB!")
                                    : QStringLiteral("Fail to load KB!"));
        }
    }

    // "与文件对比...": the block last read since the port opened against a .kb file of its
    // form (the values a .kb holds); the read cells that differ are marked until the next
    // read, the status line says how many.
    void compareWithKbFile() {
        // A comparison needs a block read since the port opened. Without one, the file dialog
        // never opens.
        if (!lastRead_) {
            host_.ShowStatus(false, common::Tr(QOR_TEXT("bms", "尚未从模块读取KB，无法对比！")));
            return;
        }
        const QString path =
            host_.prompts().openFile(QStringLiteral("Compare KB"), KbFolder(), kKbFilter);
        if (path.isEmpty()) return;
        // The file is interpreted in the read block's form, not in the present form.
        const KbForm f = lastRead_->form;
        std::optional<KbBlock> file;
        if (const auto bytes = common::ReadFileBounded(path, kCalibrationFileLimit).bytes) {
            file = ParseKbFile(
                std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())), f);
        }
        if (!file) {
            host_.ShowStatus(
                false,
                (f == KbForm::Long ? common::Tr(QOR_TEXT("bms", "对比失败：%1 不是长格式KB文件！"))
                                   : common::Tr(QOR_TEXT("bms", "对比失败：%1 不是短格式KB文件！")))
                    .arg(path));
            return;
        }
        const std::vector<ValueDifference> differences =
            DiffKbFileValues(lastRead_->block, *file, f);
        std::vector<std::string_view> keys;
        for (const ValueDifference& d : differences) keys.push_back(d.key);
        // markDiffering clears earlier marks first, so a comparison with no differences removes
        // all marks.
        page_.markDiffering(f, keys);
        // The status is shown as a success only when no value differs.
        host_.ShowStatus(differences.empty(),
                         common::Tr(QOR_TEXT("bms", "%1 项与文件不同")).arg(differences.size()));
    }

  private:
    widgets::Host& host_;
    CalibrationPage& page_;
    CalibrationState state_;
    std::optional<KbReading> lastRead_;
};

}  // namespace

widgets::FeaturePages MakeCalibrationFeature(widgets::Host& host) {
    // The page gets no parent here. The controller becomes its child, so destroying the page also
    // destroys the controller.
    auto* page = new CalibrationPage;
    auto* c = new CalibrationController(host, *page);

    // A read is sent directly. Unlike sampling and writing, it does not check for a running auto
    // query or for login.
    QObject::connect(page->readButton(), &QPushButton::clicked, page,
                     [&host] { host.session().SendCommand(protocol::code::kReadKb); });
    host.session().onAnswer(kKbAnswer, [c](const KbReading& r) { c->showKbAnswer(r); });
    QObject::connect(page->sampleVoltageButton(), &QPushButton::clicked, page,
                     [c] { c->requestSample(true); });
    QObject::connect(page->sampleCurrentButton(), &QPushButton::clicked, page,
                     [c] { c->requestSample(false); });
    QObject::connect(page->computeVoltageButton(), &QPushButton::clicked, page,
                     [page] { page->computeVoltageK(); });
    QObject::connect(page->computeCurrentButton(), &QPushButton::clicked, page,
                     [c] { c->computeCurrentKb(); });
    QObject::connect(page->writeButton(), &QPushButton::clicked, page, [c] { c->writeKb(); });

    QObject::connect(page->loadVoltageAction(), &QAction::triggered, page,
                     [page] { page->loadDefaultVoltageK(); });
    QObject::connect(page->copyVoltageAction(), &QAction::triggered, page,
                     [page] { page->copyReadVoltageK(); });
    // The form is looked up when the action is triggered, so the visible grid's layout is used.
    QObject::connect(page->loadCurrentAction(), &QAction::triggered, page,
                     [page, c] { page->loadDefaultCurrentKb(c->form()); });
    QObject::connect(page->copyCurrentAction(), &QAction::triggered, page,
                     [page, c] { page->copyReadCurrentKb(c->form()); });
    QObject::connect(page->compareAction(), &QAction::triggered, page,
                     [c] { c->compareWithKbFile(); });
    QObject::connect(page, &CalibrationPage::nonDigitRefused, page,
                     [&host](const QString& text) { host.prompts().information(text); });

    // Without a TelemetryService the hooks are never set, so sample answers do not reach the page.
    if (auto* service = host.find<telemetry::TelemetryService>()) {
        service->setVoltageSamplingHook(
            [c](const telemetry::ModuleTelemetry& t) { c->voltageSampled(t); });
        service->setCurrentSamplingHook(
            [c](const telemetry::ModuleTelemetry& t) { c->currentSampled(t); });
    }
    host.setPageFiles(
        page, [c] { c->saveKbFile(); }, [c] { c->loadKbFile(); });
    // A newly opened port may reach another module, so the remembered block must not be used for a
    // backup or a comparison.
    host.addPortOpenedHook([c] { c->forgetReadBlock(); });
    // On each edition change, the measured current rows are refilled. Standard 3U editions get
    // their own default set from the ini file.
    host.addEditionHook([page](qint32 edition) {
        page->prefillMeasuredCurrents(LoadCurrentDefaults(edition == widgets::kEditionStandard3U,
                                                          common::BmsAdjustIniPath()));
    });
    return {{page}};
}

}  // namespace qor::bms
