#pragma once
#include "events/DecodedEvent.h"
#include "events/EventMessagesGateway.h"
#include "foundation/ByteView.h"
#include "jobs/Job.h"
#include "link/CcfpDefaultModeLayer.h"
#include "link/EventNdu.h"
#include "session/ConnectionPort.h"
#include "settings/ConnectionData.h"
#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcSession)

class TDataLink;
class TJobHost;

// One connection to the server as the tool drives it: carries the port its
// owner attached, builds the event dispatcher, the port's link and the job
// host, carries the bytes both ways, decodes every received NDU, offers it
// to the running jobs and follows the login handshake. What differs between
// lines (keep-alive, link kind, modem lines) comes from the port. Everything
// but SendNdu runs on the thread that owns the session (the user-interface
// thread); no widgets, so the windows and the command line share it.
//
// The owner (the connection controller) attaches an open port, builds the
// link, starts the communication test and answers passwordNeeded with
// SendPassword; it reads results from the signals only. Received NDUs go
// first to nduTxRx, then to the running jobs, then to eventReceived and the
// login signals.
class TServerSession : public QObject
{
    Q_OBJECT
public:
    // On a port that needs a keep-alive (Telnet) a date and time read
    // request goes out after this much silence, so a quiet link still shows
    // that the server is there.
    static constexpr int TelnetKeepAliveMs = 3000;
    // On such a port this much silence means the connection is presumably
    // dead (serverSilent); the framed serial link reports the same itself.
    static constexpr int TelnetWatchdogMs = 20000;
    // Freeing a framed link waits at most this long for it to finish the
    // exchange in progress, serving the port meanwhile.
    static constexpr int LinkFinishWaitMs = 1000;
    static constexpr int LinkFinishSliceMs = 10;

    // What the server answered to the password, as the Control family tells.
    enum class LoginOutcome { Accepted, NotAccepted, AllTriesUsed, UnknownStatus };
    Q_ENUM(LoginOutcome)
    // The modem lines the serial port reports (the port's own) and the ones
    // it drives.
    using ModemLine = TConnectionPort::ModemLine;
    enum class OutputLine { DTR, RTS };
    Q_ENUM(OutputLine)

    explicit TServerSession(QObject *parent = nullptr);
    // Frees the link before unbinding the port, as a disconnect does.
    ~TServerSession() override;

    // The attached port is open.
    bool IsOpen() const;
    // "COM%d (Null Modem Cable)", "IP %s:%d (Telnet)", ...
    static QString Description(const TConnectionData &connection);

    // A port opened by the owner (the connection controller): received
    // bytes and losses come from it, sent bytes go to it, and it builds the
    // link. The owner keeps the port and closes it after DetachPort;
    // attaching detaches the port attached before.
    void AttachPort(TConnectionPort *port);
    // Frees the link first and unbinds the port; its loss reported but not
    // yet delivered is dropped.
    void DetachPort();
    bool HasPort() const { return m_port != nullptr; }
    // The attached port's link; a no-op without a port.
    void BuildLink();
    // A framed link finishes the exchange in progress first (bounded by
    // LinkFinishWaitMs), so the server is left with nothing unacknowledged;
    // the link thread is joined before this returns.
    void FreeLink();
    bool HasLink() const { return bool(m_link); }

    // DTR and RTS together, on the attached port; reported as
    // outputLineSet. Ignored for a port without them.
    void SetControlLines(bool high);
    bool ModemLineState(ModemLine line) const;
    // Any thread: raw bytes to the open port, outside the link (modem
    // commands).
    void SendBytes(const QByteArray &bytes);
    // While set, received bytes are only signalled (for a modem dialer) and
    // kept from the link.
    void SetReceiveDiverted(bool diverted) { m_receiveDiverted = diverted; }
    // One received NDU (event code onward) as the link hands it over: to
    // nduTxRx, the running jobs, eventReceived and the login signals.
    void ReceiveNdu(const QByteArray &ndu);

    // Any thread; the link takes the record. Dropped when no link exists.
    void SendNdu(TEventNduPtr request);
    // An EnterPassWordCfm counts only as the answer to a password sent
    // here; one that comes without is stale and ignored.
    void SendPassword(const QByteArray &password);
    // The server asked for the password and has not accepted one since.
    bool IsLoginPending() const { return m_login == Login::Pending; }
    // Whether event is the server refusing the date and time read because
    // no password has been accepted yet: the answer the communication test
    // and the keep-alive expect until the login, not an error to show.
    // Valid while eventReceived is emitted.
    bool IsRefusalBeforeLogin(const TDecodedEvent &event) const;
    bool IsRefusalBeforeLogin(const TCfmOnIlLegalRequest &refused) const;
    // Whether event is a confirm that answers nothing this session asked: a
    // password confirm without a password sent, a date and time confirm
    // while the server refuses every read for the login. The jobs and the
    // login signals ignore it. Valid while eventReceived is emitted.
    bool IsStaleConfirm(const TDecodedEvent &event) const;
    const TEventMessagesGateway &Gateway() const;

    // The jobs of the current link; null while none is open. Every job is
    // cancelled and joined before the link and dispatcher go (FreeLink,
    // DetachPort, destruction), so none outlives what it uses. Its notifications arrive
    // as jobNotification.
    TJobHost *Jobs() const { return m_jobs; }
    // Starts the communication test (the date and time read repeated every
    // 3 s until answered or the password tries are used up); it ends with
    // communicationTestEnded. False when no link is open or a test already
    // runs. The session starts it again by itself after a re-login: a
    // password accepted while none runs, or the server's protocol reset.
    bool StartCommunicationTest();
    bool IsCommunicationTestRunning() const;

