#include "ServerSession.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobNotification.h"
#include "jobs/StartupTest.h"
#include "link/CcfpDataLinkLayers.h"
#include "link/SimpleDataConnection.h"
#include "transport/LanConnImpl.h"
#include "transport/TpaProComImpl.h"
#include <QFile>
#include <QPointer>
#include <QSerialPort>
#include <span>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSession, "halvo.session")

namespace {

TServerSession::SerialFailure serialFailure(QSerialPort::SerialPortError error, const QString &device)
{
    using Failure = TServerSession::SerialFailure;
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return Failure::NotFound;
    case QSerialPort::PermissionError: {
        // Refused although we may use the device: another program holds it.
        const QByteArray path = QFile::encodeName(device);
        return ::access(path.constData(), R_OK | W_OK) == 0 ? Failure::Busy : Failure::NotPermitted;
    }
    default:
        return Failure::Other;
    }
}

} // namespace

TServerSession::TServerSession(QObject *parent) : QObject(parent)
{
    m_keepAlive.setInterval(TelnetKeepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, &TServerSession::sendKeepAlive);
    m_watchdog.setInterval(TelnetWatchdogMs);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        qCInfo(lcSession) << "Telnet silent for" << m_watchdog.interval() << "ms";
        emit telnetSilent();
    });
}

TServerSession::~TServerSession()
{
    Close();
}

TServerSession::OpenResult TServerSession::Open(const TConnectionData &connection, const QString &devicePath)
{
    Close();
    m_connection = connection;
    switch (connection.ConnectionType) {
    case ConnectionType::NullModemCable:
        if (!OpenSerial(connection, devicePath))
            return OpenResult::NotAvailable;
        SetDTR(true);
        SetRTS(true);
        break;
    case ConnectionType::Telnet:
        if (!OpenTelnet(connection))
            return OpenResult::NotAvailable;
        break;
    case ConnectionType::Modem:
    case ConnectionType::Offline:
        return OpenResult::NotAvailable;
    }
    BuildLink();
    return OpenResult::Opened;
}

bool TServerSession::OpenSerial(const TConnectionData &connection, const QString &devicePath)
{
    CloseSerial();
    m_connection = connection;
    m_serial = std::make_unique<TTpaProComImpl>();
    if (!devicePath.isEmpty())
        m_serial->SetDevicePath(devicePath);
    m_serial->OnReceive = [this](TVirtualCom *, QByteArray bytes) { receiveBytes(bytes); };
    m_serial->OnDcdChange = [this](TVirtualCom *port) { emit modemLineChanged(ModemLine::DCD, port->DCD()); };
    m_serial->OnCtsChange = [this](TVirtualCom *port) { emit modemLineChanged(ModemLine::CTS, port->CTS()); };
    m_serial->OnDsrChange = [this](TVirtualCom *port) { emit modemLineChanged(ModemLine::DSR, port->DSR()); };
    m_serialDevice = m_serial->DevicePath();
    m_serialFailure = SerialFailure::None;
    if (!m_serial->Open(connection.ComPort, Baud)) {
        m_serialFailure = serialFailure(m_serial->OpenError(), m_serialDevice);
        qCInfo(lcSession) << "cannot open" << m_serialDevice << m_serialFailure;
        m_serial.reset();
        return false;
    }
    m_serial->OnLost = [this](TVirtualCom *) { reportLost(); };
    return true;
}

bool TServerSession::OpenTelnet(const TConnectionData &connection)
{
    CloseTelnet();
    m_connection = connection;
    m_telnet = std::make_unique<TLanConnImpl>();
    m_telnet->OnReceive = [this](TLanConnImpl *, QByteArray bytes) { receiveBytes(bytes); };
    if (!m_telnet->Connect(connection.IpAddress, connection.TcpPort)) {
        qCInfo(lcSession) << "cannot connect to" << connection.IpAddress << connection.TcpPort;
        m_telnet.reset();
        return false;
    }
    emit telnetStateChanged(true);
    // Set after connecting, so only a later drop reports a loss.
    m_telnet->OnStateChange = [this](TLanConnImpl *sender) {
        emit telnetStateChanged(sender->IsConnected());
        if (!sender->IsConnected())
            reportLost();
    };
    return true;
}

