#pragma once

#include <QString>

// A pseudo-terminal pair in raw mode. The simulator talks on the master; the
// tool opens the slave's path like a serial device. The slave stays open here
// too, so the master keeps working while the tool closes and reopens it.
class PtyPair
{
public:
    PtyPair() = default;
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool open(QString *error);
    void close();

    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
