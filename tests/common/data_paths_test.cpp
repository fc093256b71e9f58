#include "common/data_paths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "support/test_files.h"

using namespace qor::common;

namespace {

class AppPathsTest : public ::testing::Test {
  protected:
    void TearDown() override { SetDataDir({}); }
};

TEST_F(AppPathsTest, dataDirDefaultsToTheExecutablesFolder) {
    SetDataDir({});
    EXPECT_EQ(DataDir(), QCoreApplication::applicationDirPath());
}

TEST_F(AppPathsTest, startFoldersAreCreatedInTheDataFolderAndFailuresIgnored) {
    const QString data = qor::test::FreshQDir("data");
    SetDataDir(data);
    qor::test::WriteBytes(QDir(data).filePath("KB"), "a file where a folder should be");
    CreateStartFolders();
    for (const char* name :
         {"Data", "SerialData", "Info", "BMS", "ADC", "Alarm_Data", "AutoTSBS_Data"})
        EXPECT_TRUE(QFileInfo(QDir(data).filePath(name)).isDir()) << name;
    EXPECT_TRUE(QFileInfo(QDir(data).filePath("KB")).isFile());
    EXPECT_FALSE(QFileInfo::exists(QDir(data).filePath("DataAccess")));
    EXPECT_EQ(StartFolderNames().size(), 8);
}

TEST_F(AppPathsTest, settingsAndFolderPathsLieInTheDataFolder) {
    const QString data = qor::test::FreshQDir("data");
    SetDataDir(data);
    EXPECT_EQ(ParaSetingIniPath(), data + "/ParaSeting.ini");
    EXPECT_EQ(BmsAdjustIniPath(), data + "/BMSAdjust.ini");
    EXPECT_EQ(DataAccessDir(), data + "/DataAccess");
    EXPECT_EQ(InfoDir(), data + "/Info");

    // A relative folder is taken against the current directory at the time it is set.
    SetDataDir("rel");
    EXPECT_EQ(DataDir(), QDir::current().absoluteFilePath("rel"));
}

TEST(DataDirArgumentTest, optionForms) {
    struct Case {
        QStringList args;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {{"qorbms"}, std::nullopt},
        {{"qorbms", "--data-dir", "/tmp/x"}, QString("/tmp/x")},
        {{"qorbms", "--data-dir=/tmp/y", "--demo"}, QString("/tmp/y")},
        {{"--data-dir", "a", "--data-dir", "b"}, QString("b")},
        {{"qorbms", "--data-dir"}, std::nullopt},
        {{"qorbms", "--data-dir="}, std::nullopt},
        {{"qorbms", "--data-directory", "x"}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataDirFromArguments(c.args), c.expected) << c.args.join(' ').toStdString();
}

}  // namespace

namespace qor::common {
namespace {

// The installed executable is told by its folder alone: the install prefix's bin, however it
// is spelt; a build tree or a copy elsewhere is not installed, even in a folder root can write.
TEST(InstalledLocationTest, onlyTheInstallBinFolderCounts) {
    const QString linked = QString::fromStdString(test::FreshDir("bin").string());
    const QString viaLink = linked + "-link";
    ASSERT_TRUE(QFile::link(linked, viaLink));
    const struct {
        QString executableDir;
        QString installBin;
        bool installed;
    } cases[] = {
        {"/usr/bin", "/usr/bin", true},
        {"/usr/bin/", "/usr/bin", true},
        {"/usr/local/bin", "/usr/bin", false},
        {"/work/build/release/src/app", "/usr/bin", false},
        {viaLink, linked, true},
        {"", "/usr/bin", false},
        {"/usr/bin", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsInstalledLocation(c.executableDir, c.installBin), c.installed)
            << c.executableDir.toStdString() << " vs " << c.installBin.toStdString();
    // The package installs into /usr/bin whatever prefix its build tree was configured for.
    EXPECT_TRUE(InstallBinFolders().contains("/usr/bin"));
    // The test executable lives in the build tree.
    EXPECT_FALSE(InstalledRun());
}

}  // namespace
}  // namespace qor::common
