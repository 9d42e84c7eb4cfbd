#include "app/MainForm.h"

#include "app/MonitorPlacement.h"
#include "app/ViewMenu.h"
#include "foundation/Timing.h"
#include "foundation/Translation.h"
#include "jobs/InstallationSummary.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/SystemConfig.h"
#include "pages/AnalogueSettingsPage.h"
#include "pages/BaseStationsPage.h"
#include "pages/ConfigFileMenu.h"
#include "pages/ConfigurationReportMenu.h"
#include "pages/EmailReportPage.h"
#include "pages/FlashLoadForm.h"
#include "pages/MsfDemoPage.h"
#include "pages/PhonebookConfigurationPage.h"
#include "pages/SettingsMenu.h"
#include "pages/SipConfigurationPage.h"
#include "pages/StatisticsPage.h"
#include "pages/SystemConfigurationPage.h"
#include "pages/SystemLogMenu.h"
#include "pages/SystemMenu.h"
#include "pages/TracePage.h"
#include "pages/UserDataBackupMenu.h"
#include "pages/UsersPage.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "settings/UserSettings.h"
#include "widgets/AboutBox.h"
#include "widgets/ConnectionIndicator.h"
#include "widgets/DialerForm.h"
#include "widgets/DialogMemory.h"
#include "widgets/EnterPasswordForm.h"
#include "widgets/GridExport.h"
#include "widgets/MainStatusBar.h"
#include "widgets/NduMonitorForm.h"
#include "widgets/RecentConnectionsMenu.h"
#include "widgets/SerialMonitorForm.h"
#include "widgets/ShellOperations.h"
#include "widgets/TextFormat.h"
#include "widgets/WaitForm.h"
#include "widgets/WindowGeometry.h"

#include "data/GridCsv.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcMainForm, "halvo.app")

