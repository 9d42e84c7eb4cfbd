/*
 * Small desktop helpers: a folder picker, a switch that blocks window closes, and data-folder
 * creation with an error dialog. The close switch keeps no state of its own. The window's direct
 * child named by CloseBlockerName is the switch: SetCloseEnabled adds or deletes that child, and
 * IsCloseEnabled only looks for it.
 */
#include "ShellOperations.h"

#include "foundation/Translation.h"
#include "settings/DataFolder.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QWidget>

namespace ShellOperations {

namespace {

// Any direct child with this name counts as the blocker, whatever its type.
constexpr auto CloseBlockerName = "halvoCloseBlocker";

// Swallows close events of the widget it watches.
class TCloseBlocker final : public QObject
{
public:
    explicit TCloseBlocker(QWidget &window) : QObject(&window)
    {
        setObjectName(CloseBlockerName);
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return QObject::eventFilter(watched, event);
        // Ignoring the event and returning true both keep the window open; every other event goes
        // on unchanged.
        event->ignore();
        return true;
    }
};

QObject *CloseBlocker(const QWidget &window)
{
    return window.findChild<QObject *>(CloseBlockerName, Qt::FindDirectChildrenOnly);
}

} // namespace

bool ChooseFolder(QWidget *owner, const QString &title, QString &folder)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, title, folder, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return false;
    // Example: "C:\Data" becomes "C:/Data/", so callers can append file names directly.
    folder = QDir::fromNativeSeparators(chosen);
    if (!folder.endsWith('/'))
        folder += '/';
    return true;
}

void SetCloseEnabled(QWidget &window, bool enabled)
{
    QObject *blocker = CloseBlocker(window);
    // Deleting the child also removes its event filter. A second disable finds the existing
    // blocker and adds none, so one enable undoes any number of disables.
    if (enabled)
        delete blocker;
    else if (!blocker)
        new TCloseBlocker(window); // owned by the window
}

bool IsCloseEnabled(const QWidget &window)
{
    return CloseBlocker(window) == nullptr;
}

QString PrepareDataFolder(QWidget *parent)
{
    const QString folder = DataFolder::Path();
    if (!DataFolder::Create(folder))
        QMessageBox::critical(parent, QString(), DataFolder::CreationErrorText(folder));
    return folder;
}

} // namespace ShellOperations
