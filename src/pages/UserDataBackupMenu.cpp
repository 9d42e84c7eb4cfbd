/*
 * Adds a backup and a restore action to a menu and runs the user data backup job for them. Each
 * action opens a file dialog: a backup starts at once, while a restore first asks for
 * confirmation. start() hands a TUserDataBackup job to the session's job host, and the session
 * then relays the job's progress and finish reports to the two handlers set up in the constructor.
 * The shared m_restore flag records the direction of the current job, so that finished() can pick
 * restore or backup texts. It is set both by start() and by every progress report.
 */
#include "pages/UserDataBackupMenu.h"

#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/UserDataBackup.h"
#include "pages/PageHost.h"
#include "session/ServerSession.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>

namespace {
// Both dialogs use the same filter: the translated label followed by the "*.udb" pattern.
QString Filter()
{
    return Tr("User Data Backup") + QStringLiteral(" (*.udb)");
}

// The extension check ignores case. For example, "regs" becomes "regs.udb", while "REGS.UDB" stays
// unchanged. An empty name stays empty, so the callers' empty checks still hold.
QString WithExtension(QString fileName)
{
    if (!fileName.isEmpty() && !fileName.endsWith(QLatin1String(".udb"), Qt::CaseInsensitive))
        fileName += QLatin1String(".udb");
    return fileName;
}
} // namespace

// The object is parented to window and the actions to the object, so all of them are deleted with
// the window.
TUserDataBackupMenu::TUserDataBackupMenu(TPageHost &host, QWidget *window, QMenu *menu)
    : QObject(window), m_host(host), m_window(window)
{
    actBackup = new QAction(Tr("Backup registrations to file"), this);
    actBackup->setObjectName(QStringLiteral("actBackupRegistrations"));
    actRestore = new QAction(Tr("Restore registrations from file"), this);
    actRestore->setObjectName(QStringLiteral("actRestoreRegistrations"));
    menu->addAction(actBackup);
    menu->addAction(actRestore);
    // The save dialog returns an empty name when it is cancelled, and then nothing starts. A
    // chosen name may lack ".udb", so WithExtension adds it before the backup starts.
    connect(actBackup, &QAction::triggered, this, [this] {
        const QString fileName
            = QFileDialog::getSaveFileName(m_window, actBackup->text(), QString(), Filter());
        if (!fileName.isEmpty())
            StartBackup(WithExtension(fileName));
    });
    // The open dialog returns an existing file, so the name is used as chosen. A restore never
    // starts from here directly; it always goes through the confirmation box.
    connect(actRestore, &QAction::triggered, this, [this] {
        const QString fileName
            = QFileDialog::getOpenFileName(m_window, actRestore->text(), QString(), Filter());
        if (!fileName.isEmpty())
            AskRestore(fileName);
    });
    // m_restore is updated from each report's direction, so a job started outside start() still
    // ends with the right texts. The value is shown as a percentage for a restore and as a byte
    // count for a backup.
    OnJobProgress<TUserDataBackup>(&host.Session(), this, [this](const TUserDataBackup::Progress &progress) {
        m_restore = progress.Direction == TUserDataBackup::Mode::Restore;
        m_host.ShowStatusMessage(progress.Direction == TUserDataBackup::Mode::Restore
                                     ? Tr("Restore progress: %1%").arg(progress.Value)
                                     : Tr("%1 bytes received").arg(progress.Value),
                                 TPageHost::ToStatusBar);
    });
    // The typed outcome argument is not used here; finished() reads the outcome from result
    // instead.
    OnJobFinished<TUserDataBackup>(
        &host.Session(), this,
        [this](const TJobResult &result, const TUserDataBackup::Outcome &) { finished(result); });
}

bool TUserDataBackupMenu::StartBackup(const QString &fileName)
{
    return start(false, fileName);
}

bool TUserDataBackupMenu::StartRestore(const QString &fileName)
{
    return start(true, fileName);
}

// No is the default button, so pressing Enter does not replace the registrations. The box deletes
// itself when closed. fileName is captured by value because the answer arrives after this call has
// returned.
void TUserDataBackupMenu::AskRestore(const QString &fileName)
{
    auto *box = new QMessageBox(QMessageBox::Warning, actRestore->text(),
                                Tr("Replace every user registration on the server with those in \"%1\"?")
                                    .arg(QFileInfo(fileName).fileName()),
                                QMessageBox::Yes | QMessageBox::No, m_window);
    box->setObjectName(QStringLiteral("RestoreRegistrationsBox"));
    box->setDefaultButton(QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this, fileName](int answer) {
        if (answer == QMessageBox::Yes)
            StartRestore(fileName);
    });
    box->open();
}

// The method returns false, and changes no state, when there is no job host, when a backup job is
// already active, or when the host ignores the start. Only a started job sets m_restore and the
// "please wait" status text.
bool TUserDataBackupMenu::start(bool restore, const QString &fileName)
{
    TJobHost *jobs = m_host.Session().Jobs();
    if (!jobs || jobs->IsActive(TJobKind::UserDataBackup))
        return false;
    const auto mode = restore ? TUserDataBackup::Mode::Restore : TUserDataBackup::Mode::Backup;
    if (jobs->Start(std::make_unique<TUserDataBackup>(mode, fileName)) == TJobHost::StartResult::Ignored)
        return false;
    m_restore = restore;
    m_host.ShowStatusMessage(restore ? Tr("Restoring user data. Please wait...")
                                     : Tr("Saving user data. Please wait..."),
                             TPageHost::ToStatusBar);
    return true;
}

// Success needs both the job's result and the backup outcome to report success. Otherwise the
// error text is chosen by direction. A restore maps Refused, NoAnswer and Cancelled to one general
// text. A backup tells apart only CheckSum and File, and every other code gets the general backup
// text.
void TUserDataBackupMenu::finished(const TJobResult &result)
{
    const auto outcome = result.Outcome.value<TUserDataBackup::Outcome>();
    if (result.Succeeded && outcome.Succeeded) {
        m_host.ShowStatusMessage(m_restore ? Tr("User Data Restore Success") : Tr("User Data Backup Success"),
                                 TPageHost::ToStatusBar);
        return;
    }
    using Error = TUserDataBackup::Error;
    QString text;
    if (m_restore) {
        switch (outcome.Failure) {
        case Error::Refused:
        case Error::NoAnswer:
        case Error::Cancelled:
            text = Tr("An error occurred when trying to restore registrations from file.");
            break;
        case Error::CheckSum:
            text = Tr("The system failed to restore registrations from file (\"CRC Error\").");
            break;
        case Error::File:
            text = Tr("Could not load the registration file.");
            break;
        default:
            text = Tr("Unknown error code received when trying to restore registrations from file.");
            break;
        }
    } else {
        switch (outcome.Failure) {
        case Error::CheckSum:
            text = Tr("The backup of registrations to file failed (\"CRC Error\").");
            break;
        case Error::File:
            text = Tr("Could not write the registration file.");
            break;
        default:
            text = Tr("An error occurred when trying to back up registrations to file.");
            break;
        }
    }
    // A failure text goes both to the status bar and to an error box.
    m_host.ShowStatusMessage(text, TPageHost::ToStatusBar);
    m_host.ShowError(text);
}
