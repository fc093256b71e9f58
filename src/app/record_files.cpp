/*
 * Reads and writes ParaRecord.dat and Version.dat at a byte offset. Before each access a missing
 * file is created empty and reported through the message sink. The public read and write functions
 * are thin wrappers that pass one of two RecordFile descriptors to WriteRecord or ReadRecord. The
 * start-up helpers build on those wrappers, encoding the 264-byte record (64 little-endian words,
 * then both periods) or a single Edition byte. Failures come back as false or -1, and the helpers
 * ignore them.
 */
#include "app/record_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>

namespace qor::app {

namespace {

// The file name plus the two texts raised when the file is missing, one for writes and one for
// reads.
struct RecordFile {
    const char* name;
    QStringView missingForWrite;
    QStringView missingForRead;
};

constexpr RecordFile kParaRecordFile{kParaRecordFileName, u"No paraRecord.dat for write!",
                                     u"No paraRecord.dat for read！"};
constexpr RecordFile kVersionFile{kVersionFileName, u"No Version.dat for write!",
                                  u"No Version.dat for read！"};

QString PathIn(const QString& folder, const char* name) {
    const QString file = QString::fromLatin1(name);
    // An empty folder gives the bare name, which QFile resolves against the current directory.
    return folder.isEmpty() ? file : QDir(folder).filePath(file);
}

// A missing file is created empty before the message, as the Windows tool does; a folder in
// its place cannot be created, so the message comes and the open fails afterwards.
void CreateWhenMissing(const QString& path, QStringView text, const MessageSink& message) {
    // isFile is false both for nothing and for a folder, so a folder also gets a creation attempt
    // and the message.
    if (QFileInfo(path).isFile()) return;
    QFile file(path);
    // A failed creation is silent here; the later open reports it.
    if (file.open(QIODevice::WriteOnly)) file.close();
    if (message) message(text.toString());
}

bool WriteRecord(const RecordFile& which, std::span<const char> buffer, qint64 offset,
                 quint16 count, const MessageSink& message, const QString& folder) {
    const QString path = PathIn(folder, which.name);
    CreateWhenMissing(path, which.missingForWrite, message);
    QFile file(path);
    // ReadWrite: WriteOnly alone would truncate the file.
    if (!file.open(QIODevice::ReadWrite) || !file.seek(offset)) return false;
    // count is cut to the buffer, e.g. count 300 with a 264-byte buffer writes 264 bytes.
    const qint64 n = std::min<qint64>(count, static_cast<qint64>(buffer.size()));
    // A partial write counts as failure.
    return file.write(buffer.data(), n) == n;
}

qint64 ReadRecord(const RecordFile& which, std::span<char> buffer, qint64 offset, quint16 count,
                  const MessageSink& message, const QString& folder) {
    const QString path = PathIn(folder, which.name);
    CreateWhenMissing(path, which.missingForRead, message);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset)) return -1;
    const qint64 n = std::min<qint64>(count, static_cast<qint64>(buffer.size()));
    // Returns the bytes actually read: 0 for an empty file, fewer than asked for a short one,
    // leaving the rest of the buffer untouched.
    return file.read(buffer.data(), n);
}

}  // namespace

ParaRecord ResetParaRecord() {
    ParaRecord record;
    // The selection words stay zero from value initialisation.
    record.modulePeriod = 1;
    record.pagePeriod = 1;
    return record;
}

std::array<char, kParaRecordSize> EncodeParaRecord(const ParaRecord& record) {
    std::array<char, kParaRecordSize> bytes{};
    char* out = bytes.data();
    // The 64 words fill bytes 0 to 255; the periods follow at 256 and 260, giving 264 bytes.
    for (qint32 word : record.selection) {
        qToLittleEndian(word, out);
        out += 4;
    }
    qToLittleEndian(record.modulePeriod, out);
    qToLittleEndian(record.pagePeriod, out + 4);
    return bytes;
}

ParaRecord DecodeParaRecord(QByteArrayView bytes) {
    std::array<char, kParaRecordSize> full{};
    // Short input is copied into a zeroed array, e.g. 10 bytes fill words 0 and 1, half of word 2,
    // and leave the rest zero. Bytes past 264 are ignored.
    std::copy_n(bytes.data(), std::min<qsizetype>(bytes.size(), kParaRecordSize), full.begin());
    ParaRecord record;
    const char* in = full.data();
    for (qint32& word : record.selection) {
        word = qFromLittleEndian<qint32>(in);
        in += 4;
    }
    record.modulePeriod = qFromLittleEndian<qint32>(in);
    record.pagePeriod = qFromLittleEndian<qint32>(in + 4);
    return record;
}

bool WriteParaRecord(std::span<const char> buffer, qint64 offset, quint16 count,
                     const MessageSink& message, const QString& folder) {
    return WriteRecord(kParaRecordFile, buffer, offset, count, message, folder);
}

qint64 ReadParaRecord(std::span<char> buffer, qint64 offset, quint16 count,
                      const MessageSink& message, const QString& folder) {
    return ReadRecord(kParaRecordFile, buffer, offset, count, message, folder);
}

bool WriteVersionFile(std::span<const char> buffer, qint64 offset, quint16 count,
                      const MessageSink& message, const QString& folder) {
    return WriteRecord(kVersionFile, buffer, offset, count, message, folder);
}

qint64 ReadVersionFile(std::span<char> buffer, qint64 offset, quint16 count,
                       const MessageSink& message, const QString& folder) {
    return ReadRecord(kVersionFile, buffer, offset, count, message, folder);
}

ParaRecord LoadParaRecord(const MessageSink& message, const QString& folder) {
    std::array<char, kParaRecordSize> bytes{};
    // The read's result is ignored: an unreadable file leaves the buffer zero and yields periods
    // of 0, not the reset value of 1.
    ReadParaRecord(bytes, 0, kParaRecordSize, message, folder);
    return DecodeParaRecord(QByteArrayView(bytes.data(), kParaRecordSize));
}

bool StoreParaRecord(const ParaRecord& record, const MessageSink& message, const QString& folder) {
    const auto bytes = EncodeParaRecord(record);
    return WriteParaRecord(bytes, 0, kParaRecordSize, message, folder);
}

qint32 ReadEdition(const MessageSink& message, const QString& folder) {
    char byte = 0;
    ReadVersionFile(std::span<char>(&byte, 1), 0, 1, message, folder);
    // Going through quint8 keeps the value from 0 to 255, e.g. byte 0xC8 gives 200 rather than a
    // negative number.
    return static_cast<quint8>(byte);
}

bool WriteEdition(qint32 edition, const MessageSink& message, const QString& folder) {
    // Only the low 8 bits are stored, so edition 300 is written and read back as 44.
    const char byte = static_cast<char>(edition & 0xFF);
    return WriteVersionFile(std::span<const char>(&byte, 1), 0, 1, message, folder);
}

}  // namespace qor::app
