// The two small record files opened by bare name, i.e. in the current directory:
// ParaRecord.dat (264 bytes: 64 little-endian int32 selection words, the module period and
// the page period) and Version.dat (byte 0 = Edition).
//
// Each access works like the Windows tool's: when the file does not exist it is created
// empty and a message is raised through `message` ("No paraRecord.dat for write!",
// "No paraRecord.dat for read！", "No Version.dat for write!", "No Version.dat for read！");
// then the file is opened (for writing without truncation, or for reading), positioned at
// `offset` and `count` bytes are written or read. A read of a short or empty file leaves the
// rest of the buffer as it was. `count` is cut to the buffer's size.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <array>
#include <functional>
#include <span>

namespace qor::app {

using MessageSink = std::function<void(const QString& text)>;

inline constexpr char kParaRecordFileName[] = "ParaRecord.dat";
inline constexpr char kVersionFileName[] = "Version.dat";
inline constexpr int kParaRecordSize = 264;

struct ParaRecord {
    std::array<qint32, 64> selection{};  // word k: module k + 1 selected (1) or not (0)
    qint32 modulePeriod = 0;             // seconds
    qint32 pagePeriod = 0;               // seconds
};

// The record written at every start: no module selected, both periods 1.
ParaRecord ResetParaRecord();

std::array<char, kParaRecordSize> EncodeParaRecord(const ParaRecord& record);
// Reads the first 264 bytes; missing bytes count as zero.
ParaRecord DecodeParaRecord(QByteArrayView bytes);

// `folder` empty = the current directory. Writes return false and reads return -1 when the
// file cannot be opened; a read otherwise returns the number of bytes read.
bool WriteParaRecord(std::span<const char> buffer, qint64 offset, quint16 count,
                     const MessageSink& message, const QString& folder = {});
qint64 ReadParaRecord(std::span<char> buffer, qint64 offset, quint16 count,
                      const MessageSink& message, const QString& folder = {});
bool WriteVersionFile(std::span<const char> buffer, qint64 offset, quint16 count,
                      const MessageSink& message, const QString& folder = {});
qint64 ReadVersionFile(std::span<char> buffer, qint64 offset, quint16 count,
                       const MessageSink& message, const QString& folder = {});

// Start-up helpers built on the above.
// 264 bytes from offset 0 into a zeroed buffer.
ParaRecord LoadParaRecord(const MessageSink& message, const QString& folder = {});
bool StoreParaRecord(const ParaRecord& record, const MessageSink& message,
                     const QString& folder = {});
// Byte 0 of Version.dat into a zeroed Edition: 0 for an empty file.
qint32 ReadEdition(const MessageSink& message, const QString& folder = {});
bool WriteEdition(qint32 edition, const MessageSink& message, const QString& folder = {});

}  // namespace qor::app
