/*
 * Tests TSettingsFile, an INI-style store that is read when constructed and written by Save. The
 * tests also cover the UserSettings helpers and DataFolder's path and file naming. The checks
 * cover the exact written layout, reads with defaults, keeping unknown sections and comments when
 * writing, an unchanged result when saving twice, and that a failed save leaves the old file and
 * folder as they were.
 */
#include "settings/SettingsFile.h"
#include "settings/DataFolder.h"
#include "settings/UserSettings.h"

#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString WriteFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

std::string ReadFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

class SettingsFileTest : public ::testing::Test
{
protected:
    // Names a file inside the fixture's temporary folder, using the default settings file name
    // unless another is given.
    QString path(const char *name = "halvo.ini") const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(SettingsFileTest, WritesSectionsAndKeysAndReadsThemBack)
{
    TSettingsFile settings(path());
    settings.WriteString("USER", "Connection File Name", "/home/u/Comms.cc");
    settings.WriteString("USER", "Connection Name", "Lab = east");
    settings.WriteBool("MainForm", "Maximized", false);
    settings.WriteInteger("MainForm", "Height", 600);
    settings.WriteInteger("MainForm", "Left", -8);
    settings.WriteBool("MainForm", "Maximized", true); // replaces, keeps its place
    ASSERT_TRUE(settings.Save());

    // Sections appear in the order they were first written, separated by a blank line. True is
    // written as 1, and a value may hold "=" and spaces.
    EXPECT_EQ(ReadFile(path()),
              "[USER]\n"
              "Connection File Name=/home/u/Comms.cc\n"
              "Connection Name=Lab = east\n"
              "\n"
              "[MainForm]\n"
              "Maximized=1\n"
              "Height=600\n"
              "Left=-8\n");

    const TSettingsFile reread(path());
    EXPECT_EQ(reread.ReadString("USER", "Connection Name", {}), "Lab = east");
    EXPECT_EQ(reread.ReadInteger("MainForm", "Left", 0), -8);
    EXPECT_TRUE(reread.ReadBool("MainForm", "Maximized", false));
    // Section lookup ignores case.
    EXPECT_TRUE(reread.SectionExists("mainform"));
    EXPECT_FALSE(reread.SectionExists("Other"));
}

TEST_F(SettingsFileTest, ReadsWithDefaults)
{
    WriteFile(path(),
              "; written by hand\r\n"
              "[MainForm]\r\n"
              "  height = 480  \r\n"
              "Width=wide\r\n"
              "Top=\r\n"
              "Maximized=0\r\n"
              "Flag=7\r\n"
              "; Left=99\r\n"
              "[USER]\r\n");
    const TSettingsFile settings(path());

    struct IntCase
    {
        const char *section;
        const char *key;
        int expected;
    };
    const IntCase ints[] = {
        {"MAINFORM", "Height", 480}, // names ignore case, blanks are trimmed
        {"MainForm", "Width", -1}, // not a number
        {"MainForm", "Top", -1}, // empty
        {"MainForm", "Left", -1}, // only in a comment
        {"Missing", "Height", -1},
    };
    for (const IntCase &c : ints)
        EXPECT_EQ(settings.ReadInteger(c.section, c.key, -1), c.expected) << c.section << " " << c.key;

    // Maximized=0 reads as false and Flag=7 as true. The non-numeric Width leaves the default
    // true.
    EXPECT_FALSE(settings.ReadBool("MainForm", "Maximized", true));
    EXPECT_TRUE(settings.ReadBool("MainForm", "Flag", false));
    EXPECT_TRUE(settings.ReadBool("MainForm", "Width", true));
    EXPECT_TRUE(settings.SectionExists("USER"));
    // The USER section exists but holds no keys.
    EXPECT_FALSE(settings.ValueExists("USER", "Connection Name"));

    const QString folder = m_dir.path() + "/data/";
    // With nothing stored, the connection file name defaults to a fixed file name inside the given
    // folder, and the connection name to "- Default Connection -".
    EXPECT_EQ(UserSettings::ConnectionFileName(settings, folder), folder + "Communications Configuration.cc");
    EXPECT_EQ(UserSettings::ConnectionName(settings), "- Default Connection -");

    // A missing file reads as empty rather than failing.
    const TSettingsFile none(path("missing.ini"));
    EXPECT_FALSE(none.SectionExists("USER"));
    EXPECT_EQ(UserSettings::ConnectionName(none), "- Default Connection -");
}

TEST_F(SettingsFileTest, WritingKeepsWhatItDoesNotKnow)
{
    WriteFile(path(),
              "; comment\n"
              "[Msf]\n"
              "Text = hello\n"
              "\n"
              "[USER]\n"
              "Connection Name=Old\n"
              "\n");
    // The CR LF inside the new name becomes two spaces, as the expected file shows.
    ASSERT_TRUE(UserSettings::SaveConnectionName(path(), "New\r\nMaximized=1"));
    {
        TSettingsFile settings(path());
        // "msf" matches the existing [Msf] section ignoring case. The new key goes after its last
        // key and before the blank line, and the comment and the spacing of "Text = hello" are
        // kept.
        settings.WriteString("msf", "Count", "2");
        ASSERT_TRUE(settings.Save());
    }

    // A line break in a value cannot start a key of its own.
    EXPECT_EQ(ReadFile(path()),
              "; comment\n"
              "[Msf]\n"
              "Text = hello\n"
              "Count=2\n"
              "\n"
              "[USER]\n"
              "Connection Name=New  Maximized=1\n"
              "\n");
}

TEST_F(SettingsFileTest, SavingAgainChangesNothing)
{
    // Lines ending in several carriage returns, the last line without a
    // line feed.
    WriteFile(path(), "; note\r\r\r\n[A]\r\nKey=v\r\r\n\\\r\r");
    ASSERT_TRUE(TSettingsFile(path()).Save());
    const std::string first = ReadFile(path());
    // Each run of carriage returns before a line feed, and the trailing run at the end, becomes
    // one LF line ending.
    EXPECT_EQ(first, "; note\n[A]\nKey=v\n\\\n");
    ASSERT_TRUE(TSettingsFile(path()).Save());
    EXPECT_EQ(ReadFile(path()), first);
    EXPECT_EQ(TSettingsFile(path()).ReadString("a", "key", {}), "v");
}

TEST_F(SettingsFileTest, FailedSaveLeavesThePreviousFileIntact)
{
    const std::string previous = "[USER]\nConnection Name=Safe\n";
    WriteFile(path(), QByteArray::fromStdString(previous));

    TSettingsFile settings(path());
    // One hundred 20-character values take well over 512 bytes.
    for (int i = 0; i < 100; ++i)
        settings.WriteString("Section", QString("Key%1").arg(i), QString(20, 'x'));
    bool saved = true;
    {
        const FileSizeLimit limit(512);
        ASSERT_TRUE(limit.isActive());
        saved = settings.Save();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(path()), previous);
    // Only the original file remains, so no partly written file is left behind.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList {"halvo.ini"});

    // Saving into a missing folder fails, both directly and through SaveConnectionName.
    EXPECT_FALSE(TSettingsFile(path("no-such-folder/halvo.ini")).Save());
    EXPECT_FALSE(UserSettings::SaveConnectionName(path("no-such-folder/halvo.ini"), "x"));
}

TEST(DataFolderTest, FolderAndSettingsFileName)
{
    // Qt's test mode sends the standard locations to a test area, so the real user data folder is
    // not used.
    QStandardPaths::setTestModeEnabled(true);
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    EXPECT_EQ(DataFolder::Path(), base + "/Halvo/");

    // Only the last suffix of the program file name is replaced by .ini, so tool.v2.bin becomes
    // tool.v2.ini. A name without a suffix just gains .ini.
    const struct
    {
        const char *program;
        const char *expected;
    } names[] = {
        {"/usr/bin/halvo", "/d/halvo.ini"},
        {"/opt/halvo.exe", "/d/halvo.ini"},
        {"/opt/tool.v2.bin", "/d/tool.v2.ini"},
    };
    for (const auto &n : names)
        EXPECT_EQ(DataFolder::SettingsFileName("/d/", n.program), n.expected) << n.program;

    QTemporaryDir dir;
    const QString folder = dir.filePath("a/b/Halvo/");
    EXPECT_TRUE(DataFolder::Create(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_TRUE(DataFolder::Create(folder)); // already there

    // A plain file stands where a folder is needed, so creating the path below it must fail.
    WriteFile(dir.filePath("blocked"), "a file, not a folder");
    const QString blocked = dir.filePath("blocked/Halvo/");
    EXPECT_FALSE(DataFolder::Create(blocked));
    EXPECT_EQ(DataFolder::CreationErrorText(blocked),
              "Could not create folder \"" + blocked + "\"!\nSettings cannot be saved!");
}

} // namespace
