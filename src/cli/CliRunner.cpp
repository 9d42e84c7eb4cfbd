/*
 * Drives one command-line run against a server: Start checks the password source and prepares
 * whatever the chosen command needs, then connects through the connection controller. The
 * session's communication test starts with the link, and the login runs inside it. When the test
 * ends answered, runCommand either starts a job or sends a single NDU and records the event and
 * sub-event pair whose answer it waits for. Session signals are routed by m_stage, which moves
 * from Connecting through CommunicationTest to Command or Monitoring and finally Done. Every end
 * goes through finish, which acts once, stops the three timers, queues the disconnect and leads to
 * the finished signal with the exit code; results go to stdout, progress and errors to stderr.
 */
#include "CliRunner.h"
#include "Confirmation.h"
#include "TerminalQuestion.h"
#include "UserListing.h"
#include "data/PpStatisticData.h"
#include "data/RegistrationData.h"
#include "data/RegistrationModel.h"
#include "data/RfpInfo.h"
#include "data/RfpStatisticData.h"
#include "foundation/Translation.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/RfpSoftwareUpdate.h"
#include "jobs/StartupTest.h"
#include "jobs/SystemLogCollection.h"
#include "jobs/User.h"
#include "session/ConnectionPort.h"
#include "session/NduDescription.h"
#include <QDateTime>
#include <QJsonDocument>
#include <cstdio>

namespace {

// Short names for the system-options family and its date-and-time read sub-event, compared below
// against raw NDU bytes and against the awaited pair.
constexpr std::uint8_t SystemOptionsEvent = TSystemOptionsEventGateway::EventCode;
constexpr std::uint8_t DateAndTimeReadReqCode = TSystemOptionsEventGateway::DateAndTimeReadReqCode;
// One format both parses the value given for setting the date and time and prints a read one, so
// the text printed by a read has the shape a write expects.
constexpr const char *DateTimeFormat = "yyyy-MM-dd HH:mm:ss";

// Requests the server answers with nothing at all.
struct TNoConfirmRequest
{
    // The first and second byte of a request NDU; a request is listed only when both bytes match.
    std::uint8_t Event;
    std::uint8_t SubEvent;
};
// Looked up by exact pair in HasNoConfirm. A pair listed here makes the request command end with
// success as soon as that request is sent, instead of waiting for an answer until the timeout.
constexpr TNoConfirmRequest NoConfirmRequests[] = {
    {SystemOptionsEvent, TSystemOptionsEventGateway::SubscrAllowWriteReqCode},
    {SystemOptionsEvent, TSystemOptionsEventGateway::SystemRestartReqCode},
    {SystemOptionsEvent, TSystemOptionsEventGateway::BurnFlashReqCode},
    {TInstallationInfoEventGateway::EventCode, TInstallationInfoEventGateway::CompanyInfoWriteReqCode},
    {TInstallationInfoEventGateway::EventCode, TInstallationInfoEventGateway::EmailInfoWriteReqCode},
    {TInstallationInfoEventGateway::EventCode, TInstallationInfoEventGateway::SmtpPasswordWriteReqCode},
    {TIwuCardConfigurationEventGateway::EventCode,
     TIwuCardConfigurationEventGateway::IwuAbSettingDefaultReqCode},
    // Shown on the handset only.
    {TMsfEventGateway::EventCode, TMsfEventGateway::MSFDispReqCode},
};

// Linear search over the table. Any pair not listed gives false, so the request command waits for
// an answer as usual.
bool HasNoConfirm(std::uint8_t event, std::uint8_t subEvent)
{
    return std::any_of(
        std::begin(NoConfirmRequests), std::end(NoConfirmRequests),
        [&](const TNoConfirmRequest &r) { return r.Event == event && r.SubEvent == subEvent; });
}

// Two upper-case, zero-padded hex digits with no prefix: 10 gives "0A", 255 gives "FF".
QString Hex2(std::uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QChar('0')).toUpper();
}

// The windows' texts, with event, sub-event and capability state.
QString RefusalText(const char *format, const TRefusedRequest &refused)
{
    // Translates first, then swaps the printf-style placeholders for digits formatted by Hex2. The
    // replaced text must appear verbatim in the translated string for the numbers to show. For
    // event 5, sub-event 26 and state 0, the tail reads "0x05, Subevent: 0x1A, Capability State:
    // 0x00".
    return Tr(format).replace(
        "0x%.2X, Subevent: 0x%.2X, Capability State: 0x%.2X",
        QStringLiteral("0x%1, Subevent: 0x%2, Capability State: 0x%3")
            .arg(Hex2(refused.RequestEvent), Hex2(refused.RequestSubEvent), Hex2(refused.CapabilityState)));
}

} // namespace