void TServerSession::Close()
{
    FreeLink();
    if (IsSerialOpen()) {
        SetDTR(false);
        SetRTS(false);
    }
    CloseSerial();
    CloseTelnet();
}

void TServerSession::CloseSerial()
{
    if (!m_serial)
        return;
    // The link and its jobs write to the port: they go first.
    FreeLink();
    // A loss reported for this port but not yet delivered is dropped.
    ++m_openCount;
    m_serial->OnLost = nullptr;
    m_serial->OnReceive = nullptr;
    m_serial->OnDcdChange = nullptr;
    m_serial->OnCtsChange = nullptr;
    m_serial->OnDsrChange = nullptr;
    m_serial->Close();
    m_serial.reset();
}

void TServerSession::CloseTelnet()
{
    if (!m_telnet)
        return;
    FreeLink();
    ++m_openCount;
    m_telnet->OnStateChange = nullptr;
    if (m_telnet->IsConnected())
        m_telnet->Disconnect();
    m_telnet.reset();
}

bool TServerSession::IsSerialOpen() const
{
    return m_serial && m_serial->IsOpen();
}

bool TServerSession::IsTelnetConnected() const
{
    return m_telnet && m_telnet->IsConnected();
}

void TServerSession::SetDTR(bool high)
{
    if (!m_serial)
        return;
    m_serial->SetDTR(high);
    emit outputLineSet(OutputLine::DTR, high);
}

void TServerSession::SetRTS(bool high)
{
    if (!m_serial)
        return;
    m_serial->SetRTS(high);
    emit outputLineSet(OutputLine::RTS, high);
}

bool TServerSession::ModemLineState(ModemLine line) const
{
    if (!IsSerialOpen())
        return false;
    switch (line) {
    case ModemLine::DCD:
        return m_serial->DCD();
    case ModemLine::CTS:
        return m_serial->CTS();
    case ModemLine::DSR:
        return m_serial->DSR();
    }
    return false;
}

void TServerSession::SendBytes(const QByteArray &bytes)
{
    transmit(reinterpret_cast<const std::uint8_t *>(bytes.constData()), int(bytes.size()));
}

bool TServerSession::IsOpen() const
{
    return IsSerialOpen() || IsTelnetConnected();
}

QString TServerSession::Description(const TConnectionData &connection)
{
    switch (connection.ConnectionType) {
    case ConnectionType::NullModemCable:
        return Tr("COM%d (Null Modem Cable)").replace("%d", QString::number(connection.ComPort));
    case ConnectionType::Modem:
        return Tr("COM%d (Modem)").replace("%d", QString::number(connection.ComPort));
    case ConnectionType::Telnet:
        return Tr("IP %s:%d (Telnet)")
            .replace("%s", connection.IpAddress)
            .replace("%d", QString::number(connection.TcpPort));
    case ConnectionType::Offline:
        break;
    }
    return Tr("Offline");
}

void TServerSession::SendNdu(TEventNduPtr request)
{
    if (m_link)
        m_link->SendNdu(std::move(request));
}

void TServerSession::SendPassword(const QByteArray &password)
{
    if (!m_link)
        return;
    ++m_passwordsUnanswered;
    SendNdu(Gateway().family<TControlEventGateway>().EnterPassWordReq(password.toStdString()));
}

bool TServerSession::IsRefusalBeforeLogin(const TDecodedEvent &event) const
{
    const auto *refused = event.As<TCfmOnIlLegalRequest>();
    return refused && m_login != Login::LoggedIn
        && refused->RequestEvent == TSystemOptionsEventGateway::EventCode
        && refused->RequestSubEvent == TSystemOptionsEventGateway::DateAndTimeReadReqCode;
}

const TEventMessagesGateway &TServerSession::Gateway() const
{
    return m_events ? m_events->gateway() : m_idleGateway;
}

bool TServerSession::StartCommunicationTest()
{
    if (!m_jobs || m_jobs->Start(std::make_unique<TStartupTest>()) == TJobHost::StartResult::Ignored)
        return false;
    emit communicationTestStarted();
    return true;
}

bool TServerSession::IsCommunicationTestRunning() const
{
    return m_jobs && m_jobs->IsActive(TJobKind::StartupTest);
}

