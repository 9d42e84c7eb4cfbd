#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

// Ends the event loop on SIGINT and SIGTERM, so the simulator can finish
// its records and print its summary. Create it before any other thread.
class QuitOnSignal : public QObject
{
    Q_OBJECT

public:
    explicit QuitOnSignal(QObject *parent = nullptr);
    ~QuitOnSignal() override;

private:
    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
