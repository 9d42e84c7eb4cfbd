#pragma once

#include "events/DecodedEvent.h"
#include "jobs/Job.h"

#include <QObject>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

// Owns the running jobs of one connection, one slot per job class: starts
// them, offers them the received NDUs in the fixed order, relays their
// notifications on its own (the user-interface) thread in the order they
// were posted, and destroys each job once it has ended. Jobs whose awaited
// confirms overlap run one after the other. Before the link or dispatcher
// goes, CancelAll (or the destructor) cancels and joins every job.
class TJobHost : public QObject
{
    Q_OBJECT

public:
    enum class StartResult {
        Started,
        // Another job awaits the same confirms; this one starts after it.
        Waiting,
        // A job of the class already runs or waits; the new one is dropped.
        Ignored,
    };

    // The connection must outlive the host, or CancelAll must run first.
    TJobHost(const TJobConnection &connection, QObject *parent = nullptr);
    ~TJobHost() override;

    StartResult Start(std::unique_ptr<TJob> job);
    // Running or waiting to run.
    bool IsActive(TJobKind kind) const { return bool(slot(kind).job); }
    bool IsWaiting(TJobKind kind) const { return IsActive(kind) && !slot(kind).started; }
    bool HasJobs() const;
    // The job of a class, for reading its results after a notification;
    // null when none is active.
    TJob *Job(TJobKind kind) const { return slot(kind).job.get(); }

    // Decodes a received record and offers it as OfferEvent does; returns
    // the decoded record for the caller's own processing.
    TSharedEvent Receive(const TEventNdu &record);
    // Offers a decoded event to every running job, in order, when it decoded
    // without error or its family has no decoder for it yet; a failure in
    // one job's offer neither stops the others nor reaches the caller.
    void OfferEvent(const TSharedEvent &event);

    // Asks one job to end; its notifications still arrive.
    void Cancel(TJobKind kind);
    // A job CancelAll ended, with its result.
    struct TCutOffJob
    {
        TJobKind Kind;
        TJobResult Result;
    };
    // Cancels and joins every job, drops the waiting ones and discards what
    // they still post; returns what each of them (waiting ones too) ended
    // with, for the owner to tell once it is safe to.
    std::vector<TCutOffJob> CancelAll();

signals:
    void notification(int number, int code, int value);
    // Just before the failure notification of a job whose body did not
    // finish: why (TJob::FailureReason).
    void jobFailed(int kind, const QString &reason);
    // A job's thread has started (at once, or after the job it waited for).
    void jobStarted(int kind);
    // A job waits for another one that awaits the same confirms.
    void jobWaiting(int kind);
    // A job has ended and is gone (or was dropped while waiting).
    void jobEnded(int kind);
    // Typed reports (JobReports.h binds to them): progress in order with the
    // notifications, and the result once the job has ended, before jobEnded.
    void jobProgress(int kind, const QVariant &progress);
    void jobFinished(int kind, const TJobResult &result);

private:
    struct Slot
    {
        std::unique_ptr<TJob> job;
        // Tells this job's queued posts from an earlier job's of the class.
        std::uint64_t serial = 0;
        bool started = false;
    };

    Slot &slot(TJobKind kind) { return m_slots[std::size_t(kind)]; }
    const Slot &slot(TJobKind kind) const { return m_slots[std::size_t(kind)]; }
    bool overlapsRunning(const TJob &job) const;
    void launch(Slot &slot);
    void startWaiting();
    void delivered(TJobKind kind, std::uint64_t serial, int number, int code, int value);
    void ended(TJobKind kind, std::uint64_t serial);

    TJobConnection m_connection;
    std::array<Slot, JobKindCount> m_slots;
    // Kinds waiting to start, in the order they were started.
    std::deque<TJobKind> m_waiting;
    std::uint64_t m_nextSerial = 1;
};