// The session is taken from the controller in the initialiser list, so m_controller must be
// declared before m_session for Session() to be called on a constructed object. Progress output is
// silent when Quiet is set, and also when Json is set and Verbose is not.
TCliRunner::TCliRunner(const TCliOptions &options, const TConnectionData &connection,
                       const QString &devicePath, QObject *parent)
    : QObject(parent),
      m_options(options),
      m_connection(connection),
      m_devicePath(devicePath),
      m_passwords(options.PasswordFile),
      m_progress(TProgressReporter::ForStandardError(options.Quiet || (options.Json && !options.Verbose))),
      m_session(m_controller.Session())
{
    // A lost line ends the run through onConnectionLost rather than being reconnected while a
    // script waits.
    m_controller.SetAutoReconnect(false);
    // devicePath is captured by value, so every port the controller builds for this run uses the
    // path given to the constructor.
    m_controller.SetPortFactory([devicePath](const TConnectionData &record) {
        return TConnectionController::MakePort(record, devicePath);
    });
    // The failure kind is dropped; only the reason text goes on, and onConnectFailed puts a
    // generic message in place of an empty one.
    connect(
        &m_controller, &TConnectionController::connectFailed, this,
        [this](TConnectionController::ConnectFailure, const QString &reason) { onConnectFailed(reason); });
    connect(&m_controller, &TConnectionController::connectionLost, this, &TCliRunner::onConnectionLost);
    // Second half of the shutdown started in finish: when the line closes after finish queued the
    // disconnect, this emits finished with the stored exit code. Before Done, a disconnect does
    // not end the run from here.
    connect(&m_controller, &TConnectionController::stateChanged, this,
            [this](TConnectionController::State state) {
                // The run ends once the line is down.
                if (m_stage == Stage::Done && state == TConnectionController::State::Disconnected)
                    emit finished(m_exitCode);
            });
    // One-shot wait for the server, restarted at each step that awaits an answer; its interval is
    // the TimeoutMs option, in milliseconds.
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(options.TimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &TCliRunner::onTimeout);
    // Its interval is given only when monitoring starts, from MonitorSeconds.
    m_monitorEnd.setSingleShot(true);
    connect(&m_monitorEnd, &QTimer::timeout, this, [this] { finish(ExitCode::Success); });
    // Restarted by each answer of a request series. Once SeriesQuietMs pass with no further
    // answer, the series counts as complete and the run succeeds.
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(SeriesQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, [this] { finish(ExitCode::Success); });

    connect(&m_session, &TServerSession::nduTxRx, this, &TCliRunner::onNdu);
    connect(&m_session, &TServerSession::eventReceived, this, &TCliRunner::onEvent);
    connect(&m_session, &TServerSession::passwordNeeded, this, &TCliRunner::onPasswordNeeded);
    connect(&m_session, &TServerSession::loginResult, this, &TCliRunner::onLogin);
    connect(&m_session, &TServerSession::communicationTestStarted, this, &TCliRunner::onTestStarted);
    connect(&m_session, &TServerSession::communicationTestEnded, this, &TCliRunner::onTestEnded);
    connect(&m_session, &TServerSession::framesRejected, this, &TCliRunner::finishRejected);
    // Flash progress is drawn only while the command runs, so a report arriving after finish
    // cannot redraw the closed progress line.
    OnJobProgress<TFlashLoader>(&m_session, this, [this](const TFlashLoadProgress &progress) {
        if (m_stage == Stage::Command)
            m_progress.Progress(Tr("Flash"), progress.BytesSent, progress.ImageSize);
    });
    OnJobFinished<TFlashLoader>(&m_session, this, [this](const TJobResult &result, TFlashLoadResult outcome) {
        flashFinished(result, outcome);
    });
    bindConfigJobs();
}

TCliRunner::~TCliRunner() = default;

void TCliRunner::Start()
{
    // Before connecting: a password the server cannot take would use up one
    // of its tries.
    QString error;
    if (!m_passwords.Check(&error)) {
        finish(ExitCode::BadInput, error);
        return;
    }
    // A failing preparation returns before Connect, so nothing reaches the server; prepareFlash,
    // for one, reports its own error through finish before returning false.
    if (m_options.IsTransfer() && !prepareTransfer())
        return;
    if (m_options.Cmd == TCliOptions::Command::Flash && !prepareFlash())
        return;
    if (m_options.Cmd == TCliOptions::Command::RfpUpdate && !prepareRfpUpdate())
        return;
    // Tied to the write file rather than to the command: any run given a file to write also
    // prepares the table write.
    if (!m_options.WriteFile.isEmpty() && !prepareTableWrite())
        return;
    if (m_options.Cmd == TCliOptions::Command::Report && !prepareReport())
        return;
    if ((m_options.Cmd == TCliOptions::Command::Config
         || m_options.Cmd == TCliOptions::Command::SupportBundle)
        && !prepareConfig())
        return;
    // From here on the run is driven by the controller and session signals connected in the
    // constructor.
    m_progress.Phase(Tr("Connecting to %1...").arg(description()));
    // As the windows do: the communication test starts with the link and
    // the login happens while it runs.
    m_controller.Connect(m_connection);
}

// A device given by its path is named by it, not by a COM number.
QString TCliRunner::description() const
{
    // For a null-modem cable with a device path such as "/dev/ttyUSB0", the text is "/dev/ttyUSB0
    // (Null Modem Cable)"; every other case is described by the session.
    if (m_connection.ConnectionType == ConnectionType::NullModemCable && !m_devicePath.isEmpty())
        return Tr("%1 (Null Modem Cable)").arg(m_devicePath);
    return TServerSession::Description(m_connection);
}

// A missing or busy device is named by the port; anything else by the
// connection.
void TCliRunner::onConnectFailed(const QString &reason)
{
    finish(ExitCode::CannotConnect,
           reason.isEmpty() ? Tr("Connection not available: %1").arg(description()) : reason);
}

