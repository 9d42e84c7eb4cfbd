/*
 * Drives one connection as a state machine on timers and port reports. Connect opens a port, and
 * portOpened either hands a modem to the front end (Dialing, answered by DialingFinished) or
 * builds the link and runs the test (Testing, LoggingIn, then Ready or TestFailed). A lost line
 * either ends in Disconnected or retries through nextAttempt with growing pauses. Closing runs
 * through closeLine, one stage after another: the link is freed, queued writes go out, a modem may
 * hang up, the lines drop, then the port. One pending step, held in m_nextStep, carries every
 * timed stage, and stopStep cancels it.
 */
#include "ConnectionController.h"
#include "ConnectionPort.h"
#include "SerialConnectionPort.h"
#include "TelnetConnectionPort.h"
#include "foundation/Translation.h"
#include "jobs/StartupTest.h"
#include <algorithm>

// The default factory is MakePort with no device path, and hang-up commands go out through the
// session.
TConnectionController::TConnectionController(QObject *parent)
    : QObject(parent),
      m_portFactory([](const TConnectionData &connection) { return MakePort(connection); }),
      m_hangUp([this](const QByteArray &bytes) { m_session.SendBytes(bytes); })
{
    m_hangUp.SetTimings(m_closeTiming.ModemHangUp);
    connect(&m_hangUp, &TModemHangUp::sent, this, &TConnectionController::modemCommandSent);
    // The continuation is taken out before it runs, so it fires at most once, and one that
    // dropPort has cleared is never run.
    connect(&m_hangUp, &TModemHangUp::finished, this, [this](TModemHangUp::Outcome outcome) {
        emit modemHangUpFinished(outcome);
        if (const auto done = std::exchange(m_afterHangUp, nullptr))
            done();
    });
    m_stateText = defaultText(m_state);
    m_stepTimer.setSingleShot(true);
    // The step is taken out before it runs, so a step that schedules the next one through after is
    // not cleared afterwards.
    connect(&m_stepTimer, &QTimer::timeout, this, [this] {
        if (const auto step = std::exchange(m_nextStep, nullptr))
            step();
    });
    // Only Testing moves to LoggingIn, but the signal is relayed in every state.
    connect(&m_session, &TServerSession::passwordNeeded, this, [this] {
        if (m_state == State::Testing)
            setState(State::LoggingIn);
        emit passwordNeeded();
    });
    connect(&m_session, &TServerSession::loginResult, this,
            [this](TServerSession::LoginOutcome outcome, int status) {
                // The test asks again at once, now that the server answers.
                if (outcome == TServerSession::LoginOutcome::Accepted && m_state == State::LoggingIn)
                    setState(State::Testing);
                emit loginResult(outcome, status);
            });
    // A test that gets an answer resets the attempt count, so a later loss starts again with the
    // full reconnect budget.
    connect(&m_session, &TServerSession::communicationTestEnded, this, [this](int status) {
        if (status == TStartupTest::Answered) {
            m_attempt = 0;
            setState(State::Ready);
        } else {
            setState(State::TestFailed);
        }
        emit communicationTestEnded(status);
    });
    connect(&m_session, &TServerSession::connectionLost, this, [this] { lineLost(LineLoss::Dropped); });
    connect(&m_session, &TServerSession::serverSilent, this, [this] {
        qCInfo(lcSession) << "the line is silent; taking it for dead";
        lineLost(LineLoss::Silent);
    });
    // The front end sees the bytes only while it is dialing; the hang-up gets every byte, because
    // it reads the modem's answers from them.
    connect(&m_session, &TServerSession::bytesReceived, this, [this](const QByteArray &bytes) {
        if (m_state == State::Dialing)
            emit modemBytesReceived(bytes);
        m_hangUp.InputBytes(bytes);
    });
}

// The continuation is cleared before the hang-up is cancelled, so no closing stage runs from here;
// the dropped port is freed now instead of by the queued reset.
TConnectionController::~TConnectionController()
{
    m_afterHangUp = nullptr;
    m_hangUp.Cancel();
    stopStep();
    dropPort();
    m_droppedPort.reset();
}

