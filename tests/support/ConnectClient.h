#pragma once

#include "WaitFor.h"
#include "transport/LanConnImpl.h"

#include <optional>

// Connects conn and waits for the outcome, which comes at the latest after
// its connect time-out; true when connected.
inline bool connectClient(TLanConnImpl &conn, const QString &host, std::uint16_t port)
{
    std::optional<bool> outcome;
    conn.OnConnectDone = [&outcome](TLanConnImpl *, bool connected) { outcome = connected; };
    conn.ConnectAsync(host, port);
    waitFor([&outcome] { return outcome.has_value(); }, TLanConnImpl::ConnectTimeoutMs + DefaultWaitMs);
    conn.OnConnectDone = nullptr;
    if (!outcome)
        conn.CancelConnect();
    return outcome.value_or(false);
}