// Reconnecting is the windows' way; a script rather learns of it.
void TCliRunner::onConnectionLost(TConnectionController::LineLoss loss)
{
    // A silent loss, where the server stopped answering, gets its own text; both kinds end with
    // ConnectionLost.
    finish(ExitCode::ConnectionLost,
           loss == TConnectionController::LineLoss::Silent
               ? Tr("Connection lost: the server does not answer.")
               : Tr("Connection lost."));
}

// Every branch ends the run. A series that got at least one answer succeeds, a link still
// resending a rejected frame reports the rejection, and anything else is a timeout.
void TCliRunner::onTimeout()
{
    // The answers of a series came within the wait: it ends them.
    if (m_stage == Stage::Command && m_answers > 0) {
        finish(ExitCode::Success);
        return;
    }
    // A wait can run out while the link is still resending a rejected frame.
    if (m_session.ServerRejectsFrames())
        finishRejected();
    else
        finish(ExitCode::Timeout, Tr("The server did not answer in time."));
}

// Log collection is told to stop first. A flash load in progress is cancelled after its current
// part and ends later in flashFinished. Otherwise the run ends at once, with success only while
// monitoring. Once the burn request is pending, nothing is cancelled, because that request has
// already been sent.
void TCliRunner::Interrupt()
{
    // The server stops sending the rest.
    if (m_logs && m_stage == Stage::Command)
        m_session.SendNdu(
            TSystemLogCollection::Terminate(m_session.Gateway().family<TSystemOptionsEventGateway>()));
    // The part in progress is acknowledged first, so the server is left
    // waiting for nothing.
    if (m_stage == Stage::Command && m_options.Cmd == TCliOptions::Command::Flash && !m_burnPending) {
        TJobHost *jobs = m_session.Jobs();
        if (auto *loader = jobs ? qobject_cast<TFlashLoader *>(jobs->Job(TJobKind::FlashLoader)) : nullptr) {
            // Makes flashFinished report the cancel as "Interrupted." rather than as a cancel from
            // elsewhere.
            m_flashInterrupted = true;
            loader->CancelAfterPart();
            // finish is left to flashFinished, so the exit comes only after the job has stopped.
            return;
        }
    }
    finish(m_stage == Stage::Monitoring ? ExitCode::Success : ExitCode::InternalError, Tr("Interrupted."));
}

