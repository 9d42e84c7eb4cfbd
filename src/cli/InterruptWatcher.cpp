/*
 * Blocks SIGINT and SIGTERM in the calling thread and reads them from a signalfd watched by a
 * QSocketNotifier, so they arrive as interrupted() on the event loop. If blocking or signalfd
 * fails, the constructor returns without a notifier and interrupted() is never emitted.
 */
#include "InterruptWatcher.h"
#include <QSocketNotifier>
#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

TInterruptWatcher::TInterruptWatcher(QObject *parent) : QObject(parent)
{
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    if (pthread_sigmask(SIG_BLOCK, &mask, nullptr) != 0)
        return;
    m_fd = signalfd(-1, &mask, SFD_CLOEXEC | SFD_NONBLOCK);
    if (m_fd < 0)
        return;
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        signalfd_siginfo info {};
        // Drains every pending signal, so several arriving together emit one interrupted(). The fd
        // is non-blocking, so the loop ends once it is empty.
        while (::read(m_fd, &info, sizeof info) == sizeof info) { }
        emit interrupted();
    });
}

TInterruptWatcher::~TInterruptWatcher()
{
    // The notifier is destroyed before the descriptor is closed, so it never watches a closed fd.
    m_notifier.reset();
    if (m_fd >= 0)
        ::close(m_fd);
}