TMainForm::TMainForm(const TCommandLineSwitches &switches, const Timings &timings, QWidget *parent)
    : QMainWindow(parent),
      m_switches(switches),
      m_timings(timings),
      m_session(m_controller.Session()),
      m_handlers([this](const QString &text) { ShowStatusMessage(text, ToBoth); })
{
    setObjectName("MainForm");
    setAttribute(Qt::WA_QuitOnClose, false);
    m_titleBase = Tr("Halvo");
    setWindowTitle(m_titleBase);
    QApplication::setApplicationDisplayName(m_titleBase);
    resize(DesignWidth, DesignHeight);

    CreateActions();
    CreatePages();
    MainStatusBar = new TMainStatusBar(this);
    MainStatusBar->setObjectName("MainStatusBar");
    setStatusBar(MainStatusBar);
    m_connectionIndicator = new TConnectionIndicator(MainStatusBar);
    MainStatusBar->addPermanentWidget(m_connectionIndicator);
    m_passwordForm = new TEnterPasswordForm(this);
    connect(m_passwordForm, &TEnterPasswordForm::passwordEntered, this, &TMainForm::SendPassword);

    m_dataFolder = ShellOperations::PrepareDataFolder(this);
    m_settingsFileName = DataFolder::SettingsFileName(m_dataFolder);
    WindowGeometry::Restore(m_settingsFileName, *this, false);
    tsMsf->LoadSettings(TSettingsFile(m_settingsFileName));
    m_recent.Load(TSettingsFile(m_settingsFileName));
    // Dialogs and file dialogs open where the user left them.
    m_dialogMemory = new TDialogMemory(m_settingsFileName, this);
    qApp->installEventFilter(m_dialogMemory);

    PageControl->setCurrentWidget(tsSystemConfiguration);
    CreateMonitors();
    LoadConnectionStore();
    SelectCurrentConnection();
    UpdateRecentMenu();

    connect(&m_session, &TServerSession::nduTxRx, this, &TMainForm::OnNduTxRx);
    connect(&m_session, &TServerSession::eventReceived, this, &TMainForm::ProcessReceivedEvent);
    connect(&m_session, &TServerSession::passwordNeeded, this, &TMainForm::PasswordNeeded);
    connect(&m_session, &TServerSession::loginResult, this, &TMainForm::LoginResult);
    connect(&m_session, &TServerSession::bytesReceived, this, &TMainForm::ReceiveBytes);
    // Sent bytes come from the link thread or a job thread.
    connect(&m_session, &TServerSession::bytesSent, this, &TMainForm::BytesSent, Qt::QueuedConnection);
    connect(&m_session, &TServerSession::modemLineChanged, this, &TMainForm::ModemLineChanged);
    connect(&m_session, &TServerSession::outputLineSet, this, &TMainForm::OutputLineSet);
    connect(&m_session, &TServerSession::linkModeChanged, this, &TMainForm::LinkModeChanged);
    connect(&m_session, &TServerSession::protocolReset, this, &TMainForm::ProtocolReset);
    connect(&m_session, &TServerSession::framesRejected, this, &TMainForm::FramesRejected);
    connect(&m_session, &TServerSession::jobNotification, this, &TMainForm::ProcessJobNotification);
    // Once the job is gone: its thread has ended.
    OnJobFinished<TInstallationSummery__>(
        &m_session, this, [this](const TJobResult &result, const TInstallationSummaryOutcome &outcome) {
            // The lost line is told already; a new one reads the summary again.
            if (result.ConnectionClosed)
                return;
            // A job ended by anything but a missing confirm still names its stage.
            const int failed = result.Succeeded || outcome.FailedStage != 0
                ? outcome.FailedStage
                : int(TInstallationSummery__::SystemSizeStage);
            InstallationSummaryDone(failed, outcome.Summary);
        });
    OnJobFinished<TSystemConfig>(
        &m_session, this, [this](const TJobResult &result, const TSystemConfigOutcome &outcome) {
            CloseWaitMessage();
            if (result.Succeeded && outcome.Written)
                ShowStatusMessage(FormatText(Tr("Done (%d sec)"), {QString::number(outcome.ElapsedSeconds)}),
                                  ToStatusBar);
            else
                ShowError(Tr("The report was not written: %1")
                              .arg(outcome.Error.isEmpty() ? result.Reason : outcome.Error));
        });

    m_controller.SetCloseTiming(m_timings.Close);
    connect(&m_controller, &TConnectionController::stateChanged, this, &TMainForm::ControllerStateChanged);
    connect(&m_controller, &TConnectionController::connectFailed, this, &TMainForm::ConnectFailed);
    connect(&m_controller, &TConnectionController::dialingNeeded, this, &TMainForm::ShowDialer);
    connect(&m_controller, &TConnectionController::modemBytesReceived, this, [this](const QByteArray &bytes) {
        if (m_dialer)
            m_dialer->InputBytes(bytes);
    });
    connect(&m_controller, &TConnectionController::connectionLost, this,
            [this](TConnectionController::LineLoss loss) {
                ShowConnectionLost(loss == TConnectionController::LineLoss::Silent
                                       ? Tr("The server does not answer.")
                                       : QString());
            });
    connect(&m_controller, &TConnectionController::reconnectFailed, this,
            [this] { ShowConnectionLost(Tr("Could not reconnect telnet!")); });
    connect(&m_controller, &TConnectionController::modemHangUpStarted, this,
            [this] { LogSerialMonitorInfo(Tr("Hanging up...")); });
    connect(&m_controller, &TConnectionController::modemCommandSent, this, [this](const QByteArray &command) {
        LogSerialMonitorInfo(
            Tr("Closing Modem Connection: [%s]").replace(QLatin1String("%s"), QString::fromLatin1(command)));
    });
    connect(&m_controller, &TConnectionController::modemHangUpFinished, this,
            [this](TModemHangUp::Outcome outcome) {
                if (outcome == TModemHangUp::Outcome::NoAnswer)
                    LogSerialMonitorInfo(Tr("The modem did not answer; DTR low ends the call"));
            });
}

TMainForm::~TMainForm()
{
    if (!m_shutDown)
        Shutdown();
    // Nothing the controller or the session still reports reaches a window
    // half destroyed.
    m_controller.disconnect(this);
    m_session.disconnect(this);
    delete m_serialMonitor;
    delete m_nduMonitor;
    m_killGuard.Disarm();
}

