#pragma once

#include <QStatusBar>

#include <functional>

class QLabel;
class TKickTimer;

// The main window's status bar: connection, the modem lines DCD, CTS and
// DSR, the link mode, the transmit and receive lights, and status messages
// that give way to the idle text a while after the last one.
class TMainStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    enum Panel {
        ConnectionPanel,
        DcdPanel,
        CtsPanel,
        DsrPanel,
        ModePanel,
        LightsPanel,
        MessagePanel,
        PanelCount
    };

    static constexpr int ConnectionMaxWidth = 175;
    static constexpr int PanelPadding = 10;
    static constexpr int LightsWidth = 40;
    static constexpr int TransmitLightX = 1;
    static constexpr int ReceiveLightX = 17;
    static constexpr int LightY = 1;
    static constexpr int LightSize = 14;
    static constexpr int ActivityMs = 500;
    static constexpr int MessageMs = 6000;

    using TTextWidth = std::function<int(const QString &)>;

    explicit TMainStatusBar(QWidget *parent = nullptr);
    ~TMainStatusBar() override;

    // Shortens the text to fit maxWidth: "..." goes at the end and the
    // characters before it are removed one at a time until it fits or only
    // the "..." is left. Texts of up to 3 characters stay as they are.
    static QString ShortenToWidth(const QString &text, int maxWidth, const TTextWidth &width);

    void setConnectionText(const QString &text);
    // Panels 0 to 4 as before any connection: "Disconnected", no line
    // states, no link mode.
    void showDisconnected();
    void setDcd(bool active);
    void setCts(bool active);
    void setDsr(bool active);
    void setLinkModeText(const QString &text);
    // Light the transmit or receive light for a while. Safe from any thread
    // while the bar exists: the kick is handed to the bar's thread.
    void kickTransmit();
    void kickReceive();
    void showStatusMessage(const QString &text);
    // Shown when no status message is; at once if none is showing now.
    void setIdleText(const QString &text);
    QString idleText() const { return m_idleText; }

    QString panelText(Panel panel) const;
    bool transmitActive() const { return m_transmitLit; }
    bool receiveActive() const { return m_receiveLit; }

    // Tests shorten the periods.
    void setActivityInterval(int ms);
    void setMessageInterval(int ms);

private:
    class TLights;

    QLabel *AddPanel(const char *name, const QString &text);
    void SetPanelText(Panel panel, const QString &text);
    void SetLight(bool &flag, bool lit);

    QLabel *m_panels[PanelCount] = {};
    TLights *m_lights = nullptr;
    TKickTimer *m_transmitTimer;
    TKickTimer *m_receiveTimer;
    TKickTimer *m_messageTimer;
    bool m_transmitLit = false;
    bool m_receiveLit = false;
    QString m_idleText;
};
