// Shared records and paths of the NoModule.csv and NoModule table tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "support/records.h"
#include "support/test_dirs.h"
#include "support/test_files.h"
#include "telemetry/module_telemetry.h"

namespace qor::telemetry::testing {

using qor::test::EdgeTelemetry;
inline ModuleTelemetry EdgeRecord() {
    return EdgeTelemetry();
}

inline QString FreshDataDir() {
    return QString::fromStdString(qor::test::FreshDir("data").string());
}

inline QByteArray ReadAll(const QString& path) {
    return qor::test::ReadBytes(path);
}

}  // namespace qor::telemetry::testing
