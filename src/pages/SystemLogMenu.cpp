/*
 * Wires the File menu's two log actions to a TSystemLogCollection that gathers the server's
 * system, configuration and trace files into a chosen folder. A request starts the collection. The
 * server's replies come back through Receive, which lets the collection decide each step and then
 * updates the status, the trace and a progress dialog. A Finished step saves the files and reports
 * them, while terminating or a refused request drops the collection. m_collection is the only sign
 * that a collection is running, and Drop clears it together with the total and the dialog.
 */
#include "pages/SystemLogMenu.h"

#include "data/FeatureSwitches.h"
#include "events/SystemOptionsEventGateway.h"
#include "foundation/Translation.h"
#include "jobs/SystemLogCollection.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QProgressDialog>

#include <algorithm>
#include <limits>

TSystemLogMenu::TSystemLogMenu(TPageHost &host, QWidget *window, QMenu *menu)
    : QObject(window), m_host(host), m_window(window)
{
    actGetSystemAndTraceFiles = new QAction(Tr("Get system, configuration and trace files"), this);
    actGetSystemAndTraceFiles->setObjectName("actGetSystemAndTraceFiles");
    // The terminate action is registered and added right after this one, so both sit in the menu
    // in this order.
    connect(actGetSystemAndTraceFiles, &QAction::triggered, this, &TSystemLogMenu::GetSystemAndTraceFiles);
    actTerminateGettingSystemAndTraceFiles
        = new QAction(Tr("Terminate getting system, configuration and trace files"), this);
    connect(actTerminateGettingSystemAndTraceFiles, &QAction::triggered, this,
            &TSystemLogMenu::TerminateGettingSystemAndTraceFiles);
    menu->addAction(actGetSystemAndTraceFiles);
    menu->addAction(actTerminateGettingSystemAndTraceFiles);
    actTerminateGettingSystemAndTraceFiles->setObjectName("actTerminateGettingSystemAndTraceFiles");

    // This is the default chooser; SetFolderChooser can replace it, and an empty result means the
    // user cancelled.
    m_chooseFolder
        = [this] { return QFileDialog::getExistingDirectory(m_window, Tr("Select folder to save files")); };

    // All four sub-events of the system options event are routed to Receive, which hands them to
    // the running collection or ignores them when none runs.
    for (const std::uint8_t subEvent :
         {TGetSystemLogsCfm::SubEventCode, TGetSystemLogsInd::SubEventCode,
          TGetSystemLogFileStartInd::SubEventCode, TGetSystemLogFileInd::SubEventCode})
        host.EventHandlers().Add(TSystemOptionsEventGateway::EventCode, subEvent, this,
                                 [this](const TDecodedEvent &event) { Receive(event); });
}

TSystemLogMenu::~TSystemLogMenu() = default;

void TSystemLogMenu::ApplyFeatures(const TFeatureSwitches &features)
{
    // One feature switch governs both actions, so starting and terminating are enabled and
    // disabled together.
    actGetSystemAndTraceFiles->setEnabled(features.SystemAndTraceFiles);
    actTerminateGettingSystemAndTraceFiles->setEnabled(features.SystemAndTraceFiles);
}

void TSystemLogMenu::GetSystemAndTraceFiles()
{
    // Only one collection may run at a time; a second request is refused while m_collection
    // exists.
    if (m_collection) {
        m_host.ShowError(Tr("Last log collect not finished."));
        return;
    }
    const QString folder = m_chooseFolder();
    if (folder.isEmpty())
        return;
    // The collection is created before the request is sent, so the first reply already finds it in
    // Receive.
    m_collection = std::make_unique<TSystemLogCollection>(folder);
    // The total stays 0 until a BytesCollected step reports it, which keeps the progress bar in
    // its busy state.
    m_total = 0;
    m_host.SendNdu(
        TSystemLogCollection::Request(m_host.Session().Gateway().family<TSystemOptionsEventGateway>()));
    emit showTrace();
}

void TSystemLogMenu::TerminateGettingSystemAndTraceFiles()
{
    emit showTrace();
    // The terminate request is sent whether or not a collection is running, and the local state is
    // dropped without waiting for an answer.
    m_host.SendNdu(
        TSystemLogCollection::Terminate(m_host.Session().Gateway().family<TSystemOptionsEventGateway>()));
    Drop();
}