void TMainForm::CreateActions()
{
    actDisconnectFromHalvo = new QAction(Tr("Connect to Halvo"), this);
    actDisconnectFromHalvo->setObjectName("actDisconnectFromHalvo");
    connect(actDisconnectFromHalvo, &QAction::triggered, this, &TMainForm::actDisconnectFromHalvoExecute);
    actSystemInformation = new QAction(Tr("System information"), this);
    actSystemInformation->setObjectName("actSystemInformation");
    connect(actSystemInformation, &QAction::triggered, this, [this] {
        PageControl->setCurrentWidget(tsSystemConfiguration);
        RequestSystemInformation();
    });
    actLoadFlash = new QAction(Tr("Load Flash"), this);
    actLoadFlash->setObjectName("actLoadFlash");
    actLoadFlash->setEnabled(false);
    connect(actLoadFlash, &QAction::triggered, this, &TMainForm::ShowFlashLoadForm);
    actExit = new QAction(Tr("Exit  (close application)"), this);
    actExit->setObjectName("actExit");
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    actAbout = new QAction(Tr("About"), this);
    actAbout->setObjectName("actAbout");
    connect(actAbout, &QAction::triggered, this, [this] { TAboutBox::Execute(this); });

    QMenu *file = menuBar()->addMenu(Tr("&File"));
    file->addAction(actDisconnectFromHalvo);
    m_recentMenu = new TRecentConnectionsMenu(this);
    connect(m_recentMenu, &TRecentConnectionsMenu::connectionChosen, this, &TMainForm::ConnectRecent);
    file->addMenu(m_recentMenu);
    file->addSeparator();
    m_userDataBackupMenu = new TUserDataBackupMenu(*this, this, file);
    m_systemLogMenu = new TSystemLogMenu(*this, this, file);
    connect(m_systemLogMenu, &TSystemLogMenu::showTrace, this,
            [this] { PageControl->setCurrentWidget(tsTrace); });
    file->addSeparator();
    m_configFileMenu = new TConfigFileMenu(
        *this, this, file,
        [this] {
            QStringList lines;
            for (const TStatusHistory::Entry &entry : m_statusHistory.Entries())
                lines << TStatusHistory::Line(entry);
            return lines;
        },
        [this] {
            std::vector<std::pair<QString, QByteArray>> files {
                {QStringLiteral("trace.txt"), TraceText().toUtf8()}};
            // A monitor the user opened: its rows as the grid shows them.
            const std::pair<QString, QWidget *> monitors[]
                = {{QStringLiteral("monitors/ndu.csv"), m_nduMonitor},
                   {QStringLiteral("monitors/serial.csv"), m_serialMonitor}};
            for (const auto &[name, form] : monitors)
                if (const auto *view = form ? form->findChild<QAbstractItemView *>() : nullptr;
                    view && view->model())
                    files.emplace_back(name, GridCsv::FromModel(*view->model(), true).toUtf8());
            return files;
        });
    file->addSeparator();
    // Placed in the menu bar after "Settings".
    auto *report = new QMenu(Tr("&Report"), this);
    report->setObjectName("mnuReport");
    m_reportMenu = new TConfigurationReportMenu(*this, this, file, report);
    connect(m_reportMenu, &TConfigurationReportMenu::reportRequested, this,
            &TMainForm::StartConfigurationReport);
    connect(m_reportMenu, &TConfigurationReportMenu::logCollectionRequested, m_systemLogMenu,
            &TSystemLogMenu::GetSystemAndTraceFiles);
    file->addSeparator();
    file->addAction(actExit);
    QMenu *system = menuBar()->addMenu(Tr("&System"));
    system->addAction(actSystemInformation);
    QMenu *settings = menuBar()->addMenu(Tr("&Settings"));
    m_settingsMenu = new TSettingsMenu(
        *this, this, settings, [this] { return Features(); },
        [this] { return IsSerialConnection() ? QString() : m_connection.IpAddress; });
    settings->addSeparator();
    system->addAction(actLoadFlash);
    m_systemMenu = new TSystemMenu(*this, this, system, settings);
    connect(m_systemMenu, &TSystemMenu::emailReportRequested, this,
            [this] { PageControl->setCurrentWidget(tsEmailReport); });
    menuBar()->addMenu(report);
    QMenu *view = menuBar()->addMenu(Tr("&View"));
    view->setObjectName("mnuView");
    m_viewMenu = new TViewMenu(*this, m_session, m_statusHistory, view);
    m_debugMenu = menuBar()->addMenu(Tr("&Debug"));
    QMenu *help = menuBar()->addMenu(Tr("&Help"));
    help->addAction(actAbout);
}

