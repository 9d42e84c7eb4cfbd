/*
 * The status bar of fixed-width text panels for connection, DCD, CTS, DSR and link mode, a drawn
 * pair of activity lamps, and a stretching message panel. Three kick timers drive the time-based
 * parts: the transmit and receive timers light a lamp on a kick and dim it on expiry. The message
 * timer puts the idle text back once no message has arrived for MessageMs. Each panel's width is
 * refitted to its text whenever the text is set. Lamp flags live in the bar, and the lamp widget
 * reads them when it paints.
 */
#include "MainStatusBar.h"

#include "foundation/Translation.h"
#include "widgets/KickTimer.h"

#include <QLabel>
#include <QPainter>
#include <QRadialGradient>

namespace {

// line holds "%s" for the state.
QString LineText(QString line, bool active)
{
    // Every "%s" is replaced, e.g. "DCD %s" with true gives "DCD active".
    return line.replace(QLatin1String("%s"), active ? Tr("active") : Tr("inactive"));
}

} // namespace

// Panel 5: two drawn lamps, lit while their flag is set.
class TMainStatusBar::TLights : public QWidget
{
public:
    explicit TLights(const TMainStatusBar *bar, QWidget *parent) : QWidget(parent), m_bar(bar)
    {
        setObjectName("pnlActivityLights");
        setFixedWidth(LightsWidth);
        setMinimumHeight(LightY + LightSize + 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Paints from the bar's current flags, so SetLight only needs to schedule an update.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawLight(painter, TransmitLightX, m_bar->transmitActive(), QColor(40, 210, 60));
        DrawLight(painter, ReceiveLightX, m_bar->receiveActive(), QColor(250, 180, 20));
    }

private:
    static void DrawLight(QPainter &painter, int x, bool lit, const QColor &colour)
    {
        // Offset by half a pixel and shrunk by one so the 1-pixel outline falls on whole pixels;
        // with LightSize 14 the lamp is 13 pixels across.
        const QRectF box(x + 0.5, LightY + 0.5, LightSize - 1, LightSize - 1);
        // The gradient centre sits 2 pixels up and left of the middle, giving a highlight; a lit
        // lamp's highlight is lighter (170) than an unlit one's (130).
        QRadialGradient glow(box.center() - QPointF(2, 2), LightSize / 2.0);
        const QColor base = lit ? colour : QColor(70, 70, 70);
        glow.setColorAt(0, lit ? base.lighter(170) : base.lighter(130));
        glow.setColorAt(1, base);
        painter.setPen(QPen(QColor(30, 30, 30), 1));
        painter.setBrush(glow);
        painter.drawEllipse(box);
    }

    const TMainStatusBar *m_bar;
};

TMainStatusBar::TMainStatusBar(QWidget *parent)
    : QStatusBar(parent),
      m_transmitTimer(new TKickTimer(this)),
      m_receiveTimer(new TKickTimer(this)),
      m_messageTimer(new TKickTimer(this))
{
    setObjectName("MainStatusBar");
    setSizeGripEnabled(false);
    // All panels are permanent: a temporary message, such as a menu item's
    // status tip, would hide the others.
    m_panels[ConnectionPanel] = AddPanel("pnlConnection", QString());
    // Added empty and then sized by showDisconnected, because AddPanel fixes each width from its
    // initial text.
    m_panels[DcdPanel] = AddPanel("pnlDcd", QString());
    m_panels[CtsPanel] = AddPanel("pnlCts", QString());
    m_panels[DsrPanel] = AddPanel("pnlDsr", QString());
    m_panels[ModePanel] = AddPanel("pnlMode", QString());
    showDisconnected();
    m_lights = new TLights(this, this);
    addPermanentWidget(m_lights);
    m_panels[MessagePanel] = new QLabel(this);
    m_panels[MessagePanel]->setObjectName("pnlMessage");
    // Stretch 1 makes the message panel take all width the fixed panels leave.
    addPermanentWidget(m_panels[MessagePanel], 1);

    m_transmitTimer->SetInterval(ActivityMs);
    m_transmitTimer->OnKick = [this](TKickTimer *) { SetLight(m_transmitLit, true); };
    m_transmitTimer->OnExpire = [this](TKickTimer *) { SetLight(m_transmitLit, false); };
    m_receiveTimer->SetInterval(ActivityMs);
    m_receiveTimer->OnKick = [this](TKickTimer *) { SetLight(m_receiveLit, true); };
    m_receiveTimer->OnExpire = [this](TKickTimer *) { SetLight(m_receiveLit, false); };
    m_messageTimer->SetInterval(MessageMs);
    // The message timer has no OnKick: a kick only restarts the interval, and the expiry puts the
    // idle text back.
    m_messageTimer->OnExpire = [this](TKickTimer *) { m_panels[MessagePanel]->setText(m_idleText); };
}

TMainStatusBar::~TMainStatusBar()
{
    // The receivers capture this, and the timers, being children, are destroyed only after this
    // destructor body; clearing them stops a late callback from reaching the half-destroyed bar.
    for (TKickTimer *timer : {m_transmitTimer, m_receiveTimer, m_messageTimer}) {
        timer->OnKick = nullptr;
        timer->OnExpire = nullptr;
    }
}

QString TMainStatusBar::ShortenToWidth(const QString &text, int maxWidth, const TTextWidth &width)
{
    constexpr qsizetype Dots = 3;
    // Texts of up to three characters are never shortened, even when too wide.
    if (text.size() <= Dots || width(text) <= maxWidth)
        return text;
    QString shortened = text + QStringLiteral("...");
    while (shortened.size() > Dots && width(shortened) > maxWidth)
        shortened.remove(shortened.size() - Dots - 1, 1);
    return shortened;
}

QLabel *TMainStatusBar::AddPanel(const char *name, const QString &text)
{
    auto *panel = new QLabel(text, this);
    panel->setObjectName(QLatin1String(name));
    // The width is fixed to this text plus PanelPadding; SetPanelText refits it on every change.
    panel->setFixedWidth(panel->fontMetrics().horizontalAdvance(text) + PanelPadding);
    addPermanentWidget(panel);
    return panel;
}

void TMainStatusBar::SetPanelText(Panel panel, const QString &text)
{
    QLabel *label = m_panels[panel];
    label->setText(text);
    label->setFixedWidth(label->fontMetrics().horizontalAdvance(text) + PanelPadding);
}

void TMainStatusBar::showDisconnected()
{
    setConnectionText(Tr("Disconnected"));
    SetPanelText(DcdPanel, QStringLiteral("-"));
    SetPanelText(CtsPanel, QStringLiteral("-"));
    SetPanelText(DsrPanel, QStringLiteral("-"));
    setLinkModeText(Tr("Unknown Mode"));
}

void TMainStatusBar::setConnectionText(const QString &text)
{
    const QFontMetrics metrics = fontMetrics();
    SetPanelText(ConnectionPanel,
                 ShortenToWidth(text, ConnectionMaxWidth, [&metrics](const QString &candidate) {
                     return metrics.horizontalAdvance(candidate);
                 }));
}

void TMainStatusBar::setDcd(bool active)
{
    SetPanelText(DcdPanel, LineText(Tr("DCD %s"), active));
}

void TMainStatusBar::setCts(bool active)
{
    SetPanelText(CtsPanel, LineText(Tr("CTS %s"), active));
}

void TMainStatusBar::setDsr(bool active)
{
    SetPanelText(DsrPanel, LineText(Tr("DSR %s"), active));
}

void TMainStatusBar::setLinkModeText(const QString &text)
{
    SetPanelText(ModePanel, text);
}

void TMainStatusBar::kickTransmit()
{
    m_transmitTimer->Kick();
}

void TMainStatusBar::kickReceive()
{
    m_receiveTimer->Kick();
}

void TMainStatusBar::showStatusMessage(const QString &text)
{
    m_panels[MessagePanel]->setText(text);
    // Each message restarts the full MessageMs, so the idle text returns that long after the
    // latest message.
    m_messageTimer->Kick();
}

void TMainStatusBar::setIdleText(const QString &text)
{
    m_idleText = text;
    // While a message is showing, only m_idleText is stored; the timer's expiry shows it later.
    if (!m_messageTimer->Active())
        m_panels[MessagePanel]->setText(text);
}

QString TMainStatusBar::panelText(Panel panel) const
{
    // The lamp slot of m_panels stays null, as the lamps are not a label, so it answers with an
    // empty text instead.
    return panel == LightsPanel ? QString() : m_panels[panel]->text();
}

void TMainStatusBar::setActivityInterval(int ms)
{
    m_transmitTimer->SetInterval(ms);
    m_receiveTimer->SetInterval(ms);
}

void TMainStatusBar::setMessageInterval(int ms)
{
    m_messageTimer->SetInterval(ms);
}

void TMainStatusBar::SetLight(bool &flag, bool lit)
{
    // Repaints only on a real change, so repeated kicks while lit cost no paint.
    if (flag == lit)
        return;
    flag = lit;
    m_lights->update();
}
