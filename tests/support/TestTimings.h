#pragma once

// Shortened timings the tests give the code under test, in one place.
namespace TestTimings {

// A timer that must not fire during a test (keep-alive, watchdog).
inline constexpr int NoTimerMs = 3600 * 1000;
// A job's wait for a confirm that is not meant to come.
inline constexpr int ConfirmTimeoutMs = 200;
// The simulated modem's guard silence around "+++".
inline constexpr int ModemGuardMs = 100;

} // namespace TestTimings
