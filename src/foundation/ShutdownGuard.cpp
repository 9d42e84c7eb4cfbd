/*
 * Runs an action on its own thread once a deadline passes without a Disarm. Arm sets the deadline
 * under the mutex and starts the thread on its first call, and Disarm clears the deadline. Each
 * change notifies m_changed, so Run reads the state again instead of sleeping until an old
 * deadline. The destructor clears the deadline and sets m_stopping under the same lock before
 * joining, so the thread ends rather than firing afterwards.
 */
#include "ShutdownGuard.h"

#include <cstdlib>
#include <unistd.h>

TShutdownGuard::TShutdownGuard(TAction action) : m_action(std::move(action)) { }

TShutdownGuard::~TShutdownGuard()
{
    {
        std::lock_guard lock(m_mutex);
        m_deadline.reset();
        m_stopping = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TShutdownGuard::Arm(std::chrono::milliseconds period)
{
    {
        std::lock_guard lock(m_mutex);
        m_deadline = std::chrono::steady_clock::now() + period;
        if (!m_thread.joinable())
            m_thread = std::thread(&TShutdownGuard::Run, this);
    }
    m_changed.notify_all();
}

void TShutdownGuard::Disarm()
{
    {
        std::lock_guard lock(m_mutex);
        m_deadline.reset();
    }
    m_changed.notify_all();
}

bool TShutdownGuard::IsArmed() const
{
    std::lock_guard lock(m_mutex);
    return m_deadline.has_value();
}

void TShutdownGuard::TerminateNow()
{
    // Only async-signal-safe calls: whatever hangs may hold any lock.
    static constexpr char Message[] = "halvo: shutting down took too long, ending the process\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, Message, sizeof Message - 1);
    std::_Exit(ExitCode);
}

void TShutdownGuard::Run()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        if (!m_deadline) {
            m_changed.wait(lock);
            continue;
        }
        const auto deadline = *m_deadline;
        m_changed.wait_until(lock, deadline);
        // Armed again, disarmed, stopping or woken early: look again.
        if (m_stopping || !m_deadline || std::chrono::steady_clock::now() < *m_deadline)
            continue;
        // Clearing first makes each deadline fire at most once. The lock is released during the
        // action, so Arm, Disarm and IsArmed do not block on it meanwhile.
        m_deadline.reset();
        lock.unlock();
        m_action();
        lock.lock();
    }
}
