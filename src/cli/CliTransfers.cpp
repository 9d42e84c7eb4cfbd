// backup, restore and logs: the commands that move files between the
// server and this computer.
#include "CliRunner.h"
#include "Confirmation.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/SystemLogCollection.h"
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

using Command = TCliOptions::Command;

} // namespace

// Checks the local side of a transfer before anything is sent, so a bad path ends the run with
// BadInput without involving the server. It returns false only after calling finish, and true when
// the run may go on. Commands other than the three transfers pass through unchecked.
bool TCliRunner::prepareTransfer()
{
    const QString &path = m_options.TransferPath;
    const QFileInfo info(path);
    switch (m_options.Cmd) {
    // Backup checks only the folder that will hold the file, so a path whose file does not exist
    // yet passes. A path that names a folder fails.
    case Command::Backup:
        // The previous backup stays until the new one is complete; the
        // folder must take the new file.
        if (info.isDir() || !QFileInfo(info.absolutePath()).isDir()
            || !QFileInfo(info.absolutePath()).isWritable()) {
            finish(ExitCode::BadInput, Tr("Cannot write the backup file %1").arg(path));
            return false;
        }
        return true;
    case Command::Restore: {
        // Restore needs an existing, readable regular file of at least one byte. An empty file is
        // refused before any question is asked.
        if (!info.isFile() || !info.isReadable()) {
            finish(ExitCode::BadInput, Tr("Cannot read the backup file %1").arg(path));
            return false;
        }
        if (info.size() == 0) {
            finish(ExitCode::BadInput, Tr("The backup file %1 is empty.").arg(path));
            return false;
        }
        // With --yes the question is skipped entirely.
        if (m_options.AssumeYes)
            return true;
        // No answer at all means standard input or standard error is not a terminal; that is
        // BadInput and points to --yes. A typed answer other than y or Y ends the run with
        // InternalError.
        const std::optional<bool> yes = Confirmation::AskOnTerminal(
            Tr("Replace every user registration of the server with those of %1?").arg(path));
        if (!yes) {
            finish(ExitCode::BadInput,
                   Tr("restore replaces the server's user registrations: confirm it with --yes."));
            return false;
        }
        if (!*yes) {
            finish(ExitCode::InternalError, Tr("Restore cancelled."));
            return false;
        }
        return true;
    }
    case Command::Logs:
        // For logs the path is a folder. mkpath creates any missing parents and also succeeds when
        // the folder already exists, so only the write permission can still fail.
        if (!QDir().mkpath(path) || !QFileInfo(path).isWritable()) {
            finish(ExitCode::BadInput, Tr("Cannot write into the folder %1").arg(path));
            return false;
        }
        return true;
    default:
        return true;
    }
}

// Stores the event and subevent of the request that starts the transfer, so transferRefused can
// tell a refusal of it from others. Logs are driven here: the collection's request is sent
// directly and the replies go to logEvent. Backup and restore are run as a TUserDataBackup job in
// the session's job host, which reports back through backupProgress and backupFinished.
void TCliRunner::runTransfer()
{
    const auto &options = m_session.Gateway().family<TSystemOptionsEventGateway>();
    if (m_options.Cmd == Command::Logs) {
        m_awaitEvent = TSystemOptionsEventGateway::EventCode;
        m_awaitSubEvent = TSystemOptionsEventGateway::GetSystemLogsReqCode;
        m_logs = std::make_unique<TSystemLogCollection>(m_options.TransferPath);
        m_progress.Phase(Tr("Collecting logs..."));
        m_session.SendNdu(TSystemLogCollection::Request(options));
        // The same timer is restarted by each step logEvent does not ignore and is stopped in
        // saveLogs.
        m_timeout.start();
        return;
    }
    const bool backup = m_options.Cmd == Command::Backup;
    m_awaitEvent = TUserDataEventGateway::EventCode;
    m_awaitSubEvent = backup ? TUserDataEventGateway::UserDataBackupReqCode
                             : TUserDataEventGateway::UserDataRestoreReqCode;
    auto job = std::make_unique<TUserDataBackup>(
        backup ? TUserDataBackup::Mode::Backup : TUserDataBackup::Mode::Restore, m_options.TransferPath);
    // The job bounds each of its waits itself.
    job->setConfirmTimeout(m_options.TimeoutMs);
    // Both handlers are registered before Start is called.
    OnJobProgress<TUserDataBackup>(
        &m_session, this, [this](const TUserDataBackup::Progress &progress) { backupProgress(progress); });
    OnJobFinished<TUserDataBackup>(&m_session, this,
                                   [this](const TJobResult &result, const TUserDataBackup::Outcome &outcome) {
                                       backupFinished(result, outcome);
                                   });
    m_progress.Phase(backup ? Tr("Backing up...") : Tr("Restoring..."));
    // No job host, or a start the host ignores, ends the run at once with InternalError.
    if (!m_session.Jobs() || m_session.Jobs()->Start(std::move(job)) == TJobHost::StartResult::Ignored)
        finish(ExitCode::InternalError, Tr("The transfer could not be started."));
}

