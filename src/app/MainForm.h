#pragma once

#include "app/CommandLineSwitches.h"
#include "events/DecodedEvent.h"
#include "foundation/ShutdownGuard.h"
#include "link/EventNdu.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "settings/ConnectionConfig.h"
#include "transport/ModemHangUp.h"

#include <QLoggingCategory>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcMainForm)

class QAction;
class QMessageBox;
class QTabWidget;
class TDialerForm;
class TEnterPasswordForm;
class TMainStatusBar;
class TNduMonitorForm;
class TPage;
class TSystemConfigurationPage;
class TTracePage;
class TSerialMonitorForm;
class TWaitForm;

// The waits of connecting, disconnecting and closing; tests shorten them.
struct TMainFormTimings
{
    int DisconnectWaitMs = 2000;
    int ComLinesDownWaitMs = 500;
    int ComFreeWaitMs = 250;
    TModemHangUp::Timings ModemHangUp;
    int ClosingWaitMs = 150;
    int KillGuardMs = 8000;
    int KillGuardAfterTraceMs = 5000;
};

// The application's main window and its controller: chooses and opens the
// connection through the server session, runs the communication test and
// login, hosts the pages (which register their own event handlers), and
// closes everything down in order at the end. All of it runs on the
// user-interface thread; the session carries bytes and NDUs between threads.
class TMainForm : public QMainWindow, public TPageHost
{
    Q_OBJECT

public:
    using Timings = TMainFormTimings;

    enum ConnectResult { Connected = 0, NotAvailable = 1, NotDetected = 2 };
    enum LinkModeNumber { DefaultModeNumber = 0, CommandModeNumber = 1, DumpModeNumber = 2 };

    static constexpr const char *DefaultConnectionName = "- Default Connection -";
    // The window's size before any saved geometry applies.
    static constexpr int DesignWidth = 900;
    static constexpr int DesignHeight = 600;
    static constexpr int FlashCount = 3;
    static constexpr int FlashIntervalMs = 600;

    explicit TMainForm(const TCommandLineSwitches &switches, const Timings &timings = {},
                       QWidget *parent = nullptr);
    ~TMainForm() override;

    // The rest of the start: the welcome window, connecting and showing the
    // window. False when the application is to end without it.
    bool Start();
    // Closes the connection and the monitors in order, as closing the window
    // does; the window's close handler runs it once.
    void Shutdown();

    void ShowStatusMessage(const QString &text, int flags) override;
    void AddTraceLine(const QString &text) override;
    void LogSerialMonitorInfo(const QString &text);
    void ShowWaitMessage(const QString &text);
    void CloseWaitMessage();
    void ResetApplication();
    void InitCcfpStartSettings();
    void RequestSystemInformation();
    // The one path requests take to the server; nothing goes out offline.
    void SendNdu(TEventNduPtr request) override;

    // Connection control.
    // The connection went away under the window (port gone, server gone or
    // silent): closes what is left, says so in the status bar, the trace,
    // the serial monitor and the connection panel, clears what is no longer
    // current and offers to connect again. Every such report ends here; the
    // reason, when given, is added to the message.
    void ShowConnectionLost(const QString &reason = {});
    bool ChooseConnection();
    static QString ConnectionDescription(const TConnectionData &connection);
    void ShowConnectionInCaption();
    ConnectResult ConnectOnce();
    bool ConnectWithRetry();
    bool OpenComPort(std::uint8_t comPort);
    bool OpenTelnet(const QString &host, std::uint16_t port);
    void CloseComPort();
    void CloseTelnet();
    // Takes the dialed modem off the line (a timed sequence), then runs
    // the continuation; runs it at once when no modem call is up.
    void HangUpModem(std::function<void()> then);
    bool IsModemOnline() const { return m_modemOnline; }
    void BuildLinkLayer(int mode);
    void FreeLinkLayer();
    void ReconnectTelnet();
    bool IsConnected() const;
    void actDisconnectFromHalvoExecute();
    // Any thread: the bytes go to the open port.
    void SendBytes(const QByteArray &bytes);