std::unique_ptr<TConnectionPort> TConnectionController::MakePort(const TConnectionData &connection,
                                                                 const QString &devicePath)
{
    // Cable and modem both use a serial port; the flag tells the port whether a modem sits in
    // front. Offline gives no port, which openPort reports as a failure.
    switch (connection.ConnectionType) {
    case ConnectionType::NullModemCable:
    case ConnectionType::Modem:
        return std::make_unique<TSerialConnectionPort>(
            connection.ComPort, connection.ConnectionType == ConnectionType::Modem, devicePath);
    case ConnectionType::Telnet:
        return std::make_unique<TTelnetConnectionPort>(connection.IpAddress, connection.TcpPort);
    case ConnectionType::Offline:
        break;
    }
    return nullptr;
}

void TConnectionController::SetCloseTiming(const CloseTiming &timing)
{
    m_closeTiming = timing;
    // The new timings apply to the next hang-up and to CloseBoundMs.
    m_hangUp.SetTimings(timing.ModemHangUp);
}

void TConnectionController::Connect(const TConnectionData &connection)
{
    // Whatever was open is dropped at once, with no hang-up and no closing waits.
    stopStep();
    dropPort();
    m_connection = connection;
    m_attempt = 0;
    if (connection.ConnectionType == ConnectionType::Offline) {
        setState(State::Offline);
        return;
    }
    // False here means the factory made no port; a port that fails to open reports that later
    // through portOpened.
    if (!openPort()) {
        failConnect(ConnectFailure::NotAvailable, Tr("Connection not available"));
        return;
    }
    // Last, as in every step: a receiver may cancel at once.
    setState(State::Connecting);
}

void TConnectionController::Cancel()
{
    switch (m_state) {
    case State::Connecting:
    case State::Reconnecting: {
        // The state is read before anything changes, only to choose the message.
        const bool reconnecting = m_state == State::Reconnecting;
        stopStep();
        dropPort();
        m_attempt = 0;
        setState(State::Disconnected,
                 reconnecting ? Tr("Reconnecting stopped.") : Tr("Connecting cancelled."));
        return;
    }
    case State::Disconnected:
    case State::Offline:
    case State::Closing:
        return;
    case State::Dialing:
    case State::Testing:
    case State::LoggingIn:
    case State::Ready:
    case State::TestFailed:
        Disconnect();
        return;
    }
}

void TConnectionController::Disconnect()
{
    switch (m_state) {
    case State::Connecting:
    case State::Reconnecting:
        Cancel();
        return;
    case State::Disconnected:
    case State::Closing:
        return;
    case State::Offline:
        setState(State::Disconnected);
        return;
    case State::Dialing:
    case State::Testing:
    case State::LoggingIn:
    case State::Ready:
    case State::TestFailed:
        break;
    }
    // A modem call is up once the dialer said so.
    const bool hangUp = m_state != State::Dialing;
    m_attempt = 0;
    // closeLine only schedules its stages; Disconnected comes from its last stage, after Closing
    // has been set here.
    closeLine(hangUp, [this] { setState(State::Disconnected); });
    setState(State::Closing);
}

void TConnectionController::SendPassword(const QByteArray &password)
{
    m_session.SendPassword(password);
}

void TConnectionController::SendModemBytes(const QByteArray &bytes)
{
    if (m_state == State::Dialing)
        m_session.SendBytes(bytes);
}

void TConnectionController::DialingFinished(bool connected)
{
    // A late answer after a cancel or a disconnect is ignored.
    if (m_state != State::Dialing)
        return;
    if (connected) {
        startLink();
        return;
    }
    // A nonzero attempt means this dial was a reconnect.
    if (m_attempt > 0) {
        // A redial while reconnecting that fails counts as a failed attempt.
        dropPort();
        nextAttempt();
        return;
    }
    // The dialer hangs up what it dialed itself.
    closeLine(false, [this] { failConnect(ConnectFailure::NotDetected, Tr("Could not detect Halvo")); });
    setState(State::Closing);
}

bool TConnectionController::openPort()
{
    // The record stored by Connect is reused, so every reconnect opens a port of the same kind.
    m_port = m_portFactory(m_connection);
    if (!m_port)
        return false;
    m_port->OnOpened = [this](bool opened) { portOpened(opened); };
    m_port->Open();
    return true;
}

