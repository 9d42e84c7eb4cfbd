/*
 * Turns each decoded event of the log transfer into a step: a kind, a text for the status bar, the
 * trace or both, and for file start and file part messages the response the server waits for. The
 * request built by Request starts a collection. The server then confirms it, reports the bytes
 * collected, announces each file and sends its parts, which go to the binder by file number.
 * AllLogsRetrieved marks the collection finished, after which Save writes the binder's files.
 * Error events and messages of other kinds give an Ignored step with no response.
 */
#include "jobs/SystemLogCollection.h"

#include "events/SystemOptionsEventGateway.h"
#include "foundation/Translation.h"

#include <initializer_list>

namespace {

using TStep = TSystemLogCollection::TStep;

// Fills the %d and %s of a translated text in order.
QString Fill(QString text, std::initializer_list<QString> values)
{
    // Each value replaces the next %d or %s in turn. For "ACK on log file start (%d - %s)" with
    // {"3", "a.log"}, the %d becomes 3 and then the %s becomes a.log; a % followed by any other
    // character is passed over.
    qsizetype at = 0;
    for (const QString &value : values) {
        qsizetype next = text.indexOf(QLatin1Char('%'), at);
        while (next >= 0 && next + 1 < text.size() && text[next + 1] != QLatin1Char('d')
               && text[next + 1] != QLatin1Char('s'))
            next = text.indexOf(QLatin1Char('%'), next + 1);
        // When the text has fewer placeholders than values, the rest of the values are dropped.
        if (next < 0 || next + 1 >= text.size())
            break;
        text.replace(next, 2, value);
        // Searching resumes after the inserted value, so a % inside a value is never taken as a
        // placeholder.
        at = next + value.size();
    }
    return text;
}

// Texts default to both the status bar and the trace; file and part steps pass Trace only.
TStep Step(TStep::Kind what, QString text, int flags = TSystemLogCollection::StatusBarAndTrace)
{
    TStep step;
    step.What = what;
    step.Text = std::move(text);
    step.TextFlags = flags;
    return step;
}

} // namespace

TSystemLogCollection::TSystemLogCollection(const QString &folder) : m_binder(folder) { }

TEventNduPtr TSystemLogCollection::Request(const TSystemOptionsEventGateway &gateway)
{
    return gateway.GetSystemLogsReq();
}

TEventNduPtr TSystemLogCollection::Terminate(const TSystemOptionsEventGateway &gateway)
{
    return gateway.GetSystemLogFileRes(0, 0, lrfaTerminateTheFileTransfer);
}

TSystemLogCollection::TStep TSystemLogCollection::Receive(const TDecodedEvent &event,
                                                          const TSystemOptionsEventGateway &gateway)
{
    // A default TStep is Ignored and carries no response, so nothing is sent back for an
    // unreadable event.
    if (event.Error)
        return {};
    if (const auto *confirm = event.As<TGetSystemLogsCfm>()) {
        switch (confirm->Status) {
        case TGetSystemLogsCfm::CollectingStarted:
            return Step(TStep::Kind::Started, Tr("Gettings logs from system..."));
        case TGetSystemLogsCfm::AllLogsRetrieved:
            // Set before returning, so isFinished is already true when the front end handles the
            // Finished step.
            m_finished = true;
            return Step(TStep::Kind::Finished, Tr("All logs retrieved!"));
        case TGetSystemLogsCfm::TaskAlreadyRunning:
            return Step(TStep::Kind::AlreadyRunning, Tr("Log task is already running!"));
        default:
            return Step(TStep::Kind::UnknownReply, Tr("Unknown reply on log request"));
        }
    }
    if (const auto *progress = event.As<TGetSystemLogsInd>()) {
        TStep step = Step(TStep::Kind::BytesCollected,
                          Fill(Tr("Bytes collected: %d"), {QString::number(progress->BytesCollected)}));
        step.Bytes = progress->BytesCollected;
        return step;
    }
    if (const auto *start = event.As<TGetSystemLogFileStartInd>()) {
        const QString announced = start->FileName.toQString();
        // A true result from AddFile counts as a rejection and makes the answer a NAK for this
        // file number, with offset 0.
        const bool rejected = m_binder.AddFile(std::int32_t(start->FileNumber), announced);
        // A control character could drive the terminal that shows the line;
        // the server's text is Latin-1, so 0x80-0x9F are controls too (CSI).
        QString name = announced;
        // Only the shown text is cleaned; the binder keeps the announced name as received.
        for (QChar &c : name) {
            if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
                c = QLatin1Char('?');
        }
        TStep step = Step(
            rejected ? TStep::Kind::FileRejected : TStep::Kind::FileStarted,
            Fill(rejected ? Tr("NAK on log file start (%d - %s)") : Tr("ACK on log file start (%d - %s)"),
                 {QString::number(start->FileNumber), name}),
            Trace);
        step.Response = gateway.GetSystemLogFileRes(
            start->FileNumber, 0,
            rejected ? lrfaFileStartIndicationWithFileTypeIdIsNotAcknowledged : lrfaFileStartAcknowledged);
        return step;
    }
    if (const auto *part = event.As<TGetSystemLogFileInd>()) {
        bool accepted = false;
        QString detail;
        // A result other than Appended and a binder exception both end as a NAK; the detail holds
        // either the index message or the exception text.
        try {
            accepted = m_binder.AppendData(std::int32_t(part->FileNumber), part->Content.data(), part->Offset,
                                           std::uint32_t(part->Content.size()))
                == TFileNameAndNumberBinder::Appended;
            if (!accepted)
                detail = QStringLiteral("Could not get and index of file number %1").arg(part->FileNumber);
        } catch (const EFileNameAndNumberBinderError &error) {
            detail = QString::fromLocal8Bit(error.what());
        }
        TStep step = Step(accepted ? TStep::Kind::PartAcknowledged : TStep::Kind::PartRejected,
                          Fill(accepted ? Tr("ACK on log data (File: %d - Count: %d - Offset: %d)")
                                        : Tr("NAK on log data (File: %d - Count: %d - Offset: %d)"),
                               {QString::number(part->FileNumber), QString::number(part->Content.size()),
                                QString::number(part->Offset)}),
                          Trace);
        step.Detail = detail;
        // Bytes becomes the size of the data the binder holds for this file number after the part.
        // It stays 0 when no file has that number, and the last match wins when several do.
        for (const TLogFile &file : m_binder.files()) {
            if (file.FileNumber == std::int32_t(part->FileNumber))
                step.Bytes = file.Data.size();
        }
        // The answer echoes the part's file number and offset, so the server can match it to the
        // part it sent.
        step.Response = gateway.GetSystemLogFileRes(part->FileNumber, part->Offset,
                                                    accepted ? lrfaFilePartAcknowledged
                                                             : lrfaFilePartIsNotAcknowledged);
        return step;
    }
    return {};
}
