#include "ServerSession.h"
#include "ConnectionPort.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobNotification.h"
#include "jobs/StartupTest.h"
#include "link/CcfpDataLinkLayers.h"
#include "link/SimpleDataConnection.h"
#include "transport/LanConnImpl.h"
#include "transport/TpaProComImpl.h"
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSerialPort>
#include <algorithm>
#include <span>
#include <stdexcept>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSession, "halvo.session")

namespace {

TServerSession::ModemLine modemLine(TConnectionPort::ModemLine line)
{
    switch (line) {
    case TConnectionPort::ModemLine::DCD:
        return TServerSession::ModemLine::DCD;
    case TConnectionPort::ModemLine::CTS:
        return TServerSession::ModemLine::CTS;
    case TConnectionPort::ModemLine::DSR:
        break;
    }
    return TServerSession::ModemLine::DSR;
}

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
        emit serverSilent();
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
    m_serial = NewSerialPort();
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
    m_serial->OnWriteFailed = [this](TVirtualCom *) { writeFailed(); };
    m_writeFailed = false;
    return true;
}

std::unique_ptr<TTpaProComImpl> TServerSession::NewSerialPort() const
{
    return std::make_unique<TTpaProComImpl>();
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
    m_telnet->OnWriteFailed = [this](TLanConnImpl *) { writeFailed(); };
    m_writeFailed = false;
    // Set after connecting, so only a later drop reports a loss.
    m_telnet->OnStateChange = [this](TLanConnImpl *sender) {
        emit telnetStateChanged(sender->IsConnected());
        if (!sender->IsConnected())
            reportLost();
    };
    return true;
}

void TServerSession::AttachPort(TConnectionPort *port)
{
    Close();
    m_port = port;
    m_writeFailed = false;
    m_port->OnReceive = [this](QByteArray bytes) { receiveBytes(bytes); };
    m_port->OnLost = [this] { reportLost(); };
    m_port->OnModemLine = [this](TConnectionPort::ModemLine line, bool high) {
        emit modemLineChanged(modemLine(line), high);
    };
}

void TServerSession::DetachPort()
{
    if (!m_port)
        return;
    FreeLink();
    ++m_openCount;
    m_port->OnReceive = nullptr;
    m_port->OnLost = nullptr;
    m_port->OnModemLine = nullptr;
    m_port = nullptr;
}

