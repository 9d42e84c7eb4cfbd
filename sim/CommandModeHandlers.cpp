/*
 * Runs the server's command interpreter over text requests of event 0x31. Each request's data, up
 * to its first 0 byte, is one command line. Commands that other features add through addCommand
 * are looked up first by their lower-cased name, and every other line falls to the fixed
 * interpreter in answer(). The reply goes back as TxtString NDUs, each carrying at most
 * MaxTextPerNdu characters and a closing 0 byte.
 */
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
    // The name is the text before the first space, lower-cased, so "ECHO hi there" matches echo
    // with the argument "hi there". The argument is everything after that space, trimmed.
    const QByteArray name = command.left(space < 0 ? command.size() : space).toLower();
    const QByteArray argument = space < 0 ? QByteArray() : command.mid(space + 1).trimmed();
    // An empty or all-blank line gets only the prompt back.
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

void CommandModeHandlers::addCommand(const QByteArray &name, const QByteArray &help, Command command)
{
    // Names are stored lower-cased, so they match the lower-cased lookup in answerLine; adding the
    // same name twice replaces its command but appends its help a second time.
    m_commands[name.toLower()] = std::move(command);
    m_help += help;
}

QByteArray CommandModeHandlers::answerLine(const QByteArray &line) const
{
    const QByteArray command = line.trimmed();
    const qsizetype space = command.indexOf(' ');
    const QByteArray name = command.left(space < 0 ? command.size() : space).toLower();
    if (const auto found = m_commands.find(name); found != m_commands.end())
        return found->second(space < 0 ? QByteArray() : command.mid(space + 1).trimmed());
    QByteArray text = answer(line);
    // Inserting at size minus 2 puts the added help lines before the closing "> " prompt of the
    // built-in help text.
    if (name == "help" && !m_help.isEmpty())
        text.insert(text.size() - 2, m_help);
    return text;
}

void CommandModeHandlers::runCommand(const QByteArray &ndu)
{
    const QByteArray data = SimServer::dataOf(ndu);
    const qsizetype nul = data.indexOf('\0');
    const QByteArray text = answerLine(nul < 0 ? data : data.left(nul));
    // A 5000-character answer goes out as three NDUs of 2048, 2048 and 904 characters, each
    // followed by its own 0 byte.
    for (qsizetype start = 0; start < text.size(); start += MaxTextPerNdu)
        m_server.send(SimServer::makeNdu(Event, TxtString, text.mid(start, MaxTextPerNdu) + '\0'));
}
