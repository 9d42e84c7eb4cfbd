/*
 * Supplies the login password from a file, the environment variable or a prompt without echo, in
 * that order. Check runs before connecting, and Problem gives the reason a password cannot be
 * sent. The prompt switches the terminal to raw input and restores it afterwards.
 */
#include "PasswordSource.h"
#include "events/ControlEventGateway.h"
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
        // Only the first line is used, and trailing \n and \r are stripped, so "secret\r\n" gives
        // "secret". An empty file gives an empty password, which Problem refuses.
        QByteArray line = file.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        return line;
    }
    if (qEnvironmentVariableIsSet(EnvironmentVariable))
        return qgetenv(EnvironmentVariable);
    if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO)) {
        // A cancelled prompt falls through to the same "No password" error.
        if (auto typed = PromptWithoutEcho(prompt))
            return typed;
    }
    *error = Tr("No password: use --password-file, HALVO_PASSWORD or a terminal.");
    return std::nullopt;
}

bool TPasswordSource::Check(QString *error) const
{
    // Without a file or the variable, a terminal counts as a source. Nothing is read yet and no
    // prompt is shown here.
    if (m_file.isEmpty() && !qEnvironmentVariableIsSet(EnvironmentVariable)) {
        if (isatty(STDIN_FILENO) && isatty(STDERR_FILENO))
            return true;
        *error = Tr("No password: use --password-file, HALVO_PASSWORD or a terminal.");
        return false;
    }
    // The prompt text is unused, since a file or the variable takes precedence over the terminal.
    const std::optional<QByteArray> password = Password(QString(), error);
    if (!password)
        return false;
    *error = Problem(*password);
    return error->isEmpty();
}

QString TPasswordSource::Problem(const QByteArray &password)
{
    if (password.isEmpty())
        return Tr("The password is empty.");
    // The length is counted in bytes and compared against MaxPasswordLength.
    if (password.size() > qsizetype(TControlEventGateway::MaxPasswordLength))
        return Tr("The password is longer than %1 characters.").arg(TControlEventGateway::MaxPasswordLength);
    return {};
}

// Character by character without echo and without signals, so Ctrl-C still
// ends the prompt (the interrupt signal is routed to the event loop, which is
// blocked here) and the terminal is always restored.
std::optional<QByteArray> TPasswordSource::PromptWithoutEcho(const QString &prompt)
{
    constexpr char Interrupt = 0x03;
    constexpr char EndOfFile = 0x04;
    constexpr char Backspace = 0x08;
    constexpr char Delete = 0x7F;
    std::fprintf(stderr, "%s ", qPrintable(prompt));
    std::fflush(stderr);
    termios saved {};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return std::nullopt;
    termios quiet = saved;
    quiet.c_lflag &= ~tcflag_t(ECHO | ICANON | ISIG);
    quiet.c_cc[VMIN] = 1;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    QByteArray typed;
    bool cancelled = false;
    for (;;) {
        char c = 0;
        // A failed read or Ctrl-C cancels the prompt. Ctrl-D cancels only when nothing has been
        // typed yet.
        if (::read(STDIN_FILENO, &c, 1) != 1 || c == Interrupt || (c == EndOfFile && typed.isEmpty())) {
            cancelled = true;
            break;
        }
        if (c == '\n' || c == '\r')
            break;
        if (c == Backspace || c == Delete)
            typed.chop(1);
        else
            typed.append(c);
    }
    // Restores the saved terminal settings and ends the prompt line before either result is
    // returned.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::fputc('\n', stderr);
    if (cancelled)
        return std::nullopt;
    return typed;
}
