// Choosing, opening and closing the connection, and the events of the port
// and the link.
#include "app/MainForm.h"

#include "foundation/Translation.h"
#include "pages/SystemConfigurationPage.h"
#include "widgets/ComForm.h"
#include "widgets/CommunicationsConfigurationForm.h"
#include "widgets/DialerForm.h"
#include "widgets/EnterPasswordForm.h"
#include "widgets/MainStatusBar.h"
#include "widgets/NduMonitorForm.h"
#include "widgets/SerialMonitorForm.h"
#include "widgets/StartupForm.h"

#include <QAction>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>

#include <memory>
#include <utility>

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
            if (stored < 0 || !ConnectionsEqual(m_store.GetConnection(stored), chosen)) {
                if (stored >= 0)
                    m_store.DeleteConnection(stored);
                m_store.AddConnection(chosen);
                m_store.SortConnections();
                m_store.SaveConnections(m_connectionFileName);
            }
            m_connection = chosen;
            return true;
        }
        case TComForm::EditConfigurations: {
            TCommunicationsConfigurationForm editor(m_store, SerialPortDiscovery::ListSerialPorts(), this);
            editor.SelectRow(m_store.FindName(m_connection.Name) + 1);
            editor.exec();
            m_store.SortConnections();
            m_store.SaveConnections(m_connectionFileName);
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

void TMainForm::ShowConnectionInCaption()
{
    setWindowTitle(QStringLiteral("%1 (%2)").arg(m_titleBase, m_connection.Name));
    MainStatusBar->setConnectionText(ConnectionDescription(m_connection));
}

TMainForm::ConnectResult TMainForm::ConnectOnce()
{
    ShowWaitMessage(Tr("Please wait..."));
    const bool online = m_connection.ConnectionType != ConnectionType::Offline;
    actSystemInformation->setEnabled(online);
    CloseComPort();
    CloseTelnet();
    ConnectResult result = Connected;
    switch (m_connection.ConnectionType) {
    case ConnectionType::NullModemCable:
    case ConnectionType::Modem:
        if (!OpenComPort(m_connection.ComPort)) {
            result = NotAvailable;
            break;
        }
        m_session.SetDTR(true);
        m_session.SetRTS(true);
        if (m_connection.ConnectionType == ConnectionType::Modem && !DialModem())
            result = NotDetected;
        break;
    case ConnectionType::Telnet:
        if (!OpenTelnet(m_connection.IpAddress, m_connection.TcpPort))
            result = NotAvailable;
        break;
    case ConnectionType::Offline:
        CloseWaitMessage();
        return Connected;
    }
    if (result == Connected)
        LogSerialMonitorInfo(Tr("Detecting Halvo..."));
    CloseWaitMessage();
    return result;
}

// The dialer talks to the modem over the open port; received bytes go to it
// alone until it closes.
bool TMainForm::DialModem()
{
    const auto dialer = std::make_unique<TDialerForm>(this);
    m_dialer = dialer.get();
    dialer->SetTransmit([this](const QByteArray &bytes) { SendBytes(bytes); });
    dialer->SetHangUpTimings(m_timings.ModemHangUp);
    dialer->LoadRecord(m_connection);
    m_session.SetReceiveDiverted(true);
    const bool dialed = dialer->exec() == QDialog::Accepted;
    m_session.SetReceiveDiverted(false);
    m_modemOnline = dialed;
    return dialed;
}

bool TMainForm::ConnectWithRetry()
{
    for (;;) {
        switch (ConnectOnce()) {
        case Connected:
            return true;
        case NotAvailable:
            // Which connection failed, on the line below the question.
            if (ErrorDialog(Tr("Connection not available... Retry?") + QLatin1Char('\n')
                                + QStringLiteral("%1: %2").arg(m_connection.Name,
                                                               ConnectionDescription(m_connection)),
                            true)
                == QMessageBox::Ok)
                continue;
            return false;
        case NotDetected:
            ErrorDialog(Tr("Could not detect Halvo"), false);
            return false;
        }
    }
}

bool TMainForm::OpenComPort(std::uint8_t comPort)
{
    ShowWaitMessage(Tr("Connecting to com port..."));
    TConnectionData serial = m_connection;
    serial.ComPort = comPort;
    const bool opened = m_session.OpenSerial(serial);
    const QString com = QString::number(comPort);
    if (opened) {
        LogSerialMonitorInfo(Tr("COM%d Open").replace("%d", com));
        m_session.SetDTR(false);
        m_session.SetRTS(false);
    } else {
        LogSerialMonitorInfo(Tr("COM%d Closed (Open Error)").replace("%d", com));
    }
    RefreshModemLines();
    CloseWaitMessage();
    return opened;
}

bool TMainForm::OpenTelnet(const QString &host, std::uint16_t port)
{
    TConnectionData telnet = m_connection;
    telnet.IpAddress = host;
    telnet.TcpPort = port;
    return m_session.OpenTelnet(telnet);
}

void TMainForm::CloseComPort()
{
    if (!m_session.HasSerial())
        return;
    // The hang-up must not go out between the link's frames.
    if (m_session.HasLink())
        FreeLinkLayer();
    if (m_session.IsSerialOpen()) {
        // A call still up here (no time for the escape) ends with DTR low.
        m_session.SetDTR(false);
        m_session.SetRTS(false);
        Delay(m_timings.ComLinesDownWaitMs);
        LogSerialMonitorInfo(Tr("Closing COM"));
    }
    m_session.CloseSerial();
    m_modemOnline = false;
    Delay(m_timings.ComFreeWaitMs);
}

void TMainForm::HangUpModem(std::function<void()> then)
{
    if (m_hangUp->IsRunning()) {
        // One hang-up at a time; the later caller goes on after it.
        const std::function<void()> first = std::move(m_afterHangUp);
        m_afterHangUp = [first, then] {
            if (first)
                first();
            then();
        };
        return;
    }
    if (!m_modemOnline || !m_session.IsSerialOpen()) {
        then();
        return;
    }
    // The hang-up must not go out between the link's frames, and nothing
    // may break the silence around the escape.
    if (m_session.HasLink())
        FreeLinkLayer();
    LogSerialMonitorInfo(Tr("Hanging up..."));
    m_afterHangUp = std::move(then);
    m_hangUp->Start();
}

void TMainForm::ModemHangUpFinished(TModemHangUp::Outcome outcome)
{
    m_modemOnline = false;
    if (outcome == TModemHangUp::Outcome::NoAnswer)
        LogSerialMonitorInfo(Tr("The modem did not answer; DTR low ends the call"));
    if (const std::function<void()> then = std::exchange(m_afterHangUp, nullptr))
        then();
}

void TMainForm::CloseTelnet()
{
    if (!m_session.HasTelnet())
        return;
    if (m_session.HasLink())
        FreeLinkLayer();
    LogSerialMonitorInfo(m_session.IsTelnetConnected() ? Tr("Disconnecting Telnet")
                                                       : Tr("Telnet was disconnected"));
    m_session.CloseTelnet();
}

void TMainForm::BuildLinkLayer(int mode)
{
    try {
        m_session.BuildLink();
        MainStatusBar->setLinkModeText(mode == DefaultModeNumber ? Tr("Default Mode") : Tr("Command Mode"));
        if (m_serialMonitor) {
            m_serialMonitor->SetLineFraming(m_session.HasTelnet() ? TLineSecretMasker::Framing::Unframed
                                                                  : TLineSecretMasker::Framing::DefaultMode);
        }
    } catch (const std::exception &error) {
        qCWarning(lcMainForm) << "building the link failed:" << error.what();
    }
}

void TMainForm::FreeLinkLayer()
{
    // Nothing could carry the answer any more.
    m_passwordForm->Withdraw();
    try {
        m_session.FreeLink();
    } catch (const std::exception &error) {
        qCWarning(lcMainForm) << "freeing the link failed:" << error.what();
    }
}

bool TMainForm::IsConnected() const
{
    switch (m_connection.ConnectionType) {
    case ConnectionType::NullModemCable:
    case ConnectionType::Modem:
        return m_session.IsSerialOpen();
    case ConnectionType::Telnet:
        return m_session.IsTelnetConnected();
    case ConnectionType::Offline:
        break;
    }
    return false;
}

void TMainForm::actDisconnectFromHalvoExecute()
{
    if (IsConnected()) {
        ShowWaitMessage(Tr("Disconnecting - Please wait..."));
        actDisconnectFromHalvo->setEnabled(false);
        actDisconnectFromHalvo->setText(Tr("Disconnecting..."));
        FreeLinkLayer();
        HangUpModem([this] { FinishDisconnect(); });
        return;
    }
    if (m_reconnectOffer)
        m_reconnectOffer->close();
    actDisconnectFromHalvo->setEnabled(false);
    actDisconnectFromHalvo->setText(Tr("Connecting..."));
    // A failed attempt builds no link and leaves the action offering to
    // connect again.
    const bool connected = ConnectWithRetry();
    ShowConnectionInCaption();
    if (!connected)
        MainStatusBar->showDisconnected();
    ResetApplication();
    if (connected && m_connection.ConnectionType != ConnectionType::Offline) {
        BuildLinkLayer(DefaultModeNumber);
        StartCommunicationTest();
    }
    actDisconnectFromHalvo->setText(IsConnected() ? Tr("Disconnect from Halvo") : Tr("Connect to Halvo"));
    actDisconnectFromHalvo->setEnabled(true);
}

void TMainForm::FinishDisconnect()
{
    Delay(m_timings.DisconnectWaitMs);
    CloseComPort();
    CloseTelnet();
    MainStatusBar->showDisconnected();
    actDisconnectFromHalvo->setText(Tr("Connect to Halvo"));
    actDisconnectFromHalvo->setEnabled(true);
    CloseWaitMessage();
}

void TMainForm::ReconnectTelnet()
{
    // The old link goes before its connection, so no job or timer uses it.
    FreeLinkLayer();
    if (!ConnectWithRetry()) {
        ErrorDialog(Tr("Could not reconnect telnet!"), false);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    BuildLinkLayer(DefaultModeNumber);
    StartCommunicationTest();
}

void TMainForm::TelnetSocketAssumedDead()
{
    ShowStatusMessage(Tr("Something seems to be wrong with the Telnet connection...."), ToStatusBar);
    ReconnectTelnet();
}

void TMainForm::ConnectionLost()
{
    // Queued by the session after a failed write, a drop or a serial device
    // that went away; a report from a connection closed since is stale.
    const bool telnetGone = m_session.HasTelnet() && !m_session.IsTelnetConnected();
    const bool serialGone = m_session.HasSerial() && !m_session.IsSerialOpen();
    if (telnetGone || serialGone)
        ShowConnectionLost();
}

void TMainForm::ShowConnectionLost(const QString &reason)
{
    // Nothing could carry a hang-up any more.
    m_hangUp->Cancel();
    m_modemOnline = false;
    CloseComPort();
    CloseTelnet();
    actDisconnectFromHalvo->setText(Tr("Connect to Halvo"));
    actDisconnectFromHalvo->setEnabled(true);
    if (m_shutDown)
        return;

    QString text
        = Tr("Connection lost: %s").replace(QLatin1String("%s"), ConnectionDescription(m_connection));
    if (!reason.isEmpty())
        text += QStringLiteral(" (%1)").arg(reason);
    MainStatusBar->showDisconnected();
    // Stays in the message panel until something new is said.
    MainStatusBar->setIdleText(text);
    ShowStatusMessage(text, ToStatusBar);
    AddTraceLine(QStringLiteral("**** %1 %2 ****")
                     .arg(text, QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
    LogSerialMonitorInfo(text);
    // What the pages show is no longer current.
    tsSystemConfiguration->Reset();
    OfferReconnect();
}

void TMainForm::OfferReconnect()
{
    if (m_reconnectOffer)
        return;
    const QString text = Tr("The connection to \"%s\" was lost. Connect again?")
                             .replace(QLatin1String("%s"), m_connection.Name);
    auto *offer
        = new QMessageBox(QMessageBox::Warning, m_titleBase, text, QMessageBox::Yes | QMessageBox::No, this);
    offer->setObjectName("ReconnectOffer");
    offer->setAttribute(Qt::WA_DeleteOnClose);
    connect(offer, &QMessageBox::finished, this, [this](int answer) {
        // The menu may have connected meanwhile.
        if (answer == QMessageBox::Yes && !IsConnected() && !m_shutDown)
            actDisconnectFromHalvoExecute();
    });
    m_reconnectOffer = offer;
    // Window-modal and not waited for: the window keeps working.
    offer->open();
}

void TMainForm::ServerSilent()
{
    if (m_session.HasTelnet()) {
        TelnetSocketAssumedDead();
        return;
    }
    if (!m_session.IsSerialOpen())
        return;
    // As a lost connection: closed, said plainly, and connecting again offered.
    ShowConnectionLost(Tr("The server does not answer."));
}

void TMainForm::FramesRejected()
{
    // The link goes on resending; the jobs waiting for an answer time out.
    const QString text = Tr("The server rejects the frames.");
    ShowStatusMessage(text, ToBoth);
    ShowError(text);
}

void TMainForm::TelnetStateChanged(bool connected)
{
    LogSerialMonitorInfo(connected ? Tr("Telnet Connected") : Tr("Telnet Disconnected"));
}

void TMainForm::SendBytes(const QByteArray &bytes)
{
    m_session.SendBytes(bytes);
}

void TMainForm::BytesSent(const QByteArray &bytes)
{
    MainStatusBar->kickTransmit();
    if (m_serialMonitor)
        m_serialMonitor->LogData(0, reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                 int(bytes.size()));
}

void TMainForm::ReceiveBytes(const QByteArray &bytes)
{
    MainStatusBar->kickReceive();
    if (m_serialMonitor)
        m_serialMonitor->LogData(1, reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                 int(bytes.size()));
    if (m_dialer && m_dialer->isVisible())
        m_dialer->InputBytes(bytes);
    m_hangUp->InputBytes(bytes);
}

void TMainForm::RefreshModemLines()
{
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
    if (line == TServerSession::OutputLine::DTR)
        LogSerialMonitorInfo(high ? Tr("TX: DTR High") : Tr("TX: DTR Low"));
    else
        LogSerialMonitorInfo(high ? Tr("TX: RTS High") : Tr("TX: RTS Low"));
}

void TMainForm::LinkModeChanged(int mode)
{
    QString text;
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
    if (m_serialMonitor)
        m_serialMonitor->ResetMaskers();
    LogSerialMonitorInfo(text);
    MainStatusBar->setLinkModeText(text);
}

void TMainForm::ProtocolReset()
{
    if (m_serialMonitor)
        m_serialMonitor->ResetMaskers();
    ShowStatusMessage(Tr("Protocol reset signal"), ToStatusBar);
    AddTraceLine(QStringLiteral("**** %1 %2 ****")
                     .arg(Tr("The Gateway has reset the protocol"),
                          QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)));
    CloseWaitMessage();
    InitCcfpStartSettings();
}
