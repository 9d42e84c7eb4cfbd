#pragma once

#include <QString>

class QRect;
class QWidget;

// A window's position and size in the settings file, in the section named
// after the window's object name ("MainForm" for the main window).
namespace WindowGeometry {

inline constexpr const char *MaximizedKey = "Maximized";
inline constexpr const char *HeightKey = "Height";
inline constexpr const char *WidthKey = "Width";
inline constexpr const char *TopKey = "Top";
inline constexpr const char *LeftKey = "Left";
inline constexpr int DefaultTop = 10;
inline constexpr int DefaultLeft = 10;

// Without a section the window is centred on the first screen; a saved
// maximized window is maximized; otherwise the saved size (unless keepSize or
// the window has a fixed size) and position are applied, and a window that
// then lies off the desktop is centred.
void Restore(const QString &settingsFileName, QWidget &window, bool keepSize);
// A maximized window stores only "Maximized" = 1, so the size and position
// it had before stay saved. False when the file cannot be written.
bool Save(const QString &settingsFileName, const QWidget &window);

// Centres the window on the work area of the first screen.
void CenterOnFirstMonitor(QWidget &window);
// True when the window reaches past any edge of the desktop, or lies
// entirely beside it.
bool IsOffDesktop(const QRect &window, const QRect &desktop);

} // namespace WindowGeometry
