/*
 * Keeps one slot per job kind, each holding the job, a serial and whether its thread was started.
 * Start launches a job at once, or queues its kind in m_waiting while a started job awaits a
 * shared confirm pair. When a job ends, its slot is freed and startWaiting launches queued kinds
 * that no longer overlap. Job signals arrive through queued connections tagged with kind and
 * serial, so delivered and ended drop posts from a job since replaced or cut off. Receive and
 * OfferEvent hand incoming events to every started job, and CancelAll cancels all jobs before
 * joining any.
 */
#include "jobs/JobHost.h"

#include "events/EventMessagesGateway.h"
#include "jobs/JobNotification.h"

#include <algorithm>

TJobHost::TJobHost(const TJobConnection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{
}

TJobHost::~TJobHost()
{
    // Cancels and joins every job before the slots and their jobs are destroyed; the returned
    // results are dropped.
    CancelAll();
}

bool TJobHost::HasJobs() const
{
    // A waiting job counts too, since its slot already holds it.
    return std::any_of(m_slots.begin(), m_slots.end(), [](const Slot &s) { return bool(s.job); });
}

TJobHost::StartResult TJobHost::Start(std::unique_ptr<TJob> job)
{
    // Only one job per kind: a start while the slot is held, running or waiting, returns Ignored,
    // and the new job is destroyed with its unique_ptr on return.
    Slot &target = slot(job->Kind());
    if (target.job) {
        qCInfo(lcJobs) << job->objectName() << "already runs; the new start is ignored";
        return StartResult::Ignored;
    }
    target.job = std::move(job);
    // Serials start at 1 and grow with every accepted start, so a replaced job's queued posts
    // carry an older serial; CancelAll writes 0, which no live job has.
    target.serial = m_nextSerial++;
    target.started = false;
    // The slot is already filled, but overlapsRunning skips it because started is false; two
    // waiting jobs with the same pairs both wait.
    if (overlapsRunning(*target.job)) {
        m_waiting.push_back(target.job->Kind());
        qCInfo(lcJobs) << target.job->objectName() << "waits for a job awaiting the same confirms";
        emit jobWaiting(int(target.job->Kind()));
        return StartResult::Waiting;
    }
    launch(target);
    return StartResult::Started;
}

bool TJobHost::overlapsRunning(const TJob &job) const
{
    // Copied once because it is searched for every pair of every started job; sharing any single
    // pair counts as overlap.
    const std::vector<TConfirmPair> pairs = job.AwaitedPairs();
    for (const Slot &other : m_slots) {
        if (!other.job || !other.started)
            continue;
        for (const TConfirmPair &pair : other.job->AwaitedPairs()) {
            if (std::find(pairs.begin(), pairs.end(), pair) != pairs.end())
                return true;
        }
    }
    return false;
}

void TJobHost::launch(Slot &target)
{
    TJob &job = *target.job;
    const TJobKind kind = job.Kind();
    const std::uint64_t serial = target.serial;
    // Attach comes before the connections and Start, so the job has its connection before its
    // thread runs.
    job.Attach(m_connection);
    // Emitted on the job thread; queued calls to one receiver arrive in the
    // order they were posted, and none arrive after the host is gone.
    connect(
        &job, &TJob::posted, this,
        [this, kind, serial](int number, int code, int value) {
            // Capturing the serial rather than the slot lets delivered drop posts of a job that
            // ended and was replaced by another of its kind.
            delivered(kind, serial, number, code, value);
        },
        Qt::QueuedConnection);
    connect(
        &job, &TJob::progressed, this,
        [this, kind, serial] {
            // The progress is taken from the job when the queued call runs, not when the signal
            // was emitted.
            if (slot(kind).serial == serial && slot(kind).job)
                emit jobProgress(int(kind), slot(kind).job->TakeProgress());
        },
        Qt::QueuedConnection);
    // Emitted by the job thread after its last post, so it arrives after
    // every notification.
    connect(
        &job, &TJob::ended, this, [this, kind, serial] { ended(kind, serial); }, Qt::QueuedConnection);
    // From here on OfferEvent hands this job events and overlapsRunning compares against it.
    target.started = true;
    job.Start();
    emit jobStarted(int(kind));
}

void TJobHost::delivered(TJobKind kind, std::uint64_t serial, int number, int code, int value)
{
    // A stale serial or an empty slot means the job was replaced or cut off by CancelAll; its late
    // posts are dropped.
    if (slot(kind).serial != serial || !slot(kind).job)
        return;
    // A failure emits jobFailed with the reason before the notification itself; an empty reason
    // sends no jobFailed.
    if (code == JobNotification::Failure) {
        const QString reason = slot(kind).job->FailureReason();
        if (!reason.isEmpty())
            emit jobFailed(int(kind), reason);
        // A receiver may have cancelled everything.
        if (slot(kind).serial != serial || !slot(kind).job)
            return;
    }
    emit notification(number, code, value);
}

void TJobHost::ended(TJobKind kind, std::uint64_t serial)
{
    Slot &target = slot(kind);
    // Same stale check as delivered: an ended from a replaced or cut-off job is ignored.
    if (target.serial != serial || !target.job)
        return;
    // ended is emitted after the job's last post, so Join must succeed; if it does not, the
    // program stops.
    if (!target.job->Join())
        qFatal("Job %s did not end after finishing", qPrintable(target.job->objectName()));
    // The report is read before reset destroys the job.
    const TJobResult result = target.job->Report();
    target.job.reset();
    target.started = false;
    // jobFinished precedes jobEnded, and startWaiting runs last so the freed confirm pairs can let
    // waiting jobs launch.
    emit jobFinished(int(kind), result);
    emit jobEnded(int(kind));
    startWaiting();
}

void TJobHost::startWaiting()
{
    // Walks the queue in start order, and each launched job becomes started. Example: A and B both
    // wait for X; when X ends A launches, B now overlaps A and stays queued.
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        Slot &waiting = slot(*it);
        if (waiting.job && !overlapsRunning(*waiting.job)) {
            // erase returns the next iterator; the kind leaves the queue before launch emits
            // jobStarted.
            it = m_waiting.erase(it);
            launch(waiting);
        } else {
            ++it;
        }
    }
}

