#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

// Ends the process when shutting down takes too long. It waits on a thread of
// its own, so it fires even when the user-interface thread hangs.
class TShutdownGuard
{
public:
    using TAction = std::function<void()>;

    // Exit code of a process the guard ended (as timeout(1) uses).
    static constexpr int ExitCode = 124;

    // The action runs on the guard's thread; by default it ends the process
    // at once, without clean-up (no destructors, no flushing).
    explicit TShutdownGuard(TAction action = &TerminateNow);
    ~TShutdownGuard();

    TShutdownGuard(const TShutdownGuard &) = delete;
    TShutdownGuard &operator=(const TShutdownGuard &) = delete;

    // Starts a full period again, also when armed already.
    void Arm(std::chrono::milliseconds period);
    void Disarm();
    bool IsArmed() const;

    [[noreturn]] static void TerminateNow();

private:
    void Run();

    const TAction m_action;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    bool m_stopping = false;
    std::thread m_thread; // started on the first Arm
};