    // Every NDU the link sent or received, for the monitors.
    void OnNduTxRx(const QByteArray &ndu, bool sent);
    // Every received NDU once decoded and offered to the jobs.
    void ProcessReceivedEvent(const std::shared_ptr<const TDecodedEvent> &event);
    void ProcessJobNotification(int number, int code, int value);

    TServerSession &Session() override { return m_session; }
    TEventHandlers &EventHandlers() override { return m_handlers; }
    const TConnectionData &CurrentConnection() const { return m_connection; }
    TConnectionConfig &ConnectionStore() { return m_store; }
    QString DataFolder() const { return m_dataFolder; }
    QString SettingsFileName() const { return m_settingsFileName; }
    QAction *ConnectAction() const { return actDisconnectFromHalvo; }
    QString TraceText() const;
    QString StatusPanelText(int panel) const;
    TSerialMonitorForm *SerialMonitor() const;
    TNduMonitorForm *NduMonitor() const;

signals:
    // The shutdown has run; the application may end.
    void shutdownFinished();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void CreateActions();
    void CreatePages();
    void CreateMonitors();
    void PlaceMonitor(QWidget &monitor) const;
    void LoadConnectionStore();
    void SelectCurrentConnection();
    bool ShowWelcome();
    bool DialModem();
    void ModemHangUpFinished(TModemHangUp::Outcome outcome);
    void FinishDisconnect();
    void StartCommunicationTest();
    void FlashTaskbarButton();

    void ReceiveBytes(const QByteArray &bytes);
    void BytesSent(const QByteArray &bytes);
    void ModemLineChanged(TServerSession::ModemLine line, bool high);
    void OutputLineSet(TServerSession::OutputLine line, bool high);
    void RefreshModemLines();
    void LinkModeChanged(int mode);
    void ProtocolReset();
    void TelnetStateChanged(bool connected);
    void TelnetSocketAssumedDead();
    void ConnectionLost();
    void OfferReconnect();
    void ServerSilent();
    void FramesRejected();

    void AddPage(TPage *page);
    // The Control family: the login handshake and refused requests.
    void RegisterControlHandlers();
    void PasswordNeeded();
    void LoginResult(TServerSession::LoginOutcome outcome);
    void PromptPassword();
    void SendPassword(const QByteArray &password);

    // Modal: the caller waits for the answer.
    int ErrorDialog(const QString &text, bool withCancel);
    // Needs no answer, so it does not block the handler that shows it.
    void ShowError(const QString &text);
    void Delay(int milliseconds);

    const TCommandLineSwitches m_switches;
    const Timings m_timings;
    TServerSession m_session;
    TEventHandlers m_handlers;
    TConnectionConfig m_store;
    TConnectionData m_connection;
    QString m_titleBase;
    QString m_dataFolder;
    QString m_settingsFileName;
    QString m_connectionFileName;
    bool m_shutDown = false;
    // A dialed modem call is up: closing hangs it up first.
    bool m_modemOnline = false;
    TModemHangUp *m_hangUp = nullptr;
    std::function<void()> m_afterHangUp;
    // Ends the process when closing takes too long.
    TShutdownGuard m_killGuard;

    QTabWidget *PageControl = nullptr;
    std::vector<TPage *> m_pages;
    TSystemConfigurationPage *tsSystemConfiguration = nullptr;
    TTracePage *tsTrace = nullptr;
    QAction *actDisconnectFromHalvo = nullptr;
    QAction *actSystemInformation = nullptr;
    QAction *actExit = nullptr;
    QAction *actAbout = nullptr;

    TMainStatusBar *MainStatusBar = nullptr;
    TEnterPasswordForm *m_passwordForm = nullptr;
    QPointer<TSerialMonitorForm> m_serialMonitor;
    QPointer<TNduMonitorForm> m_nduMonitor;
    QPointer<TWaitForm> m_waitForm;
    QPointer<TDialerForm> m_dialer;
    QPointer<QMessageBox> m_reconnectOffer;
};
