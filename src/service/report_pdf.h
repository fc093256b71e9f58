// The service report as a PDF: A4 pages, text that can be searched and copied (Latin in
// DejaVu Sans, Chinese in WenQuanYi Micro Hei, both embedded), vector charts, and the tool's
// version and the page number in each footer. The texts are in the current language
// (common::ApplyLanguage), captions and units from the values' descriptions.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "bms/parameter_block.h"
#include "service/snapshot_report.h"

namespace qor::service {

struct ReportOptions {
    QString toolVersion;  // "1.0.2": the footer and the report's metadata
    // The golden parameter set (.bms): each parameter that differs is marked.
    std::optional<bms::ParameterValues> golden;
    QString goldenName;  // the file's name, as the report names it
};

QByteArray RenderReportPdf(const SnapshotReport& report, const ReportOptions& options);

}  // namespace qor::service
