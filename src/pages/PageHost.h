#pragma once

#include "link/EventNdu.h"

#include <QString>

class TEventHandlers;
class TServerSession;

// What a page uses of the window that hosts it: the session and its event
// handlers, the one path requests take, and the status and trace lines.
class TPageHost
{
public:
    enum ShowFlags { ToStatusBar = 1, ToTrace = 2, ToBoth = 3 };

    virtual ~TPageHost() = default;

    virtual TServerSession &Session() = 0;
    virtual TEventHandlers &EventHandlers() = 0;
    // Nothing goes out while offline.
    virtual void SendNdu(TEventNduPtr request) = 0;
    virtual void ShowStatusMessage(const QString &text, int flags) = 0;
    virtual void AddTraceLine(const QString &text) = 0;
    // An error box that does not block the caller.
    virtual void ShowError(const QString &text) = 0;
};