void TServerSession::Close()
{
    FreeLink();
    DetachPort();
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
    m_serial->OnWriteFailed = nullptr;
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
    m_telnet->OnWriteFailed = nullptr;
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

void TServerSession::SetControlLines(bool high)
{
    if (!m_port || !m_port->HasControlLines())
        return;
    m_port->SetControlLines(high);
    emit outputLineSet(OutputLine::DTR, high);
    emit outputLineSet(OutputLine::RTS, high);
}

bool TServerSession::ModemLineState(ModemLine line) const
{
    if (m_port) {
        switch (line) {
        case ModemLine::DCD:
            return m_port->ModemLineState(TConnectionPort::ModemLine::DCD);
        case ModemLine::CTS:
            return m_port->ModemLineState(TConnectionPort::ModemLine::CTS);
        case ModemLine::DSR:
            return m_port->ModemLineState(TConnectionPort::ModemLine::DSR);
        }
    }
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
    return IsSerialOpen() || IsTelnetConnected() || (m_port && m_port->IsOpen());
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
    return refused && IsRefusalBeforeLogin(*refused);
}

bool TServerSession::IsRefusalBeforeLogin(const TCfmOnIlLegalRequest &refused) const
{
    return m_login != Login::LoggedIn && refused.RequestEvent == TSystemOptionsEventGateway::EventCode
        && refused.RequestSubEvent == TSystemOptionsEventGateway::DateAndTimeReadReqCode;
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
    auto transmitPath = [this](TDataLink *, const std::uint8_t *bytes, int count) { transmit(bytes, count); };
    if (m_port) {
        m_link = m_port->CreateLink(transmitPath, m_linkTiming);
    } else if (m_telnet) {
        m_link = std::make_unique<TSimpleDataConnection>();
        m_link->OnTransmit = transmitPath;
    } else {
        // Bound before the link thread starts, which calls it.
        m_link = std::make_unique<TCcfpDataLinkLayers>(TCcfpDataLinkLayers::DefaultMode, m_linkTiming,
                                                       transmitPath);
    }
    m_link->OnNdu = [this](TDataLink *, TNduBufferPtr ndu, TDataLink::Direction direction) {
        const QByteArray bytes(reinterpret_cast<const char *>(ndu->Data.data()), ndu->Length);
        handleNdu(bytes, direction == TDataLink::Direction::Sent);
    };
    // Only a link that waits for answers reports these (the serial one);
    // over Telnet the watchdog says the same.
    m_link->OnServerSilent = [this](TDataLink *) {
        qCInfo(lcSession) << "the serial link has no answer";
        reportQueued(&TServerSession::serverSilent);
    };
    m_link->OnFramesRejected = [this](TDataLink *) {
        qCInfo(lcSession) << "the server rejects the frames";
        reportQueued(&TServerSession::framesRejected);
    };
    // Jobs send through the link (any thread) and decode with the
    // dispatcher; FreeLink joins them before either goes.
    TDataLink *link = m_link.get();
    const TJobConnection connection {[this, link](TEventNduPtr request) {
                                         if (m_writeFailed)
                                             throw std::runtime_error("the port failed a write");
                                         link->SendNdu(std::move(request));
                                     },
                                     &m_events->gateway()};
    m_jobs = new TJobHost(connection, this);
    connect(m_jobs, &TJobHost::notification, this, &TServerSession::relayNotification);
    connect(m_jobs, &TJobHost::jobWaiting, this, &TServerSession::jobWaiting);
    connect(m_jobs, &TJobHost::jobEnded, this, &TServerSession::jobEnded);
    connect(m_jobs, &TJobHost::jobFailed, this, &TServerSession::jobFailed);
    connect(m_jobs, &TJobHost::jobProgress, this, &TServerSession::jobProgress);
    connect(m_jobs, &TJobHost::jobFinished, this, &TServerSession::jobFinished);
    if (m_port ? m_port->NeedsKeepAlive() : bool(m_telnet)) {
        m_keepAlive.start();
        m_watchdog.start();
    }
    // The serial link's modes and the server's protocol reset.
    if (auto *serial = qobject_cast<TCcfpDataLinkLayers *>(m_link.get())) {
        serial->OnModeChange = [this](TCcfpDataLinkLayers *, TCcfpDataLinkLayers::LinkMode mode) {
            emit linkModeChanged(int(mode));
        };
        serial->OnProtocolReset = [this](TCcfpDataLinkLayers *) { serverReset(); };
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
    ++m_linkCount;
    // OnTransmit stays: the link thread may be inside it, and the destructor
    // joins that thread before anything it uses goes.
    m_link->OnNdu = nullptr;
    if (auto *serial = qobject_cast<TCcfpDataLinkLayers *>(m_link.get())) {
        serial->OnModeChange = nullptr;
        serial->OnProtocolReset = nullptr;
    }
    m_link->OnServerSilent = nullptr;
    m_link->OnFramesRejected = nullptr;
    finishSerialLink();
    // Joins the link thread before the port goes.
    m_link.reset();
    m_events.reset();
}

// The server keeps a frame until it is acknowledged and offers it to the
// next connection otherwise; a link cut off in the middle of an exchange
// leaves it stale. The link thread's bytes reach the port through this
// thread, so the port is served here while it finishes: a bounded wait
// without an event loop.
void TServerSession::finishSerialLink()
{
    const bool attached = m_port && m_port->IsOpen();
    if (!m_link || !(attached || IsSerialOpen()) || !m_link->Finish())
        return;
    QElapsedTimer clock;
    clock.start();
    while (!m_link->HasFinished() && (attached ? m_port->IsOpen() : m_serial->IsOpen())) {
        const qint64 left = LinkFinishWaitMs - clock.elapsed();
        if (left <= 0) {
            qCInfo(lcSession) << "the link did not finish its exchange in" << LinkFinishWaitMs << "ms";
            break;
        }
        const int slice = int(std::min<qint64>(left, LinkFinishSliceMs));
        if (attached) {
            if (!m_port->Serve(slice))
                break;
        } else {
            m_serial->Serve(slice);
        }
    }
}

bool TServerSession::ServerRejectsFrames() const
{
    return m_link && m_link->IsRejectingFrames();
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
    if (count <= 0)
        return;
    if (m_port) {
        if (m_port->Write(bytes, count) < 0)
            writeFailed();
    } else if (m_serial) {
        if (m_serial->Write(bytes, count) != count)
            writeFailed();
    } else if (m_telnet && m_telnet->IsConnected()) {
        if (m_telnet->Write(bytes, count) < 0)
            writeFailed();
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
    const std::span bytes(reinterpret_cast<const std::uint8_t *>(ndu.constData()), std::size_t(ndu.size()));
    const TEventNduPtr record = TEventMessagesGateway::NewReceivedNdu(bytes);
    // The jobs see it before the session's own receivers; without a link it
    // is only decoded. An NDU cut short reaches no job, nor does a confirm
    // this session never asked for.
    std::shared_ptr<const TDecodedEvent> event = TEventMessagesGateway::CutShortRecord(bytes);
    if (!event) {
        event = Gateway().DecodeNdu(*record);
        // A message without a decoder yet may still be what a job waits for.
        if (m_jobs && !IsStaleConfirm(*event))
            m_jobs->OfferEvent(event);
    }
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
        const int status = code == JobNotification::Success ? value : int(TStartupTest::NoAnswer);
        qCInfo(lcSession) << "communication test ended with status" << status;
        emit communicationTestEnded(status);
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

void TServerSession::reportQueued(void (TServerSession::*signal)())
{
    QMetaObject::invokeMethod(
        this,
        [this, signal, link = m_linkCount] {
            if (link == m_linkCount)
                emit(this->*signal)();
        },
        Qt::QueuedConnection);
}

// Queued, so receivers may free the port that is still reporting; any thread.
void TServerSession::reportLost()
{
    const unsigned opened = m_openCount.load();
    // Every write after a failure fails too: one report per opening.
    if (m_lostReported.exchange(opened) == opened)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, opened] {
            if (opened == m_openCount)
                emit connectionLost();
        },
        Qt::QueuedConnection);
}

// Any thread: the link thread, a job thread, or the port's report of a write
// it had taken from them.
void TServerSession::writeFailed()
{
    if (!m_writeFailed.exchange(true))
        qCWarning(lcSession) << "a write to the port failed";
    reportLost();
}
