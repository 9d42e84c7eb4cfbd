#include "foundation/ShutdownGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace std::chrono_literals;

namespace {

// Counts the guard's firings and tells the thread they ran on.
struct Firings
{
    std::atomic<int> count {0};
    std::promise<std::thread::id> first;

    TShutdownGuard::TAction Action()
    {
        return [this] {
            if (count.fetch_add(1) == 0)
                first.set_value(std::this_thread::get_id());
        };
    }
};

TEST(ShutdownGuardTest, FiresOnItsOwnThreadWhileTheCallerIsBlocked)
{
    Firings firings;
    TShutdownGuard guard(firings.Action());
    auto fired = firings.first.get_future();
    guard.Arm(20ms);
    EXPECT_TRUE(guard.IsArmed());
    // The test thread only blocks here, as a hung user-interface thread would.
    ASSERT_EQ(fired.wait_for(10s), std::future_status::ready);
    EXPECT_NE(fired.get(), std::this_thread::get_id());
    EXPECT_FALSE(guard.IsArmed());
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(firings.count, 1) << "fires once per arming";

    guard.Arm(10ms);
    for (int i = 0; i < 500 && firings.count < 2; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(firings.count, 2) << "armed again after firing";
}

TEST(ShutdownGuardTest, DisarmAndDestructionPreventFiring)
{
    Firings firings;
    {
        TShutdownGuard guard(firings.Action());
        guard.Arm(30ms);
        guard.Disarm();
        EXPECT_FALSE(guard.IsArmed());
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(firings.count, 0);
        guard.Arm(30ms);
    } // destroyed while armed: joins without firing
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(firings.count, 0);
}

TEST(ShutdownGuardTest, ArmingAgainStartsAFullPeriod)
{
    Firings firings;
    TShutdownGuard guard(firings.Action());
    auto fired = firings.first.get_future();
    // A long period shortened: the new deadline counts, not the old one.
    guard.Arm(1h);
    guard.Arm(10ms);
    ASSERT_EQ(fired.wait_for(10s), std::future_status::ready);

    // A short period lengthened before it ends does not fire at the old deadline.
    guard.Arm(100ms);
    guard.Arm(1h);
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(firings.count, 1);
    EXPECT_TRUE(guard.IsArmed());
}

TEST(ShutdownGuardDeathTest, DefaultActionEndsAHungProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TShutdownGuard guard;
            guard.Arm(20ms);
            std::this_thread::sleep_for(1h);
        },
        testing::ExitedWithCode(TShutdownGuard::ExitCode), "took too long");
}

} // namespace