void TCliRunner::onNdu(const QByteArray &ndu, bool sent)
{
    // The burn request going out ends a burning flash run: the server restarts and answers
    // nothing, so flashDone runs as soon as the request is sent. The size check guards reading the
    // first two bytes.
    if (sent && m_burnPending && m_stage == Stage::Command && ndu.size() >= 2
        && std::uint8_t(ndu[0]) == SystemOptionsEvent
        && std::uint8_t(ndu[1]) == TSystemOptionsEventGateway::BurnFlashReqCode) {
        flashDone();
        return;
    }
    // For a request listed in NoConfirmRequests, seeing that exact request leave is the whole
    // result.
    if (sent && m_stage == Stage::Command && m_options.Cmd == TCliOptions::Command::Request
        && HasNoConfirm(m_awaitEvent, m_awaitSubEvent) && ndu.size() >= 2
        && std::uint8_t(ndu[0]) == m_awaitEvent && std::uint8_t(ndu[1]) == m_awaitSubEvent) {
        // Nothing would come: waiting for it would only end in a timeout.
        printResult({{"event", QStringLiteral("0x") + Hex2(m_awaitEvent)},
                     {"subevent", QStringLiteral("0x") + Hex2(m_awaitSubEvent)},
                     {"confirm", false},
                     {"ndu", NduDescription::MaskedHex(ndu)}},
                    Tr("Sent; the server sends no confirm for this request.") + QLatin1Char('\n')
                        + NduDescription::MaskedHex(ndu));
        finish(ExitCode::Success);
        return;
    }
    // Beyond those two cases, only the monitor prints sent NDUs, and only until the run has ended.
    if (m_options.Cmd != TCliOptions::Command::Monitor || m_stage == Stage::Done)
        return;
    // Received NDUs are printed with their decoded form in onEvent.
    if (!sent)
        return;
    // In text form, one line per sent NDU: the time, "TX" and the masked hex.
    QJsonObject json {{"direction", "tx"},
                      {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                      {"ndu", NduDescription::MaskedHex(ndu)}};
    printResult(json, QStringLiteral("%1 TX %2").arg(json["time"].toString(), json["ndu"].toString()));
}

void TCliRunner::onEvent(const std::shared_ptr<const TDecodedEvent> &event, const QByteArray &ndu)
{
    // After finish, received events are neither printed nor taken as answers.
    if (m_stage == Stage::Done)
        return;
    // The monitor prints every received event in every stage before Done, including those during
    // the login, before any command-specific handling below.
    if (m_options.Cmd == TCliOptions::Command::Monitor) {
        const QString name = NduDescription::MessageName(*event);
        const QString fields = NduDescription::Fields(*event);
        QJsonObject json {{"direction", "rx"},
                          {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                          {"ndu", NduDescription::MaskedHex(ndu)},
                          {"message", name},
                          {"error", event->Error}};
        if (!fields.isEmpty())
            json["fields"] = fields;
        // Not errors: what the server says while the login is pending, and
        // confirms that answer nothing this run asked.
        QString note;
        if (m_session.IsRefusalBeforeLogin(*event))
            note = Tr("expected before the login");
        else if (m_session.IsStaleConfirm(*event))
            note = Tr("stale, answers no request of this run");
        if (!note.isEmpty())
            json["note"] = note;
        printResult(json,
                    QStringLiteral("%1 RX %2  %3%4%5")
                        .arg(json["time"].toString(), json["ndu"].toString(), name,
                             fields.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(fields),
                             note.isEmpty() ? QString() : QStringLiteral(" - %1").arg(note)));
    }
    // From here on, only the command's answers matter. Events during the connection or the test,
    // and confirms the session marks stale, are not taken as answers.
    if (m_stage != Stage::Command || m_session.IsStaleConfirm(*event))
        return;
    // Events for which transferRefused returns false are passed to logEvent, and only when m_logs
    // is set.
    if (m_options.IsTransfer()) {
        if (!transferRefused(*event) && m_logs)
            logEvent(*event);
        return;
    }
    if (m_options.Cmd == TCliOptions::Command::RfpUpdate) {
        // The RFP update job receives every event of the command stage itself.
        if (m_rfpUpdate)
            m_rfpUpdate->Receive(*event);
        return;
    }
    const bool request = m_options.Cmd == TCliOptions::Command::Request;
    // Undecoded events are shown only by the request command, and only when their family matches
    // the awaited event; the sub-event is not compared.
    if (event->Error) {
        // A family or message the tool does not decode: shown raw.
        if (request && event->Event == m_awaitEvent)
            requestAnswered(*event, ndu);
        return;
    }
    // True when a refusal names exactly the awaited event and sub-event pair.
    const auto refused = [&](const TRefusedRequest &r) {
        return r.RequestEvent == m_awaitEvent && r.RequestSubEvent == m_awaitSubEvent;
    };
    const auto *illegal = event->As<TCfmOnIlLegalRequest>();
    // A refusal during the login or the communication test is held back, and onTestEnded sends the
    // command again once the test passes. Only the illegal-request refusal is retried this way.
    if (illegal && refused(*illegal)
        && (m_session.IsLoginPending() || m_session.IsCommunicationTestRunning())) {
        // The server logs in again: the command follows once it has.
        m_resendAfterLogin = true;
        return;
    }
    // A matching refusal at any other time ends the run with RequestRefused.
    if (illegal && refused(*illegal)) {
        finish(
            ExitCode::RequestRefused,
            RefusalText(
                TrNoop("Error: Illegal Request (Event: 0x%.2X, Subevent: 0x%.2X, Capability State: 0x%.2X)"),
                *illegal));
    } else if (const auto *u = event->As<TCfmOnUnKnownRequest>(); u && refused(*u)) {
        finish(
            ExitCode::RequestRefused,
            RefusalText(
                TrNoop("Error: Unknown Request (Event: 0x%.2X, Subevent: 0x%.2X, Capability State: 0x%.2X)"),
                *u));
    } else if (answersCommand(*event)) {
        if (request)
            requestAnswered(*event, ndu);
        else
            commandAnswered(*event);
    }
}

void TCliRunner::onPasswordNeeded()
{
    if (m_stage == Stage::Done)
        return;
    m_progress.Phase(Tr("Password needed!"));
    askPassword();
}

// Loops until a password passes TPasswordSource::Problem or no further prompt is possible. A
// source that yields no password ends the run with BadInput and the source's error.
void TCliRunner::askPassword()
{
    QString error;
    std::optional<QByteArray> password;
    for (;;) {
        m_progress.Finish();
        // The prompt blocks; the wait for the server starts again afterwards.
        password = m_passwords.Password(Tr("Password:"), &error);
        if (!password) {
            finish(ExitCode::BadInput, error);
            return;
        }
        error = TPasswordSource::Problem(*password);
        if (error.isEmpty())
            break;
        // Only a prompt gives another one; a file or the environment was
        // checked before connecting.
        if (!m_passwords.CanAskAgain()) {
            finish(ExitCode::BadInput, error);
            return;
        }
        m_progress.Message(error);
    }
    // m_timeout starts only after sending, so the time spent typing does not count as the server's
    // wait.
    m_session.SendPassword(*password);
    m_progress.Phase(Tr("Logging in..."));
    m_timeout.start();
}

void TCliRunner::onLogin(TServerSession::LoginOutcome outcome, int status)
{
    switch (outcome) {
    case TServerSession::LoginOutcome::Accepted:
        m_progress.Phase(Tr("Password accepted!"));
        // The test asks again at once, now that the server will answer.
        if (m_session.IsCommunicationTestRunning())
            m_timeout.start();
        else if (m_stage == Stage::Monitoring)
            m_timeout.stop();
        break;
    case TServerSession::LoginOutcome::NotAccepted:
        // Only a terminal prompt can ask again; with any other source, a refusal ends the run with
        // LoginRefused.
        if (!m_passwords.CanAskAgain()) {
            finish(ExitCode::LoginRefused, Tr("Password not accepted!"));
            return;
        }
        // Stays readable above the next prompt.
        m_progress.Message(Tr("Password not accepted!"));
        askPassword();
        break;
    case TServerSession::LoginOutcome::AllTriesUsed:
        finish(ExitCode::LoginRefused, Tr("Password not accepted! All tries used!"));
        break;
    // An unknown status only shows a phase message with its number; the run is not ended here.
    case TServerSession::LoginOutcome::UnknownStatus:
        m_progress.Phase(Tr("SE_CONTROL_ENTERPASSWORDCFM_GATEWAY: Unknown status")
                         + QStringLiteral(" (%1)").arg(status));
        break;
    }
}

// At the start and again after a re-login (a protocol reset, a password
// accepted anew): the wait for its answer is bounded like any other.
void TCliRunner::onTestStarted()
{
    // Only the first start moves the stage. A test restarted while monitoring or during a command
    // keeps the stage, so onTestEnded can tell the cases apart.
    if (m_stage == Stage::Done)
        return;
    if (m_stage == Stage::Connecting)
        m_stage = Stage::CommunicationTest;
    m_progress.Phase(Tr("Communication test..."));
    m_timeout.start();
}

void TCliRunner::onTestEnded(int status)
{
    if (m_stage == Stage::Done)
        return;
    // All tries used ends the login first; any other end is an error.
    if (status != TStartupTest::Answered) {
        finish(ExitCode::LoginRefused, Tr("Communication test error!"));
        return;
    }
    m_progress.Phase(Tr("Communication test passed."));
    switch (m_stage) {
    // The first pass of the test: the command starts now.
    case Stage::CommunicationTest:
        m_timeout.stop();
        runCommand();
        break;
    case Stage::Monitoring:
        // The session carries on after the re-login; nothing is awaited.
        m_timeout.stop();
        m_progress.Phase(Tr("Monitoring; interrupt to end."));
        break;
    case Stage::Command:
        // A backup, restore or report job bounds its own waits.
        if ((m_options.IsTransfer() && !m_logs) || m_options.Cmd == TCliOptions::Command::Report
            || m_options.Cmd == TCliOptions::Command::Config
            || m_options.Cmd == TCliOptions::Command::SupportBundle)
            m_timeout.stop();
        // std::exchange clears the flag while reading it, so one held-back refusal leads to
        // exactly one resend.
        if (std::exchange(m_resendAfterLogin, false)) {
            sendCommand();
            m_timeout.start();
        }
        break;
    default:
        break;
    }
}

// Each case either starts its own job and returns, or sets the awaited event and sub-event and
// breaks to the shared send at the end. There the stage becomes Command and m_timeout starts.
void TCliRunner::runCommand()
{
    switch (m_options.Cmd) {
    case TCliOptions::Command::Monitor:
        m_stage = Stage::Monitoring;
        m_progress.Phase(Tr("Monitoring; interrupt to end."));
        // For example, 30 seconds start a 30000 ms timer. Zero or less leaves monitoring running
        // until Interrupt or a lost line.
        if (m_options.MonitorSeconds > 0)
            m_monitorEnd.start(m_options.MonitorSeconds * 1000);
        return;
    case TCliOptions::Command::Users:
        startUserRead();
        return;
    case TCliOptions::Command::Rfps:
        if (m_rfpsToWrite)
            startRfpWrite();
        else
            startRfpRead();
        return;
    case TCliOptions::Command::Analogue:
        startAnalogueRead();
        return;
    case TCliOptions::Command::Stats:
        if (m_options.StatisticKind != TCliOptions::Statistic::System) {
            startStatisticRead();
            return;
        }
        m_awaitEvent = TStatisticEventGateway::EventCode;
        m_awaitSubEvent = TStatisticEventGateway::SystemStatisticReqCode;
        break;
    case TCliOptions::Command::Report:
        startReport();
        return;
    case TCliOptions::Command::Info:
        startInfoRead();
        return;
    case TCliOptions::Command::Config:
    case TCliOptions::Command::SupportBundle:
        startConfigRead(false);
        return;
    case TCliOptions::Command::DateTime:
        m_awaitEvent = SystemOptionsEvent;
        // A read awaits the read confirm, and a write awaits the write confirm; answersCommand
        // uses this sub-event to let read confirms through only for a read.
        m_awaitSubEvent = m_options.SetDateTime.isEmpty()
            ? DateAndTimeReadReqCode
            : std::uint8_t(TSystemOptionsEventGateway::DateAndTimeWriteReqCode);
        if (!m_options.SetDateTime.isEmpty()) {
            // The value is parsed with the fixed format. The write request built here only tests
            // that the value can be encoded: if building it throws, the run ends before anything
            // is sent, and sendCommand builds the request that goes out.
            const QDateTime when
                = QDateTime::fromString(m_options.SetDateTime, QString::fromLatin1(DateTimeFormat));
            try {
                m_session.Gateway().family<TSystemOptionsEventGateway>().DateAndTimeWriteReq(when);
            } catch (const std::exception &) {
                finish(ExitCode::BadInput,
                       Tr("This date and time cannot be written: %1").arg(m_options.SetDateTime));
                return;
            }
        }
        break;
    case TCliOptions::Command::Request:
        m_awaitEvent = m_options.RequestEvent;
        m_awaitSubEvent = m_options.RequestSubEvent;
        break;
    case TCliOptions::Command::Backup:
    case TCliOptions::Command::Restore:
    case TCliOptions::Command::Logs:
        // The stage is set before the job starts, so the job's events and progress already pass
        // the Command checks.
        m_stage = Stage::Command;
        runTransfer();
        return;
    case TCliOptions::Command::Flash:
        m_stage = Stage::Command;
        startFlash();
        return;
    case TCliOptions::Command::RfpUpdate:
        startRfpUpdate();
        return;
    }
    // Reached by the system statistic, the date and time, and a raw request.
    m_stage = Stage::Command;
    sendCommand();
    m_timeout.start();
}

// The job bounds each of its waits itself; the run's own timer stays off.
void TCliRunner::startUserRead()
{
    m_stage = Stage::Command;
    // The job is constructed on *m_users, which the runner holds as a member so the data outlives
    // this call.
    m_users = std::make_unique<TRegistrationData>();
    auto job = std::make_unique<TUser>(*m_users);
    // Each confirm wait inside the job uses the run's timeout.
    job->setConfirmTimeout(m_options.TimeoutMs);
    OnJobProgress<TUser>(&m_session, this, [this](const TUserReadProgress &progress) {
        if (m_stage == Stage::Command)
            m_progress.Progress(Tr("Users"), progress.Ppid, progress.LastPpid);
    });
    // The stage check drops a result that arrives after the run has ended.
    OnJobFinished<TUser>(&m_session, this, [this](const TJobResult &result, const TUserReadOutcome &outcome) {
        if (m_stage == Stage::Command)
            userReadFinished(result, outcome.ServerUsers);
    });
    m_progress.Phase(Tr("Reading users..."));
    m_session.Jobs()->Start(std::move(job));
}

void TCliRunner::userReadFinished(const TJobResult &result, int serverUsers)
{
    if (!result.Succeeded) {
        // Any failed read exits as Timeout, with the job's reason in the message.
        finish(ExitCode::Timeout, Tr("User read error: %1").arg(result.Reason));
        return;
    }
    TRegistrationModel model(*m_users);
    // The second argument is true for ascending order, so Descending reverses it.
    model.SortByColumn(m_options.SortColumn, !m_options.Descending);
    m_progress.Finish();
    // Only PPIDs up to MaxPpid are read. A larger count from the server is written as a warning to
    // stderr, and the listing still prints.
    if (serverUsers > TRegistrationData::MaxPpid) {
        std::fprintf(stderr, "halvo-cli: %s\n",
                     qPrintable(Tr("The server reports %1 users; only PPIDs 1 to %2 were read.")
                                    .arg(serverUsers)
                                    .arg(TRegistrationData::MaxPpid)));
        std::fflush(stderr);
    }
    QByteArray output;
    // JSON takes precedence over CSV, which takes precedence over text. JSON is one compact
    // document ending in a newline.
    if (m_options.Json)
        output = QJsonDocument(TUserListing::Json(model)).toJson(QJsonDocument::Compact) + '\n';
    else if (m_options.Csv)
        output = TUserListing::Csv(model).toUtf8();
    else
        output = TUserListing::Text(model).toLocal8Bit();
    std::fwrite(output.constData(), 1, std::size_t(output.size()), stdout);
    std::fflush(stdout);
    finish(ExitCode::Success);
}

void TCliRunner::sendCommand()
{
    // Only the date-and-time branch uses this reference.
    const auto &options = m_session.Gateway().family<TSystemOptionsEventGateway>();
    if (m_options.Cmd == TCliOptions::Command::Stats) {
        m_session.SendNdu(m_session.Gateway().family<TStatisticEventGateway>().SystemStatisticReq());
        return;
    }
    if (m_options.Cmd == TCliOptions::Command::DateTime) {
        if (m_options.SetDateTime.isEmpty())
            m_session.SendNdu(options.DateAndTimeReadReq());
        else
            m_session.SendNdu(options.DateAndTimeWriteReq(
                QDateTime::fromString(m_options.SetDateTime, QString::fromLatin1(DateTimeFormat))));
        return;
    }
    // Any command reaching this point is sent as a raw request: the chosen event and sub-event as
    // the first two bytes, then the given data.
    auto request = std::make_unique<TEventNdu>();
    request->Bytes[0] = m_options.RequestEvent;
    request->Bytes[1] = m_options.RequestSubEvent;
    // Data beyond TEventNdu::MaxData is cut off, and the length field carries the copied count; 3
    // data bytes give a length of 3.
    const auto length = std::min<std::size_t>(std::size_t(m_options.RequestData.size()), TEventNdu::MaxData);
    std::copy_n(m_options.RequestData.constData(), length, reinterpret_cast<char *>(request->Data()));
    request->SetDataLength(std::uint16_t(length));
    m_session.SendNdu(std::move(request));
}

// The answer is the first NDU of the request's family, except the date and
// time confirms the Telnet keep-alive brings and the server's password
// indications.
bool TCliRunner::answersCommand(const TDecodedEvent &event) const
{
    // Only events of the awaited family are considered.
    if (event.Event != m_awaitEvent)
        return false;
    if (m_options.Cmd == TCliOptions::Command::Stats)
        return event.As<TSystemStatisticCfm>() != nullptr;
    // A date-and-time read confirm counts only when the run asked for a read, so during a write
    // only the write confirm ends the wait.
    if (event.SubEvent == TDateAndTimeReadCfm::SubEventCode)
        return m_awaitSubEvent == DateAndTimeReadReqCode;
    // The trace stream and the handsets' reports come unasked.
    if (event.As<TTraceMessageInd>() || event.As<TPPDetachInd>() || event.As<TPPLocationInd>())
        return false;
    // Any remaining event of the family answers the command unless it is a password indication.
    return !event.As<TEnterPassWordInd>();
}

void TCliRunner::commandAnswered(const TDecodedEvent &event)
{
    if (const auto *statistic = event.As<TSystemStatisticCfm>()) {
        printSystemStatistic(*statistic);
        return;
    }
    if (m_options.Cmd == TCliOptions::Command::DateTime && m_options.SetDateTime.isEmpty()) {
        const auto *read = event.As<TDateAndTimeReadCfm>();
        // A read answer that does not decode as a read confirm prints an empty date and still ends
        // with success.
        const QString text = read ? read->DateTime.toString(QString::fromLatin1(DateTimeFormat)) : QString();
        printResult({{"datetime", text}}, text);
        finish(ExitCode::Success);
        return;
    }
    if (m_options.Cmd == TCliOptions::Command::DateTime) {
        const auto *write = event.As<TDateAndTimeWriteCfm>();
        // A missing write confirm, or one that reports failure, ends the run with RequestRefused.
        if (!write || !write->Success) {
            finish(ExitCode::RequestRefused, Tr("The server did not accept the date and time."));
            return;
        }
        printResult({{"datetime", m_options.SetDateTime}, {"written", true}},
                    Tr("Date and time set to %1").arg(m_options.SetDateTime));
        finish(ExitCode::Success);
    }
}

// Every answer of the request's family, named where the tool decodes it and
// raw otherwise; a series ends with its last part, its last shelf or quiet.
void TCliRunner::requestAnswered(const TDecodedEvent &event, const QByteArray &ndu)
{
    // Counted so that onTimeout can end a series that got at least one answer with success.
    ++m_answers;
    const QString name = event.Error ? Tr("(not decoded)") : NduDescription::MessageName(event);
    const QString fields = NduDescription::Fields(event);
    QJsonObject json {{"event", QStringLiteral("0x") + Hex2(event.Event)},
                      {"subevent", QStringLiteral("0x") + Hex2(event.SubEvent)},
                      {"message", event.Error ? QString() : name},
                      {"decoded", !event.Error},
                      {"error", event.Error},
                      {"ndu", NduDescription::MaskedHex(ndu)}};
    if (!fields.isEmpty())
        json["fields"] = fields;
    printResult(json,
                QStringLiteral("0x%1 0x%2 %3%4\n%5")
                    .arg(Hex2(event.Event), Hex2(event.SubEvent), name,
                         fields.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(fields),
                         json["ndu"].toString()));
    // complete marks the last part of a multi-part answer; series stays true for answers that may
    // come in several parts, including undecoded ones.
    bool complete = false;
    bool series = true;
    if (const auto *delays = event.As<TCableDelayReadCfm>()) {
        complete = delays->LastSegment;
    } else if (const auto *pcs = event.As<TReadRfpPcsCfm>()) {
        complete = pcs->LastSegment;
    } else if (const auto *releases = event.As<TAbnormalReleaseCfm>()) {
        complete = releases->LastSegment;
    } else if (const auto *calls = event.As<TActiveCallsStatisticCfm>()) {
        complete = calls->LastSegment;
    } else if (const auto *update = event.As<TUpdateRfpSwProgressInd>()) {
        complete = update->EndsUpdate();
    } else if (const auto *hardware = event.As<TReadHwConfigCfm>()) {
        // m_shelvesAnswered counts hardware confirms: with a ShelfCount of 3, the third confirm
        // brings it to 3 and ends the run.
        complete = ++m_shelvesAnswered >= hardware->ShelfCount;
    } else if (!event.Error && !event.As<TSystemInformationReadCfm>()
               && !event.As<TReadInviromentInfoCfm>()) {
        // One decoded confirm is the whole answer.
        series = false;
    }
    // A complete or single answer ends the run. Otherwise m_quiet restarts, so a series ends after
    // SeriesQuietMs with no new part, or earlier when m_timeout runs out.
    if (!series || complete)
        finish(ExitCode::Success);
    else
        m_quiet.start();
}

void TCliRunner::finish(ExitCode code, const QString &error)
{
    // Only the first call takes effect and sets the exit code. Later calls, such as a timeout
    // after a late answer, return at once.
    if (m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    m_timeout.stop();
    m_monitorEnd.stop();
    m_quiet.stop();
    m_progress.Finish();
    // Error text is written to stderr only for a failing code; a success never prints it.
    if (!error.isEmpty() && code != ExitCode::Success) {
        std::fprintf(stderr, "halvo-cli: %s\n", qPrintable(error));
        std::fflush(stderr);
    }
    m_exitCode = int(code);
    // Often called from inside the link's delivery: close once it returned.
    // A line already down (a failed connect, a lost line) ends the run at
    // once; otherwise it ends when the controller has closed the line.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_controller.CurrentState() == TConnectionController::State::Disconnected) {
                emit finished(m_exitCode);
                return;
            }
            m_controller.Disconnect();
        },
        Qt::QueuedConnection);
}

