/*
 * Tests TRecentConnections, a list of connection names kept most recent first. Use adds names,
 * Rename and Remove edit the list, and Save and Load keep it in a settings section. The table pins
 * down ordering, case-insensitive matching, the limit of five and that an empty name is ignored.
 * The file tests check a round trip, that saving a shorter list leaves no old entries to read
 * back, and that duplicates in a hand-edited file collapse to one.
 */
#include "settings/RecentConnections.h"
#include "settings/SettingsFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(RecentConnectionsTest, MostRecentFirstWithoutDuplicatesAndAtMostFive)
{
    struct Case
    {
        const char *name;
        QStringList used;
        QStringList expected;
    };
    const Case cases[] = {
        {"in order", {"A", "B", "C"}, {"C", "B", "A"}},
        {"used again moves to the front", {"A", "B", "C", "A"}, {"A", "C", "B"}},
        {"names match ignoring case", {"Lab", "Office", "LAB"}, {"LAB", "Office"}},
        {"the oldest beyond five goes", {"1", "2", "3", "4", "5", "6"}, {"6", "5", "4", "3", "2"}},
        {"an old one used again survives", {"1", "2", "3", "4", "5", "1", "6"}, {"6", "1", "5", "4", "3"}},
        {"no name is not kept", {"A", ""}, {"A"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRecentConnections recent;
        for (const QString &name : c.used)
            recent.Use(name);
        EXPECT_EQ(recent.Names(), c.expected);
    }
}

TEST(RecentConnectionsTest, RenameKeepsThePlaceAndRemoveDrops)
{
    TRecentConnections recent;
    for (const char *name : {"A", "B", "C"})
        recent.Use(name);
    // Before this the list is C, B, A. Rename matches "b" ignoring case and keeps the second
    // place, and removing C leaves Bee, A.
    recent.Rename("b", "Bee");
    recent.Remove("C");
    EXPECT_EQ(recent.Names(), (QStringList {"Bee", "A"}));
}

TEST(RecentConnectionsTest, SurvivesTheSettingsFileAndAShorterListClearsOldKeys)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("halvo.ini");
    TRecentConnections written;
    for (const char *name : {"1", "2", "3", "4", "5"})
        written.Use(name);
    {
        TSettingsFile settings(fileName);
        written.Save(settings);
        ASSERT_TRUE(settings.Save());
    }
    TRecentConnections read;
    read.Load(TSettingsFile(fileName));
    EXPECT_EQ(read.Names(), written.Names());

    // Five keys were saved before. After saving only this name, a reload must return just it.
    TRecentConnections shorter;
    shorter.Use("only");
    {
        TSettingsFile settings(fileName);
        shorter.Save(settings);
        ASSERT_TRUE(settings.Save());
    }
    read.Load(TSettingsFile(fileName));
    EXPECT_EQ(read.Names(), QStringList {"only"});
}

TEST(RecentConnectionsTest, AHandEditedFileWithDuplicatesLoadsThemOnce)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("halvo.ini");
    {
        TSettingsFile settings(fileName);
        // Key 3 is missing and "lab" repeats Lab ignoring case. The expected list shows the gap is
        // read past and the repeat is dropped, keeping the first spelling.
        settings.WriteString(TRecentConnections::Section, "1", "Lab");
        settings.WriteString(TRecentConnections::Section, "2", "lab");
        settings.WriteString(TRecentConnections::Section, "4", "Office");
        ASSERT_TRUE(settings.Save());
    }
    TRecentConnections read;
    read.Load(TSettingsFile(fileName));
    EXPECT_EQ(read.Names(), (QStringList {"Lab", "Office"}));
}

} // namespace
