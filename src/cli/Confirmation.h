#pragma once
#include <QString>
#include <optional>

// A yes-or-no question on the terminal, for what cannot be undone.
namespace Confirmation {

// Asks on standard error and reads one key from standard input: true for
// "y" or "Y", false for anything else (Ctrl-C and Ctrl-D included).
// Nothing when standard input or standard error is not a terminal.
std::optional<bool> AskOnTerminal(const QString &question);

} // namespace Confirmation
