/*
 * Tests saving and restoring a window's position, size and maximized state through a settings
 * file, and the rule that decides whether a saved rectangle lies off the desktop. The fixture
 * writes the MainForm section of a file in a temporary folder and gives each test a 400 by 300
 * window. A rectangle off the desktop keeps its saved size but is centred on the primary screen's
 * work area, as CenteredPosition computes.
 */
#include "widgets/WindowGeometry.h"

#include "settings/SettingsFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class WindowGeometryTest : public ::testing::Test
{
protected:
    WindowGeometryTest()
    {
        // The object name matches the MainForm section the tests write and read.
        window.setObjectName("MainForm");
        window.resize(400, 300);
        window.move(1, 1);
    }

    void WriteMainForm(std::initializer_list<std::pair<const char *, int>> values) const
    {
        TSettingsFile settings(fileName);
        for (const auto &[key, value] : values)
            settings.WriteInteger("MainForm", key, value);
        // An ASSERT in a helper only returns from the helper; the calling test carries on.
        ASSERT_TRUE(settings.Save());
    }

    static QPoint CenteredPosition(const QSize &size)
    {
        // A work area at 0, 0 of 1920 by 1040 and a size of 400 by 300 give (760, 370).
        const QRect workArea = QGuiApplication::primaryScreen()->availableGeometry();
        return {workArea.left() + (workArea.width() - size.width()) / 2,
                workArea.top() + (workArea.height() - size.height()) / 2};
    }

    QTemporaryDir dir;
    // dir is declared before fileName, so it exists when fileName is built from it.
    const QString fileName = dir.filePath("halvo.ini");
    QWidget window;
};

TEST_F(WindowGeometryTest, FirstStartCentresTheWindow)
{
    WindowGeometry::Restore(fileName, window, false);
    EXPECT_EQ(window.pos(), CenteredPosition({400, 300}));
    EXPECT_EQ(window.size(), QSize(400, 300));
}

TEST_F(WindowGeometryTest, RestoresSavedSizeAndPositionUnlessOffTheDesktop)
{
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // The cases assume a desktop of at least 640 by 480, so that 100, 50, 320, 240 lies inside it.
    ASSERT_GE(desktop.width(), 640);
    ASSERT_GE(desktop.height(), 480);

    struct Case
    {
        const char *what;
        int left, top, width, height;
        bool keepSize;
        QRect expected; // a null position means centred
    };
    // A null QPoint is 0, 0, so no case can expect the exact position 0, 0.
    const QPoint centred;
    // keepSize restores the position but keeps the window's own 400 by 300; the last four
    // rectangles lie off the desktop and are centred with their saved size.
    const Case cases[] = {
        {"inside", 100, 50, 320, 240, false, {100, 50, 320, 240}},
        {"keep size", 100, 50, 320, 240, true, {100, 50, 400, 300}},
        {"far right and below", 3000, 3000, 320, 240, false, {centred, QSize(320, 240)}},
        {"left of the desktop", -500, 10, 320, 240, false, {centred, QSize(320, 240)}},
        {"bottom below the desktop", 10, desktop.bottom() - 100, 320, 240, false, {centred, QSize(320, 240)}},
        {"above the desktop", 10, -5, 320, 240, false, {centred, QSize(320, 240)}},
    };
    for (const Case &c : cases) {
        WriteMainForm(
            {{"Left", c.left}, {"Top", c.top}, {"Width", c.width}, {"Height", c.height}, {"Maximized", 0}});
        // Each case starts again from 400 by 300, which keepSize must keep.
        window.resize(400, 300);
        WindowGeometry::Restore(fileName, window, c.keepSize);
        const QPoint expectedPos
            = c.expected.topLeft() == centred ? CenteredPosition(c.expected.size()) : c.expected.topLeft();
        EXPECT_EQ(window.geometry(), QRect(expectedPos, c.expected.size())) << c.what;
        EXPECT_FALSE(window.isMaximized()) << c.what;
    }
}

TEST_F(WindowGeometryTest, MissingPositionAndFixedSize)
{
    WriteMainForm({{"Width", 320}, {"Height", 240}});
    window.setFixedSize(400, 300);
    WindowGeometry::Restore(fileName, window, false);
    // With no saved position the window goes to 10, 10, and the fixed size wins over the saved 320
    // by 240.
    EXPECT_EQ(window.geometry(), QRect(10, 10, 400, 300));
}

TEST_F(WindowGeometryTest, SaveAndRestoreNormalAndMaximized)
{
    window.setGeometry(120, 80, 500, 350);
    ASSERT_TRUE(WindowGeometry::Save(fileName, window));
    {
        const TSettingsFile settings(fileName);
        // Read as a string to check that the flag is stored as 0 or 1.
        EXPECT_EQ(settings.ReadString("MainForm", "Maximized", {}), "0");
        EXPECT_EQ(settings.ReadInteger("MainForm", "Left", 0), 120);
        EXPECT_EQ(settings.ReadInteger("MainForm", "Top", 0), 80);
        EXPECT_EQ(settings.ReadInteger("MainForm", "Width", 0), 500);
        EXPECT_EQ(settings.ReadInteger("MainForm", "Height", 0), 350);
    }
    QWidget restored;
    restored.setObjectName("MainForm");
    WindowGeometry::Restore(fileName, restored, false);
    EXPECT_EQ(restored.geometry(), QRect(120, 80, 500, 350));

    // A maximized window leaves the normal geometry as it was saved.
    window.setGeometry(0, 0, 200, 100);
    // Maximized, so Save stores the flag but not this 0, 0, 200 by 100; Left and Width below still
    // hold the earlier 120 and 500.
    window.setWindowState(Qt::WindowMaximized);
    ASSERT_TRUE(WindowGeometry::Save(fileName, window));
    {
        const TSettingsFile settings(fileName);
        EXPECT_EQ(settings.ReadString("MainForm", "Maximized", {}), "1");
        EXPECT_EQ(settings.ReadInteger("MainForm", "Left", 0), 120);
        EXPECT_EQ(settings.ReadInteger("MainForm", "Width", 0), 500);
    }
    QWidget maximized;
    maximized.setObjectName("MainForm");
    WindowGeometry::Restore(fileName, maximized, false);
    EXPECT_TRUE(maximized.isMaximized());

    // The folder does not exist, so Save returns false.
    EXPECT_FALSE(WindowGeometry::Save(dir.filePath("missing/halvo.ini"), window));
}

TEST(WindowGeometryOffDesktopTest, EdgesOfA1920By1080Desktop)
{
    const QRect desktop(0, 0, 1920, 1080);
    const struct
    {
        QRect window;
        bool off;
    } cases[] = {
        {{10, 10, 800, 600}, false},   {{3000, 3000, 800, 600}, true}, {{-900, 10, 800, 600}, true},
        {{-100, 10, 800, 600}, false}, {{1920, 10, 800, 600}, true},   {{1919, 10, 800, 600}, false},
        {{10, -1, 800, 600}, true},    {{10, 480, 800, 600}, false},   {{10, 481, 800, 600}, true},
    };
    // On a 1920 by 1080 desktop the cases show the rule: a window is off when it shares no column
    // with the desktop, when its top is above 0, or when its bottom passes the last row. x = 1919
    // still overlaps and x = 1920 does not; y = 480 ends at row 1079, y = 481 at 1080.
    for (const auto &c : cases)
        EXPECT_EQ(WindowGeometry::IsOffDesktop(c.window, desktop), c.off)
            << c.window.x() << "," << c.window.y();
}

} // namespace
