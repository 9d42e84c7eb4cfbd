#pragma once

#include "events/DecodedEvent.h"
#include "link/EventNdu.h"

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QVariant>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcJobs)

// A step of a job failed (no confirm in time, a confirm that decoded with an
// error, or the job was cancelled). Left to propagate out of Execute, it ends
// the job with the failure code of its notification: the abort convention.
class EJobStepFailed : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TEventMessagesGateway;

// How a job ended, as its host relays it once the job is gone: whether its
// body finished, the reason when it did not, and the job's own outcome (a
// value of its class's Outcome type, see JobReports.h).
struct TJobResult
{
    bool Succeeded = false;
    QString Reason;
    QVariant Outcome;
    // Failed because the link went (lost, closed or freed) while it ran or waited.
    bool ConnectionClosed = false;
};

// The job classes, one slot each in the host. Received NDUs are offered to
// the running jobs in this order.
enum class TJobKind : int {
    StartupTest,
    InstallationSummary,
    FlashLoader,
    UserDataBackup,
    RfpConfig,
    AnalogueConfig,
    User,
    SystemConfig,
    PpStatistic,
    RfpWriteConfig,
    RfpStatisticReader,

    // The configuration file: read everything, write what differs.
    ConfigExport,
    ConfigApply,
};
inline constexpr int JobKindCount = int(TJobKind::ConfigApply) + 1;

// An (event, sub-event) pair of a confirm.
struct TConfirmPair
{
    std::uint8_t Event = 0;
    std::uint8_t SubEvent = 0;
    bool operator==(const TConfirmPair &) const = default;
};

// What a job uses of the connection: a way to send a request (the link's
// SendNdu, which accepts calls from any thread) and the dispatcher whose
// DecodeNdu is safe from any thread.
struct TJobConnection
{
    std::function<void(TEventNduPtr)> SendNdu;
    const TEventMessagesGateway *Gateway = nullptr;
};

// A background job: a thread of its own that runs Execute once, is offered every
// received event NDU on the user-interface thread and reports through
// notifications. The host attaches it, starts it and destroys it after it
// ended. Every wait inside a job is bounded and ends when the job is
// cancelled.
class TJob : public QObject
{
    Q_OBJECT

public:
    // A cancelled job ends within its current step; this is the bound for
    // joining it.
    static constexpr int JoinTimeoutMs = 10000;
    // The system keeps 15 characters of a thread's name.
    static constexpr int MaxThreadNameLength = 15;

    TJob(TJobKind kind, int notificationNumber, const QString &threadName);
    ~TJob() override;

    TJobKind Kind() const { return m_kind; }
    int NotificationNumber() const { return m_notification; }
    // Execute's return value, once the thread has ended.
    int Result() const { return m_result; }
    // Why the job ended with the failure code when its body did not finish
    // (a failed step, a request or conversion error, no memory); empty
    // otherwise. Set before that notification is posted.
    QString FailureReason() const;
    // Once the thread has ended.
    TJobResult Report() const;
    // The oldest progress value not taken yet (invalid when none): one for
    // every progressed signal.
    QVariant TakeProgress();

    // The user-interface thread, for every received event that decoded
    // without error (or belongs to a family without a decoder for it yet).
    // The record is shared: a job keeps the pointer, never a copy of bytes.
    virtual void ReceiveEvent(const TSharedEvent &event) = 0;
    // The confirms the job may wait for. Jobs sharing one are run one after
    // the other, so neither takes the other's confirm.
    virtual std::vector<TConfirmPair> AwaitedPairs() const { return {}; }

    // Any thread: ends every wait of the job at once; the job then returns.
    void Cancel();
    bool IsCancelled() const;

    // The host: attaches the connection, then starts the thread once.
    void Attach(const TJobConnection &connection);
    void Start();
    // Waits at most JoinTimeoutMs for the thread to end and joins it; true
    // when it has ended (or never started).
    bool Join();

signals:
    // Emitted on the job thread; the host takes it through a queued
    // connection, so notifications arrive in the order they were posted.
    void posted(int number, int code, int value);
    // Emitted on the job thread, in order with the notifications, once per
    // value of the class's Progress type queued for TakeProgress.
    void progressed();
    // Emitted on the job thread after its last notification.
    void ended();

protected:
    virtual int Execute() = 0;

    // Throws EJobStepFailed when the request cannot be handed on.
    void SendNdu(TEventNduPtr request);
    const TEventMessagesGateway &Gateway() const { return *m_connection.Gateway; }
    // Queues a notification to the user interface.
    void Post(int code, int value = 0);
    // A job class reports values of the types it declares (Progress,
    // Outcome); JobReports.h binds receivers to them by type.
    // The value is handed over under m_lock rather than inside the queued
    // call, whose synchronisation the thread sanitizer cannot see.
    template<class Progress> void ReportProgress(const Progress &progress)
    {
        {
            std::lock_guard lock(m_lock);
            m_progress.push_back(QVariant::fromValue(progress));
        }
        emit progressed();
    }
    template<class Outcome> void SetOutcome(const Outcome &outcome)
    {
        std::lock_guard lock(m_lock);
        m_outcome = QVariant::fromValue(outcome);
    }

    // Guards the state shared with the user-interface thread; m_wake is
    // signalled when it changes or the job is cancelled.
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    // Under m_lock.
    bool m_cancelled = false;

    // Waits under lock until ready() holds, the job is cancelled or the time
    // is up; returns ready()'s last value.
    template<class Ready>
    bool WaitLocked(std::unique_lock<std::mutex> &lock, std::chrono::milliseconds timeout, Ready ready)
    {
        m_wake.wait_for(lock, timeout, [&] { return m_cancelled || ready(); });
        return ready();
    }

private:
    void run();

    const TJobKind m_kind;
    const int m_notification;
    TJobConnection m_connection;
    std::atomic<int> m_result {0};
    // Posts the failure code with its reason: every way out of Execute but a
    // return ends with a final notification.
    void fail(const QString &reason);

    // Under m_lock.
    QString m_failureReason;
    QVariant m_outcome;
    std::deque<QVariant> m_progress;
    // A std::thread rather than a QThread: its join is visible to the thread
    // sanitizer, and nothing of Qt touches the job after the join.
    std::thread m_thread;
    // Under m_lock: the thread function has returned from everything.
    bool m_finished = false;
};
