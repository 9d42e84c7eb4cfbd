#pragma once
#include "ServerSession.h"
#include "settings/ConnectionData.h"
#include "transport/ModemHangUp.h"
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class TConnectionPort;

// The one connection policy both front ends follow: opens the port of a
// connection record (serial, modem with a dialing step, Telnet), builds the
// link, relays the login, runs the communication test, reconnects a dropped
// or silent line and takes everything down again. Every step is a QTimer or
// a port report, never a blocking wait, so the thread that owns it (the
// user-interface thread) keeps running and a step in progress can be
// cancelled.
//
// Front ends show stateChanged and answer its questions: passwordNeeded with
// SendPassword, dialingNeeded with DialingFinished (after talking to the
// modem through SendModemBytes and modemBytesReceived). Everything else
// (NDUs, events, jobs, modem lines) comes from Session().
class TConnectionController : public QObject
{
    Q_OBJECT
public:
    enum class State {
        Disconnected,
        Connecting,
        // A modem port is open; the front end dials.
        Dialing,
        // The communication test runs; LoggingIn while the server waits for
        // the password.
        Testing,
        LoggingIn,
        Ready,
        // The link is up but the test ended without an answer (all password
        // tries used); the line stays open.
        TestFailed,
        // Waiting before or running reconnect attempt ReconnectAttempt().
        Reconnecting,
        Closing,
        Offline,
    };
    Q_ENUM(State)
    // Why Connect ended in Disconnected.
    enum class ConnectFailure { NotAvailable = 1, NotDetected = 2 };
    Q_ENUM(ConnectFailure)
    // How a line that was up went away.
    enum class LineLoss { Dropped, Silent };
    Q_ENUM(LineLoss)

    static constexpr int ReconnectAttempts = 5;
    // The pause before attempt n is ReconnectFirstPauseMs * 2^(n-1), at most
    // ReconnectMaxPauseMs: a server that restarts after a flash burn needs a
    // while before it listens again.
    static constexpr int ReconnectFirstPauseMs = 2000;
    static constexpr int ReconnectMaxPauseMs = 30000;
    // Closing a serial line: time for the other end to see the lines drop,
    // and for the device to be released.
    static constexpr int LinesDownWaitMs = 500;
    static constexpr int PortFreeWaitMs = 250;

    struct ReconnectPolicy
    {
        bool Enabled = true;
        int Attempts = ReconnectAttempts;
        int FirstPauseMs = ReconnectFirstPauseMs;
        int MaxPauseMs = ReconnectMaxPauseMs;
    };
    struct CloseTiming
    {
        int LinesDownWaitMs = TConnectionController::LinesDownWaitMs;
        int PortFreeWaitMs = TConnectionController::PortFreeWaitMs;
        // The modem's guard times and answer waits.
        TModemHangUp::Timings ModemHangUp;
    };
    using PortFactory = std::function<std::unique_ptr<TConnectionPort>(const TConnectionData &connection)>;

    explicit TConnectionController(QObject *parent = nullptr);
    // Drops the line at once, without the hang-up and the waits of
    // Disconnect.
    ~TConnectionController() override;

    // The port of a record: serial for cable and modem (devicePath replaces
    // the COM number's device when given), Telnet, none for Offline.
    static std::unique_ptr<TConnectionPort> MakePort(const TConnectionData &connection,
                                                     const QString &devicePath = {});
    // Tests and front ends with their own device choice replace MakePort.
    void SetPortFactory(PortFactory factory) { m_portFactory = std::move(factory); }
    // halvo-cli ends on a lost line rather than reconnecting.
    void SetAutoReconnect(bool enabled) { m_reconnect.Enabled = enabled; }
    void SetReconnectPolicy(const ReconnectPolicy &policy) { m_reconnect = policy; }
    void SetCloseTiming(const CloseTiming &timing);
    // The longest a Disconnect takes: a modem's hang-up and the closing waits.
    int CloseBoundMs() const
    {
        return m_hangUp.TotalBoundMs() + m_closeTiming.LinesDownWaitMs + m_closeTiming.PortFreeWaitMs;
    }

    // Drops whatever is open and connects to the record.
    void Connect(const TConnectionData &connection);
    // Stops connecting, dialing or reconnecting; Disconnected afterwards.
    // Once the link is up it is the same as Disconnect.
    void Cancel();
    // Takes the link and the line down (hanging up a dialed modem first);
    // Closing, then Disconnected.
    void Disconnect();

    // The answer to passwordNeeded.
    void SendPassword(const QByteArray &password);
    // While Dialing: raw bytes to the modem, and the dialer's outcome.
    void SendModemBytes(const QByteArray &bytes);
    void DialingFinished(bool connected);

    State CurrentState() const { return m_state; }
    // The attempt in progress while Reconnecting, else 0.
    int ReconnectAttempt() const { return m_attempt; }
    QString StateText() const { return m_stateText; }
    const TConnectionData &Connection() const { return m_connection; }
    TServerSession &Session() { return m_session; }

signals:
    // Every change of state or reconnect attempt, with a text for the user.
    void stateChanged(TConnectionController::State state, int attempt, const QString &text);
    // reason: what the port knows about it (a missing or busy device), or
    // empty.
    void connectFailed(TConnectionController::ConnectFailure failure, const QString &reason);
    void dialingNeeded(const TConnectionData &connection);
    void modemBytesReceived(const QByteArray &bytes);
    void passwordNeeded();
    void loginResult(TServerSession::LoginOutcome outcome, int status);
    void communicationTestEnded(int status);
    // The line went away and is not reconnected (auto-reconnect off).
    void connectionLost(TConnectionController::LineLoss loss);
    // Closing a dialed modem line: the hang-up starts, each command it sends
    // (as the user may be shown it), and how it ended.
    void modemHangUpStarted();
    void modemCommandSent(const QByteArray &command);
    void modemHangUpFinished(TModemHangUp::Outcome outcome);
    // Every reconnect attempt failed; the controller is Disconnected.
    void reconnectFailed();

private:
    void setState(State state, const QString &text = {});
    QString defaultText(State state) const;
    bool openPort();
    void portOpened(bool opened);
    void startLink();
    void lineLost(LineLoss loss);
    void nextAttempt();
    void closeLine(bool hangUp, std::function<void()> done);
    void hangUpModem(std::function<void()> done);
    void dropPort();
    void after(int milliseconds, std::function<void()> step);
    void afterQueuedWrites(std::function<void()> step);
    void stopStep();
    void failConnect(ConnectFailure failure, const QString &text, const QString &reason = {});
    bool linkUp() const;

    TServerSession m_session;
    TConnectionData m_connection;
    PortFactory m_portFactory;
    std::unique_ptr<TConnectionPort> m_port;
    // The last dropped port, kept until the report it may be making returns.
    std::unique_ptr<TConnectionPort> m_droppedPort;
    ReconnectPolicy m_reconnect;
    CloseTiming m_closeTiming;
    TModemHangUp m_hangUp;
    std::function<void()> m_afterHangUp;
    State m_state = State::Disconnected;
    QString m_stateText;
    int m_attempt = 0;
    // One pending step (a reconnect pause, a closing wait); stopping it
    // cancels the step.
    QTimer m_stepTimer;
    std::function<void()> m_nextStep;
    // Tells a queued step from a later one.
    unsigned m_stepSerial = 0;
};
