// Choosing, opening and closing the connection, and the events of the port
// and the link.
#include "app/MainForm.h"

#include "foundation/Translation.h"
#include "pages/SystemConfigurationPage.h"
#include "widgets/ComForm.h"
#include "widgets/CommunicationsConfigurationForm.h"
#include "widgets/ConnectionIndicator.h"
#include "widgets/DialerForm.h"
#include "widgets/EnterPasswordForm.h"
#include "widgets/MainStatusBar.h"
#include "widgets/NduMonitorForm.h"
#include "widgets/SerialMonitorForm.h"
#include "widgets/StartupForm.h"
#include "widgets/WaitForm.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>

#include <memory>
#include <utility>

// Returns true when the start should go on to connecting and false only when the user closed the
// welcome window; choosing "change configuration" continues even if the chooser is then cancelled,
// in which case the current connection stays as it was.
bool TMainForm::ShowWelcome()
{
    TStartupForm welcome(this);
    welcome.SetInfo(ConnectionDescription(m_connection), m_connection.Name);
    welcome.exec();
    switch (welcome.StartupResult()) {
    case TStartupForm::ChangeConfiguration:
        ChooseConnection();
        return true;
    case TStartupForm::Continue:
        return true;
    case TStartupForm::ClosedByUser:
        break;
    }
    return false;
}

// Loops until the user confirms or cancels: editing the configurations returns to a fresh chooser
// that reads the store as edited, so the chooser always reflects what the editor changed.
bool TMainForm::ChooseConnection()
{
    for (;;) {
        TComForm chooser(this);
        chooser.Fill(m_store, m_store.FindName(m_connection.Name));
        chooser.exec();
        switch (chooser.ChooserResult()) {
        case TComForm::Ok: {
            const TConnectionData chosen = chooser.Connection();
            const int stored = m_store.FindName(chosen.Name);
            // A negative index means the name is not stored yet; a stored entry equal to the
            // chosen one is left alone, so confirming an unchanged connection writes nothing.
            if (stored < 0 || !ConnectionsEqual(m_store.GetConnection(stored), chosen)) {
                // The old entry is deleted before the new one is added so the name is stored once,
                // and the store is re-sorted because adding does not keep the order.
                if (stored >= 0)
                    m_store.DeleteConnection(stored);
                m_store.AddConnection(chosen);
                m_store.SortConnections();
                SaveConnectionStore();
            }
            m_connection = chosen;
            return true;
        }
        case TComForm::EditConfigurations: {
            TCommunicationsConfigurationForm editor(m_store, SerialPortDiscovery::ListSerialPorts(), this);
            // The editor's rows are the store's indices plus one, so the current connection's row
            // is selected.
            editor.SelectRow(m_store.FindName(m_connection.Name) + 1);
            editor.exec();
            // Whatever the editor did, the store is sorted and written back before the chooser is
            // shown again.
            m_store.SortConnections();
            SaveConnectionStore();
            break;
        }
        case TComForm::Cancelled:
            return false;
        }
    }
}

QString TMainForm::ConnectionDescription(const TConnectionData &connection)
{
    return TServerSession::Description(connection);
}

// A failed write is only reported, through the non-blocking error message; the in-memory store
// keeps the change.
void TMainForm::SaveConnectionStore()
{
    if (!m_store.SaveConnections(m_connectionFileName))
        ShowError(Tr("Could not write %1").arg(m_connectionFileName));
}

void TMainForm::ShowConnectionInCaption()
{
    // The caption reads as the title base followed by the connection name in parentheses, and the
    // status bar shows the connection's description.
    setWindowTitle(QStringLiteral("%1 (%2)").arg(m_titleBase, m_connection.Name));
    MainStatusBar->setConnectionText(ConnectionDescription(m_connection));
}

bool TMainForm::IsSerialConnection() const
{
    // Telnet and Offline connections have no serial port, so no COM or modem-line messages apply
    // to them.
    return m_connection.ConnectionType == ConnectionType::NullModemCable
        || m_connection.ConnectionType == ConnectionType::Modem;
}

