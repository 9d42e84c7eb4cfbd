#pragma once

#include "app/CommandLineSwitches.h"
#include "events/DecodedEvent.h"
#include "foundation/ShutdownGuard.h"
#include "link/EventNdu.h"
#include "session/ServerSession.h"
#include "transport/ConnectionConfig.h"

#include <QLoggingCategory>
#include <QMainWindow>
#include <QPointer>

#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcMainForm)

class QAction;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class TDialerForm;
class TEnterPasswordForm;
class TMainStatusBar;
class TNduMonitorForm;
class TSerialMonitorForm;
class TWaitForm;

// The waits of connecting, disconnecting and closing; tests shorten them.
struct TMainFormTimings
{
    int DisconnectWaitMs = 2000;
    int ComLinesDownWaitMs = 500;
    int ComFreeWaitMs = 250;
    int HangUpWaitMs = 500;
    int ClosingWaitMs = 150;
    int KillGuardMs = 8000;
    int KillGuardAfterTraceMs = 5000;
};

// The application's main window and its controller: chooses and opens the
// connection through the server session, runs the communication test and
// login, hands every received event to its family's handler, and closes
// everything down in order at the end. All of it runs on the user-interface
// thread; the session carries bytes and NDUs between threads.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    using Timings = TMainFormTimings;

    enum ConnectResult { Connected = 0, NotAvailable = 1, NotDetected = 2 };
    enum ShowFlags { ToStatusBar = 1, ToTrace = 2, ToBoth = 3 };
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

    void ShowStatusMessage(const QString &text, int flags);
    void AddTraceLine(const QString &text);
    void LogSerialMonitorInfo(const QString &text);
    void ShowWaitMessage(const QString &text);
    void CloseWaitMessage();
    void ResetApplication();
    void InitCcfpStartSettings();
    void RequestSystemInformation();
    // The one path requests take to the server; nothing goes out offline.
    void SendNdu(TEventNduPtr request);

    // Connection control.
    bool ChooseConnection();
    static QString ConnectionDescription(const TConnectionData &connection);
    void ShowConnectionInCaption();
    ConnectResult ConnectOnce();
    bool ConnectWithRetry();
    bool OpenComPort(std::uint8_t comPort);
    bool OpenTelnet(const QString &host, std::uint16_t port);
    void CloseComPort();
    void CloseTelnet();
    void HangUpModem();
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

    TServerSession &Session() { return m_session; }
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
    void ServerSilent();
    void FramesRejected();

    void ProcessControlNdu(const TDecodedEvent &event);
    void ProcessCommandModeNdu(const TDecodedEvent &event);
    void ProcessSystemOptionsNdu(const TDecodedEvent &event);
    // Runs a family handler inside its error guard.
    using FamilyHandler = void (TMainForm::*)(const TDecodedEvent &);
    void Guarded(const char *name, const TDecodedEvent &event, FamilyHandler handler);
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
    TConnectionConfig m_store;
    TConnectionData m_connection;
    QString m_titleBase;
    QString m_dataFolder;
    QString m_settingsFileName;
    QString m_connectionFileName;
    bool m_shutDown = false;
    // Ends the process when closing takes too long.
    TShutdownGuard m_killGuard;

    QTabWidget *PageControl = nullptr;
    QWidget *tsSystemConfiguration = nullptr;
    QLabel *lblSystemConfiguration_CurrentTime = nullptr;
    QWidget *tsTrace = nullptr;
    QPlainTextEdit *reTrace = nullptr;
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
};
