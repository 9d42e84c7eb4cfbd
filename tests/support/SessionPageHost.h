#pragma once

#include "PortOnSession.h"
#include "WaitFor.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"

#include <QStringList>

#include <memory>

// A page host on a real session: received events reach the handlers as in
// the main window, after the jobs were offered them; what the pages show the
// user is kept for the tests.
class SessionPageHost : public TPageHost
{
public:
    SessionPageHost()
    {
        QObject::connect(&session, &TServerSession::eventReceived, &session,
                         [this](const std::shared_ptr<const TDecodedEvent> &event, const QByteArray &) {
                             if (!event->Error)
                                 handlers.Dispatch(*event);
                         });
    }
    // Opens the port on the session and logs in with PASSWORD; true once the
    // login was accepted and the communication test ended.
    bool LogIn(TConnectionPort &port, const QByteArray &password, int timeoutMs)
    {
        QObject::connect(&session, &TServerSession::passwordNeeded, &session,
                         [this, password] { session.SendPassword(password); });
        QObject::connect(&session, &TServerSession::loginResult, &session,
                         [this](TServerSession::LoginOutcome outcome, int) {
                             loggedIn = outcome == TServerSession::LoginOutcome::Accepted;
                         });
        return openOnSession(session, port)
            && waitFor([&] { return loggedIn && !session.IsCommunicationTestRunning(); }, timeoutMs);
    }
    TServerSession &Session() override { return session; }
    TEventHandlers &EventHandlers() override { return handlers; }
    void SendNdu(TEventNduPtr request) override { session.SendNdu(std::move(request)); }
    void ShowStatusMessage(const QString &text, int) override { statusMessages << text; }
    void AddTraceLine(const QString &text) override { traceLines << text; }
    void ShowError(const QString &text) override { errors << text; }

    TServerSession session;
    TEventHandlers handlers {[this](const QString &text) { errors << text; }};
    QStringList statusMessages;
    QStringList traceLines;
    QStringList errors;
    bool loggedIn = false;
};
