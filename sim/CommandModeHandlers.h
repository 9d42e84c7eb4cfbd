#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>

class SimServer;

// The server's command interpreter behind the Command mode family: each text
// request is one command line, answered by TxtString texts.
class CommandModeHandlers : public QObject
{
    Q_OBJECT

public:
    static constexpr std::uint8_t Event = 0x31;
    // Requests and answers share the code.
    static constexpr std::uint8_t TxtString = 0x20;
    // Characters of one answer before its 0 byte; longer answers are split.
    static constexpr qsizetype MaxTextPerNdu = 2048;

    // Registers the handler on server, which owns this object.
    explicit CommandModeHandlers(SimServer &server);

    // What the interpreter answers to one command line (without CR LF).
    static QByteArray answer(const QByteArray &line);

private:
    void runCommand(const QByteArray &ndu);

    SimServer &m_server;
};
