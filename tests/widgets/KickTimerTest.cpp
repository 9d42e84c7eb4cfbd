/*
 * Checks TKickTimer as a retriggerable one-shot timer. Each Kick() calls OnKick and restarts the
 * interval, and OnExpire runs once when a full interval passes without a kick. The fixture counts
 * both callbacks and records how long after the last kick the expiry came. The tests pump events
 * themselves through pump(), since no application event loop runs.
 */
#include "widgets/KickTimer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

namespace {

class KickTimerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // These need static storage because QCoreApplication keeps argc and argv for its whole
        // lifetime. The application is made once for the suite, unless one already exists.
        static int argc = 1;
        static char name[] = "kick-timer-test";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            static QCoreApplication app(argc, argv);
    }

    // Pumps events for the given time, or until the condition holds.
    static bool pump(int milliseconds, const std::function<bool()> &until = {})
    {
        QElapsedTimer clock;
        clock.start();
        // Checks the condition before each short round of events and once more at the end; without
        // a condition it only waits and returns false.
        while (clock.elapsed() < milliseconds) {
            if (until && until())
                return true;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return until && until();
    }

    void SetUp() override
    {
        timer.OnKick = [this](TKickTimer *) { ++kicks; };
        timer.OnExpire = [this](TKickTimer *) {
            ++expiries;
            sinceLastKickAtExpiry = sinceLastKick.elapsed();
        };
    }

    void kick()
    {
        // The clock restarts just before the kick, so the expiry delay is measured from this kick.
        sinceLastKick.start();
        timer.Kick();
    }

    TKickTimer timer;
    int kicks = 0;
    int expiries = 0;
    QElapsedTimer sinceLastKick;
    qint64 sinceLastKickAtExpiry = -1;
};

TEST_F(KickTimerTest, StartsIdleWithOneSecond)
{
    EXPECT_FALSE(timer.Active());
    EXPECT_EQ(timer.Interval(), 1000);
}

TEST_F(KickTimerTest, RepeatedKicksDelayTheExpiryUntilAFullIntervalAfterTheLast)
{
    timer.SetInterval(500);
    // Five kicks 100 ms apart never let the 500 ms interval run out.
    for (int i = 0; i < 5; ++i) {
        kick();
        pump(100);
        EXPECT_TRUE(timer.Active());
    }
    EXPECT_EQ(kicks, 5);
    EXPECT_EQ(expiries, 0);
    ASSERT_TRUE(pump(5000, [&] { return expiries > 0; }));
    EXPECT_FALSE(timer.Active());
    // The expiry came at least a full interval after the last kick, not after the first.
    EXPECT_GE(sinceLastKickAtExpiry, 500);
    pump(700);
    EXPECT_EQ(expiries, 1) << "a kick timer expires once, not periodically";
}

TEST_F(KickTimerTest, KickAfterExpiryStartsANewInterval)
{
    timer.SetInterval(50);
    kick();
    ASSERT_TRUE(pump(5000, [&] { return expiries == 1; }));
    kick();
    // Kick() on the timer's own thread makes it active at once.
    EXPECT_TRUE(timer.Active());
    EXPECT_EQ(kicks, 2);
    ASSERT_TRUE(pump(5000, [&] { return expiries == 2; }));
    EXPECT_FALSE(timer.Active());
}

TEST_F(KickTimerTest, KickFromAnotherThreadRunsOnTheTimersThread)
{
    timer.SetInterval(50);
    bool kickedHere = false;
    timer.OnKick = [&](TKickTimer *) { kickedHere = QThread::currentThread() == timer.thread(); };
    // Kicked from another thread, the timer becomes active only once events are pumped, and OnKick
    // then runs on the timer's thread.
    std::thread other([&] { timer.Kick(); });
    other.join();
    ASSERT_TRUE(pump(5000, [&] { return timer.Active(); }));
    EXPECT_TRUE(kickedHere);
    EXPECT_TRUE(pump(5000, [&] { return !timer.Active(); }));
}

TEST_F(KickTimerTest, ReceiverExceptionsAreDiscarded)
{
    timer.SetInterval(20);
    timer.OnKick = [](TKickTimer *) { throw std::runtime_error("kick receiver"); };
    timer.OnExpire = [&](TKickTimer *) {
        ++expiries;
        throw std::runtime_error("expire receiver");
    };
    // Exceptions from either callback are swallowed, and the timer still starts and stops as
    // usual.
    EXPECT_NO_THROW(timer.Kick());
    EXPECT_TRUE(timer.Active());
    EXPECT_TRUE(pump(5000, [&] { return expiries == 1; }));
    EXPECT_FALSE(timer.Active());
}

TEST_F(KickTimerTest, ExpiresWithoutReceivers)
{
    // Both callbacks may be empty.
    timer.OnKick = nullptr;
    timer.OnExpire = nullptr;
    timer.SetInterval(10);
    timer.Kick();
    EXPECT_TRUE(pump(5000, [&] { return !timer.Active(); }));
}

} // namespace
