#include "Confirmation.h"
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace Confirmation {

// One key without waiting for Enter and without signals: Ctrl-C must answer
// no here, since the interrupt signal goes to the event loop, blocked while
// this waits.
std::optional<bool> AskOnTerminal(const QString &question)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO))
        return std::nullopt;
    termios saved {};
    if (tcgetattr(STDIN_FILENO, &saved) != 0)
        return std::nullopt;
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ISIG | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Keys typed before the question answer nothing; one typed after it
    // does, however fast.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    std::fprintf(stderr, "%s [y/N] ", qPrintable(question));
    std::fflush(stderr);
    char c = 0;
    const bool read = ::read(STDIN_FILENO, &c, 1) == 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    const bool yes = read && (c == 'y' || c == 'Y');
    std::fprintf(stderr, "%s\n", yes ? "y" : "n");
    std::fflush(stderr);
    return yes;
}

} // namespace Confirmation