void TServerSession::SetTelnetTimers(int keepAliveMs, int watchdogMs)
{
    m_keepAlive.setInterval(keepAliveMs);
    m_watchdog.setInterval(watchdogMs);
}

void TServerSession::BuildLink()
{
    FreeLink();
    resetLogin();
    m_events = std::make_unique<TCcfpEventMessages>();
    auto transmitPath
        = [this](TCcfpDataLinkLayers *, const std::uint8_t *bytes, int count) { transmit(bytes, count); };
    if (m_telnet) {
        m_link = std::make_unique<TSimpleDataConnection>();
        m_link->OnTransmit = transmitPath;
    } else {
        // Bound before the link thread starts, which calls it.
        m_link = std::make_unique<TCcfpDataLinkLayers>(TCcfpDataLinkLayers::DefaultMode, transmitPath);
    }
    m_link->OnNdu
        = [this](TCcfpDataLinkLayers *, TNduBufferPtr ndu, TCcfpDataLinkLayers::Direction direction) {
              const QByteArray bytes(reinterpret_cast<const char *>(ndu->Data.data()), ndu->Length);
              handleNdu(bytes, direction == TCcfpDataLinkLayers::Direction::Sent);
          };
    // Jobs send through the link (any thread) and decode with the
    // dispatcher; FreeLink joins them before either goes.
    TCcfpDataLinkLayers *link = m_link.get();
    const TJobConnection connection {[link](TEventNduPtr request) { link->SendNdu(std::move(request)); },
                                     &m_events->gateway()};
    m_jobs = new TJobHost(connection, this);
    connect(m_jobs, &TJobHost::notification, this, &TServerSession::relayNotification);
    if (m_telnet) {
        m_keepAlive.start();
        m_watchdog.start();
    } else {
        m_link->OnModeChange = [this](TCcfpDataLinkLayers *, TCcfpDataLinkLayers::LinkMode mode) {
            emit linkModeChanged(int(mode));
        };
        m_link->OnProtocolReset = [this](TCcfpDataLinkLayers *) { serverReset(); };
    }
}

void TServerSession::FreeLink()
{
    resetLogin();
    m_keepAlive.stop();
    m_watchdog.stop();
    if (m_jobs) {
        m_jobs->CancelAll();
        disconnect(m_jobs, nullptr, this, nullptr);
        // It holds no job any more; the notification being relayed may still
        // be on its stack.
        m_jobs->deleteLater();
        m_jobs = nullptr;
    }
    if (!m_link)
        return;
    // OnTransmit stays: the link thread may be inside it, and the destructor
    // joins that thread before anything it uses goes.
    m_link->OnNdu = nullptr;
    m_link->OnModeChange = nullptr;
    m_link->OnProtocolReset = nullptr;
    // Joins the link thread before the port goes.
    m_link.reset();
    m_events.reset();
}

void TServerSession::receiveBytes(const QByteArray &bytes)
{
    emit bytesReceived(bytes);
    restartTelnetTimers();
    if (m_link && !m_receiveDiverted)
        m_link->InputBytes(reinterpret_cast<const std::uint8_t *>(bytes.constData()), int(bytes.size()));
}

// The link thread (serial) or the sending thread (Telnet); both ports take
// writes from any thread.
void TServerSession::transmit(const std::uint8_t *bytes, int count)
{
    emit bytesSent(QByteArray(reinterpret_cast<const char *>(bytes), count));
    if (m_serial) {
        m_serial->Write(bytes, count);
    } else if (m_telnet && m_telnet->IsConnected()) {
        if (m_telnet->Write(bytes, count) < 0)
            reportLost();
    }
}

void TServerSession::handleNdu(const QByteArray &ndu, bool sent)
{
    if (sent)
        emit nduTxRx(ndu, true);
    else
        ReceiveNdu(ndu);
}

