#pragma once

#include "events/DecodedEvent.h"
#include "jobs/FileNameAndNumberBinder.h"
#include "link/EventNdu.h"

#include <QString>

class TSystemOptionsEventGateway;

// One collection of the server's system, configuration and trace files into
// a folder: turns the log messages of the system options family into the
// binder's files and the responses the server waits for, and tells what each
// message meant in the texts the user sees. Used on one thread; a front end
// sends the responses and shows the texts.
class TSystemLogCollection
{
public:
    // Where a text goes: the status bar, the trace, or both.
    enum Flags : int { StatusBar = 1, Trace = 2, StatusBarAndTrace = StatusBar | Trace };

    struct TStep
    {
        enum class Kind {
            // Not a message of the log transfer.
            Ignored,
            Started,
            AlreadyRunning,
            UnknownReply,
            BytesCollected,
            FileStarted,
            FileRejected,
            PartAcknowledged,
            PartRejected,
            // All logs retrieved: the files can be saved.
            Finished,
        };
        Kind What = Kind::Ignored;
        QString Text;
        int TextFlags = StatusBarAndTrace;
        // The answer the server waits for, if any.
        TEventNduPtr Response;
        // BytesCollected: the count; part steps: the file's bytes so far.
        qint64 Bytes = 0;
        // Why a part was rejected, for a log.
        QString Detail;
    };

    explicit TSystemLogCollection(const QString &folder);

    const TFileNameAndNumberBinder &binder() const { return m_binder; }
    bool isFinished() const { return m_finished; }

    static TEventNduPtr Request(const TSystemOptionsEventGateway &gateway);
    // Ends a collection on the server's side.
    static TEventNduPtr Terminate(const TSystemOptionsEventGateway &gateway);

    TStep Receive(const TDecodedEvent &event, const TSystemOptionsEventGateway &gateway);
    // Writes the collected files (SaveAll).
    QList<TFileNameAndNumberBinder::TSaved> Save() const { return m_binder.SaveAll(); }

private:
    TFileNameAndNumberBinder m_binder;
    bool m_finished = false;
};
