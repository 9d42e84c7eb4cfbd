#pragma once

#include "link/EventNdu.h"

#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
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
};
inline constexpr int JobKindCount = int(TJobKind::RfpStatisticReader) + 1;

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

// A background job: a thread that runs Execute once, is offered every
// received event NDU on the user-interface thread and reports through
// notifications. The host attaches it, starts it and destroys it after it
// ended. Every wait inside a job is bounded and ends when the job is
// cancelled.
class TJob : public QThread
{
    Q_OBJECT

public:
    using PostFunction = std::function<void(int number, int code, int value)>;

    // A cancelled job ends within its current step; this is the bound for
    // joining it.
    static constexpr int JoinTimeoutMs = 10000;

    TJob(TJobKind kind, int notificationNumber, const QString &threadName);
    ~TJob() override;

    TJobKind Kind() const { return m_kind; }
    int NotificationNumber() const { return m_notification; }
    // Execute's return value, once the thread has ended.
    int Result() const { return m_result; }

    // The user-interface thread, for every received event NDU that decoded
    // without error.
    virtual void ReceiveNdu(const TEventNdu &record) = 0;
    // The confirms the job may wait for. Jobs sharing one are run one after
    // the other, so neither takes the other's confirm.
    virtual std::vector<TConfirmPair> AwaitedPairs() const { return {}; }

    // Any thread: ends every wait of the job at once; the job then returns.
    void Cancel();
    bool IsCancelled() const;
    // Waits at most JoinTimeoutMs for the thread to end; true when it has.
    bool Join();

    // The host, before starting the thread.
    void Attach(const TJobConnection &connection, PostFunction post);

protected:
    virtual int Execute() = 0;

    void SendNdu(TEventNduPtr request);
    const TEventMessagesGateway &Gateway() const { return *m_connection.Gateway; }
    // Queues a notification to the user interface.
    void Post(int code, int value = 0);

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
    void run() final;

    const TJobKind m_kind;
    const int m_notification;
    TJobConnection m_connection;
    PostFunction m_post;
    std::atomic<int> m_result {0};
};
