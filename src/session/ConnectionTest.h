#pragma once

#include "session/ConnectionController.h"
#include "settings/ConnectionData.h"

#include <QObject>
#include <QString>
#include <QTimer>

// Tries a connection record without touching the window's own line: opens
// the port on a controller of its own, runs the communication test and
// takes the line down again. The wait is bounded and can be cancelled; the
// outcome comes once through finished.
class TConnectionTest : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        // The server answered the communication test.
        Passed,
        // The server answered and asks for a password the test was not given:
        // the line works.
        PasswordNeeded,
        // The server refused the password the test was given.
        PasswordRefused,
        // The port did not open, the server did not answer, or the line went.
        Failed,
        TimedOut,
        Cancelled,
        // A modem line needs dialing, which only the window's connect does.
        NotSupported,
    };
    Q_ENUM(Outcome)

    static constexpr int DefaultTimeoutMs = 20000;

    explicit TConnectionTest(QObject *parent = nullptr);
    ~TConnectionTest() override;

    // Tests replace the port the record would open.
    void SetPortFactory(TConnectionController::PortFactory factory);
    void SetTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // Ignored while a test runs. With a password the test logs in when the
    // server asks; the password is sent once and kept nowhere else.
    void Start(const TConnectionData &connection, const QByteArray &password = {});
    void Cancel();
    bool IsRunning() const { return m_running; }
    // The controller's text of the step in progress.
    QString StepText() const { return m_controller.StateText(); }

    static QString OutcomeText(Outcome outcome, const QString &reason = {});

signals:
    void stepChanged(const QString &text);
    // reason: what the port or the controller said, empty when nothing more.
    void finished(TConnectionTest::Outcome outcome, const QString &reason);

private:
    void stateChanged(TConnectionController::State state, const QString &text);
    void passwordNeeded();
    void finish(Outcome outcome, const QString &reason = {});

    TConnectionController m_controller;
    QTimer m_timeout;
    int m_timeoutMs = DefaultTimeoutMs;
    bool m_running = false;
    // Tells a queued step of one test from a later test's.
    unsigned m_run = 0;
    QString m_failReason;
    QByteArray m_password;
    bool m_passwordSent = false;
};
