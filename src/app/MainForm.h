#pragma once

#include "app/CommandLineSwitches.h"
#include "data/FeatureSwitches.h"
#include "data/InstallationSummaryData.h"
#include "events/DecodedEvent.h"
#include "foundation/ShutdownGuard.h"
#include "foundation/StatusHistory.h"
#include "link/EventNdu.h"
#include "pages/PageHost.h"
#include "session/ConnectionController.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "settings/ConnectionConfig.h"
#include "settings/RecentConnections.h"
#include "transport/ModemHangUp.h"

#include <QLoggingCategory>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

Q_DECLARE_LOGGING_CATEGORY(lcMainForm)

class QAction;
class QMenu;
class QMessageBox;
class QTabWidget;
class TConnectionIndicator;
class TDialerForm;
class TDialogMemory;
class TRecentConnectionsMenu;
class TViewMenu;
class TEnterPasswordForm;
class TFlashLoadForm;
class TMainStatusBar;
class TNduMonitorForm;
class TPage;
class TAnalogueSettingsPage;
class TBaseStationsPage;
class TEmailReportPage;
class TMsfDemoPage;
class TPhonebookConfigurationPage;
class TSettingsMenu;
class TSystemMenu;
class TConfigurationReportMenu;
class TSystemLogMenu;
class TConfigFileMenu;
class TSipConfigurationPage;
class TStatisticsPage;
class TUsersPage;
class TUserDataBackupMenu;
class TSystemConfigurationPage;
class TTracePage;
class TSerialMonitorForm;
class TWaitForm;

// The waits of connecting, reconnecting, disconnecting and closing; tests
// shorten them.
struct TMainFormTimings
{
    // Closing a line, the modem's hang-up included (also the dialer's).
    TConnectionController::CloseTiming Close;
    // Whether it is on follows the connection: Telnet only.
    TConnectionController::ReconnectPolicy Reconnect;
    int ClosingWaitMs = 150;
    int KillGuardMs = 8000;
    int KillGuardAfterTraceMs = 5000;
};

// The application's main window: chooses the connection, has the connection
// controller open, test, reconnect and close it, shows the controller's
// states and answers its questions (password, dialing, retry), hosts the
// pages (which register their own event handlers), and closes everything
// down in order at the end. All of it runs on the user-interface thread;
// the session carries bytes and NDUs between threads.
class TMainForm : public QMainWindow, public TPageHost
{
    Q_OBJECT

public:
    using Timings = TMainFormTimings;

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

    // The rest of the start: the welcome window, then connecting. The window
    // is shown once the link is up (or Offline); startFinished tells the
    // outcome, false when the application is to end without the window.
    void Start();
    // Closes the connection and the monitors in order, as closing the window
    // does; the window's close handler runs it once.
    void Shutdown();

    void ShowStatusMessage(const QString &text, int flags) override;
    void AddTraceLine(const QString &text) override;
    // Needs no answer, so it does not block the handler that shows it.
    void ShowError(const QString &text) override;
    void LogSerialMonitorInfo(const QString &text);
    void ShowWaitMessage(const QString &text);
    void CloseWaitMessage();
    void ResetApplication();
    void InitCcfpStartSettings();
    // Clears the System Configuration page, reads the subscription state and
    // the trace level, and starts the installation summary ("Busy..." while
    // one runs).
    void RequestSystemInformation();
    // The one path requests take to the server; nothing goes out offline.
    void SendNdu(TEventNduPtr request) override;

    // Connection control.
    // The connection went away under the window and is not reconnected
    // (port gone, server gone or silent, reconnecting given up): takes down
    // what is left, says so in the status bar, the trace, the serial monitor
    // and the connection panel, clears what is no longer current and offers
    // to connect again. Every such report ends here; the reason, when given,
    // is added to the message.
    void ShowConnectionLost(const QString &reason = {});
    bool ChooseConnection();
    static QString ConnectionDescription(const TConnectionData &connection);
    void ShowConnectionInCaption();
    // The line is open (dialing, or the link is up).
    bool IsConnected() const;
    // Connects, disconnects, or stops connecting or reconnecting, by the
    // controller's state.
    void actDisconnectFromHalvoExecute();
    TConnectionController &Controller() { return m_controller; }
    // Any thread: the bytes go to the open port.
    void SendBytes(const QByteArray &bytes);

