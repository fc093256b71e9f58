// The calibration block kept before a K/B write: the file's name from the serial number and the
// time, a second backup in the same second beside the first, the content that loads back, and
// the failure when the folder cannot be made.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "bms/calibration_backup.h"
#include "bms/calibration_files.h"
#include "support/test_files.h"

namespace qor::test {
namespace {

// Traced through the cases: ASCII letters, digits, '-' and '_' stay, while dots, slashes, spaces
// and the CJK characters are dropped. A part that ends up empty becomes "unknown".
TEST(CalibrationBackupTest, serialNumberBecomesAFileNamePart) {
    const struct {
        const char* serial;
        const char* part;
    } cases[] = {
        {"QOR12345678", "QOR12345678"},
        {"AB-12_cd", "AB-12_cd"},
        {"", "unknown"},
        {"../../etc/passwd", "etcpasswd"},  // no folder can be named through it
        {"SN 42/7", "SN427"},
        {"模块", "unknown"},  // nothing left of it
        {"模块A1", "A1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bms::BackupSerialPart(QString::fromUtf8(c.serial)), c.part) << c.serial;
}

TEST(CalibrationBackupTest, writtenBlockLoadsBackAndASecondInTheSameSecondKeepsTheFirst) {
    // The KB folder is not made beforehand, so SaveKbBackup has to create it on the first save.
    const QString folder = FreshQDir("kb-backup") + "/KB";  // not there yet
    const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 7));
    bms::KbBlock block;
    for (std::size_t i = 0; i < block.voltageK.size(); ++i)
        block.voltageK[i] = static_cast<std::uint16_t>(9990 + i);
    block.charge = {10120, -40, 10030, 6};
    block.discharge = {9950, 12, 9900, -2};
    block.temperatureK = {10010, 10020, 10030, 10040, 0, 0, 0, 0};

    // Both forms save into the same folder under one serial and one time. Each pass removes its
    // two files, so the next pass starts from an empty folder.
    for (const bms::KbForm form : {bms::KbForm::Long, bms::KbForm::Short}) {
        SCOPED_TRACE(form == bms::KbForm::Long ? "long" : "short");
        const bms::KbBackup first = bms::SaveKbBackup(folder, "QOR1", block, form, when);
        ASSERT_TRUE(first.ok()) << first.error.toStdString();
        // The same serial and second would give the same name, so the second save must choose
        // another path beside the first instead of replacing it. Its bytes still equal the first
        // file's.
        const bms::KbBackup second = bms::SaveKbBackup(folder, "QOR1", block, form, when);
        ASSERT_TRUE(second.ok()) << second.error.toStdString();
        EXPECT_NE(first.path, second.path);
        const QByteArray text = ReadBytes(first.path);
        const auto loaded = bms::ParseKbFile(text.toStdString(), form);
        ASSERT_TRUE(loaded.has_value()) << text.toStdString();
        EXPECT_EQ(loaded->voltageK, block.voltageK);
        EXPECT_EQ(loaded->charge.k, block.charge.k);
        EXPECT_EQ(loaded->discharge.b, block.discharge.b);
        // The short file carries no SB, so SB is only compared for the long form.
        if (form == bms::KbForm::Long) {
            EXPECT_EQ(loaded->charge.sb, block.charge.sb);
        }
        EXPECT_EQ(loaded->temperatureK[3], 10040);
        EXPECT_EQ(ReadBytes(second.path), text);
        QFile::remove(first.path);
        QFile::remove(second.path);
    }
    // The name joins the serial, the date as yyyyMMdd and the time as hhmmss with hyphens, so
    // 9:05:07 becomes 090507, followed by the .kb suffix.
    EXPECT_EQ(bms::KbBackupPath(folder, "QOR1", when), folder + "/QOR1-20261214-090507.kb");
}

TEST(CalibrationBackupTest, aFolderThatCannotBeMadeIsAFailureNamingIt) {
    const QString dir = FreshQDir("kb-backup-blocked");
    // A plain file at the folder's path makes creating the folder fail. The reported path still
    // lies under it, and the file's bytes are left untouched.
    WriteBytes(dir + "/KB", "a file where the folder belongs");
    const bms::KbBackup backup = bms::SaveKbBackup(dir + "/KB", "QOR1", bms::KbBlock{},
                                                   bms::KbForm::Long, QDateTime::currentDateTime());
    EXPECT_FALSE(backup.ok());
    EXPECT_TRUE(backup.path.startsWith(dir + "/KB")) << backup.path.toStdString();
    EXPECT_EQ(ReadBytes(dir + "/KB"), "a file where the folder belongs");
}

}  // namespace
}  // namespace qor::test
