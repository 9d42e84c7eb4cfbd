#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

// A yes-or-no question on the terminal asked without blocking the event
// loop, for questions put while a line is up: the session keeps the line
// alive while the user thinks. One key, only "y" or "Y" is yes.
class TTerminalQuestion : public QObject
{
    Q_OBJECT
public:
    // Nothing when standard input or standard error is not a terminal.
    static std::unique_ptr<TTerminalQuestion> Ask(const QString &question);
    ~TTerminalQuestion() override;

signals:
    void answered(bool yes);

private:
    TTerminalQuestion();
    void onKey();

    struct TSavedTerminal;
    std::unique_ptr<TSavedTerminal> m_saved;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_done = false;
};
