/*
 * A retriggerable single-shot timer built on QTimer. Kick restarts the full interval and fires
 * OnKick; the timeout fires OnExpire once. Active tracks the state between the two. Kicks from
 * other threads are queued to the timer's thread, and each callback is invoked through Fire, which
 * swallows exceptions.
 */
#include "KickTimer.h"

#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

Q_LOGGING_CATEGORY(lcKickTimer, "halvo.link.kicktimer")

TKickTimer::TKickTimer(QObject *parent) : QObject(parent), FTimer(new QTimer(this))
{
    FTimer->setSingleShot(true);
    FTimer->setTimerType(Qt::PreciseTimer);
    FTimer->setInterval(DefaultIntervalMs);
    connect(FTimer, &QTimer::timeout, this, &TKickTimer::Expired);
}

TKickTimer::~TKickTimer() = default;

void TKickTimer::SetInterval(int milliseconds)
{
    FTimer->setInterval(milliseconds);
}

int TKickTimer::Interval() const
{
    return FTimer->interval();
}

void TKickTimer::Kick()
{
    // Queued invocations from another thread run in posting order on the owning thread, so kicks
    // keep their order.
    if (QThread::currentThread() == thread())
        KickHere();
    else
        QMetaObject::invokeMethod(this, &TKickTimer::KickHere, Qt::QueuedConnection);
}

void TKickTimer::KickHere()
{
    // start() on a running timer restarts it with a full interval.
    FTimer->start();
    // Set before OnKick runs, so a receiver reading Active() already sees true.
    FActive = true;
    Fire(OnKick);
}

void TKickTimer::Expired()
{
    FTimer->stop();
    FActive = false;
    Fire(OnExpire);
}

void TKickTimer::Fire(const TEvent &event)
{
    // An unbound receiver (empty std::function) is skipped; the status bar's destructor unbinds
    // receivers this way.
    if (!event)
        return;
    try {
        event(this);
    } catch (const std::exception &error) {
        // A receiver's exception is only logged under the kick-timer category and never reaches
        // the timer or the event loop.
        qCDebug(lcKickTimer) << "receiver raised, discarded:" << error.what();
    } catch (...) {
        qCDebug(lcKickTimer) << "receiver raised, discarded";
    }
}
