#pragma once

#include <cstdint>
#include <string>

struct TTimeStamp
{
    std::uint16_t Days = 0;
    std::uint16_t Hours = 0;
    std::uint16_t Minutes = 0;
    std::uint16_t Seconds = 0;
    std::uint32_t Microseconds = 0;
};

namespace Timing {

// The steady high-resolution clock in nanoseconds.
std::int64_t CounterNow();
std::int64_t CounterFrequency();
// Counts to add to CounterNow to get the counts elapsed since midnight before
// the first day of the month. Computed once, on first use.
std::int64_t ClockOffset();

// Splits a counter value; exposed for the time-stamp arithmetic alone.
TTimeStamp SplitCounter(std::int64_t counts, std::int64_t frequency);
TTimeStamp GetTimeStamp(bool wallClock);
std::string FormatTimeStamp(const TTimeStamp &stamp);
std::string TimeStampText(bool wallClock);

// Waits that keep the user-interface thread's event loop running; without an
// application object they simply sleep.
void DelayMs(unsigned milliseconds);
void DelayMsPrecise(unsigned milliseconds);
void WaitMs(unsigned milliseconds);

} // namespace Timing
