#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

// Runs the action on the next modal window once the code under test has
// opened it (exec() runs its own loop, where the queued call lands).
inline void WhenModal(std::function<void(QWidget *)> action)
{
    QTimer::singleShot(0, [action] { action(QApplication::activeModalWidget()); });
}

template<class T> T *Child(const QObject *parent, const char *name)
{
    T *child = parent->findChild<T *>(QLatin1String(name));
    if (!child)
        throw std::runtime_error(std::string("no child ") + name);
    return child;
}