void TSystemLogMenu::Receive(const TDecodedEvent &event)
{
    // Replies that arrive with no collection running, for example after a terminate, are dropped
    // here.
    if (!m_collection)
        return;
    using Kind = TSystemLogCollection::TStep::Kind;
    TSystemLogCollection::TStep step
        = m_collection->Receive(event, m_host.Session().Gateway().family<TSystemOptionsEventGateway>());
    if (step.What == Kind::Ignored)
        return;
    // Some steps carry a reply that the server expects, such as an acknowledgement of a file part,
    // and it is sent before the status is shown.
    if (step.Response)
        m_host.SendNdu(std::move(step.Response));
    m_host.ShowStatusMessage(step.Text, step.TextFlags);
    if (!step.Detail.isEmpty())
        m_host.AddTraceLine(step.Detail);

    // Progress is measured as the sum of the bytes held by all files the collection has bound so
    // far, not by the step's own byte count.
    qint64 collected = 0;
    for (const TLogFile &file : m_collection->binder().files())
        collected += file.Data.size();
    switch (step.What) {
    // Only this step sets the total; the progress shown then measures the bytes already collected
    // against it.
    case Kind::BytesCollected:
        m_total = step.Bytes;
        ShowProgress(collected);
        break;
    case Kind::Started:
    case Kind::FileStarted:
    case Kind::PartAcknowledged:
        ShowProgress(collected);
        break;
    case Kind::Finished:
        // Finish ends in Drop, so m_collection must not be touched after this call.
        Finish();
        break;
    case Kind::AlreadyRunning:
    case Kind::UnknownReply:
        // The server collects nothing for this request.
        Drop();
        break;
    default:
        break;
    }
}

void TSystemLogMenu::ShowProgress(qint64 collected)
{
    if (!m_progress) {
        // A minimum and maximum of 0 show a busy indicator until the total is known. The dialog
        // stays open after reaching its maximum because auto-close and auto-reset are off.
        m_progress = new QProgressDialog(Tr("Getting system, configuration and trace files..."),
                                         Tr("Terminate"), 0, 0, m_window);
        m_progress->setObjectName("SystemLogProgress");
        m_progress->setWindowModality(Qt::NonModal);
        m_progress->setAutoClose(false);
        m_progress->setAutoReset(false);
        m_progress->setMinimumDuration(0);
        // Cancelling the dialog terminates the collection, just like the menu action.
        connect(m_progress.data(), &QProgressDialog::canceled, this,
                &TSystemLogMenu::TerminateGettingSystemAndTraceFiles);
    }
    // The total is known once the server tells it; until then the bar only moves.
    const int scale = m_total > std::numeric_limits<int>::max() ? 1024 : 1;
    m_progress->setMaximum(int(m_total / scale));
    // The collected bytes are capped at the total so the value never passes the maximum, and while
    // the total is 0 the value stays 0.
    m_progress->setValue(int(std::min(collected, m_total) / scale));
    m_progress->show();
}

void TSystemLogMenu::Finish()
{
    // The folder is read before Drop destroys the collection that holds it.
    const QString folder = m_collection->binder().folder();
    const auto saved = m_collection->Save();
    // The collection is dropped after saving, so the progress dialog closes before any error boxes
    // appear.
    Drop();
    int written = 0;
    for (const auto &file : saved) {
        if (!file.Ok) {
            m_host.ShowError(Tr("Could not write %1: %2").arg(file.Path, file.Error));
            continue;
        }
        ++written;
        // A renamed file went to a different name because a file with the server's name was
        // already in the folder; this note goes only to the trace.
        if (file.Renamed)
            m_host.ShowStatusMessage(
                Tr("%1 (%2 bytes; a file of the server's name was there)").arg(file.Path).arg(file.Bytes),
                TPageHost::ToTrace);
    }
    // The summary counts the files written against all files returned by Save, so failed writes
    // show as the difference.
    m_host.ShowStatusMessage(Tr("%1 of %2 log files saved in %3").arg(written).arg(saved.size()).arg(folder),
                             TPageHost::ToBoth);
}

void TSystemLogMenu::Drop()
{
    m_collection.reset();
    m_total = 0;
    if (m_progress) {
        // Disconnecting first stops the dialog's canceled signal from calling
        // TerminateGettingSystemAndTraceFiles again while it is being taken down.
        m_progress->disconnect(this);
        // deleteLater defers deletion to the event loop, because Drop can run from inside the
        // dialog's own canceled signal.
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}