// The current connection, through the controller; what follows comes as its
// states.
void TMainForm::Connect()
{
    // A pending reconnect offer is closed so that answering it later cannot start a second
    // connect.
    if (m_reconnectOffer)
        m_reconnectOffer->close();
    // Cleared so that the next Testing state runs LinkUp once for this connection.
    m_linkShown = false;
    actSystemInformation->setEnabled(m_connection.ConnectionType != ConnectionType::Offline);
    // A dropped Telnet server (a restart) is connected again; a serial line
    // that went away is the user's to look at.
    TConnectionController::ReconnectPolicy reconnect = m_timings.Reconnect;
    // Only the Enabled flag is decided here; the rest of the policy comes from the timings as
    // given.
    reconnect.Enabled = m_connection.ConnectionType == ConnectionType::Telnet;
    m_controller.SetReconnectPolicy(reconnect);
    m_controller.Connect(m_connection);
}

// Each state gets its own handling first, then every state updates the indicator, the connect
// action and the flash-load dialog, in that order.
void TMainForm::ControllerStateChanged(TConnectionController::State state, int attempt, const QString &text)
{
    using State = TConnectionController::State;
    switch (state) {
    case State::Connecting:
        ShowWaitMessage(Tr("Please wait..."));
        // Connecting over Telnet can take a while; it never blocks the window.
        m_waitForm->SetCancellable(!m_closeWhenDown);
        ShowStatusMessage(text, ToStatusBar);
        break;
    case State::Dialing:
        // The dialer takes over until it is done.
        CloseWaitMessage();
        // The attempt number is zero only on the first dial, so redials do not log the port
        // opening again; a modem's port is logged here rather than in LinkUp.
        if (IsSerialConnection() && attempt == 0)
            LogSerialMonitorInfo(Tr("COM%d Open").replace("%d", QString::number(m_connection.ComPort)));
        break;
    case State::Testing:
        // Testing is reached again after each test; the flag makes LinkUp run once per link.
        if (!m_linkShown)
            LinkUp();
        break;
    case State::LoggingIn:
    case State::Ready:
        break;
    case State::TestFailed:
        ShowStatusMessage(text, ToStatusBar);
        break;
    case State::Reconnecting:
        // LineDown logs the loss only when a link had been shown.
        LineDown(state);
        // No line, no modem lines or link mode; the connection tried again
        // stays named.
        MainStatusBar->showDisconnected();
        MainStatusBar->setConnectionText(ConnectionDescription(m_connection));
        // The window stays usable; the menu stops it.
        ShowStatusMessage(text, ToBoth);
        break;
    case State::Closing:
        // While the window is closing, the closing wait message is not shown, since the window
        // itself goes away.
        m_passwordForm->Withdraw();
        if (!m_closeWhenDown)
            ShowWaitMessage(text);
        break;
    case State::Disconnected:
        LineDown(state);
        // A dialer left open (the window closed while dialing) has nothing
        // to dial through any more.
        if (m_dialer)
            m_dialer->deleteLater();
        MainStatusBar->showDisconnected();
        // A stop by the user: "Connecting cancelled.", "Reconnecting stopped.".
        if (text != Tr("Disconnected"))
            ShowStatusMessage(text, ToStatusBar);
        if (m_closeWhenDown) {
            // The close is queued so it runs after this handler returns; the break skips closing
            // the wait message, which the window's close takes care of.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
            break;
        }
        CloseWaitMessage();
        break;
    case State::Offline:
        // Offline has no line: the window is reset and shown at once.
        CloseWaitMessage();
        ShowConnectionInCaption();
        ResetApplication();
        EndStart(true);
        break;
    }
    m_connectionIndicator->SetState(state);
    UpdateConnectAction();
    UpdateFlashLoad();
    // Stopped by the user before the window was ever shown: the start ends.
    if (state == State::Disconnected && m_starting && !m_retryQuestion)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Checked again when the queued call runs, because a retry question opened after
                // the Disconnected state (by ConnectFailed) means the start is not over yet.
                if (m_starting && !m_retryQuestion
                    && m_controller.CurrentState() == TConnectionController::State::Disconnected)
                    EndStart(false);
            },
            Qt::QueuedConnection);
}

