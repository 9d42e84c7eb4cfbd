/*
 * Tests two helpers of ShellOperations: the switch that makes a window refuse to close, and
 * ChooseFolder, whose modal folder dialog is driven by a call that WhenModal queues before the
 * dialog opens. FolderDialog turns the active modal widget into its QFileDialog or throws, so a
 * missing dialog fails the test instead of going on with null.
 */
#include "widgets/ShellOperations.h"

#include "ModalDriver.h"

#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(CloseSwitchTest, RefusesCloseWhileOff)
{
    QWidget window;
    window.show();
    EXPECT_TRUE(ShellOperations::IsCloseEnabled(window));

    ShellOperations::SetCloseEnabled(window, false);
    // Switching off twice and then on once enables closing again, so the calls are not counted.
    ShellOperations::SetCloseEnabled(window, false);
    EXPECT_FALSE(ShellOperations::IsCloseEnabled(window));
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());

    ShellOperations::SetCloseEnabled(window, true);
    EXPECT_TRUE(ShellOperations::IsCloseEnabled(window));
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

// The folder dialog the code under test has opened.
QFileDialog &FolderDialog(QWidget *modal)
{
    auto *dialog = qobject_cast<QFileDialog *>(modal);
    if (!dialog)
        throw std::runtime_error("no folder dialog");
    return *dialog;
}

TEST(ChooseFolderTest, ChosenFolderEndsWithASeparator)
{
    QTemporaryDir dir;
    const QString chosen = QDir(dir.path()).filePath("logs");
    ASSERT_TRUE(QDir().mkpath(chosen));

    QString title;
    WhenModal([&](QWidget *modal) {
        QFileDialog &dialog = FolderDialog(modal);
        title = dialog.windowTitle();
        EXPECT_EQ(dialog.fileMode(), QFileDialog::Directory);
        dialog.setDirectory(chosen);
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    QString folder = dir.path();
    EXPECT_TRUE(ShellOperations::ChooseFolder(nullptr, "Select folder to save files", folder));
    EXPECT_EQ(title, "Select folder to save files");
    // The chosen path comes back with a trailing slash added.
    EXPECT_EQ(folder, chosen + '/');

    WhenModal([](QWidget *modal) { FolderDialog(modal).reject(); });
    // A rejected dialog returns false and leaves folder unchanged.
    EXPECT_FALSE(ShellOperations::ChooseFolder(nullptr, "Select folder to save files", folder));
    EXPECT_EQ(folder, chosen + '/');
}

} // namespace
