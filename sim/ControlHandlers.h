#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <cstdint>

class SimServer;

// The server's Control family: it asks for the password when a client
// connects, accepts or refuses it with a limited number of tries, refuses
// every other known request with CfmOnIlLegalRequest until the password is
// accepted, and answers every request nobody handles with
// CfmOnUnKnownRequest.
class ControlHandlers : public QObject
{
    Q_OBJECT

public:
    static constexpr std::uint8_t Event = 0x20;
    enum SubEvent : std::uint8_t {
        EnterPassWordCfm = 0x23,
        EnterPassWordInd = 0x24,
        EnterPassWordReq = 0x25,
        CfmOnIlLegalRequest = 0x49,
        CfmOnUnKnownRequest = 0x55,
    };
    enum Status : std::uint8_t { NotAccepted = 0, Accepted = 1, AllTriesUsed = 3 };
    // The capability state the refusals carry: before and after the login.
    enum CapabilityState : std::uint8_t { LoginPending = 0x00, LoggedIn = 0x01 };

    static constexpr int DefaultTryLimit = 3;
    // Used when neither --password nor HALVO_SIM_PASSWORD gives one.
    static constexpr const char *DefaultPassword = "halvo";

    // Registers the handlers on server, which owns this object.
    ControlHandlers(SimServer &server, const QByteArray &password, int tryLimit = DefaultTryLimit);

    bool loggedIn() const { return m_loggedIn; }
    // The password changed by the administrator password request.
    void setPassword(const QByteArray &password) { m_password = password; }
    // Every login starts with confirms left over from an earlier session:
    // an EnterPassWordCfm saying accepted before the password indication,
    // and a DateAndTimeReadCfm of StaleDateTime right after it.
    void setStaleConfirms(bool stale) { m_staleConfirms = stale; }
    static constexpr const char *StaleDateTime = "2000-01-01 00:00:00";
    // Once, this long after the first accepted password, the server asks
    // for it anew (SimServer::relogin); negative: never.
    void setReloginAfter(int milliseconds) { m_reloginAfterMs = milliseconds; }
    // A slow server: it asks for the password this long after a client
    // connects, refusing what comes before.
    void setPromptDelay(int milliseconds) { m_promptDelay.setInterval(milliseconds); }

private:
    void askForPassword();
    void checkPassword(const QByteArray &ndu);
    // The gate of the server: true when it refused the request.
    bool refuseBeforeLogin(const QByteArray &ndu);
    void refuse(SubEvent refusal, const QByteArray &ndu);

    SimServer &m_server;
    QByteArray m_password;
    int m_tryLimit;
    int m_failedTries = 0;
    bool m_loggedIn = false;
    bool m_staleConfirms = false;
    int m_reloginAfterMs = -1;
    QTimer m_promptDelay;
};
