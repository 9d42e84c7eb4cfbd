#include "app/MainForm.h"

#include "app/MonitorPlacement.h"
#include "foundation/Timing.h"
#include "foundation/Translation.h"
#include "pages/SystemConfigurationPage.h"
#include "pages/TracePage.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "settings/UserSettings.h"
#include "widgets/AboutBox.h"
#include "widgets/EnterPasswordForm.h"
#include "widgets/MainStatusBar.h"
#include "widgets/NduMonitorForm.h"
#include "widgets/SerialMonitorForm.h"
#include "widgets/ShellOperations.h"
#include "widgets/WaitForm.h"
#include "widgets/WindowGeometry.h"

#include <QApplication>
#include <QCloseEvent>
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
    m_passwordForm = new TEnterPasswordForm(this);
    m_hangUp = new TModemHangUp([this](const QByteArray &bytes) { SendBytes(bytes); }, this);
    m_hangUp->SetTimings(m_timings.ModemHangUp);
    m_hangUp->SetDtrPath([this](bool high) { m_session.SetDTR(high); });
    connect(m_hangUp, &TModemHangUp::sent, this, [this](const QByteArray &command) {
        LogSerialMonitorInfo(
            Tr("Closing Modem Connection: [%s]").replace(QLatin1String("%s"), QString::fromLatin1(command)));
    });
    connect(m_hangUp, &TModemHangUp::finished, this, &TMainForm::ModemHangUpFinished);
    connect(m_passwordForm, &TEnterPasswordForm::passwordEntered, this, &TMainForm::SendPassword);

    m_dataFolder = ShellOperations::PrepareDataFolder(this);
    m_settingsFileName = DataFolder::SettingsFileName(m_dataFolder);
    WindowGeometry::Restore(m_settingsFileName, *this, false);

    PageControl->setCurrentWidget(tsSystemConfiguration);
    CreateMonitors();
    LoadConnectionStore();
    SelectCurrentConnection();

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
    connect(&m_session, &TServerSession::telnetStateChanged, this, &TMainForm::TelnetStateChanged);
    connect(&m_session, &TServerSession::connectionLost, this, &TMainForm::ConnectionLost);
    connect(&m_session, &TServerSession::serverSilent, this, &TMainForm::ServerSilent);
    connect(&m_session, &TServerSession::framesRejected, this, &TMainForm::FramesRejected);
    connect(&m_session, &TServerSession::jobNotification, this, &TMainForm::ProcessJobNotification);
}

TMainForm::~TMainForm()
{
    if (!m_shutDown)
        Shutdown();
    // Nothing the session still reports reaches a window half destroyed.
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
    actExit = new QAction(Tr("Exit  (close application)"), this);
    actExit->setObjectName("actExit");
    connect(actExit, &QAction::triggered, this, &QWidget::close);
    actAbout = new QAction(Tr("About"), this);
    actAbout->setObjectName("actAbout");
    connect(actAbout, &QAction::triggered, this, [this] { TAboutBox::Execute(this); });

    QMenu *file = menuBar()->addMenu(Tr("&File"));
    file->addAction(actDisconnectFromHalvo);
    file->addSeparator();
    file->addAction(actExit);
    QMenu *system = menuBar()->addMenu(Tr("&System"));
    system->addAction(actSystemInformation);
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
    AddPage(tsSystemConfiguration);
    tsTrace = new TTracePage(*this, PageControl);
    AddPage(tsTrace);
    setCentralWidget(PageControl);
}

void TMainForm::AddPage(TPage *page)
{
    m_pages.push_back(page);
    PageControl->addTab(page, page->Caption());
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

bool TMainForm::Start()
{
    if (!m_switches.SkipWelcome && !ShowWelcome())
        return false;
    if (!ConnectWithRetry())
        return false;
    ShowConnectionInCaption();
    actDisconnectFromHalvo->setText(IsConnected() ? Tr("Disconnect from Halvo") : Tr("Connect to Halvo"));
    show();
    FlashTaskbarButton();
    ResetApplication();
    if (m_connection.ConnectionType != ConnectionType::Offline) {
        LogSerialMonitorInfo(Tr("Using Default Mode"));
        BuildLinkLayer(DefaultModeNumber);
        StartCommunicationTest();
    }
    return true;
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
    if (!m_shutDown && (m_modemOnline || m_hangUp->IsRunning())) {
        // The modem is hung up first; closing goes on once it is done, and
        // the guard also covers the hang-up.
        event->ignore();
        if (m_hangUp->IsRunning())
            return;
        m_killGuard.Arm(std::chrono::milliseconds(m_hangUp->TotalBoundMs() + m_timings.KillGuardMs));
        ShowWaitMessage(Tr("Preparing closing of application..."));
        HangUpModem([this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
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
    m_killGuard.Arm(std::chrono::milliseconds(m_timings.KillGuardMs));
    try {
        if (isVisible()) {
            ShowWaitMessage(Tr("Preparing closing of application..."));
            ShellOperations::SetCloseEnabled(*this, false);
            WindowGeometry::Save(m_settingsFileName, *this);
            UserSettings::SaveConnectionName(m_settingsFileName, m_connection.Name);
            FreeLinkLayer();
            Delay(m_timings.DisconnectWaitMs);
        }
        CloseComPort();
        CloseTelnet();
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
    if (!m_waitForm)
        m_waitForm = new TWaitForm(this);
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
    StartCommunicationTest();
}

void TMainForm::RequestSystemInformation()
{
    SendNdu(m_session.Gateway().family<TSystemOptionsEventGateway>().SubscrAllowReadReq());
}

void TMainForm::SendNdu(TEventNduPtr request)
{
    if (m_connection.ConnectionType == ConnectionType::Offline)
        return;
    m_session.SendNdu(std::move(request));
}

int TMainForm::ErrorDialog(const QString &text, bool withCancel)
{
    QMessageBox box(QMessageBox::Critical, m_titleBase, text,
                    withCancel ? QMessageBox::Ok | QMessageBox::Cancel : QMessageBox::Ok, this);
    box.setObjectName("ErrorDialog");
    return box.exec();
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
