#include "bms/parameter_feature.h"

#include "common/tr.h"

#include <QAction>
#include <QPushButton>

#include "bms/bms_defaults.h"
#include "bms/calibration_files.h"
#include "bms/parameter_cells.h"
#include "bms/parameter_page.h"
#include "common/data_paths.h"
#include "common/whole_file.h"
#include "protocol/codes.h"

namespace qor::bms {

namespace {

const QString kBmsFilter = QStringLiteral("BMS (*.bms)");

QString BmsFolder() {
    return common::DataPath(QStringLiteral("BMS"));
}

// TB_Save on this page: the values of SG_TBMS, each read strictly, into a .bms file.
void SaveBmsFile(widgets::Host& host, ParameterPage& page) {
    const QString path = host.prompts().saveFile(QStringLiteral("Save"), BmsFolder(), kBmsFilter,
                                                 QStringLiteral("bms"));
    if (path.isEmpty()) return;
    const std::array<QString, kParameterCount> texts = page.fullGridTexts();
    const ParameterTextsRead read = ReadParameterTexts(texts);
    if (!read.values) {
        // The conversion error stops the save before the file is opened.
        host.prompts().error(QStringLiteral("'%1' is not a valid integer value")
                                 .arg(texts[read.firstBadNumber - 1]));
        return;
    }
    const common::FileWriteResult written =
        common::ReplaceFileContents(path, EncodeBmsFile(*read.values));
    host.ShowStatus(written.ok, written.ok ? common::Tr(QOR_TEXT("bms", "保存BMS参数成功!"))
                                           : common::Tr(QOR_TEXT("bms", "保存BMS参数出错!")) +
                                                 u' ' + written.error);
}

// TB_Load on this page: 48 values into SG_TBMS, or nothing changes.
void LoadBmsFile(widgets::Host& host, ParameterPage& page) {
    const QString path =
        host.prompts().openFile(QStringLiteral("Load BMS"), BmsFolder(), kBmsFilter);
    if (path.isEmpty()) return;
    std::optional<ParameterValues> values;
    if (const auto bytes = common::ReadWholeFile(path)) {
        values = ParseBmsFile(
            std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
    }
    if (!values) {
        host.ShowStatus(false, common::Tr(QOR_TEXT("bms", "导入BMS参数失败！")));
        return;
    }
    page.showFullGridValues(*values);
    host.ShowStatus(true, common::Tr(QOR_TEXT("bms", "导入BMS参数成功。")));
}

}  // namespace

widgets::FeaturePages MakeParametersFeature(widgets::Host& host) {
    auto* page = new ParameterPage;
    // B_ReadBMSClick: through the login gate, to the selected address.
    QObject::connect(page->readButton(), &QPushButton::clicked, page,
                     [&host] { host.session().SendCommand(protocol::code::kReadParameters); });
    // The one answer the session hands over from any bus address.
    host.session().onAnswer(kParametersAnswer,
                            [page](const ParameterValues& values) { page->showValues(values); });
    QObject::connect(page->loadDefaultsAction(), &QAction::triggered, page, [&host, page] {
        const bool standard3U = host.Edition() == widgets::kEditionStandard3U;
        page->showValues(LoadParameterDefaults(standard3U, common::BmsAdjustIniPath()));
    });
    QObject::connect(page->clearAction(), &QAction::triggered, page,
                     [page] { page->clearValues(); });
    host.setPageFiles(
        page, [&host, page] { SaveBmsFile(host, *page); },
        [&host, page] { LoadBmsFile(host, *page); });
    return {{page}};
}

}  // namespace qor::bms
