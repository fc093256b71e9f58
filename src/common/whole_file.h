// Files written or read in one go (.kb and .bms sets): a write replaces the file only when
// every byte reached the disk, so a failed save never leaves half a file behind.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string_view>

namespace qor::common {

// True when the file now holds exactly `bytes`; on failure an existing file is unchanged.
bool ReplaceFileContents(const QString& path, std::string_view bytes);
// The whole file, or nullopt when it cannot be opened or read.
std::optional<QByteArray> ReadWholeFile(const QString& path);

}  // namespace qor::common
