#pragma once

#include <QString>

class QWidget;

// Small operations on the desktop around the windows.
namespace ShellOperations {

// The folder dialog for file-system folders only. True when the user chose
// one; folder then holds its path ending with "/". The dialog opens in the
// folder passed in.
bool ChooseFolder(QWidget *owner, const QString &title, QString &folder);

// The Close switch: while off, the window refuses every close request (the
// window manager's close button, Alt+F4, close()), so a window already
// shutting down cannot be closed a second time.
void SetCloseEnabled(QWidget &window, bool enabled);
bool IsCloseEnabled(const QWidget &window);

// Creates the data folder; when that fails, says so in an error dialog over
// parent (the program goes on without saved settings). Returns the folder.
QString PrepareDataFolder(QWidget *parent);

} // namespace ShellOperations