    // Every NDU the link sent or received, for the monitors.
    void OnNduTxRx(const QByteArray &ndu, bool sent);
    // Every received NDU once decoded and offered to the jobs.
    void ProcessReceivedEvent(const std::shared_ptr<const TDecodedEvent> &event);
    void ProcessJobNotification(int number, int code, int value);
    // The installation summary's end: the pages, the card types and the
    // features follow what it read; a failed one names its stage and
    // changes nothing.
    void InstallationSummaryDone(int failedStage, const TInstallationSummaryData &summary);
    // The configuration report: reads with the wait message shown, then
    // "Done (N sec)", or the reason the file was not written.
    void StartConfigurationReport(const QString &fileName, int firstPpid, int lastPpid);

    TServerSession &Session() override { return m_session; }
    TEventHandlers &EventHandlers() override { return m_handlers; }
    const TConnectionData &CurrentConnection() const { return m_connection; }
    TConnectionConfig &ConnectionStore() { return m_store; }
    QString DataFolder() const { return m_dataFolder; }
    QString SettingsFileName() const { return m_settingsFileName; }
    QAction *ConnectAction() const { return actDisconnectFromHalvo; }
    QString TraceText() const;
    // What the last installation summary read; empty before the first.
    const TInstallationSummaryData &InstallationSummary() const { return m_summary; }
    TSystemMenu *SystemMenu() const { return m_systemMenu; }
    TConfigFileMenu *ConfigFileMenu() const { return m_configFileMenu; }
    TConfigurationReportMenu *ReportMenu() const { return m_reportMenu; }
    TSystemConfigurationPage *SystemConfigurationPage() const { return tsSystemConfiguration; }
    QString StatusPanelText(int panel) const;
    // Every status message shown, with its time (bounded).
    TStatusHistory &StatusHistory() { return m_statusHistory; }
    TViewMenu *ViewMenu() const { return m_viewMenu; }
    TConnectionIndicator *ConnectionIndicator() const { return m_connectionIndicator; }
    TRecentConnectionsMenu *RecentConnectionsMenu() const { return m_recentMenu; }
    // The connections whose link came up last, most recent first.
    QStringList RecentConnections() const { return m_recent.Names(); }
    // Connects to a stored connection by name (the recent-connections menu);
    // false when the store has no such connection any more.
    bool ConnectRecent(const QString &name);
    TSerialMonitorForm *SerialMonitor() const;
    TNduMonitorForm *NduMonitor() const;

signals:
    // The start is over: shown, or the application is to end.
    void startFinished(bool shown);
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
    // Writes the connection store back; says so when it cannot.
    void SaveConnectionStore();
    void SelectCurrentConnection();
    bool ShowWelcome();
    void Connect();
    void ControllerStateChanged(TConnectionController::State state, int attempt, const QString &text);
    void LinkUp();
    void LineDown(TConnectionController::State state);
    void ConnectFailed(TConnectionController::ConnectFailure failure, const QString &reason);
    void EndStart(bool shown);
    void ShowDialer();
    void UpdateConnectAction();
    bool IsSerialConnection() const;
    // What the connected server supports; everything until it is known.
    TFeatureSwitches Features() const;
    void StartCommunicationTest();
    void FlashTaskbarButton();

    void ReceiveBytes(const QByteArray &bytes);
    void BytesSent(const QByteArray &bytes);
    void ModemLineChanged(TServerSession::ModemLine line, bool high);
    void OutputLineSet(TServerSession::OutputLine line, bool high);
    void RefreshModemLines();
    void LinkModeChanged(int mode);
    void ProtocolReset();
    void OfferReconnect();
    void FramesRejected();

    void AddPage(TPage *page);
    // Notes the current connection as used and shows the list in the menu.
    void RememberConnectionUsed();
    void UpdateRecentMenu();
    // Pages, tabs and controls by what the connected server supports.
    void ApplyFeatures();

