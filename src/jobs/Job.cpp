#include "jobs/Job.h"

#include "jobs/JobNotification.h"

#include <new>

#include <pthread.h>

Q_LOGGING_CATEGORY(lcJobs, "halvo.jobs")

TJob::TJob(TJobKind kind, int notificationNumber, const QString &threadName)
    : m_kind(kind), m_notification(notificationNumber)
{
    setObjectName(threadName);
}

TJob::~TJob()
{
    // The host joins a job before destroying it; this only covers a job that
    // was never started or is destroyed by a test.
    Cancel();
    if (!Join())
        qFatal("Job %s did not end after it was cancelled", qPrintable(objectName()));
}

void TJob::Start()
{
    if (m_thread.joinable())
        return;
    m_thread = std::thread([this] { run(); });
}

bool TJob::Join()
{
    if (!m_thread.joinable())
        return true;
    {
        std::unique_lock lock(m_lock);
        if (!m_wake.wait_for(lock, std::chrono::milliseconds(JoinTimeoutMs), [this] { return m_finished; }))
            return false;
    }
    // The thread only returns after setting the flag.
    m_thread.join();
    return true;
}

void TJob::Cancel()
{
    {
        std::lock_guard lock(m_lock);
        m_cancelled = true;
    }
    m_wake.notify_all();
}

bool TJob::IsCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

void TJob::Attach(const TJobConnection &connection)
{
    m_connection = connection;
}

void TJob::SendNdu(TEventNduPtr request)
{
    if (IsCancelled())
        return;
    // A request that cannot go out fails its step at once rather than after
    // the wait for a confirm that cannot come.
    try {
        m_connection.SendNdu(std::move(request));
    } catch (const std::exception &error) {
        qCWarning(lcJobs) << objectName() << "send failed:" << error.what();
        throw EJobStepFailed(std::string("send failed: ") + error.what());
    }
}

void TJob::Post(int code, int value)
{
    emit posted(m_notification, code, value);
}

QString TJob::FailureReason() const
{
    std::lock_guard lock(m_lock);
    return m_failureReason;
}

QVariant TJob::TakeProgress()
{
    std::lock_guard lock(m_lock);
    if (m_progress.empty())
        return {};
    QVariant progress = std::move(m_progress.front());
    m_progress.pop_front();
    return progress;
}

TJobResult TJob::Report() const
{
    std::lock_guard lock(m_lock);
    return TJobResult {m_failureReason.isEmpty(), m_failureReason, m_outcome};
}

void TJob::fail(const QString &reason)
{
    {
        std::lock_guard lock(m_lock);
        m_failureReason = reason;
    }
    // A window waits for the final notification: it must come even when
    // this one cannot say more than the code.
    try {
        Post(JobNotification::Failure);
    } catch (...) {
        qCCritical(lcJobs) << objectName() << "could not post its failure";
    }
}

void TJob::run()
{
    // Debuggers and the system's process tools show the job's name.
    pthread_setname_np(pthread_self(), objectName().left(MaxThreadNameLength).toLocal8Bit().constData());
    try {
        m_result = Execute();
    } catch (const EJobStepFailed &failure) {
        qCInfo(lcJobs) << objectName() << "failed:" << failure.what();
        m_result = 0;
        fail(QString::fromLocal8Bit(failure.what()));
    } catch (const std::bad_alloc &) {
        qCWarning(lcJobs) << objectName() << "ran out of memory";
        m_result = -1;
        fail(QStringLiteral("out of memory"));
    } catch (const std::exception &error) {
        qCWarning(lcJobs) << objectName() << "ended by an error:" << error.what();
        m_result = -1;
        fail(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        qCWarning(lcJobs) << objectName() << "ended by an unknown error";
        m_result = -1;
        fail(QStringLiteral("unknown error"));
    }
    emit ended();
    {
        std::lock_guard lock(m_lock);
        m_finished = true;
    }
    m_wake.notify_all();
}