bool TCliRunner::prepareFlash()
{
    // A file that fails to load ends the run with BadInput before any connection is made.
    const TFirmwareImage::LoadResult loaded = m_image.Load(m_options.FlashFile);
    if (loaded != TFirmwareImage::LoadResult::Loaded) {
        finish(ExitCode::BadInput, TFirmwareImage::ErrorText(loaded, m_options.FlashFile));
        return false;
    }
    // No question is asked when not burning or when AssumeYes is set.
    if (!m_options.Burn || m_options.AssumeYes)
        return true;
    // Asked before connecting: a question left open in the middle of a
    // session would let the line go silent.
    const QString question
        = Tr("Burn %1 (%2 bytes, check sum 0x%3) into the server's flash once it is "
             "loaded? The server restarts. [y/N]")
              .arg(m_options.FlashFile, QString::number(m_image.Size()), Hex2(m_image.Checksum()));
    // An empty optional means no answer could be had from a terminal, which is treated differently
    // from a plain no.
    const std::optional<bool> yes = Confirmation::AskOnTerminal(question);
    if (!yes) {
        finish(ExitCode::BadInput, Tr("--burn asks before burning: answer on a terminal or add --yes."));
        return false;
    }
    if (!*yes) {
        finish(ExitCode::BadInput, Tr("Burning not confirmed; nothing was sent."));
        return false;
    }
    return true;
}