// The link of a new line (or a reconnected one) is up and its test runs.
void TMainForm::LinkUp()
{
    // Set first so that a further Testing state does not call LinkUp again.
    m_linkShown = true;
    CloseWaitMessage();
    if (m_reconnectOffer)
        m_reconnectOffer->close();
    // A modem's port was already logged at the first dial, so only Telnet and a null-modem cable
    // are logged here.
    if (m_connection.ConnectionType == ConnectionType::Telnet)
        LogSerialMonitorInfo(Tr("Telnet Connected"));
    else if (m_connection.ConnectionType == ConnectionType::NullModemCable)
        LogSerialMonitorInfo(Tr("COM%d Open").replace("%d", QString::number(m_connection.ComPort)));
    // The status bar is brought up to date with the modem lines as they are now; later changes
    // arrive through ModemLineChanged.
    RefreshModemLines();
    ShowConnectionInCaption();
    RememberConnectionUsed();
    ResetApplication();
    LogSerialMonitorInfo(Tr("Using Default Mode"));
    MainStatusBar->setLinkModeText(Tr("Default Mode"));
    if (m_serialMonitor) {
        // Telnet traffic carries no framing, while serial lines start in default mode, so the
        // monitor's masking follows the connection type.
        m_serialMonitor->SetLineFraming(m_connection.ConnectionType == ConnectionType::Telnet
                                            ? TLineSecretMasker::Framing::Unframed
                                            : TLineSecretMasker::Framing::DefaultMode);
    }
    LogSerialMonitorInfo(Tr("Detecting Halvo..."));
    // Ends the start with the window shown; this is also called after each reconnect.
    EndStart(true);
}

// The link went away: nothing could carry a password any more.
void TMainForm::LineDown(TConnectionController::State state)
{
    // std::exchange returns the old flag and clears it, so the loss is logged once per link: for
    // example, Reconnecting followed by Disconnected logs only at Reconnecting.
    m_passwordForm->Withdraw();
    if (!std::exchange(m_linkShown, false))
        return;
    // A Telnet line lost while reconnecting is logged as disconnected by the server side;
    // otherwise it is logged as being disconnected.
    if (m_connection.ConnectionType == ConnectionType::Telnet)
        LogSerialMonitorInfo(state == TConnectionController::State::Reconnecting
                                 ? Tr("Telnet Disconnected")
                                 : Tr("Disconnecting Telnet"));
    else if (IsSerialConnection())
        LogSerialMonitorInfo(Tr("Closing COM"));
}

// The one action's text and enabled state follow the controller's state; while closing the window
// waits for the line, the action is always disabled.
void TMainForm::UpdateConnectAction()
{
    using State = TConnectionController::State;
    QString text;
    bool enabled = true;
    switch (m_controller.CurrentState()) {
    case State::Disconnected:
    case State::Offline:
        text = Tr("Connect to Halvo");
        break;
    case State::Connecting:
    case State::Dialing:
        text = Tr("Connecting...");
        enabled = false;
        break;
    case State::Testing:
    case State::LoggingIn:
    case State::Ready:
    case State::TestFailed:
        text = Tr("Disconnect from Halvo");
        break;
    case State::Reconnecting:
        text = Tr("Stop reconnecting");
        break;
    case State::Closing:
        text = Tr("Disconnecting...");
        enabled = false;
        break;
    }
    actDisconnectFromHalvo->setText(text);
    actDisconnectFromHalvo->setEnabled(enabled && !m_closeWhenDown);
}

void TMainForm::ConnectFailed(TConnectionController::ConnectFailure failure, const QString &reason)
{
    // Failures while the window is closing are ignored; the close follows the Disconnected state.
    if (m_closeWhenDown)
        return;
    ShowConnectionInCaption();
    MainStatusBar->showDisconnected();
    if (IsSerialConnection() && failure == TConnectionController::ConnectFailure::NotAvailable)
        LogSerialMonitorInfo(
            Tr("COM%d Closed (Open Error)").replace("%d", QString::number(m_connection.ComPort)));
    // A server that answers nothing recognisable gets no retry: the start ends once the message is
    // dismissed.
    if (failure == TConnectionController::ConnectFailure::NotDetected) {
        AskError(Tr("Could not detect Halvo"), false, [this](int) { EndStart(false); });
        return;
    }
    // Which connection failed, on the line below the question, and why when
    // the port knows.
    QString text = Tr("Connection not available... Retry?") + QLatin1Char('\n')
        + QStringLiteral("%1: %2").arg(m_connection.Name, ConnectionDescription(m_connection));
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    AskError(text, true, [this](int answer) {
        // Only Ok retries, and not once shutdown has begun; any other answer ends the start
        // unshown.
        if (answer == QMessageBox::Ok && !m_shutDown) {
            Connect();
            return;
        }
        EndStart(false);
    });
}

