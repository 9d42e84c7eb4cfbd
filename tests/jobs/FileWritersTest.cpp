// Every file the tool writes without a window: a write into a folder it may
// not write is reported as a failure, and the file already there is kept
// whole, with no temporary file left beside it.
#include "ReadOnlyFolder.h"
#include "data/SystemConfigReport.h"
#include "data/SystemConfigSnapshot.h"
#include "foundation/BuildInfo.h"
#include "foundation/DynamicByteBuffer.h"
#include "foundation/FileSaving.h"
#include "jobs/FileNameAndNumberBinder.h"
#include "settings/ConnectionConfig.h"
#include "settings/SettingsFile.h"
#include "settings/UserSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <system_error>

namespace {

// Writes fileName (in that folder); true when the writer says it did.
using Writer = std::function<bool(const QString &folder, const QString &fileName)>;

struct WriterCase
{
    const char *what;
    Writer write;
};

bool WriteSettings(const QString &folder, const QString &fileName)
{
    TSettingsFile settings(folder + '/' + fileName);
    settings.WriteString("USER", "Connection Name", "Lab");
    return settings.Save();
}

bool WriteConnections(const QString &folder, const QString &fileName)
{
    TConnectionConfig store;
    TConnectionData connection;
    connection.Name = "Lab";
    store.AddConnection(connection);
    return store.SaveConnections(folder + '/' + fileName);
}

bool WriteConnectionName(const QString &folder, const QString &fileName)
{
    return UserSettings::SaveConnectionName(folder + '/' + fileName, "Lab");
}

bool WriteReport(const QString &folder, const QString &fileName)
{
    const TSystemConfigSnapshot snapshot;
    const TSystemConfigReport report(snapshot, TBuildInfo {});
    QString error;
    const bool written = report.Save(folder + '/' + fileName, &error);
    EXPECT_EQ(written, error.isEmpty()) << qPrintable(error);
    return written;
}

bool WriteBackupImage(const QString &folder, const QString &fileName)
{
    QString error;
    const bool written = FileSaving::SaveAtomically(folder + '/' + fileName, "image", &error);
    EXPECT_EQ(written, error.isEmpty()) << qPrintable(error);
    return written;
}

bool WriteByteBuffer(const QString &folder, const QString &fileName)
{
    TDynamicByteBuffer buffer;
    buffer.AppendByte(0x42);
    try {
        buffer.SaveToFile((folder + '/' + fileName).toStdString());
        return true;
    } catch (const std::system_error &) {
        return false;
    }
}

// Collected logs never replace a file: the server's file gets a name of its own.
bool WriteCollectedLog(const QString &folder, const QString &fileName)
{
    TFileNameAndNumberBinder binder(folder);
    EXPECT_FALSE(binder.AddFile(1, fileName));
    const std::uint8_t bytes[] = {'l', 'o', 'g'};
    EXPECT_EQ(binder.AppendData(1, bytes, 0, sizeof bytes), TFileNameAndNumberBinder::Appended);
    const auto saved = binder.SaveAll();
    EXPECT_EQ(saved.size(), 1);
    if (saved.isEmpty())
        return false;
    EXPECT_EQ(saved.first().Ok, saved.first().Error.isEmpty()) << qPrintable(saved.first().Error);
    return saved.first().Ok;
}

const WriterCase Writers[] = {
    {"settings file", WriteSettings},
    {"connection file", WriteConnections},
    {"connection name in the settings", WriteConnectionName},
    {"configuration report", WriteReport},
    {"backup image", WriteBackupImage},
    {"byte buffer", WriteByteBuffer},
    {"collected log", WriteCollectedLog},
};

TEST(FileWritersTest, WriteIntoAReadOnlyFolderFailsAndKeepsTheFileThere)
{
    for (const WriterCase &writer : Writers) {
        SCOPED_TRACE(writer.what);
        // The same writer succeeds where it may write, so the failure below
        // is the folder's.
        {
            QTemporaryDir open;
            ASSERT_TRUE(open.isValid());
            EXPECT_TRUE(writer.write(open.path(), "existing"));
            EXPECT_FALSE(QDir(open.path()).entryList(QDir::Files).isEmpty());
        }
        const ReadOnlyFolder folder;
        ASSERT_TRUE(folder.isValid());
        EXPECT_FALSE(writer.write(folder.path(), "existing"));
        EXPECT_EQ(folder.content("existing"), ReadOnlyFolder::KeptContent);
        EXPECT_EQ(folder.entries(), QStringList {"existing"});
    }
}

} // namespace
