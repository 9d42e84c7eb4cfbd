/*
 * Tests RememberedFolders, which stores in the settings file, for each kind such as csv, the
 * folder of the last chosen path. The folder is handed back only while it still exists.
 */
#include "settings/RememberedFolders.h"
#include "settings/SettingsFile.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RememberedFoldersTest, EachKindKeepsTheFolderOfItsLastChoice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("exports"));
    ASSERT_TRUE(QDir(dir.path()).mkpath("backups"));
    // The expected values are cleaned paths, so Folder must return the folder in that form.
    const QString exports = QDir::cleanPath(dir.filePath("exports"));
    const QString backups = QDir::cleanPath(dir.filePath("backups"));
    const QString fileName = dir.filePath("halvo.ini");
    {
        TSettingsFile settings(fileName);
        // A file that does not exist yet (a save) counts by its folder.
        RememberedFolders::Remember(settings, "csv", exports + "/users.csv");
        RememberedFolders::Remember(settings, "udb", backups + "/old.udb");
        // A folder chosen for itself is kept as it is.
        RememberedFolders::Remember(settings, "folders", backups);
        ASSERT_TRUE(settings.Save());
    }
    const TSettingsFile settings(fileName);
    EXPECT_EQ(RememberedFolders::Folder(settings, "csv"), exports);
    EXPECT_EQ(RememberedFolders::Folder(settings, "udb"), backups);
    EXPECT_EQ(RememberedFolders::Folder(settings, "folders"), backups);
    // A kind that was never remembered gives an empty string.
    EXPECT_TRUE(RememberedFolders::Folder(settings, "txt").isEmpty());
}

TEST(RememberedFoldersTest, AFolderThatIsGoneIsForgotten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("gone"));
    TSettingsFile settings(dir.filePath("halvo.ini"));
    RememberedFolders::Remember(settings, "csv", dir.filePath("gone/x.csv"));
    ASSERT_FALSE(RememberedFolders::Folder(settings, "csv").isEmpty());
    ASSERT_TRUE(QDir(dir.filePath("gone")).removeRecursively());
    // The same lookup on the same settings object returns empty once the folder has been removed.
    EXPECT_TRUE(RememberedFolders::Folder(settings, "csv").isEmpty());
}

} // namespace
