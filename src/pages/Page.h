#pragma once

#include <QString>
#include <QWidget>

class TPageHost;
struct TInstallationSummaryData;

// One page of the main window's tabs. It builds its own controls, registers
// the event handlers it needs with the host's TEventHandlers, starts its jobs
// through the session and shows what they report; the main window only
// places it and calls Reset when the application starts over.
class TPage : public QWidget
{
    Q_OBJECT

public:
    TPage(TPageHost &host, const QString &objectName, QWidget *parent = nullptr);

    // The tab's caption, translated.
    virtual QString Caption() const = 0;
    // Back to the empty state of a new connection.
    virtual void Reset() { }
    // The installation summary was read: what the page shows of the
    // installation follows it (shelves, cards, RFP and PP ranges).
    virtual void InstallationRead(const TInstallationSummaryData &summary) { Q_UNUSED(summary); }

protected:
    TPageHost &Host() const { return m_host; }

private:
    TPageHost &m_host;
};
