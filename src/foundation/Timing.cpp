/*
 * Reads a nanosecond counter from the steady clock, splits counter values into days, hours,
 * minutes, seconds and microseconds for time stamps, and waits while keeping the Qt event loop
 * running. Wall-clock stamps add an offset taken once from the local date and time. Later stamps
 * therefore follow the steady clock, not later changes to the system clock.
 */
#include "Timing.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <thread>

namespace Timing {

namespace {

constexpr std::int64_t SecondsPerDay = 86400;

std::int64_t computeClockOffset()
{
    const std::int64_t counter = CounterNow();
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    const std::int64_t f = CounterFrequency();
    // The count includes date.day() whole days, so SplitCounter later yields the day of the month
    // as Days. Subtracting the counter makes any later reading plus the offset land on the same
    // scale.
    const std::int64_t seconds
        = std::int64_t(date.day()) * SecondsPerDay + time.hour() * 3600 + time.minute() * 60 + time.second();
    return seconds * f + time.msec() * f / 1000 - counter;
}

void pumpFor(unsigned milliseconds, Qt::TimerType timerType)
{
    if (milliseconds == 0)
        return;
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    // Coarse timers may fire a little early: run again for what remains.
    const std::int64_t end = CounterNow() + std::int64_t(milliseconds) * 1'000'000;
    for (std::int64_t remaining = end - CounterNow(); remaining > 0; remaining = end - CounterNow()) {
        // Each pass uses a fresh loop and timer; the loop handles other events until the timer
        // quits it.
        QEventLoop loop;
        QTimer timer;
        timer.setTimerType(timerType);
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        // Rounds up to whole milliseconds: 1,500,000 counts left gives a 2 ms timer, not 1 ms.
        timer.start(static_cast<int>((remaining + 999'999) / 1'000'000));
        loop.exec();
    }
}

} // namespace

std::int64_t CounterNow()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t CounterFrequency()
{
    return 1'000'000'000;
}

std::int64_t ClockOffset()
{
    static const std::int64_t offset = computeClockOffset();
    return offset;
}

TTimeStamp SplitCounter(std::int64_t c, std::int64_t f)
{
    TTimeStamp stamp;
    // With f = 1e9, the counts for 90,061.5 seconds split into 1 day, 1 hour, 1 minute, 1 second
    // and 500,000 microseconds.
    const std::int64_t days = c / (f * SecondsPerDay);
    stamp.Days = static_cast<std::uint16_t>(days);
    c -= days * f * SecondsPerDay;
    stamp.Hours = static_cast<std::uint16_t>((c / (f * 3600)) % 24);
    c -= stamp.Hours * f * 3600;
    stamp.Minutes = static_cast<std::uint16_t>((c / (f * 60)) % 60);
    c -= stamp.Minutes * f * 60;
    stamp.Seconds = static_cast<std::uint16_t>((c / f) % 60);
    c -= stamp.Seconds * f;
    stamp.Microseconds = static_cast<std::uint32_t>(((c * 1000000) / f) % 1000000);
    return stamp;
}

TTimeStamp GetTimeStamp(bool wallClock)
{
    return SplitCounter(CounterNow() + (wallClock ? ClockOffset() : 0), CounterFrequency());
}

std::string FormatTimeStamp(const TTimeStamp &stamp)
{
    char text[40];
    // Days are left out; hours 9, minutes 5, seconds 3 and 42 microseconds print as
    // 09:05:03:000042.
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d:%.6d", int(stamp.Hours), int(stamp.Minutes),
                  int(stamp.Seconds), int(stamp.Microseconds));
    return text;
}

std::string TimeStampText(bool wallClock)
{
    return FormatTimeStamp(GetTimeStamp(wallClock));
}

void DelayMs(unsigned milliseconds)
{
    pumpFor(milliseconds, Qt::CoarseTimer);
}

void DelayMsPrecise(unsigned milliseconds)
{
    pumpFor(milliseconds, Qt::PreciseTimer);
}

void WaitMs(unsigned milliseconds)
{
    // The event loop sleeps until input or the timer, handles the input and
    // sleeps again for what remains.
    pumpFor(milliseconds, Qt::CoarseTimer);
}

} // namespace Timing
