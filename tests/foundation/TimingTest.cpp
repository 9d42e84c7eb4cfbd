/*
 * These tests cover Timing. They check how counter readings split into days, hours, minutes,
 * seconds and microseconds, and how a stamp is formatted. They check that the wall-clock stamp
 * matches the time of day, and that the delay functions keep the Qt event loop running while they
 * wait.
 */
#include "foundation/Timing.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

using namespace Timing;

namespace {

TEST(Timing, FormatTimeStamp)
{
    // The braces list Days, Hours, Minutes, Seconds, Microseconds; the microseconds are padded to
    // six digits.
    EXPECT_EQ(FormatTimeStamp({0, 1, 2, 3, 4}), "01:02:03:000004");
    EXPECT_EQ(FormatTimeStamp({3, 9, 5, 3, 42}), "09:05:03:000042"); // days not shown
    EXPECT_EQ(FormatTimeStamp({0, 23, 59, 59, 999999}), "23:59:59:999999");
}

TEST(Timing, SplitCounter)
{
    struct Case
    {
        std::int64_t counts, frequency;
        TTimeStamp expected;
    };
    // The frequency is counts per second, so a frequency of 10^9 makes each count a nanosecond.
    constexpr std::int64_t ns = 1'000'000'000;
    const Case cases[] = {
        {0, ns, {0, 0, 0, 0, 0}},
        {((1 * 3600 + 2 * 60 + 3) * ns) + 4'000, ns, {0, 1, 2, 3, 4}},
        {(2 * 86400 + 23 * 3600 + 59 * 60 + 59) * ns + 999'999'999, ns, {2, 23, 59, 59, 999999}},
        {(86400 + 61) * 1000 + 5, 1000, {1, 0, 1, 1, 5000}}, // millisecond tick count
    };
    for (const auto &c : cases) {
        const TTimeStamp s = SplitCounter(c.counts, c.frequency);
        EXPECT_EQ(s.Days, c.expected.Days);
        EXPECT_EQ(s.Hours, c.expected.Hours);
        EXPECT_EQ(s.Minutes, c.expected.Minutes);
        EXPECT_EQ(s.Seconds, c.expected.Seconds);
        EXPECT_EQ(s.Microseconds, c.expected.Microseconds);
    }
}

TEST(Timing, WallClockStampShowsTheTimeOfDay)
{
    // Between two readings of the clock, whatever the machine's speed and
    // even across midnight.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-999);
    const TTimeStamp stamp = GetTimeStamp(true);
    const QDateTime after = QDateTime::currentDateTime();
    bool within = false;
    for (const QDate &day : {before.date(), after.date()}) {
        const QDateTime at(day, QTime(stamp.Hours, stamp.Minutes, stamp.Seconds));
        // In wall-clock mode, Days holds the day of the month, and both dates are tried in case
        // midnight passed.
        within = within || (day.day() == stamp.Days && at >= before && at <= after);
    }
    EXPECT_TRUE(within) << FormatTimeStamp(stamp) << " " << qPrintable(before.toString(Qt::ISODateWithMs)) << " "
                        << qPrintable(after.toString(Qt::ISODateWithMs));
}

TEST(Timing, DelayMsProcessesEventsWhileWaiting)
{
    int argc = 1;
    char name[] = "timing";
    char *argv[] = {name, nullptr};
    // A QCoreApplication must exist for the single-shot timers to be delivered.
    QCoreApplication app(argc, argv);
    bool fired = false;
    QTimer::singleShot(10, [&] { fired = true; });
    const std::int64_t start = CounterNow();
    DelayMs(60);
    // CounterNow counts nanoseconds here, and 59 allows for the integer division cutting off part
    // of a millisecond.
    const std::int64_t elapsedMs = (CounterNow() - start) / 1'000'000;
    EXPECT_TRUE(fired);
    EXPECT_GE(elapsedMs, 59);

    fired = false;
    QTimer::singleShot(5, [&] { fired = true; });
    // WaitMs also has to let the 5 ms timer run before it returns.
    WaitMs(30);
    EXPECT_TRUE(fired);
    // These waits are only required to return; a zero wait must not block.
    DelayMsPrecise(1);
    WaitMs(0);
}

} // namespace
