#include "ModemHangUp.h"

namespace {
constexpr char Cr = '\r';
} // namespace

TModemHangUp::TModemHangUp(TransmitPath transmit, QObject *parent)
    : QObject(parent), m_transmit(std::move(transmit))
{
    m_timer.setSingleShot(true);
    // A coarse timer may fire early, which would cut the guard silence short.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TModemHangUp::Advance);
}

void TModemHangUp::Start()
{
    if (IsRunning())
        return;
    m_allAnswered = true;
    m_received.clear();
    Enter(Step::GuardBefore, m_timings.GuardMs);
}

void TModemHangUp::Cancel()
{
    if (IsRunning())
        Finish(Outcome::Cancelled);
}

void TModemHangUp::Enter(Step step, int timeoutMs)
{
    m_step = step;
    m_timer.start(timeoutMs);
}

void TModemHangUp::Advance()
{
    switch (m_step) {
    case Step::Idle:
        break;
    case Step::GuardBefore:
        // The step first: an answer may come back inside the transmit.
        m_received.clear();
        Enter(Step::GuardAfter, m_timings.GuardMs);
        emit sent(EscapeCommand);
        m_transmit(QByteArray(EscapeCommand));
        break;
    case Step::GuardAfter:
        // The OK may already be in: the modem answers once its own guard
        // time has passed.
        Enter(Step::AwaitEscapeOk, m_timings.AnswerTimeoutMs);
        if (TakeOk())
            SendHangUp();
        break;
    case Step::AwaitEscapeOk:
        // Still worth trying: a modem that lost its carrier is in command
        // mode already and never answers the escape.
        m_allAnswered = false;
        SendHangUp();
        break;
    case Step::AwaitHangUpOk:
        m_allAnswered = false;
        Finish(Outcome::NoAnswer);
        break;
    }
}

void TModemHangUp::SendHangUp()
{
    m_received.clear();
    Enter(Step::AwaitHangUpOk, m_timings.AnswerTimeoutMs);
    emit sent(HangUpCommand);
    m_transmit(QByteArray(HangUpCommand) + Cr);
}

void TModemHangUp::InputBytes(const QByteArray &bytes)
{
    if (m_step != Step::GuardAfter && m_step != Step::AwaitEscapeOk && m_step != Step::AwaitHangUpOk)
        return;
    m_received += bytes;
    if (m_step == Step::AwaitEscapeOk && TakeOk())
        SendHangUp();
    else if (m_step == Step::AwaitHangUpOk && TakeOk())
        Finish(m_allAnswered ? Outcome::HungUp : Outcome::NoAnswer);
}

bool TModemHangUp::TakeOk()
{
    if (!m_received.contains(OkAnswer))
        return false;
    m_received.clear();
    return true;
}

void TModemHangUp::Finish(Outcome outcome)
{
    m_timer.stop();
    m_step = Step::Idle;
    m_received.clear();
    if (outcome != Outcome::Cancelled && m_dtr)
        m_dtr(false);
    emit finished(outcome);
}
