#pragma once

#include "WaitFor.h"
#include "session/ConnectionPort.h"
#include "session/ServerSession.h"

#include <functional>
#include <optional>

// Opens port and waits for its report; false when it did not open. opened
// runs inside the report, as the connection controller's next step does,
// so nothing the port receives right after opening goes past it. A port
// that has not reported in time has its open abandoned.
inline bool openPort(TConnectionPort &port, const std::function<void()> &opened = {},
                     int timeoutMs = DefaultWaitMs)
{
    std::optional<bool> outcome;
    port.OnOpened = [&outcome, &opened](bool ok) {
        outcome = ok;
        if (ok && opened)
            opened();
    };
    port.Open();
    const bool reported = waitFor([&outcome] { return outcome.has_value(); }, timeoutMs);
    port.OnOpened = nullptr;
    if (!reported)
        port.CancelOpen();
    return reported && *outcome;
}

// Opens port and carries it on session as the connection controller does:
// attached, control lines raised, link built. The caller keeps the port
// until the session has let go of it.
inline bool openOnSession(TServerSession &session, TConnectionPort &port, int timeoutMs = DefaultWaitMs)
{
    return openPort(
        port,
        [&session, &port] {
            session.AttachPort(&port);
            session.SetControlLines(true);
            session.BuildLink();
        },
        timeoutMs);
}
