/*
 * Stores and restores a window's geometry in a settings-file section named after the window's
 * object name, or its class name when the object name is empty. Restore centres the window on the
 * primary screen's work area when there is no section, or when the restored frame leaves the
 * virtual desktop. Save writes every key only for a normal window. For a maximized one it writes
 * only the flag, so the earlier size and position stay in the file.
 */
#include "WindowGeometry.h"

#include "settings/SettingsFile.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace WindowGeometry {

namespace {

QString SectionName(const QWidget &window)
{
    return window.objectName().isEmpty() ? QString::fromLatin1(window.metaObject()->className())
                                         : window.objectName();
}

bool HasFixedSize(const QWidget &window)
{
    // Equal minimum and maximum sizes, or the Windows fixed-size dialog flag, count as fixed; such
    // windows keep their size on restore.
    return window.minimumSize() == window.maximumSize()
        || window.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

QRect Desktop()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, the desktop is an empty rectangle.
    return screen ? screen->virtualGeometry() : QRect();
}

} // namespace

bool IsOffDesktop(const QRect &window, const QRect &desktop)
{
    // Lying partly outside counts as off: a window 10 pixels above the desktop's top is off even
    // though most of it shows.
    return window.right() < desktop.left() || window.left() > desktop.right() || window.top() < desktop.top()
        || window.bottom() > desktop.bottom();
}

void CenterOnFirstMonitor(QWidget &window)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect workArea = screen->availableGeometry();
    const QSize size = window.frameGeometry().size();
    // Uses the frame size so the title bar is included. Example: a frame 400 wide on a work area
    // 1920 wide starting at 0 moves to x 760.
    window.move(workArea.left() + (workArea.width() - size.width()) / 2,
                workArea.top() + (workArea.height() - size.height()) / 2);
}

void Restore(const QString &settingsFileName, QWidget &window, bool keepSize)
{
    const TSettingsFile settings(settingsFileName);
    const QString section = SectionName(window);
    // A window never saved before is centred.
    if (!settings.SectionExists(section)) {
        CenterOnFirstMonitor(window);
        return;
    }
    if (settings.ReadBool(section, MaximizedKey, false)) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
        // A maximized window takes no size or position from the file.
        return;
    }
    if (!keepSize && !HasFixedSize(window))
        window.resize(settings.ReadInteger(section, WidthKey, window.width()),
                      settings.ReadInteger(section, HeightKey, window.height()));
    // The position applies even with keepSize; missing keys fall back to (10, 10).
    window.move(settings.ReadInteger(section, LeftKey, DefaultLeft),
                settings.ReadInteger(section, TopKey, DefaultTop));
    // Checked after resizing and moving, against the frame and the whole virtual desktop, so a
    // window saved on a monitor that is now gone comes back into view.
    if (IsOffDesktop(window.frameGeometry(), Desktop()))
        CenterOnFirstMonitor(window);
}

bool Save(const QString &settingsFileName, const QWidget &window)
{
    TSettingsFile settings(settingsFileName);
    const QString section = SectionName(window);
    if (window.isMaximized()) {
        settings.WriteBool(section, MaximizedKey, true);
    } else {
        settings.WriteInteger(section, HeightKey, window.height());
        settings.WriteInteger(section, WidthKey, window.width());
        settings.WriteInteger(section, TopKey, window.y());
        settings.WriteInteger(section, LeftKey, window.x());
        settings.WriteBool(section, MaximizedKey, false);
    }
    return settings.Save();
}

} // namespace WindowGeometry
