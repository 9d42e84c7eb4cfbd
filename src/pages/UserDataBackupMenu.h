#pragma once

#include <QObject>

class QAction;
class QMenu;
class QWidget;
class TPageHost;
struct TJobResult;

// The File menu's "Backup registrations to file" and "Restore registrations
// from file": a file dialog, then the user data backup job, whose progress
// and end go to the status bar; a failure also to an error box, saying
// which of the two failed.
class TUserDataBackupMenu : public QObject
{
    Q_OBJECT

public:
    // The actions go into menu; dialogs open over window.
    TUserDataBackupMenu(TPageHost &host, QWidget *window, QMenu *menu);

    // Ignored while a backup or restore runs or without a link.
    bool StartBackup(const QString &fileName);
    bool StartRestore(const QString &fileName);
    // A restore replaces every registration on the server: asks first
    // (without blocking) and restores on Yes.
    void AskRestore(const QString &fileName);

    QAction *actBackup = nullptr;
    QAction *actRestore = nullptr;

private:
    bool start(bool restore, const QString &fileName);
    void finished(const TJobResult &result);

    TPageHost &m_host;
    QWidget *m_window;
    bool m_restore = false;
};