// The server refused the request that starts the transfer.
bool TCliRunner::transferRefused(const TDecodedEvent &event)
{
    // A refusal counts only when it names the same event and subevent that runTransfer stored. Any
    // other refusal returns false and is left to the caller.
    const auto matches = [&](const TRefusedRequest &r) {
        return r.RequestEvent == m_awaitEvent && r.RequestSubEvent == m_awaitSubEvent;
    };
    // The illegal-request confirmation is tried first, then the unknown-request one.
    const TRefusedRequest *refused = event.As<TCfmOnIlLegalRequest>();
    if (!refused)
        refused = event.As<TCfmOnUnKnownRequest>();
    if (!refused || !matches(*refused))
        return false;
    // Each number is printed in hex with at least two digits, for example event 5 as "0x05".
    // Larger values keep all of their digits.
    finish(ExitCode::RequestRefused,
           Tr("The server refused the request (Event: 0x%1, Subevent: 0x%2, Capability State: 0x%3).")
               .arg(refused->RequestEvent, 2, 16, QChar('0'))
               .arg(refused->RequestSubEvent, 2, 16, QChar('0'))
               .arg(refused->CapabilityState, 2, 16, QChar('0')));
    return true;
}

void TCliRunner::backupProgress(const TUserDataBackup::Progress &progress)
{
    // Restore passes 100 as the total, so its value is drawn as a percent bar. Backup's call
    // passes no total.
    if (progress.Direction == TUserDataBackup::Mode::Backup)
        m_progress.Progress(Tr("Backup"), progress.Value);
    else
        m_progress.Progress(Tr("Restore"), progress.Value, 100);
}

void TCliRunner::backupFinished(const TJobResult &result, const TUserDataBackup::Outcome &outcome)
{
    // A result that arrives after the run has ended is dropped, so finish is not called twice.
    if (m_stage == Stage::Done)
        return;
    const QString &file = m_options.TransferPath;
    // A failed job result is kept apart from a failed outcome: the job's own reason is reported
    // with InternalError.
    if (!result.Succeeded) {
        finish(ExitCode::InternalError, result.Reason);
        return;
    }
    if (outcome.Succeeded) {
        const bool backup = m_options.Cmd == Command::Backup;
        // For example, a backup of 2048 bytes to /tmp/b.dat prints
        // {"file":"/tmp/b.dat","bytes":2048,"written":true}. A restore sets "restored" instead.
        QJsonObject json {{"file", file}, {"bytes", outcome.Bytes}};
        json[backup ? "written" : "restored"] = true;
        printResult(json,
                    backup ? Tr("Backup of %1 bytes written to %2").arg(outcome.Bytes).arg(file)
                           : Tr("Restored %1 bytes from %2").arg(outcome.Bytes).arg(file));
        finish(ExitCode::Success);
        return;
    }
    using Error = TUserDataBackup::Error;
    // Maps the job's failure to the exit code: NoAnswer gives Timeout (5), File gives BadInput (2)
    // and Cancelled gives InternalError (1). Every other failure gives RequestRefused (6).
    switch (outcome.Failure) {
    case Error::NoAnswer:
        finish(ExitCode::Timeout, Tr("The server did not answer in time."));
        break;
    case Error::File:
        finish(ExitCode::BadInput, outcome.Detail);
        break;
    case Error::Cancelled:
        finish(ExitCode::InternalError, outcome.Detail);
        break;
    default:
        finish(ExitCode::RequestRefused, outcome.Detail);
        break;
    }
}