void TConnectionController::portOpened(bool opened)
{
    // The handler is cleared first, so a second report from this port does nothing.
    m_port->OnOpened = nullptr;
    if (!opened) {
        // The reason must be read before dropPort, which moves the port out of m_port.
        const QString reason = m_port->OpenFailure();
        dropPort();
        if (m_attempt > 0)
            nextAttempt();
        else
            failConnect(ConnectFailure::NotAvailable, Tr("Connection not available"), reason);
        return;
    }
    m_session.AttachPort(m_port.get());
    m_session.SetControlLines(true);
    if (m_port->NeedsDialing()) {
        // The modem's answers go to the dialer, not to a link.
        m_session.SetReceiveDiverted(true);
        setState(State::Dialing);
        // A receiver of stateChanged may already have cancelled, so the dialer is asked only while
        // the state is still Dialing.
        if (m_state == State::Dialing)
            emit dialingNeeded(m_connection);
        return;
    }
    startLink();
}

void TConnectionController::startLink()
{
    // Diversion ends here, so received bytes reach the link instead of the dialer.
    m_session.SetReceiveDiverted(false);
    m_session.BuildLink();
    m_session.StartCommunicationTest();
    setState(State::Testing);
}

// A dropped line or a silent one (the watchdog).
void TConnectionController::lineLost(LineLoss loss)
{
    // A loss while redialing during a reconnect counts as a loss; any other loss outside a built
    // link (for example while Closing) is ignored.
    const bool reconnectingLine = m_attempt > 0 && m_state == State::Dialing;
    if (!linkUp() && !reconnectingLine)
        return;
    dropPort();
    if (!m_reconnect.Enabled) {
        setState(State::Disconnected,
                 loss == LineLoss::Silent ? Tr("Connection lost: the server does not answer.")
                                          : Tr("Connection lost."));
        emit connectionLost(loss);
        return;
    }
    nextAttempt();
}

void TConnectionController::nextAttempt()
{
    ++m_attempt;
    // With the default policy: attempt 1 waits 2000 ms, 2 waits 4000, 3 waits 8000, 4 waits 16000,
    // and 5 waits 32000, capped to 30000; attempt 6 exceeds 5 and ends in Disconnected.
    if (m_attempt > m_reconnect.Attempts) {
        m_attempt = 0;
        setState(State::Disconnected, Tr("Could not reconnect telnet!"));
        emit reconnectFailed();
        return;
    }
    // Doubling, with the shift bounded so it cannot overflow.
    const int doublings = std::min(m_attempt - 1, 16);
    const qint64 pause
        = std::min<qint64>(qint64(m_reconnect.FirstPauseMs) << doublings, m_reconnect.MaxPauseMs);
    after(int(pause), [this] {
        // With no port, the next attempt is scheduled with its own longer pause.
        if (!openPort())
            nextAttempt();
    });
    setState(State::Reconnecting);
}

// Link and jobs first (the hang-up must not go out between frames), then
// the modem, the lines and the port, each with its wait.
void TConnectionController::closeLine(bool hangUp, std::function<void()> done)
{
    stopStep();
    m_session.FreeLink();
    m_session.SetReceiveDiverted(false);
    // Whether the port has control lines is read before the port is dropped; without them both
    // closing waits are 0.
    const bool lines = m_port && m_port->HasControlLines();
    const auto closePort = [this, lines, done] {
        dropPort();
        after(lines ? m_closeTiming.PortFreeWaitMs : 0, done);
    };
    const auto lowerLines = [this, lines, closePort] {
        m_session.SetControlLines(false);
        after(lines ? m_closeTiming.LinesDownWaitMs : 0, closePort);
    };
    // The hang-up runs only when it was asked for and an open dialing port is still there.
    const bool modem = hangUp && m_port && m_port->IsOpen() && m_port->NeedsDialing();
    // The stages run in this order: queued writes, then the hang-up if any, then the lines drop
    // and LinesDownWaitMs passes (500 ms by default), then the port is dropped and PortFreeWaitMs
    // passes (250 ms), then done runs.
    afterQueuedWrites([this, modem, lowerLines] {
        if (!modem) {
            lowerLines();
            return;
        }
        hangUpModem(lowerLines);
    });
}

