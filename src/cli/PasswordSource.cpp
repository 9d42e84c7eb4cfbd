#include "PasswordSource.h"
#include "foundation/Translation.h"
#include <QFile>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

std::optional<QByteArray> TPasswordSource::Password(const QString &prompt, QString *error) const
{
    if (!m_file.isEmpty()) {
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly)) {
            *error = Tr("Cannot read the password file %1").arg(m_file);
            return std::nullopt;
        }
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return line;
    }
    if (qEnvironmentVariableIsSet(EnvironmentVariable))
        return qgetenv(EnvironmentVariable);
    if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {
        if (auto typed = PromptWithoutEcho(prompt))
            return typed;
    }
    *error = Tr("No password: use --password-file, HALVO_PASSWORD or a terminal.");
    return std::nullopt;
}

std::optional<QByteArray> TPasswordSource::PromptWithoutEcho(const QString &prompt)
{
    std::fprintf(stderr, "%s ", qPrintable(prompt));
    std::fflush(stderr);
    termios saved {};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return std::nullopt;
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    quiet.c_lflag |= ECHONL;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    QByteArray typed;
    bool ended = false;
    for (int c; (c = std::fgetc(stdin)) != EOF;) {
        if (c == '\n') {
            ended = true;
            break;
        }
        typed.append(char(c));
    }
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    if (!ended && typed.isEmpty())
        return std::nullopt;
    if (typed.endsWith('\r'))
        typed.chop(1);
    return typed;
}
