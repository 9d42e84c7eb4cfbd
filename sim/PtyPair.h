#pragma once

#include <QString>

// A pseudo-terminal pair in raw mode. The simulator talks on the master; the
// tool opens the slave's path like a serial device. The slave stays open here
// too unless released: then reading the master fails (EIO) while nobody holds
// the slave, which tells when a client comes and goes.
class PtyPair
{
public:
    PtyPair() = default;
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool open(QString *error);
    void close();
    // Closes this side's slave; the settings stay with the pair.
    void releaseSlave();

    int masterFd() const { return m_master; }
    QString slavePath() const { return m_slavePath; }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};
