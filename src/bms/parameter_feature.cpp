#include "bms/parameter_feature.h"

#include "common/tr.h"

#include <QAction>
#include <QPushButton>
#include <memory>
#include <optional>
#include <vector>

#include "bms/bms_defaults.h"
#include "bms/calibration_files.h"
#include "bms/parameter_cells.h"
#include "bms/parameter_page.h"
#include "bms/value_diff.h"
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

// The 48 values of a .bms file; nullopt when it cannot be read or is not one.
std::optional<ParameterValues> ReadBmsFile(const QString& path) {
    const auto bytes = common::ReadFileBounded(path, kCalibrationFileLimit).bytes;
    if (!bytes) return std::nullopt;
    return ParseBmsFile(
        std::string_view(bytes->constData(), static_cast<std::size_t>(bytes->size())));
}

// TB_Load on this page: 48 values into SG_TBMS, or nothing changes.
void LoadBmsFile(widgets::Host& host, ParameterPage& page) {
    const QString path =
        host.prompts().openFile(QStringLiteral("Load BMS"), BmsFolder(), kBmsFilter);
    if (path.isEmpty()) return;
    const std::optional<ParameterValues> values = ReadBmsFile(path);
    if (!values) {
        host.ShowStatus(false, common::Tr(QOR_TEXT("bms", "导入BMS参数失败！")));
        return;
    }
    page.showFullGridValues(*values);
    host.ShowStatus(true, common::Tr(QOR_TEXT("bms", "导入BMS参数成功。")));
}

// "与文件对比...": the values last read from the module against a .bms file; the cells that
// differ are marked until the next read, the status line says how many.
void CompareWithBmsFile(widgets::Host& host, ParameterPage& page,
                        const std::optional<ParameterValues>& read) {
    if (!read) {
        host.ShowStatus(false, common::Tr(QOR_TEXT("bms", "尚未从模块读取参数，无法对比！")));
        return;
    }
    const QString path =
        host.prompts().openFile(QStringLiteral("Compare BMS"), BmsFolder(), kBmsFilter);
    if (path.isEmpty()) return;
    const std::optional<ParameterValues> values = ReadBmsFile(path);
    if (!values) {
        host.ShowStatus(false,
                        common::Tr(QOR_TEXT("bms", "对比失败：%1 不是BMS参数文件！")).arg(path));
        return;
    }
    const std::vector<ValueDifference> differences = DiffParameters(*read, *values);
    std::vector<std::size_t> indexes;
    for (const ValueDifference& d : differences) indexes.push_back(d.index);
    page.markDiffering(indexes);
    host.ShowStatus(differences.empty(),
                    common::Tr(QOR_TEXT("bms", "%1 项与文件不同")).arg(differences.size()));
}

}  // namespace

widgets::FeaturePages MakeParametersFeature(widgets::Host& host) {
    auto* page = new ParameterPage;
    // B_ReadBMSClick: through the login gate, to the selected address.
    QObject::connect(page->readButton(), &QPushButton::clicked, page,
                     [&host] { host.session().SendCommand(protocol::code::kReadParameters); });
    // The one answer the session hands over from any bus address; it is what a comparison
    // with a file takes, and it ends the marks of the last one.
    auto lastRead = std::make_shared<std::optional<ParameterValues>>();
    host.session().onAnswer(kParametersAnswer, [page, lastRead](const ParameterValues& values) {
        *lastRead = values;
        page->clearMarks();
        page->showValues(values);
    });
    QObject::connect(page->compareAction(), &QAction::triggered, page,
                     [&host, page, lastRead] { CompareWithBmsFile(host, *page, *lastRead); });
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
