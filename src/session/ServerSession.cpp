#include "ServerSession.h"
#include "ConnectionPort.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobNotification.h"
#include "jobs/StartupTest.h"
#include "link/CcfpDataLinkLayers.h"
#include <QElapsedTimer>
#include <QPointer>
#include <algorithm>
#include <span>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcSession, "halvo.session")

TServerSession::TServerSession(QObject *parent) : QObject(parent)
{
    m_keepAlive.setInterval(TelnetKeepAliveMs);
    connect(&m_keepAlive, &QTimer::timeout, this, &TServerSession::sendKeepAlive);
    m_watchdog.setInterval(TelnetWatchdogMs);
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, [this] {
        qCInfo(lcSession) << "nothing from the port for" << m_watchdog.interval() << "ms";
        emit serverSilent();
    });
}

TServerSession::~TServerSession()
{
    DetachPort();
}

void TServerSession::AttachPort(TConnectionPort *port)
{
    DetachPort();
    m_port = port;
    m_writeFailed = false;
    m_port->OnReceive = [this](QByteArray bytes) { receiveBytes(bytes); };
    m_port->OnLost = [this] { portLost(); };
    m_port->OnModemLine = [this](ModemLine line, bool high) { emit modemLineChanged(line, high); };
}

void TServerSession::DetachPort()
{
    // The link and its jobs write to the port: they go first.
    FreeLink();
    if (!m_port)
        return;
    // A loss reported for this port but not yet delivered is dropped.
    ++m_openCount;
    m_port->OnReceive = nullptr;
    m_port->OnLost = nullptr;
    m_port->OnModemLine = nullptr;
    m_port = nullptr;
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
    return m_port && m_port->ModemLineState(line);
}

void TServerSession::SendBytes(const QByteArray &bytes)
{
    transmit(AsByteView(bytes));
}

bool TServerSession::IsOpen() const
{
    return m_port && m_port->IsOpen();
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
    if (!m_port) {
        qCWarning(lcSession) << "no port to build a link for";
        return;
    }
    m_events = std::make_unique<TCcfpEventMessages>();
    // Bound before any link thread starts, which calls it.
    m_link = m_port->CreateLink([this](TDataLink *, TByteView bytes) { transmit(bytes); }, m_linkTiming);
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
                                             throw std::runtime_error("the port failed a write or went away");
                                         link->SendNdu(std::move(request));
                                     },
                                     &m_events->gateway()};
    m_jobs = new TJobHost(connection, this);
    connect(m_jobs, &TJobHost::notification, this, &TServerSession::relayNotification);
    connect(m_jobs, &TJobHost::jobWaiting, this, &TServerSession::jobWaiting);
    connect(m_jobs, &TJobHost::jobStarted, this, &TServerSession::jobStarted);
    connect(m_jobs, &TJobHost::jobEnded, this, &TServerSession::jobEnded);
    connect(m_jobs, &TJobHost::jobFailed, this, &TServerSession::jobFailed);
    connect(m_jobs, &TJobHost::jobProgress, this, &TServerSession::jobProgress);
    connect(m_jobs, &TJobHost::jobFinished, this, &TServerSession::jobFinished);
    if (m_port->NeedsKeepAlive()) {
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
        std::vector<TJobHost::TCutOffJob> cutOff = m_jobs->CancelAll();
        // Their results are told once the loss itself was (a front end
        // hears why first), and before anything else happens on this
        // thread, so a window's waits for them end.
        for (TJobHost::TCutOffJob &job : cutOff) {
            // Cancelled, even one whose body then returned normally.
            job.Result.Succeeded = false;
            job.Result.Reason = Tr("the connection was closed");
            job.Result.ConnectionClosed = true;
        }
        if (!cutOff.empty()) {
            QMetaObject::invokeMethod(
                this,
                [this, cutOff] {
                    for (const TJobHost::TCutOffJob &job : cutOff) {
                        emit jobFinished(int(job.Kind), job.Result);
                        emit jobEnded(int(job.Kind));
                    }
                },
                Qt::QueuedConnection);
        }
        disconnect(m_jobs, nullptr, this, nullptr);
        // It holds no job any more; the notification being relayed may still
        // be on its stack.
        m_jobs->deleteLater();
        m_jobs = nullptr;
        emit jobsDropped();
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
    finishLink();
    // Joins the link thread before the port goes.
    m_link.reset();
    m_events.reset();
}

// The server keeps a frame until it is acknowledged and offers it to the
// next connection otherwise; a link cut off in the middle of an exchange
// leaves it stale. The link thread's bytes reach the port through this
// thread, so the port is served here while it finishes: a bounded wait
// without an event loop.
void TServerSession::finishLink()
{
    if (!m_link || !m_port || !m_port->IsOpen() || !m_link->Finish())
        return;
    QElapsedTimer clock;
    clock.start();
    while (!m_link->HasFinished() && m_port->IsOpen()) {
        const qint64 left = LinkFinishWaitMs - clock.elapsed();
        if (left <= 0) {
            qCInfo(lcSession) << "the link did not finish its exchange in" << LinkFinishWaitMs << "ms";
            break;
        }
        if (!m_port->Serve(int(std::min<qint64>(left, LinkFinishSliceMs))))
            break;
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
        m_link->InputBytes(AsByteView(bytes));
}

// The link thread (framed link) or the sending thread (unframed); ports
// take writes from any thread.
void TServerSession::transmit(TByteView bytes)
{
    emit bytesSent(QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())));
    if (bytes.empty())
        return;
    if (m_port && m_port->Write(bytes) < 0)
        writeFailed();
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
        if (IsStaleConfirm(event)) {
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

// A port that went away (the peer closed, the device is gone, a write it
// had taken failed later) carries nothing more: the jobs' next sends fail at
// once instead of waiting for confirms.
void TServerSession::portLost()
{
    m_writeFailed = true;
    reportLost();
}

// Any thread: the link thread or a job thread.
void TServerSession::writeFailed()
{
    if (!m_writeFailed.exchange(true))
        qCWarning(lcSession) << "a write to the port failed";
    reportLost();
}
