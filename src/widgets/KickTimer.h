#pragma once

#include <QObject>

#include <functional>

class QTimer;

// Retriggerable one-shot timer: every kick starts a full interval again, and
// it expires once when it has not been kicked for a whole interval. Lives on
// the user-interface thread; kicks from other threads are handed over there.
class TKickTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultIntervalMs = 1000;

    using TEvent = std::function<void(TKickTimer *sender)>;

    explicit TKickTimer(QObject *parent = nullptr);
    ~TKickTimer() override;

    void SetInterval(int milliseconds);
    int Interval() const;
    bool Active() const { return FActive; }

    // Safe from any thread: a kick from another thread is queued to the
    // timer's own thread, in order.
    void Kick();

    // Single receivers; an exception they raise is discarded. The owner
    // unbinds them before destroying the timer.
    TEvent OnKick;
    TEvent OnExpire;

private:
    void KickHere();
    void Expired();
    void Fire(const TEvent &event);

    QTimer *FTimer = nullptr; // child, owned through the parent
    bool FActive = false;
};
