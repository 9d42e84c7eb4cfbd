// Choosing, opening and closing the connection, and the events of the port
// and the link.
#include "app/MainForm.h"

#include "foundation/Translation.h"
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
#include <QLocale>
#include <QMessageBox>

#include <memory>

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
    dialer->LoadRecord(m_connection);
    m_session.SetReceiveDiverted(true);
    const bool dialed = dialer->exec() == QDialog::Accepted;
    m_session.SetReceiveDiverted(false);
    return dialed;
}

bool TMainForm::ConnectWithRetry()
{
    for (;;) {
        switch (ConnectOnce()) {
        case Connected:
            return true;
        case NotAvailable:
            if (ErrorDialog(Tr("Connection not available... Retry?"), true) == QMessageBox::Ok)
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
        if (m_connection.ConnectionType == ConnectionType::Modem)
            HangUpModem();
        m_session.SetDTR(false);
        m_session.SetRTS(false);
        Delay(m_timings.ComLinesDownWaitMs);
        LogSerialMonitorInfo(Tr("Closing COM"));
    }
    m_session.CloseSerial();
    Delay(m_timings.ComFreeWaitMs);
}

void TMainForm::HangUpModem()
{
    LogSerialMonitorInfo(Tr("Hanging up..."));
    SendBytes(QByteArray(TDialerForm::HangUpCommand));
    Delay(m_timings.HangUpWaitMs);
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
        Delay(m_timings.DisconnectWaitMs);
        CloseComPort();
        CloseTelnet();
        actDisconnectFromHalvo->setText(Tr("Connect to Halvo"));
        actDisconnectFromHalvo->setEnabled(true);
        CloseWaitMessage();
        return;
    }
    actDisconnectFromHalvo->setEnabled(false);
    actDisconnectFromHalvo->setText(Tr("Connecting..."));
    // A failed attempt builds no link and leaves the action offering to
    // connect again.
    const bool connected = ConnectWithRetry();
    ShowConnectionInCaption();
    ResetApplication();
    if (connected && m_connection.ConnectionType != ConnectionType::Offline) {
        BuildLinkLayer(DefaultModeNumber);
        StartCommunicationTest();
    }
    actDisconnectFromHalvo->setText(IsConnected() ? Tr("Disconnect from Halvo") : Tr("Connect to Halvo"));
    actDisconnectFromHalvo->setEnabled(true);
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
    // that went away; the action then offers to connect again.
    if (m_session.HasTelnet() && !m_session.IsTelnetConnected())
        CloseTelnet();
    else if (m_session.HasSerial() && !m_session.IsSerialOpen())
        CloseComPort();
    else
        return;
    actDisconnectFromHalvo->setText(Tr("Connect to Halvo"));
}

void TMainForm::ServerSilent()
{
    if (m_session.HasTelnet()) {
        TelnetSocketAssumedDead();
        return;
    }
    if (!m_session.IsSerialOpen())
        return;
    const QString text = Tr("The server does not answer.");
    ShowStatusMessage(text, ToBoth);
    ShowError(text);
    // As a lost connection: closed, and the action offers to connect again.
    CloseComPort();
    actDisconnectFromHalvo->setText(Tr("Connect to Halvo"));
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
        text = Tr("Uknown Protocol");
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