void TMainForm::CreatePages()
{
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    RegisterControlHandlers();
    m_handlers.SetFamily<TSystemOptionsEventGateway>(QStringLiteral("ProcessSystemOptionsNdu"),
                                                     TEventHandlers::Unlisted::Ignored);
    tsSystemConfiguration = new TSystemConfigurationPage(*this, PageControl);
    connect(tsSystemConfiguration, &TSystemConfigurationPage::refreshRequested, this,
            &TMainForm::RequestSystemInformation);
    AddPage(tsSystemConfiguration);
    tsRegistrationUsers = new TUsersPage(*this, PageControl);
    AddPage(tsRegistrationUsers);
    tsBaseStations = new TBaseStationsPage(*this, PageControl);
    AddPage(tsBaseStations);
    tsAnalogueSettings = new TAnalogueSettingsPage(*this, PageControl);
    AddPage(tsAnalogueSettings);
    tsStatistics = new TStatisticsPage(*this, PageControl);
    AddPage(tsStatistics);
    tsTrace = new TTracePage(*this, PageControl);
    AddPage(tsTrace);
    tsTrace->AddTraceLevelActions(m_debugMenu->addMenu(Tr("Trace Levels")));
    m_debugMenu->addAction(tsTrace->TraceFiltersAction());
    m_debugMenu->addAction(tsTrace->StartTraceMessageLogAction());
    tsLdapPhonebook = new TPhonebookConfigurationPage(*this, PageControl);
    AddPage(tsLdapPhonebook);
    tsEmailReport = new TEmailReportPage(*this, PageControl);
    AddPage(tsEmailReport);
    tsSip = new TSipConfigurationPage(*this, PageControl);
    AddPage(tsSip);
    tsMsf = new TMsfDemoPage(*this, PageControl);
    AddPage(tsMsf);
    // Until the server's software is known to support it.
    PageControl->setTabVisible(PageControl->indexOf(tsSip), false);
    setCentralWidget(PageControl);
}

void TMainForm::ApplyFeatures()
{
    const TFeatureSwitches features = Features();
    m_settingsMenu->ApplyFeatures(features);
    m_systemLogMenu->ApplyFeatures(features);
    tsSip->ApplyFeatures(features);
    tsRegistrationUsers->SetSipOffered(features.Sip);
    tsMsf->ApplyFeatures(features);
    m_systemMenu->ApplyFeatures(features);
    m_reportMenu->ApplyFeatures(features);
    tsStatistics->ApplyFeatures(features);
    PageControl->setTabVisible(PageControl->indexOf(tsSip), features.Sip);
    PageControl->setTabVisible(PageControl->indexOf(tsLdapPhonebook), features.LdapPhonebook);
}

void TMainForm::InstallationSummaryDone(int failedStage, const TInstallationSummaryData &summary)
{
    if (failedStage != 0) {
        ShowStatusMessage(
            FormatText(Tr("Could not read needed system configuration from the system! (Error code: %d)"),
                       {QString::number(failedStage)}),
            ToBoth);
        return;
    }
    m_summary = summary;
    m_summaryRead = true;
    for (TPage *page : m_pages)
        page->InstallationRead(summary);
    for (int shelf = 1; shelf <= TInstallationSummaryData::MaxShelves; ++shelf)
        for (int card = 1; card <= TInstallationSummaryData::CardsPerShelf; ++card)
            tsRegistrationUsers->SetCardType(shelf, card, summary.CardTypeOf(shelf, card));
    m_reportMenu->SetPpCount(summary.UserCount);
    tsStatistics->SetSystemSize(summary.ShelfCount, summary.UserCount);
    m_softwarePcs = summary.SoftwarePcs();
    if (!TFeatureSwitches::IsKnownVersion(m_softwarePcs.toStdString()))
        ShowStatusMessage(
            FormatText(Tr("The server's software version \"%s\" is not known: only the functions of "
                          "the oldest software are offered."),
                       {m_softwarePcs}),
            ToBoth);
    ApplyFeatures();
}

