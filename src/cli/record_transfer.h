// The module's record logs (alarm history, auto-saved telemetry) into a CSV file in the
// window's format, written as the records arrive: `history` and `snapshot` both take them so.
#pragma once

#include <QList>
#include <QString>
#include <QVariantList>
#include <cstddef>
#include <iosfwd>

#include "cli/module_link.h"

namespace qor::cli {

struct TransferResult {
    Outcome outcome;  // why an incomplete transfer stopped
    std::size_t records = 0;
    std::size_t total = 0;
    bool complete = false;
};

// The records into `target`: NAME.partial.csv while they arrive, renamed to `target` when
// the transfer is complete. `last` > 0: only the newest `last` alarm records. A progress
// line goes to `err` when standard error is a terminal. `tableRows`, when given, receives the
// rows of a complete transfer for the record table.
TransferResult RecordsToCsv(ModuleLink& link, bool autoSaved, int last, const QString& target,
                            std::ostream& err, QList<QVariantList>* tableRows = nullptr);

}  // namespace qor::cli