void TServerSession::ReceiveNdu(const QByteArray &ndu)
{
    emit nduTxRx(ndu, false);
    const TEventNduPtr record = TEventMessagesGateway::NewReceivedNdu(
        std::span(reinterpret_cast<const std::uint8_t *>(ndu.constData()), std::size_t(ndu.size())));
    // The jobs see it before the session's own receivers; without a link it
    // is only decoded.
    const std::shared_ptr<const TDecodedEvent> event = Gateway().DecodeNdu(*record);
    if (m_jobs && !event->Error && !IsStaleConfirm(*event))
        m_jobs->OfferNdu(*record);
    emit eventReceived(event, ndu);
    followLogin(*event);
}

bool TServerSession::IsStaleConfirm(const TDecodedEvent &event) const
{
    if (event.As<TEnterPassWordCfm>())
        return m_passwordsUnanswered == 0;
    if (event.As<TDateAndTimeReadCfm>())
        return m_login == Login::Pending;
    return false;
}

void TServerSession::followLogin(const TDecodedEvent &event)
{
    if (event.Error)
        return;
    if (event.As<TEnterPassWordInd>()) {
        qCInfo(lcSession) << "password needed";
        // The server starts the login over: a password sent before is void.
        m_login = Login::Pending;
        m_passwordsUnanswered = 0;
        emit passwordNeeded();
    } else if (const auto *confirm = event.As<TEnterPassWordCfm>()) {
        if (m_passwordsUnanswered == 0) {
            qCInfo(lcSession) << "password confirm without a password sent, ignored";
            return;
        }
        --m_passwordsUnanswered;
        LoginOutcome outcome = LoginOutcome::UnknownStatus;
        switch (confirm->Status) {
        case TEnterPassWordCfm::Accepted:
            outcome = LoginOutcome::Accepted;
            break;
        case TEnterPassWordCfm::NotAccepted:
            outcome = LoginOutcome::NotAccepted;
            break;
        case TEnterPassWordCfm::AllTriesUsed:
            outcome = LoginOutcome::AllTriesUsed;
            break;
        default:
            break;
        }
        qCInfo(lcSession) << "login" << outcome;
        if (outcome == LoginOutcome::Accepted)
            m_login = Login::LoggedIn;
        emit loginResult(outcome, confirm->Status);
        // A re-login: the link is proven again before anything else, as
        // after connecting. A receiver may have started it already.
        if (outcome == LoginOutcome::Accepted && m_jobs && !IsCommunicationTestRunning())
            StartCommunicationTest();
    }
}

// The server restarted its side of the serial link; it asks for the
// password anew.
void TServerSession::serverReset()
{
    qCInfo(lcSession) << "protocol reset by the server";
    resetLogin();
    emit protocolReset();
    if (m_jobs && !IsCommunicationTestRunning())
        StartCommunicationTest();
}

void TServerSession::resetLogin()
{
    m_login = Login::Unknown;
    m_passwordsUnanswered = 0;
}

// One read at a time: while the communication test waits for the answer to
// its own, that one keeps the link busy.
void TServerSession::sendKeepAlive()
{
    if (m_jobs) {
        const auto *test = static_cast<const TStartupTest *>(m_jobs->Job(TJobKind::StartupTest));
        if (test && test->IsAwaitingAnswer())
            return;
    }
    SendNdu(Gateway().family<TSystemOptionsEventGateway>().DateAndTimeReadReq());
}

void TServerSession::relayNotification(int number, int code, int value)
{
    const QPointer<TJobHost> host = m_jobs;
    if (number == JobNotification::WM_STARTUP_TEST_DONE && JobNotification::IsFinal(number, code)) {
        qCInfo(lcSession) << "communication test ended with status" << value;
        emit communicationTestEnded(value);
        // A receiver closed or reopened the session.
        if (!host || host != m_jobs)
            return;
    }
    emit jobNotification(number, code, value);
}

// Before every block of received bytes: the keep-alive goes out only after
// silence, and the watchdog fires only after a long one.
void TServerSession::restartTelnetTimers()
{
    if (m_keepAlive.isActive())
        m_keepAlive.start();
    if (m_watchdog.isActive())
        m_watchdog.start();
}

// Queued, so receivers may free the port that is still reporting; any thread.
void TServerSession::reportLost()
{
    QMetaObject::invokeMethod(
        this,
        [this, opened = m_openCount.load()] {
            if (opened == m_openCount)
                emit connectionLost();
        },
        Qt::QueuedConnection);
}
