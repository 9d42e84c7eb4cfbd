/*
 * Runs one bounded test of a connection record on a private TConnectionController. Start resets
 * the per-test state, arms the single-shot timer and connects. The timer, Cancel and the
 * controller's state, login and lost-line reports all end in finish, and m_running lets only the
 * first outcome through. m_run numbers each test, so queued steps from an earlier test do nothing
 * after a later Start. The line is taken down in a queued step after finished is emitted, and the
 * password is wiped as soon as the test ends.
 */
#include "session/ConnectionTest.h"

#include "foundation/Translation.h"

TConnectionTest::TConnectionTest(QObject *parent) : QObject(parent)
{
    // A lost line is a failed test, not a reason to try again.
    m_controller.SetAutoReconnect(false);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(Outcome::TimedOut); });
    connect(
        &m_controller, &TConnectionController::stateChanged, this,
        [this](TConnectionController::State state, int, const QString &text) { stateChanged(state, text); });
    connect(&m_controller, &TConnectionController::connectFailed, this,
            [this](TConnectionController::ConnectFailure, const QString &reason) {
                // Only records the reason without ending the test; the outcome comes when the
                // state reaches Disconnected, which reports this text. An empty reason falls back
                // to the controller's current state text.
                m_failReason = reason.isEmpty() ? m_controller.StateText() : reason;
            });
    connect(&m_controller, &TConnectionController::passwordNeeded, this, &TConnectionTest::passwordNeeded);
    connect(&m_controller, &TConnectionController::loginResult, this,
            [this](TServerSession::LoginOutcome outcome) {
                // Other login outcomes leave the test running until a later state, the timer or
                // Cancel ends it.
                if (outcome == TServerSession::LoginOutcome::NotAccepted
                    || outcome == TServerSession::LoginOutcome::AllTriesUsed)
                    finish(Outcome::PasswordRefused);
            });
    connect(&m_controller, &TConnectionController::connectionLost, this,
            [this] { finish(Outcome::Failed, Tr("The connection was lost.")); });
}

TConnectionTest::~TConnectionTest() = default;

void TConnectionTest::SetPortFactory(TConnectionController::PortFactory factory)
{
    m_controller.SetPortFactory(std::move(factory));
}

void TConnectionTest::Start(const TConnectionData &connection, const QByteArray &password)
{
    if (m_running)
        return;
    // Rejected before m_running is set, so finished is emitted without starting the timer or the
    // controller, and a following Cancel does nothing.
    if (connection.ConnectionType == ConnectionType::Modem
        || connection.ConnectionType == ConnectionType::Offline) {
        emit finished(Outcome::NotSupported, {});
        return;
    }
    m_running = true;
    // A new run number makes the queued password send and teardown of any earlier test skip
    // themselves.
    ++m_run;
    // Cleared so a reason from an earlier test cannot be reported when this one reaches
    // Disconnected.
    m_failReason.clear();
    m_password = password;
    m_passwordSent = false;
    m_timeout.start(m_timeoutMs);
    m_controller.Connect(connection);
}

void TConnectionTest::passwordNeeded()
{
    // Asked again after the password went out: it was not taken.
    if (m_password.isEmpty() || m_passwordSent) {
        // With no password, the server asking for one ends the test as PasswordNeeded, which
        // OutcomeText counts as passed. A second request after the password went out ends it as
        // PasswordRefused.
        finish(m_passwordSent ? Outcome::PasswordRefused : Outcome::PasswordNeeded);
        return;
    }
    m_passwordSent = true;
    // Out of the link's report that asked for it.
    QMetaObject::invokeMethod(
        this,
        [this, run = m_run] {
            // Sends nothing if the test has finished or another has started since the request, by
            // which time m_password may already be wiped.
            if (m_running && run == m_run)
                m_controller.SendPassword(m_password);
        },
        Qt::QueuedConnection);
}

void TConnectionTest::Cancel()
{
    finish(Outcome::Cancelled);
}

void TConnectionTest::stateChanged(TConnectionController::State state, const QString &text)
{
    using State = TConnectionController::State;
    if (!m_running)
        return;
    // Emitted for every state while running, including the one that ends the test, so the step
    // text arrives before finished.
    emit stepChanged(text);
    switch (state) {
    case State::Ready:
        finish(Outcome::Passed);
        break;
    case State::TestFailed:
        finish(Outcome::Failed, Tr("The server did not answer the communication test."));
        break;
    case State::Disconnected:
        finish(Outcome::Failed, m_failReason);
        break;
    default:
        break;
    }
}

void TConnectionTest::finish(Outcome outcome, const QString &reason)
{
    // Later outcomes are dropped, for example the timer firing after Cancel or a Disconnected
    // state after the lost-line signal.
    if (!m_running)
        return;
    m_running = false;
    m_timeout.stop();
    // The bytes are overwritten with zeros before the buffer is released.
    m_password.fill('\0');
    m_password.clear();
    // The outcome may come from inside the link's report, which must not
    // take the port down under itself; a new test started meanwhile has
    // dropped this line already.
    QMetaObject::invokeMethod(
        this,
        [this, run = m_run] {
            // Skips the teardown if a new test has started: either m_running is true again, or
            // m_run moved on.
            if (m_running || run != m_run)
                return;
            using State = TConnectionController::State;
            const State state = m_controller.CurrentState();
            // A line still being opened is cancelled and an established one disconnected. A line
            // already down or closing is left alone.
            if (state == State::Connecting || state == State::Dialing || state == State::Reconnecting)
                m_controller.Cancel();
            else if (state != State::Disconnected && state != State::Closing)
                m_controller.Disconnect();
        },
        Qt::QueuedConnection);
    // Emitted before the queued teardown runs, so a receiver sees IsRunning false while the line
    // may still be up. A Start made from that receiver moves m_run on, so the teardown skips.
    emit finished(outcome, reason);
}

QString TConnectionTest::OutcomeText(Outcome outcome, const QString &reason)
{
    QString text;
    switch (outcome) {
    case Outcome::Passed:
        text = Tr("Connection test passed: the server answered.");
        break;
    case Outcome::PasswordNeeded:
        text = Tr("Connection test passed: the server answered and asks for the password.");
        break;
    case Outcome::PasswordRefused:
        text = Tr("Connection test failed: the password was not accepted.");
        break;
    case Outcome::Failed:
        text = Tr("Connection test failed.");
        break;
    case Outcome::TimedOut:
        text = Tr("Connection test failed: no answer in time.");
        break;
    case Outcome::Cancelled:
        text = Tr("Connection test cancelled.");
        break;
    case Outcome::NotSupported:
        text = Tr("A modem connection can only be tried by connecting.");
        break;
    }
    // The reason follows after one space, for example "Connection test failed. The connection was
    // lost."
    return reason.isEmpty() ? text : text + QLatin1Char(' ') + reason;
}
