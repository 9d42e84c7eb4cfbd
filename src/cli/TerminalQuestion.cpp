/*
 * Asks one yes-or-no question without blocking the event loop. Ask saves the terminal settings,
 * switches standard input to single keys without echo, prints the prompt on standard error and
 * watches standard input with a socket notifier. The first key restores the settings, echoes y or
 * n and emits answered. Once that has happened, m_done is set, so later notifications and the
 * destructor leave the terminal alone.
 */
#include "TerminalQuestion.h"
#include <QSocketNotifier>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

struct TTerminalQuestion::TSavedTerminal
{
    termios Settings {};
};

TTerminalQuestion::TTerminalQuestion() : m_saved(std::make_unique<TSavedTerminal>()) { }

TTerminalQuestion::~TTerminalQuestion()
{
    // The terminal is never left without echo.
    if (!m_done)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved->Settings);
}

std::unique_ptr<TTerminalQuestion> TTerminalQuestion::Ask(const QString &question)
{
    if (!isatty(STDIN_FILENO) || !isatty(STDERR_FILENO))
        return nullptr;
    std::unique_ptr<TTerminalQuestion> asked(new TTerminalQuestion);
    // If the current settings cannot be read, there would be nothing to restore, so no question is
    // asked.
    if (tcgetattr(STDIN_FILENO, &asked->m_saved->Settings) != 0)
        return nullptr;
    // Ctrl-C reaches the event loop as usual and ends the run; it answers
    // nothing here.
    termios raw = asked->m_saved->Settings;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    // VMIN 1 with VTIME 0 makes read return after a single key, with no Enter needed.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Keys typed before the question answer nothing.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    std::fprintf(stderr, "%s [y/N] ", qPrintable(question));
    std::fflush(stderr);
    asked->m_notifier = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
    connect(asked->m_notifier.get(), &QSocketNotifier::activated, asked.get(), &TTerminalQuestion::onKey);
    return asked;
}

void TTerminalQuestion::onKey()
{
    if (m_done)
        return;
    m_done = true;
    m_notifier->setEnabled(false);
    char c = 0;
    // A failed read counts as no, as does any key other than y or Y.
    const bool read = ::read(STDIN_FILENO, &c, 1) == 1;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved->Settings);
    const bool yes = read && (c == 'y' || c == 'Y');
    std::fprintf(stderr, "%s\n", yes ? "y" : "n");
    std::fflush(stderr);
    emit answered(yes);
}
