#include "bms/calibration_feature.h"

#include "common/tr.h"

#include <QAction>
#include <QPushButton>

#include "bms/calibration_files.h"
#include "bms/calibration_page.h"
#include "common/data_paths.h"
#include "common/whole_file.h"
#include "protocol/codes.h"
#include "telemetry/telemetry_service.h"
#include "widgets/auto_query_guard.h"

namespace qor::bms {
namespace {

const QString kKbFilter = QStringLiteral("KB (*.kb)");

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
    CalibrationController(widgets::Host& host, CalibrationPage& page)
        : QObject(&page), host_(host), page_(page) {}

    KbForm form() const {
        return host_.session().state.KbFormatLong == 1 ? KbForm::Long : KbForm::Short;
    }

    // The block in the form its L announces, the one KbFormatLong now holds.
    void showKbAnswer(const KbReading& reading) {
        page_.showReadBlock(reading.block, reading.form);
    }

    // B_SampleV / B_SampleC: the flag, then the telemetry query; its answer runs the hook.
    void requestSample(bool voltage) {
        if (widgets::RefuseWhileAutoQueryRuns(host_)) return;
        protocol::ProtocolSession& session = host_.session();
        if (!session.RequireLogin()) return;
        (voltage ? session.state.VoltageSampleRequested : session.state.CurrentSampleRequested) =
            true;
        session.SendCommand(protocol::code::kTelemetry);
    }

    void voltageSampled(const telemetry::ModuleTelemetry& t) {
        host_.session().state.VoltageSampleRequested = false;
        page_.showVoltageSamples(t.PACK, t.V);
    }

    void currentSampled(const telemetry::ModuleTelemetry& t) {
        host_.session().state.CurrentSampleRequested = false;
        const std::uint32_t flag = host_.session().state.KbFormatLong;
        if (flag > 1) return;
        const KbForm f = flag == 1 ? KbForm::Long : KbForm::Short;
        const int points = CalibrationPage::RowsOf(f).points;
        if (++state_.CalibrationPointIndex > points) state_.CalibrationPointIndex = 1;
        page_.showCurrentSample(f, state_.CalibrationPointIndex, t.I);
    }

    // B_CalcCKB: charge first, then discharge; the discharge message stays visible.
    void computeCurrentKb() {
        const KbForm f = form();
        struct Direction {
            CurrentDirection direction;
            int column;
            const char* success;
            const char* failure;
        };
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
            if (fit) page_.showFit(f, d.column, *fit);
            host_.ShowStatus(fit.has_value(), common::Tr("bms", fit ? d.success : d.failure));
        }
    }

    // B_WriteKB: the block of the present form, each value by its fallback chain.
    void writeKb() {
        if (widgets::RefuseWhileAutoQueryRuns(host_)) return;
        const KbForm f = form();
        const std::vector<std::uint8_t> payload =
            EncodeKbBlock(KbBlockToWrite(page_.kbCells(f)), f);
        host_.session().sendRequest(protocol::code::kWriteKb, payload);
    }

    void saveKbFile() {
        const QString path = host_.prompts().saveFile(QStringLiteral("Save"), KbFolder(), kKbFilter,
                                                      QStringLiteral("kb"));
        if (path.isEmpty()) return;
        const KbForm f = form();
        const common::FileWriteResult written =
            common::ReplaceFileContents(path, EncodeKbFile(KbBlockToSave(page_.kbCells(f)), f));
        if (written.ok) {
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
        if (const auto bytes = common::ReadWholeFile(path)) {
            block = ParseKbFile(
                std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())), f);
        }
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

  private:
    widgets::Host& host_;
    CalibrationPage& page_;
    CalibrationState state_;
};

}  // namespace

widgets::FeaturePages MakeCalibrationFeature(widgets::Host& host) {
    auto* page = new CalibrationPage;
    auto* c = new CalibrationController(host, *page);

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
    QObject::connect(page->loadCurrentAction(), &QAction::triggered, page,
                     [page, c] { page->loadDefaultCurrentKb(c->form()); });
    QObject::connect(page->copyCurrentAction(), &QAction::triggered, page,
                     [page, c] { page->copyReadCurrentKb(c->form()); });
    QObject::connect(page, &CalibrationPage::nonDigitRefused, page,
                     [&host](const QString& text) { host.prompts().information(text); });

    if (auto* service = host.find<telemetry::TelemetryService>()) {
        service->setVoltageSamplingHook(
            [c](const telemetry::ModuleTelemetry& t) { c->voltageSampled(t); });
        service->setCurrentSamplingHook(
            [c](const telemetry::ModuleTelemetry& t) { c->currentSampled(t); });
    }
    host.setPageFiles(
        page, [c] { c->saveKbFile(); }, [c] { c->loadKbFile(); });
    host.addEditionHook([page](qint32 edition) {
        page->prefillMeasuredCurrents(LoadCurrentDefaults(edition == widgets::kEditionStandard3U,
                                                          common::BmsAdjustIniPath()));
    });
    return {{page}};
}

}  // namespace qor::bms
