#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Base fixture for tests that need sockets, timers or queued calls: it owns
// the application object and pumps its events while waiting.
class EventLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "halvo-test";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QCoreApplication>(argc, argv);
    }

    void TearDown() override { m_app.reset(); }

    // Processes events until the condition holds or the time is up; returns
    // the condition's last value.
    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 5000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        // Wakes the blocking event wait so the deadline is seen.
        QTimer tick;
        tick.start(10);
        while (!condition()) {
            if (deadline.hasExpired())
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    // Processes events for a while, for checks that something does not happen.
    static void pump(int milliseconds)
    {
        waitFor([] { return false; }, milliseconds);
    }

private:
    std::unique_ptr<QCoreApplication> m_app;
};