    // The Control family: the login handshake and refused requests.
    void RegisterControlHandlers();
    void PasswordNeeded();
    void LoginResult(TServerSession::LoginOutcome outcome);
    void PromptPassword();
    void SendPassword(const QByteArray &password);

    // Not waited for: then runs with the button pressed once it closes.
    void AskError(const QString &text, bool withCancel, std::function<void(int answer)> then);
    // System menu: the "Load Flash" dialog, created once; it can transfer
    // while the line is logged in.
    void ShowFlashLoadForm();
    void UpdateFlashLoad();
    void Delay(int milliseconds);

    const TCommandLineSwitches m_switches;
    const Timings m_timings;
    TConnectionController m_controller;
    TServerSession &m_session;
    TEventHandlers m_handlers;
    TConnectionConfig m_store;
    TConnectionData m_connection;
    QString m_titleBase;
    QString m_dataFolder;
    QString m_settingsFileName;
    QString m_connectionFileName;
    bool m_shutDown = false;
    // Between Start and the window shown (or the start abandoned).
    bool m_starting = false;
    // The link of the current connection came up (the window shows it).
    bool m_linkShown = false;
    // Closing the window waits for the line to go down first.
    bool m_closeWhenDown = false;
    // Ends the process when closing takes too long.
    TShutdownGuard m_killGuard;

    QTabWidget *PageControl = nullptr;
    std::vector<TPage *> m_pages;
    TSystemConfigurationPage *tsSystemConfiguration = nullptr;
    TTracePage *tsTrace = nullptr;
    TPhonebookConfigurationPage *tsLdapPhonebook = nullptr;
    TEmailReportPage *tsEmailReport = nullptr;
    TSipConfigurationPage *tsSip = nullptr;
    TUsersPage *tsRegistrationUsers = nullptr;
    TMsfDemoPage *tsMsf = nullptr;
    TBaseStationsPage *tsBaseStations = nullptr;
    TAnalogueSettingsPage *tsAnalogueSettings = nullptr;
    TStatisticsPage *tsStatistics = nullptr;
    TSettingsMenu *m_settingsMenu = nullptr;
    // System and Settings menus: subscriptions, restart, PP-to-PP, call block.
    TSystemMenu *m_systemMenu = nullptr;
    // File and Report menus: the configuration report.
    TConfigurationReportMenu *m_reportMenu = nullptr;
    TUserDataBackupMenu *m_userDataBackupMenu = nullptr;
    // File menu: collecting the server's log files.
    TSystemLogMenu *m_systemLogMenu = nullptr;
    // File menu: the configuration file and the support bundle.
    TConfigFileMenu *m_configFileMenu = nullptr;
    QMenu *m_debugMenu = nullptr;
    TStatusHistory m_statusHistory;
    TViewMenu *m_viewMenu = nullptr;
    TRecentConnections m_recent;
    TRecentConnectionsMenu *m_recentMenu = nullptr;
    TConnectionIndicator *m_connectionIndicator = nullptr;
    TDialogMemory *m_dialogMemory = nullptr;
    // The version text of the server's flash software (shelf 1), which
    // decides the features; empty until the system information arrives.
    QString m_softwarePcs;
    TInstallationSummaryData m_summary;
    bool m_summaryRead = false;
    QAction *actDisconnectFromHalvo = nullptr;
    QAction *actSystemInformation = nullptr;
    QAction *actLoadFlash = nullptr;
    QAction *actExit = nullptr;
    QAction *actAbout = nullptr;

    TMainStatusBar *MainStatusBar = nullptr;
    TEnterPasswordForm *m_passwordForm = nullptr;
    QPointer<TSerialMonitorForm> m_serialMonitor;
    QPointer<TNduMonitorForm> m_nduMonitor;
    QPointer<TWaitForm> m_waitForm;
    QPointer<TDialerForm> m_dialer;
    QPointer<TFlashLoadForm> m_flashLoadForm;
    QPointer<QMessageBox> m_reconnectOffer;
    QPointer<QMessageBox> m_retryQuestion;
};