void TCliRunner::startFlash()
{
    auto loader = std::make_unique<TFlashLoader>();
    loader->SetImage(m_image.Bytes());
    // Each part's wait is the run's wait for an answer.
    loader->setConfirmTimeout(m_options.TimeoutMs);
    TJobHost *jobs = m_session.Jobs();
    // A missing job host and a start the host ignores both end the run with the same message.
    if (!jobs || jobs->Start(std::move(loader)) == TJobHost::StartResult::Ignored) {
        finish(ExitCode::InternalError, Tr("A flash load is already running."));
        return;
    }
    m_progress.Phase(Tr("Writing to Gateway..."));
    // Draws the bar at 0 of the image size before the first part's progress arrives.
    m_progress.Progress(Tr("Flash"), 0, m_image.Size());
}

void TCliRunner::flashFinished(const TJobResult &result, TFlashLoadResult outcome)
{
    if (m_stage != Stage::Command)
        return;
    const QString couldNotWrite
        = Tr("Could not write flash to Gateway! The Gateway may need a manual reset!");
    switch (outcome) {
    case TFlashLoadResult::Written:
        // Without Burn, the loaded image is the whole result.
        if (!m_options.Burn) {
            flashDone();
            return;
        }
        m_progress.Phase(Tr("Burning flash. Please wait for a restart..."));
        // Set before sending, so onNdu recognises the outgoing burn request and completes the run
        // through flashDone.
        m_burnPending = true;
        m_session.SendNdu(
            m_session.Gateway().family<TSystemOptionsEventGateway>().BurnFlashReq(m_image.Checksum()));
        // Bounds the wait for the request to go out.
        m_timeout.start();
        return;
    case TFlashLoadResult::Cancelled:
        finish(ExitCode::InternalError,
               m_flashInterrupted ? Tr("Interrupted.") : Tr("Flash loading was cancelled!"));
        return;
    case TFlashLoadResult::Refused:
        // A refusal maps to RequestRefused and a failure to Timeout, each with the job's reason
        // after the common message.
        finish(ExitCode::RequestRefused, QStringLiteral("%1 (%2)").arg(couldNotWrite, result.Reason));
        return;
    case TFlashLoadResult::Failed:
        finish(ExitCode::Timeout, QStringLiteral("%1 (%2)").arg(couldNotWrite, result.Reason));
        return;
    }
}