// The dialer talks to the modem through the controller; received bytes go
// to it alone while it is shown.
void TMainForm::ShowDialer()
{
    auto *dialer = new TDialerForm(this);
    // Deleted when it closes; the guarded pointer then reads null, which the Disconnected state
    // relies on.
    dialer->setAttribute(Qt::WA_DeleteOnClose);
    m_dialer = dialer;
    dialer->SetTransmit([this](const QByteArray &bytes) { m_controller.SendModemBytes(bytes); });
    dialer->SetHangUpTimings(m_timings.Close.ModemHangUp);
    dialer->LoadRecord(m_connection);
    connect(dialer, &QDialog::finished, this,
            [this](int result) { m_controller.DialingFinished(result == QDialog::Accepted); });
    // Opened without waiting, so the state handler that showed it returns at once.
    dialer->open();
}

bool TMainForm::IsConnected() const
{
    // Dialing counts as connected because the port is already open; Connecting, Reconnecting and
    // Closing do not.
    switch (m_controller.CurrentState()) {
    case TConnectionController::State::Dialing:
    case TConnectionController::State::Testing:
    case TConnectionController::State::LoggingIn:
    case TConnectionController::State::Ready:
    case TConnectionController::State::TestFailed:
        return true;
    default:
        return false;
    }
}

void TMainForm::actDisconnectFromHalvoExecute()
{
    using State = TConnectionController::State;
    switch (m_controller.CurrentState()) {
    case State::Disconnected:
    case State::Offline:
        Connect();
        return;
    case State::Reconnecting:
        m_controller.Cancel();
        return;
    // The action is disabled in these states, so a call here does nothing rather than interrupt
    // them.
    case State::Connecting:
    case State::Dialing:
    case State::Closing:
        return;
    case State::Testing:
    case State::LoggingIn:
    case State::Ready:
    case State::TestFailed:
        m_controller.Disconnect();
        return;
    }
}