void TMainForm::StartConfigurationReport(const QString &fileName, int firstPpid, int lastPpid)
{
    TJobHost *jobs = m_session.Jobs();
    if (!jobs || jobs->IsActive(TJobKind::SystemConfig))
        return;
    ShowStatusMessage(QString(), ToStatusBar);
    if (jobs->Start(
            std::make_unique<TSystemConfig>(std::uint16_t(lastPpid), std::uint16_t(firstPpid), fileName))
        == TJobHost::StartResult::Ignored)
        return;
    ShowWaitMessage(Tr("Reading system configuration. Please wait..."));
}

void TMainForm::AddPage(TPage *page)
{
    m_pages.push_back(page);
    PageControl->addTab(page, page->Caption());
    // Copy and CSV export on every grid of the page.
    TGridExport::AttachAll(*page, [this](const QString &text) { ShowError(text); });
}

void TMainForm::RememberConnectionUsed()
{
    m_recent.Use(m_connection.Name);
    TSettingsFile settings(m_settingsFileName);
    m_recent.Save(settings);
    settings.Save();
    UpdateRecentMenu();
}

void TMainForm::UpdateRecentMenu()
{
    QStringList stored;
    for (const QString &name : m_recent.Names())
        if (m_store.FindName(name) >= 0)
            stored << name;
    m_recentMenu->SetNames(stored);
}

bool TMainForm::ConnectRecent(const QString &name)
{
    const int index = m_store.FindName(name);
    if (index < 0 || m_closeWhenDown || m_shutDown) {
        UpdateRecentMenu();
        return false;
    }
    m_connection = m_store.GetConnection(index);
    Connect();
    return true;
}

void TMainForm::ShowFlashLoadForm()
{
    if (!m_flashLoadForm) {
        m_flashLoadForm = new TFlashLoadForm(*this, this);
        // The server restarts after the burn; its trace tells how it went.
        connect(m_flashLoadForm, &TFlashLoadForm::burnSent, this,
                [this] { PageControl->setCurrentWidget(tsTrace); });
    }
    UpdateFlashLoad();
    // Window-modal without a nested loop: the transfer reports meanwhile.
    m_flashLoadForm->open();
}

// Logged in: the communication test passed on the current line. The flash
// load and the MSF send buttons need it.
void TMainForm::UpdateFlashLoad()
{
    const bool loggedIn = m_controller.CurrentState() == TConnectionController::State::Ready;
    actLoadFlash->setEnabled(loggedIn);
    tsMsf->SetLoggedIn(loggedIn);
    if (m_flashLoadForm)
        m_flashLoadForm->SetConnected(loggedIn);
}

void TMainForm::CreateMonitors()
{
    if (m_switches.SerialMonitor || m_switches.SerialTrace) {
        m_serialMonitor = new TSerialMonitorForm(this);
        PlaceMonitor(*m_serialMonitor);
        if (m_switches.SerialMonitor)
            m_serialMonitor->show();
    }
    if (m_switches.NduMonitor) {
        m_nduMonitor = new TNduMonitorForm(this);
        PlaceMonitor(*m_nduMonitor);
        m_nduMonitor->show();
    }
}

TSerialMonitorForm *TMainForm::SerialMonitor() const
{
    return m_serialMonitor;
}

TNduMonitorForm *TMainForm::NduMonitor() const
{
    return m_nduMonitor;
}

