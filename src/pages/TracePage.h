#pragma once

#include "pages/Page.h"

class QPlainTextEdit;

// The Trace page: the log of trace lines the application and the server
// write, newest at the bottom.
class TTracePage : public TPage
{
    Q_OBJECT

public:
    explicit TTracePage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    // Appends one line and scrolls to it.
    void AddTraceLine(const QString &text);
    QString Text() const;

private:
    QPlainTextEdit *reTrace = nullptr;
};
