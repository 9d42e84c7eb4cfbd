#pragma once

#include "TestTimings.h"
#include "app/MainForm.h"

#include <QTemporaryDir>

// Points the per-user data folder at a temporary one while it lives.
class TempDataHome
{
public:
    TempDataHome()
    {
        m_saved = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", m_dir.path().toLocal8Bit());
    }
    ~TempDataHome()
    {
        if (m_saved.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_saved);
    }
    TempDataHome(const TempDataHome &) = delete;
    TempDataHome &operator=(const TempDataHome &) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_saved;
};

// The simulated modem's guard time in tests (halvo-sim --modem-guard-ms).
inline constexpr int ModemGuardMs = TestTimings::ModemGuardMs;

// Waits short enough for tests.
inline TMainForm::Timings FastTimings()
{
    TMainForm::Timings timings;
    timings.Close.LinesDownWaitMs = 10;
    timings.Close.PortFreeWaitMs = 10;
    // Above the simulated modem's guard time (ModemGuardMs).
    timings.Close.ModemHangUp.GuardMs = 150;
    // A restarted simulator listens again at once; a stopped one never.
    timings.Reconnect.Attempts = 3;
    timings.Reconnect.FirstPauseMs = 50;
    timings.Reconnect.MaxPauseMs = 200;
    timings.ClosingWaitMs = 10;
    return timings;
}
