#include "CommandModeHandlers.h"

#include "SimServer.h"

CommandModeHandlers::CommandModeHandlers(SimServer &server) : QObject(&server), m_server(server)
{
    server.addHandler(Event, TxtString, [this](SimServer &, const QByteArray &ndu) { runCommand(ndu); });
}

QByteArray CommandModeHandlers::answer(const QByteArray &line)
{
    const QByteArray command = line.trimmed();
    const qsizetype space = command.indexOf(' ');
    const QByteArray name = command.left(space < 0 ? command.size() : space).toLower();
    const QByteArray argument = space < 0 ? QByteArray() : command.mid(space + 1).trimmed();
    if (name.isEmpty())
        return "> ";
    if (name == "help")
        return "Commands:\r\n  help     this list\r\n  version  software version\r\n"
               "  echo X   answers X\r\n> ";
    if (name == "version")
        return "halvo-sim command interpreter 1.0\r\n> ";
    if (name == "echo")
        return argument + "\r\n> ";
    return "Unknown command: " + name + "\r\n> ";
}

void CommandModeHandlers::runCommand(const QByteArray &ndu)
{
    const QByteArray data = SimServer::dataOf(ndu);
    const qsizetype nul = data.indexOf('\0');
    const QByteArray text = answer(nul < 0 ? data : data.left(nul));
    for (qsizetype start = 0; start < text.size(); start += MaxTextPerNdu)
        m_server.send(SimServer::makeNdu(Event, TxtString, text.mid(start, MaxTextPerNdu) + '\0'));
}