void TMainForm::PlaceMonitor(QWidget &monitor) const
{
    const QRect main = geometry();
    const QScreen *screen = QGuiApplication::screenAt(main.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect placed = MonitorPlacement::Place(m_switches.Placement, main, monitor.geometry(), available);
    monitor.resize(placed.size());
    monitor.move(placed.topLeft());
}

void TMainForm::LoadConnectionStore()
{
    const TSettingsFile settings(m_settingsFileName);
    m_connectionFileName = UserSettings::ConnectionFileName(settings, m_dataFolder);
    m_store.LoadConnections(m_connectionFileName);
    m_store.SortConnections();
}

void TMainForm::SelectCurrentConnection()
{
    const TSettingsFile settings(m_settingsFileName);
    int index = m_store.FindName(UserSettings::ConnectionName(settings));
    if (index < 0)
        index = m_store.FindName(QString::fromLatin1(DefaultConnectionName));
    if (index >= 0) {
        m_connection = m_store.GetConnection(index);
        return;
    }
    // Stored only when the list is next saved.
    m_connection = TConnectionData {};
    m_connection.Name = QString::fromLatin1(DefaultConnectionName);
    m_connection.ConnectionType = ConnectionType::NullModemCable;
    m_connection.ComPort = TConnectionConfig::DefaultComPort;
    m_store.AddConnection(m_connection);
}

void TMainForm::Start()
{
    if (!m_switches.SkipWelcome && !ShowWelcome()) {
        // Out of the caller's turn, as every other outcome of the start.
        QMetaObject::invokeMethod(
            this, [this] { emit startFinished(false); }, Qt::QueuedConnection);
        return;
    }
    m_starting = true;
    Connect();
}

void TMainForm::EndStart(bool shown)
{
    if (!std::exchange(m_starting, false))
        return;
    if (shown) {
        show();
        FlashTaskbarButton();
    }
    emit startFinished(shown);
}

void TMainForm::StartCommunicationTest()
{
    m_session.StartCommunicationTest();
}

void TMainForm::FlashTaskbarButton()
{
    for (int flash = 0; flash < FlashCount; ++flash)
        QTimer::singleShot(flash * FlashIntervalMs, this,
                           [this] { QApplication::alert(this, FlashIntervalMs / 2); });
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    if (m_switches.HaltOnClose)
        _exit(0);
    using State = TConnectionController::State;
    const State state = m_controller.CurrentState();
    if (!m_shutDown && state != State::Disconnected && state != State::Offline) {
        // The line goes down first (a modem is hung up); closing goes on once
        // it is, and the guard also covers the hang-up and the waits.
        event->ignore();
        if (std::exchange(m_closeWhenDown, true))
            return;
        m_killGuard.Arm(std::chrono::milliseconds(m_controller.CloseBoundMs() + m_timings.KillGuardMs));
        if (isVisible())
            ShowWaitMessage(Tr("Preparing closing of application..."));
        m_controller.Disconnect();
        return;
    }
    Shutdown();
    event->accept();
    emit shutdownFinished();
}

void TMainForm::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_starting = false;
    m_killGuard.Arm(std::chrono::milliseconds(m_timings.KillGuardMs));
    try {
        if (isVisible()) {
            ShowWaitMessage(Tr("Preparing closing of application..."));
            ShellOperations::SetCloseEnabled(*this, false);
            // Closing goes on whatever happens; a failed save is only logged.
            if (!WindowGeometry::Save(m_settingsFileName, *this)
                || !UserSettings::SaveConnectionName(m_settingsFileName, m_connection.Name))
                qCWarning(lcMainForm) << "cannot write" << m_settingsFileName;
        }
        TSettingsFile settings(m_settingsFileName);
        tsMsf->SaveSettings(settings);
        if (!settings.Save())
            qCWarning(lcMainForm) << "cannot write" << m_settingsFileName;
        m_passwordForm->Withdraw();
        // Closing the window took the line down already; a line still up
        // (the window destroyed without closing) goes with the controller.
        using State = TConnectionController::State;
        if (m_controller.CurrentState() == State::Connecting
            || m_controller.CurrentState() == State::Reconnecting)
            m_controller.Cancel();
        if (m_switches.SerialTrace && m_serialMonitor) {
            m_killGuard.Disarm();
            ShowWaitMessage(Tr("Saving Serial Trace..."));
            m_serialMonitor->SaveTrace(m_dataFolder);
            m_killGuard.Arm(std::chrono::milliseconds(m_timings.KillGuardAfterTraceMs));
        }
        ShowWaitMessage(Tr("Closing application..."));
        Delay(m_timings.ClosingWaitMs);
        CloseWaitMessage();
    } catch (...) {
        _exit(1);
    }
    // Monitors are windows of their own; they go with the main window.
    if (m_serialMonitor)
        m_serialMonitor->hide();
    if (m_nduMonitor)
        m_nduMonitor->hide();
}

