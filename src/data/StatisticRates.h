#pragma once

#include <cstdint>

namespace StatisticRates {

// part / whole x 100, and 0 when whole is 0. Callers add their counters in
// 64 bits, so sums of 32-bit counters never wrap to a small or zero divisor.
inline double Percent(std::uint64_t part, std::uint64_t whole)
{
    return whole == 0 ? 0.0 : double(part) / double(whole) * 100.0;
}

} // namespace StatisticRates