    // Tests shorten the keep-alive and watchdog of a port that needs them.
    void SetTelnetTimers(int keepAliveMs, int watchdogMs);
    // The framed link's protocol times, for the links built from now on;
    // tests shorten them.
    void SetSerialLinkTiming(const TCcfpDefaultModeLayer::Timing &timing) { m_linkTiming = timing; }
    // The serial link's server rejected the last frame sent (and goes on
    // doing so): a wait that runs out now is the rejection's, not silence.
    bool ServerRejectsFrames() const;

signals:
    // Every NDU sent or received (event code onward), in the link's order.
    void nduTxRx(const QByteArray &ndu, bool sent);
    // Every received NDU decoded, before the login signals it leads to; the
    // record is shared by all receivers. Receivers must not detach the port
    // directly (the link is calling them); they queue it.
    void eventReceived(std::shared_ptr<const TDecodedEvent> event, const QByteArray &ndu);
    // The server asks for the password.
    void passwordNeeded();
    void loginResult(TServerSession::LoginOutcome outcome, int status);
    // The port went away under an open session (Telnet peer closed, serial
    // device gone, a write the port could not put out). Once per opening;
    // queued, so receivers may detach and close the port.
    void connectionLost();
    // The server went silent: nothing came over a kept-alive port for
    // TelnetWatchdogMs, or the framed link had no answer for as long. The
    // session stays open; reconnecting or giving up is the owner's.
    // Receivers may detach the port.
    void serverSilent();
    // The serial link's server has rejected a frame for the jobs' wait and
    // goes on rejecting it. The link keeps trying. Queued.
    void framesRejected();

    // A job's notification (JobNotification numbers and codes), on this
    // thread in the order the jobs posted them. Receivers may detach the
    // port.
    void jobNotification(int number, int code, int value);
    // The job host's, relayed (TJobKind values): a job queued behind another
    // awaiting the same confirms, a job gone after its last notification,
    // and why a job ended with its failure code (before that notification).
    void jobWaiting(int kind);
    void jobStarted(int kind);
    // The link went and every job with it, cancelled without further reports.
    void jobsDropped();
    void jobEnded(int kind);
    void jobFailed(int kind, const QString &reason);
    // The job host's typed reports, relayed (see jobs/JobReports.h).
    void jobProgress(int kind, const QVariant &progress);
    void jobFinished(int kind, const TJobResult &result);
    // The communication test ended with a TStartupTest::Status: Answered,
    // PasswordTriesUsed, or NoAnswer when it failed. Emitted before its
    // jobNotification; receivers may detach the port.
    // A communication test started (by the front end or after a re-login).
    void communicationTestStarted();
    void communicationTestEnded(int status);

    // Raw bytes on the line, in order: sent ones on the thread that sent
    // them (the link thread, a job thread or this one), received ones on
    // this thread before the link sees them.
    void bytesSent(const QByteArray &bytes);
    void bytesReceived(const QByteArray &bytes);
    void modemLineChanged(TServerSession::ModemLine line, bool high);
    void outputLineSet(TServerSession::OutputLine line, bool high);
    // The framed link's mode (TCcfpDataLinkLayers::LinkMode) and the
    // server's protocol reset.
    void linkModeChanged(int mode);
    void protocolReset();

private:
    void receiveBytes(const QByteArray &bytes);
    void transmit(TByteView bytes);
    void handleNdu(const QByteArray &ndu, bool sent);
    void followLogin(const TDecodedEvent &event);
    void sendKeepAlive();
    void serverReset();
    void resetLogin();
    void relayNotification(int number, int code, int value);
    void restartTelnetTimers();
    void reportLost();
    void writeFailed();
    // Emits the link's report on a later turn of the loop, unless the link
    // was freed in between.
    void reportQueued(void (TServerSession::*signal)());
    void finishLink();
    void portLost();

    TConnectionPort *m_port = nullptr;
    std::unique_ptr<TCcfpEventMessages> m_events;
    std::unique_ptr<TDataLink> m_link;
    // A child of the session; freed later rather than at once, since the
    // session may be closed from inside one of its notifications.
    TJobHost *m_jobs = nullptr;
    // For requests built while no connection is open.
    TEventMessagesGateway m_idleGateway;
    QTimer m_keepAlive;
    QTimer m_watchdog;
    TCcfpDefaultModeLayer::Timing m_linkTiming;
    bool m_receiveDiverted = false;
    // What the server said about the login on this link.
    enum class Login { Unknown, Pending, LoggedIn };
    Login m_login = Login::Unknown;
    // Passwords sent whose confirm has not come yet.
    int m_passwordsUnanswered = 0;
    // Counts the ports detached, so a loss reported late is not taken for
    // the next port's.
    std::atomic<unsigned> m_openCount {0};
    // The opening whose loss was reported already.
    std::atomic<unsigned> m_lostReported {~0u};
    // Any thread: a write to the port failed or the port went away; the
    // jobs' sends fail from then on instead of waiting for confirms that cannot come.
    std::atomic<bool> m_writeFailed {false};
    // Counts the links freed, so a link's late report is not taken for the
    // next link's.
    unsigned m_linkCount = 0;
};