// Hands each decoded event to the log collection and acts on the step it returns. An ignored event
// changes nothing, not even the timer. Any other step restarts the timer and sends the
// collection's reply, if there is one, before its kind is handled.
void TCliRunner::logEvent(const TDecodedEvent &event)
{
    const auto &options = m_session.Gateway().family<TSystemOptionsEventGateway>();
    TSystemLogCollection::TStep step = m_logs->Receive(event, options);
    using Kind = TSystemLogCollection::TStep::Kind;
    if (step.What == Kind::Ignored)
        return;
    m_timeout.start();
    if (step.Response)
        m_session.SendNdu(std::move(step.Response));
    // Sums the bytes of every file received so far, so the bar measures the whole collection
    // rather than the current file.
    qint64 collected = 0;
    for (const TLogFile &file : m_logs->binder().files())
        collected += file.Data.size();
    switch (step.What) {
    case Kind::AlreadyRunning:
    case Kind::UnknownReply:
        finish(ExitCode::RequestRefused, step.Text);
        return;
    case Kind::BytesCollected:
        // The total is kept so later acknowledged parts are drawn against the same total.
        m_logTotal = step.Bytes;
        m_progress.Progress(Tr("Logs"), collected, m_logTotal);
        return;
    case Kind::FileStarted:
        m_progress.Phase(step.Text);
        return;
    // A rejected file name counts as a failure but the run goes on. saveLogs later adds these to
    // the failures in its summary.
    case Kind::FileRejected:
        // A name that would leave the folder or means nothing.
        ++m_logFailures;
        failLine(step.Text);
        return;
    case Kind::PartAcknowledged:
        m_progress.Progress(Tr("Logs"), collected, m_logTotal);
        return;
    // A rejected part only prints a message and is not counted as a failure.
    case Kind::PartRejected:
        m_progress.Message(step.Detail.isEmpty() ? step.Text
                                                 : step.Text + QStringLiteral(": ") + step.Detail);
        return;
    case Kind::Finished:
        m_progress.Phase(step.Text);
        saveLogs();
        return;
    default:
        return;
    }
}

// Stops the timer first so it cannot fire while files are written. Write failures are added to the
// same counter as rejected names. For example, 3 files written, 1 name rejected earlier and 1
// write failed gives "2 of 5 log files could not be saved." and BadInput.
void TCliRunner::saveLogs()
{
    m_timeout.stop();
    const auto saved = m_logs->Save();
    int written = 0;
    for (const auto &file : saved) {
        if (!file.Ok) {
            ++m_logFailures;
            failLine(Tr("Could not write %1: %2").arg(file.Path, file.Error));
            continue;
        }
        ++written;
        printResult(
            {{"number", file.FileNumber},
             {"path", file.Path},
             {"bytes", file.Bytes},
             {"renamed", file.Renamed}},
            file.Renamed
                ? Tr("%1 (%2 bytes; a file of the server's name was there)").arg(file.Path).arg(file.Bytes)
                : Tr("%1 (%2 bytes)").arg(file.Path).arg(file.Bytes));
    }
    if (m_logFailures > 0) {
        finish(ExitCode::BadInput,
               Tr("%1 of %2 log files could not be saved.").arg(m_logFailures).arg(written + m_logFailures));
        return;
    }
    // Receiving no files and having no failures still ends with Success, after a note.
    if (saved.isEmpty())
        m_progress.Message(Tr("The server sent no log files."));
    finish(ExitCode::Success);
}

// A failure that does not end the run: one line on standard error, also
// when progress is off.
void TCliRunner::failLine(const QString &text)
{
    // Ends any bar that was drawn with a carriage return, so the error starts on its own line.
    m_progress.Finish();
    std::fprintf(stderr, "halvo-cli: %s\n", qPrintable(text));
    std::fflush(stderr);
}