void TMainForm::ShowStatusMessage(const QString &text, int flags)
{
    try {
        m_statusHistory.Add(text);
        if (flags & ToStatusBar)
            MainStatusBar->showStatusMessage(text);
        if (flags & ToTrace)
            AddTraceLine(text);
    } catch (...) {
    }
}

void TMainForm::AddTraceLine(const QString &text)
{
    tsTrace->AddTraceLine(text);
}

QString TMainForm::TraceText() const
{
    return tsTrace->Text();
}

void TMainForm::LogSerialMonitorInfo(const QString &text)
{
    if (m_serialMonitor)
        m_serialMonitor->LogComment(text);
}

void TMainForm::ShowWaitMessage(const QString &text)
{
    if (!m_waitForm) {
        m_waitForm = new TWaitForm(this);
        // Queued: cancelling closes the wait window that reports it.
        connect(m_waitForm, &TWaitForm::cancelled, &m_controller, &TConnectionController::Cancel,
                Qt::QueuedConnection);
    }
    // Only the step that can be stopped offers it.
    m_waitForm->SetCancellable(false);
    m_waitForm->show();
    m_waitForm->SetMessage(text);
}

void TMainForm::CloseWaitMessage()
{
    if (!m_waitForm)
        return;
    m_waitForm->close();
    delete m_waitForm;
}

void TMainForm::ResetApplication()
{
    ShowStatusMessage(Tr("Resetting Application..."), ToStatusBar);
    MainStatusBar->setIdleText(QString());
    for (TPage *page : m_pages)
        page->Reset();
}

void TMainForm::InitCcfpStartSettings()
{
    if (m_switches.Debug)
        ShowStatusMessage(Tr("Debug info: Application \"InitCcfpStartSettings\" not all implemented"),
                          ToBoth);
    tsStatistics->ClearReadingTimes();
    StartCommunicationTest();
    // The "Load Flash" dialog's button follows the login.
    UpdateFlashLoad();
}

void TMainForm::RequestSystemInformation()
{
    tsSystemConfiguration->Clear();
    SendNdu(m_session.Gateway().family<TSystemOptionsEventGateway>().SubscrAllowReadReq());
    tsTrace->ReadTraceLevel();
    TJobHost *jobs = m_session.Jobs();
    if (!jobs)
        return;
    if (jobs->IsActive(TJobKind::InstallationSummary)) {
        ShowStatusMessage(Tr("Busy..."), ToStatusBar);
        return;
    }
    jobs->Start(std::make_unique<TInstallationSummery__>());
}

void TMainForm::SendNdu(TEventNduPtr request)
{
    if (m_connection.ConnectionType == ConnectionType::Offline)
        return;
    m_session.SendNdu(std::move(request));
}

void TMainForm::AskError(const QString &text, bool withCancel, std::function<void(int answer)> then)
{
    auto *box = new QMessageBox(QMessageBox::Critical, m_titleBase, text,
                                withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, this);
    box->setObjectName("ErrorDialog");
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, std::move(then));
    m_retryQuestion = box;
    box->open();
}

TFeatureSwitches TMainForm::Features() const
{
    // Until the installation summary says otherwise, nothing is switched off.
    if (!m_summaryRead)
        return {};
    return TFeatureSwitches::For(m_softwarePcs.toStdString());
}

void TMainForm::ShowError(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Critical, m_titleBase, text, QMessageBox::Ok, this);
    box->setObjectName("ErrorDialog");
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TMainForm::Delay(int milliseconds)
{
    Timing::DelayMs(unsigned(std::max(0, milliseconds)));
}

QString TMainForm::StatusPanelText(int panel) const
{
    return MainStatusBar->panelText(TMainStatusBar::Panel(panel));
}
