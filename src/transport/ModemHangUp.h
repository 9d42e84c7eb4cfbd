#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

// Takes a Hayes modem off the line the way modems expect it: silence for the
// guard time, the escape "+++", silence again, the modem's OK (back in
// command mode), "ATH" and its OK, then DTR low. Each step runs on a timer,
// so nothing waits in a nested event loop; every wait is bounded, so the
// whole hang-up ends within TotalBoundMs. Received bytes are fed in through
// InputBytes.
class TModemHangUp : public QObject
{
    Q_OBJECT

public:
    using TransmitPath = std::function<void(const QByteArray &bytes)>;
    using DtrPath = std::function<void(bool high)>;

    struct Timings
    {
        // Hayes modems want about a second of silence around the escape.
        int GuardMs = 1200;
        // How long each command waits for the modem's OK.
        int AnswerTimeoutMs = 2000;
    };

    enum class Outcome {
        HungUp, // both the escape and ATH were answered with OK
        NoAnswer, // one of them was not; DTR low is then what hangs up
        Cancelled
    };
    Q_ENUM(Outcome)

    static constexpr char EscapeCommand[] = "+++";
    static constexpr char HangUpCommand[] = "ATH";
    static constexpr char OkAnswer[] = "OK";

    explicit TModemHangUp(TransmitPath transmit, QObject *parent = nullptr);

    // Without one, DTR is left as it is (a dialer that may dial again).
    void SetDtrPath(DtrPath dtr) { m_dtr = std::move(dtr); }
    void SetTimings(const Timings &timings) { m_timings = timings; }
    const Timings &CurrentTimings() const { return m_timings; }
    int TotalBoundMs() const { return 2 * m_timings.GuardMs + 2 * m_timings.AnswerTimeoutMs; }

    // Starts the sequence; the caller must send nothing else until finished.
    // Ignored while one runs.
    void Start();
    // Stops at once without DTR low; finished reports Cancelled.
    void Cancel();
    bool IsRunning() const { return m_step != Step::Idle; }
    void InputBytes(const QByteArray &bytes);

signals:
    // A command went out, as the user may be shown it (without CR).
    void sent(const QByteArray &command);
    void finished(TModemHangUp::Outcome outcome);

private:
    enum class Step { Idle, GuardBefore, GuardAfter, AwaitEscapeOk, AwaitHangUpOk };

    void Advance();
    void Enter(Step step, int timeoutMs);
    void SendHangUp();
    void Finish(Outcome outcome);
    bool TakeOk();

    TransmitPath m_transmit;
    DtrPath m_dtr;
    Timings m_timings;
    QTimer m_timer;
    Step m_step = Step::Idle;
    QByteArray m_received;
    bool m_allAnswered = true;
};
