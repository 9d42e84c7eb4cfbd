/*
 * Implements the Control family's login gate. On each connection the server sends a password
 * indication, either at once or after the prompt delay, and then checks EnterPassWordReq against
 * the stored password with a limited number of tries. Until the password is accepted, the request
 * gate refuses every other request, and requests that no handler takes get CfmOnUnKnownRequest
 * through the fallback. The login state is cleared on disconnect and restart, and by a relogin
 * that can be scheduled once after the first accepted password.
 */
#include "ControlHandlers.h"

#include "SimServer.h"

namespace {

// Compares without an early exit, so the time taken does not tell how many
// leading characters were right.
bool SamePassword(const QByteArray &given, const QByteArray &expected)
{
    // An empty expected password accepts only an empty given one, and returning here avoids a
    // modulo by zero in the loop.
    if (expected.isEmpty())
        return given.isEmpty();
    // Folding in the XOR of the sizes makes any length mismatch fail. The modulo keeps reads
    // inside expected when given is longer: a 7-character try against a 5-character password
    // compares indexes 0 to 4, then 0 and 1.
    unsigned difference = unsigned(given.size() ^ expected.size());
    for (qsizetype i = 0; i < given.size(); ++i)
        difference |= unsigned(std::uint8_t(given[i]) ^ std::uint8_t(expected[i % expected.size()]));
    return difference == 0;
}

} // namespace

ControlHandlers::ControlHandlers(SimServer &server, const QByteArray &password, int tryLimit)
    : QObject(&server), m_server(server), m_password(password), m_tryLimit(tryLimit)
{
    server.addSecretRequest(Event, EnterPassWordReq);
    server.addHandler(Event, EnterPassWordReq,
                      [this](SimServer &, const QByteArray &ndu) { checkPassword(ndu); });
    server.setFallbackHandler(
        [this](SimServer &, const QByteArray &ndu) { refuse(CfmOnUnKnownRequest, ndu); });
    server.setRequestGate([this](SimServer &, const QByteArray &ndu) { return refuseBeforeLogin(ndu); });
    m_promptDelay.setSingleShot(true);
    m_promptDelay.setInterval(0);
    connect(&m_promptDelay, &QTimer::timeout, this, &ControlHandlers::askForPassword);
    // With the interval at 0, as set above, the prompt goes out inside the connected signal. With
    // a positive delay, the single-shot timer sends it later, and meanwhile m_loggedIn stays
    // false, so the gate refuses whatever arrives first.
    connect(&server, &SimServer::connected, this, [this] {
        if (m_promptDelay.interval() > 0)
            m_promptDelay.start();
        else
            askForPassword();
    });
    // The next client, or the restarted server, asks for the password anew.
    connect(&server, &SimServer::disconnected, this, [this] {
        // Stopping the timer keeps a prompt meant for the old connection from going out after it
        // is gone.
        m_promptDelay.stop();
        m_loggedIn = false;
    });
    connect(&server, &SimServer::restarting, this, [this] { m_loggedIn = false; });
    connect(&server, &SimServer::reloggingIn, this, &ControlHandlers::askForPassword);
}

void ControlHandlers::askForPassword()
{
    constexpr std::uint8_t SystemOptionsEvent = 0x24;
    constexpr std::uint8_t DateAndTimeReadCfm = 0x2E;
    // Every prompt starts a new login with the full number of tries, so a relogin or a new
    // connection unlocks a server that used up all its tries.
    m_loggedIn = false;
    m_failedTries = 0;
    // With stale confirms on, the order on the line is: accepted EnterPassWordCfm, then the
    // password indication, then the DateAndTimeReadCfm carrying StaleDateTime with a closing 0
    // byte.
    if (m_staleConfirms)
        m_server.send(SimServer::makeNdu(Event, EnterPassWordCfm, QByteArray(1, char(Accepted))));
    m_server.send(SimServer::makeNdu(Event, EnterPassWordInd));
    if (m_staleConfirms) {
        m_server.send(
            SimServer::makeNdu(SystemOptionsEvent, DateAndTimeReadCfm, QByteArray(StaleDateTime) + '\0'));
    }
}

void ControlHandlers::checkPassword(const QByteArray &ndu)
{
    // The password runs to its 0 byte, or to the end of a request cut short.
    const QByteArray data = SimServer::dataOf(ndu);
    // A request whose data has no 0 byte takes the whole data as the password.
    const qsizetype nul = data.indexOf('\0');
    const QByteArray given = nul < 0 ? data : data.left(nul);

    // Once m_failedTries has reached the limit, every further try gets AllTriesUsed without any
    // comparison. With a limit of 3, the first two wrong passwords get NotAccepted, the third gets
    // AllTriesUsed, and so does anything after it, even the right password.
    Status status = AllTriesUsed;
    if (m_failedTries < m_tryLimit) {
        m_loggedIn = SamePassword(given, m_password);
        if (m_loggedIn)
            status = Accepted;
        else
            status = ++m_failedTries < m_tryLimit ? NotAccepted : AllTriesUsed;
    }
    m_server.send(SimServer::makeNdu(Event, EnterPassWordCfm, QByteArray(1, char(status))));
    // std::exchange sets the delay to -1 as it schedules, so only the first accepted password
    // starts a relogin timer.
    if (m_loggedIn && m_reloginAfterMs >= 0)
        QTimer::singleShot(std::exchange(m_reloginAfterMs, -1), &m_server, &SimServer::relogin);
}

bool ControlHandlers::refuseBeforeLogin(const QByteArray &ndu)
{
    // After all tries are used the login stays pending: the server is locked
    // until the next connection.
    if (m_loggedIn || (std::uint8_t(ndu[0]) == Event && std::uint8_t(ndu[1]) == EnterPassWordReq))
        return false;
    refuse(CfmOnIlLegalRequest, ndu);
    return true;
}

void ControlHandlers::refuse(SubEvent refusal, const QByteArray &ndu)
{
    // The refusal's data is the capability state, the refused request's event and sub-event (0 for
    // a byte the NDU lacks), and a closing 0 byte. For example, before login a request 0x33 0x20
    // is refused with 00 33 20 00.
    QByteArray data;
    data.append(char(m_loggedIn ? LoggedIn : LoginPending));
    data.append(ndu.size() > 0 ? ndu[0] : '\0');
    data.append(ndu.size() > 1 ? ndu[1] : '\0');
    data.append('\0');
    m_server.send(SimServer::makeNdu(Event, refusal, data));
}
