#include "jobs/Job.h"

#include "jobs/JobNotification.h"

#include <QDeadlineTimer>

Q_LOGGING_CATEGORY(lcJobs, "halvo.jobs")

TJob::TJob(TJobKind kind, int notificationNumber, const QString &threadName)
    : m_kind(kind), m_notification(notificationNumber)
{
    // Qt gives the thread this name, so debuggers show it.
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

bool TJob::Join()
{
    return wait(QDeadlineTimer(JoinTimeoutMs));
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

void TJob::Attach(const TJobConnection &connection, PostFunction post)
{
    m_connection = connection;
    m_post = std::move(post);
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
    if (m_post)
        m_post(m_notification, code, value);
}

void TJob::run()
{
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
}