void TCliRunner::flashDone()
{
    const QString checksum = QStringLiteral("0x") + Hex2(m_image.Checksum());
    // The burn field is always present and carries m_burnPending; the second text line appears
    // only when a burn was sent.
    printResult(
        {{"file", m_options.FlashFile},
         {"bytes", m_image.Size()},
         {"checksum", checksum},
         {"written", true},
         {"burn", m_burnPending}},
        Tr("Flash written to Gateway: %1 bytes, check sum %2.").arg(m_image.Size()).arg(checksum)
            + (m_burnPending ? QLatin1Char('\n') + Tr("Burn sent; the server restarts.") : QString()));
    finish(ExitCode::Success);
}

void TCliRunner::finishRejected()
{
    // Called directly from framesRejected, and from onTimeout when the link is still resending a
    // rejected frame.
    finish(ExitCode::FramesRejected, Tr("The server rejects the frames."));
}

void TCliRunner::printResult(const QJsonObject &json, const QString &text)
{
    // A terminal shows both streams: the progress line ends first.
    m_progress.Finish();
    // JSON mode prints only the object and text mode only the text. Each result ends with one
    // newline, so JSON output is one compact document per line, while text may span lines.
    const QByteArray line
        = m_options.Json ? QJsonDocument(json).toJson(QJsonDocument::Compact) : text.toLocal8Bit();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
