#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QTimer>

#include <functional>

// The one wait of the tests: processes events (and deferred deletes, which a
// plain processEvents leaves pending) until the condition holds or the time
// is up; returns the condition's last value. The bound only keeps a broken
// test from hanging; no test measures speed with it.
inline constexpr int DefaultWaitMs = 5000;

inline bool waitFor(const std::function<bool()> &condition, int timeoutMs = DefaultWaitMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // Wakes the blocking event wait so the deadline is seen.
    QTimer tick;
    tick.start(10);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// Processes events for a while, for checks that something does not happen.
inline void pump(int milliseconds)
{
    waitFor([] { return false; }, milliseconds);
}
