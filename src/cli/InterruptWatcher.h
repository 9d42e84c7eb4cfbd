#pragma once
#include <QObject>
#include <memory>

class QSocketNotifier;

// Turns SIGINT and SIGTERM into a signal on the event loop, so an interrupted
// run still closes the connection in order. Create it before any thread.
class TInterruptWatcher : public QObject
{
    Q_OBJECT
public:
    explicit TInterruptWatcher(QObject *parent = nullptr);
    ~TInterruptWatcher() override;

signals:
    void interrupted();

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
