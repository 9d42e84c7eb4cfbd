#pragma once

#include <QWidget>

class QPlainTextEdit;
class TStatusHistory;

// The status messages shown so far with their times, newest at the bottom;
// the text can be selected, and "Copy" takes all of it.
class TStatusHistoryView : public QWidget
{
    Q_OBJECT

public:
    explicit TStatusHistoryView(TStatusHistory &history, QWidget *parent = nullptr);

    QString Text() const;
    void CopyAll() const;

private:
    void rebuild();

    TStatusHistory &m_history;
    QPlainTextEdit *m_text;
};