// The one place the modem is hung up: before the lines drop and the port
// closes. Its steps run on timers, so nothing else may go out meanwhile:
// the link is gone already.
void TConnectionController::hangUpModem(std::function<void()> done)
{
    qCInfo(lcSession) << "hanging up the modem";
    // The finished handler in the constructor runs this continuation.
    m_afterHangUp = std::move(done);
    emit modemHangUpStarted();
    m_hangUp.Start();
}

void TConnectionController::dropPort()
{
    // Nothing can carry a hang-up any more.
    m_afterHangUp = nullptr;
    // Cancelling the hang-up after its continuation is cleared means a hang-up cut short continues
    // nothing.
    m_hangUp.Cancel();
    m_session.DetachPort();
    m_session.SetReceiveDiverted(false);
    if (!m_port)
        return;
    m_port->OnOpened = nullptr;
    m_port->CancelOpen();
    m_port->Close();
    // This may run inside the port's own report.
    m_droppedPort = std::move(m_port);
    QMetaObject::invokeMethod(
        this, [this] { m_droppedPort.reset(); }, Qt::QueuedConnection);
}

void TConnectionController::after(int milliseconds, std::function<void()> step)
{
    // A new step replaces any step still pending, and a negative delay runs the step at the next
    // timer pass.
    m_nextStep = std::move(step);
    m_stepTimer.start(std::max(milliseconds, 0));
}

// After what is already queued on this thread: the port writes the link
// threads handed over before they were joined.
void TConnectionController::afterQueuedWrites(std::function<void()> step)
{
    // The timer is stopped so that a timed step cannot run ahead of this queued one.
    m_stepTimer.stop();
    m_nextStep = std::move(step);
    QMetaObject::invokeMethod(
        this,
        [this, serial = ++m_stepSerial] {
            // stopStep or a later afterQueuedWrites raises the serial, so a stale invocation does
            // nothing.
            if (serial != m_stepSerial)
                return;
            if (const auto next = std::exchange(m_nextStep, nullptr))
                next();
        },
        Qt::QueuedConnection);
}

void TConnectionController::stopStep()
{
    m_stepTimer.stop();
    m_nextStep = nullptr;
    // The serial is raised so that a queued invocation from afterQueuedWrites is cancelled too.
    ++m_stepSerial;
}

void TConnectionController::failConnect(ConnectFailure failure, const QString &text, const QString &reason)
{
    dropPort();
    setState(State::Disconnected, text);
    // The signal follows the state change and carries the port's reason, or an empty string.
    emit connectFailed(failure, reason);
}

bool TConnectionController::linkUp() const
{
    switch (m_state) {
    case State::Testing:
    case State::LoggingIn:
    case State::Ready:
    case State::TestFailed:
        return true;
    default:
        return false;
    }
}

void TConnectionController::setState(State state, const QString &text)
{
    const QString shown = text.isEmpty() ? defaultText(state) : text;
    const int attempt = state == State::Reconnecting ? m_attempt : 0;
    // The text of Reconnecting carries the attempt.
    if (state == m_state && shown == m_stateText)
        return;
    m_state = state;
    m_stateText = shown;
    qCInfo(lcSession) << "connection" << state << attempt << shown;
    emit stateChanged(state, attempt, shown);
}

QString TConnectionController::defaultText(State state) const
{
    switch (state) {
    case State::Disconnected:
        return Tr("Disconnected");
    case State::Connecting:
        // The text uses m_connection, which Connect stores before it sets this state.
        return Tr("Connecting to %1...").arg(TServerSession::Description(m_connection));
    case State::Dialing:
        return Tr("Dialing the modem...");
    case State::Testing:
        return Tr("Detecting Halvo...");
    case State::LoggingIn:
        return Tr("Password needed!");
    case State::Ready:
        return Tr("Communication test passed.");
    case State::TestFailed:
        return Tr("Communication test error!");
    case State::Reconnecting:
        return Tr("Reconnecting (attempt %1)...").arg(m_attempt);
    case State::Closing:
        return Tr("Disconnecting - Please wait...");
    case State::Offline:
        return Tr("Offline");
    }
    return {};
}