void TMainForm::ShowConnectionLost(const QString &reason)
{
    // A report while the line is still up takes it down.
    if (m_controller.CurrentState() != TConnectionController::State::Disconnected)
        m_controller.Cancel();
    m_passwordForm->Withdraw();
    UpdateConnectAction();
    // During shutdown or a close that waits for the line, the line is taken down but nothing is
    // shown or offered.
    if (m_shutDown || m_closeWhenDown)
        return;

    QString text
        = Tr("Connection lost: %s").replace(QLatin1String("%s"), ConnectionDescription(m_connection));
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
    MainStatusBar->showDisconnected();
    // Stays in the message panel until something new is said.
    MainStatusBar->setIdleText(text);
    ShowStatusMessage(text, ToStatusBar);
    // The trace line is framed by asterisks and stamped with the local date and time in short
    // format.
    AddTraceLine(QStringLiteral("**** %1 %2 ****")
                     .arg(text, QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
    LogSerialMonitorInfo(text);
    // What the pages show is no longer current.
    tsSystemConfiguration->Reset();
    OfferReconnect();
}

void TMainForm::OfferReconnect()
{
    // Only one offer is open at a time; the guarded pointer clears when the offer closes and is
    // deleted.
    if (m_reconnectOffer)
        return;
    const QString text = Tr("The connection to \"%s\" was lost. Connect again?")
                             .replace(QLatin1String("%s"), m_connection.Name);
    auto *offer
        = new QMessageBox(QMessageBox::Warning, m_titleBase, text, QMessageBox::Yes | QMessageBox::No, this);
    offer->setObjectName("ReconnectOffer");
    offer->setAttribute(Qt::WA_DeleteOnClose);
    // The state is checked again when the answer comes, since the user may have connected from the
    // menu or started closing meanwhile.
    connect(offer, &QMessageBox::finished, this, [this](int answer) {
        // The menu may have connected meanwhile.
        if (answer == QMessageBox::Yes && !m_shutDown && !m_closeWhenDown
            && m_controller.CurrentState() == TConnectionController::State::Disconnected)
            Connect();
    });
    m_reconnectOffer = offer;
    // Window-modal and not waited for: the window keeps working.
    offer->open();
}

void TMainForm::FramesRejected()
{
    // The link goes on resending; the jobs waiting for an answer time out.
    const QString text = Tr("The server rejects the frames.");
    // Reported in both the status bar and the trace, and as a message that does not block the
    // caller.
    ShowStatusMessage(text, ToBoth);
    ShowError(text);
}

void TMainForm::SendBytes(const QByteArray &bytes)
{
    m_session.SendBytes(bytes);
}

void TMainForm::BytesSent(const QByteArray &bytes)
{
    // In the serial monitor, direction 0 is sent data and 1 is received data.
    MainStatusBar->kickTransmit();
    if (m_serialMonitor)
        m_serialMonitor->LogData(0, AsByteView(bytes));
}

void TMainForm::ReceiveBytes(const QByteArray &bytes)
{
    MainStatusBar->kickReceive();
    if (m_serialMonitor)
        m_serialMonitor->LogData(1, AsByteView(bytes));
}

void TMainForm::RefreshModemLines()
{
    // All three input lines are read at once, for a fresh link.
    MainStatusBar->setDcd(m_session.ModemLineState(TServerSession::ModemLine::DCD));
    MainStatusBar->setCts(m_session.ModemLineState(TServerSession::ModemLine::CTS));
    MainStatusBar->setDsr(m_session.ModemLineState(TServerSession::ModemLine::DSR));
}

void TMainForm::ModemLineChanged(TServerSession::ModemLine line, bool high)
{
    switch (line) {
    case TServerSession::ModemLine::CTS:
        MainStatusBar->setCts(high);
        LogSerialMonitorInfo(high ? Tr("RX: CTS High") : Tr("RX: CTS Low"));
        break;
    case TServerSession::ModemLine::DSR:
        MainStatusBar->setDsr(high);
        LogSerialMonitorInfo(high ? Tr("RX: DSR High") : Tr("RX: DSR Low"));
        break;
    case TServerSession::ModemLine::DCD:
        MainStatusBar->setDcd(high);
        // Losing DCD only changes the idle text; raising it also restarts the start settings when
        // the link is already up.
        if (!high) {
            LogSerialMonitorInfo(Tr("RX: DCD Low"));
            MainStatusBar->setIdleText(Tr("Gateway not detected"));
            ShowStatusMessage(MainStatusBar->idleText(), ToStatusBar);
            break;
        }
        MainStatusBar->setIdleText(Tr("Gateway detected"));
        ShowStatusMessage(MainStatusBar->idleText(), ToStatusBar);
        LogSerialMonitorInfo(Tr("RX: DCD High"));
        if (m_session.HasLink())
            InitCcfpStartSettings();
        break;
    }
}

void TMainForm::OutputLineSet(TServerSession::OutputLine line, bool high)
{
    // Only DTR and RTS are output lines, so any line other than DTR is logged as RTS.
    if (line == TServerSession::OutputLine::DTR)
        LogSerialMonitorInfo(high ? Tr("TX: DTR High") : Tr("TX: DTR Low"));
    else
        LogSerialMonitorInfo(high ? Tr("TX: RTS High") : Tr("TX: RTS Low"));
}

void TMainForm::LinkModeChanged(int mode)
{
    QString text;
    // Command and dump modes are reported as unsupported but still shown as the current mode; any
    // other number shows "Unknown Protocol".
    switch (mode) {
    case DefaultModeNumber:
        text = Tr("Default Mode");
        break;
    case CommandModeNumber:
        ShowError(Tr("Sorry... Command mode handling not supported in this version!"));
        text = Tr("Command Mode");
        break;
    case DumpModeNumber:
        ShowError(Tr("Sorry... Dump mode handling not supported in this version!"));
        text = Tr("Dump Mode");
        break;
    default:
        text = Tr("Unknown Protocol");
        break;
    }
    // The monitor's maskers are reset on every mode change, because the framing they assumed may
    // no longer hold.
    if (m_serialMonitor)
        m_serialMonitor->ResetMaskers();
    LogSerialMonitorInfo(text);
    MainStatusBar->setLinkModeText(text);
}

void TMainForm::ProtocolReset()
{
    // After a reset by the server, the masking starts over, the wait message is closed and the
    // start settings are sent again, as after a fresh link.
    if (m_serialMonitor)
        m_serialMonitor->ResetMaskers();
    ShowStatusMessage(Tr("Protocol reset signal"), ToStatusBar);
    AddTraceLine(QStringLiteral("**** %1 %2 ****")
                     .arg(Tr("The Gateway has reset the protocol"),
                          QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
    CloseWaitMessage();
    InitCcfpStartSettings();
}
