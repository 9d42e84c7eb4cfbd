#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>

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

    // A further command of another feature: it gets the text after its
    // name and returns the whole answer; help lists its help lines.
    using Command = std::function<QByteArray(const QByteArray &arguments)>;
    void addCommand(const QByteArray &name, const QByteArray &help, Command command);

private:
    void runCommand(const QByteArray &ndu);
    QByteArray answerLine(const QByteArray &line) const;

    SimServer &m_server;
    std::map<QByteArray, Command> m_commands;
    QByteArray m_help;
};