TSharedEvent TJobHost::Receive(const TEventNdu &record)
{
    // Decoded even when decoding reports an error; OfferEvent decides whether jobs see it.
    TSharedEvent decoded = m_connection.Gateway->DecodeNdu(record);
    OfferEvent(decoded);
    return decoded;
}

void TJobHost::OfferEvent(const TSharedEvent &event)
{
    // A message without a decoder yet may still be what a job waits for.
    if (event->Error && !event->NoDecoder) {
        qCInfo(lcJobs) << "not offered to the jobs:" << event->ErrorText;
        return;
    }
    for (Slot &offered : m_slots) {
        // Waiting jobs get no events until they are launched.
        if (!offered.job || !offered.started)
            continue;
        // Caught per job so one job's failure does not skip the later slots, which are visited in
        // kind order.
        try {
            offered.job->ReceiveEvent(event);
        } catch (const std::exception &error) {
            qCWarning(lcJobs) << offered.job->objectName() << "failed on a received NDU:" << error.what();
        } catch (...) {
            qCWarning(lcJobs) << offered.job->objectName() << "failed on a received NDU";
        }
    }
}

void TJobHost::Cancel(TJobKind kind)
{
    Slot &target = slot(kind);
    if (!target.job)
        return;
    // A waiting job has no thread: it leaves the queue and is destroyed at once, with jobEnded but
    // no jobFinished.
    if (!target.started) {
        m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), kind), m_waiting.end());
        target.job.reset();
        emit jobEnded(int(kind));
        return;
    }
    // A started job is only asked to end; its slot is freed later by ended, when the job's ended
    // signal arrives.
    target.job->Cancel();
}

std::vector<TJobHost::TCutOffJob> TJobHost::CancelAll()
{
    // Waiting kinds leave the queue, but their jobs are still reported below.
    m_waiting.clear();
    // Every job is cancelled before any is joined, so they wind down together rather than one
    // after another.
    for (Slot &target : m_slots) {
        if (target.job)
            target.job->Cancel();
    }
    std::vector<TCutOffJob> cutOff;
    for (Slot &target : m_slots) {
        if (!target.job)
            continue;
        if (!target.job->Join())
            qFatal("Job %s did not end after it was cancelled", qPrintable(target.job->objectName()));
        // One that never started has no result of its own: it failed.
        cutOff.push_back({target.job->Kind(), target.started ? target.job->Report() : TJobResult {}});
        target.job.reset();
        target.started = false;
        // Whatever it still posted is discarded by its serial.
        target.serial = 0;
    }
    return cutOff;
}
