#include "jobs/Job.h"

#include "jobs/JobNotification.h"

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
    try {
        m_connection.SendNdu(std::move(request));
    } catch (const std::exception &error) {
        qCWarning(lcJobs) << objectName() << "send failed:" << error.what();
    }
}

void TJob::Post(int code, int value)
{
    emit posted(m_notification, code, value);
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
        Post(JobNotification::Failure);
    } catch (const std::exception &error) {
        qCWarning(lcJobs) << objectName() << "ended by an error:" << error.what();
        m_result = -1;
    }
    emit ended();
    {
        std::lock_guard lock(m_lock);
        m_finished = true;
    }
    m_wake.notify_all();
}
