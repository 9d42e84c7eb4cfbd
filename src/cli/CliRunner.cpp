#include "CliRunner.h"
#include "foundation/Translation.h"
#include "jobs/StartupTest.h"
#include "session/NduDescription.h"
#include <QDateTime>
#include <QJsonDocument>
#include <cstdio>

namespace {

constexpr std::uint8_t SystemOptionsEvent = 0x24;
constexpr std::uint8_t DateAndTimeReadCfmCode = 0x2E;
constexpr std::uint8_t DateAndTimeReadReqCode = 0x2D;
constexpr const char *DateTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString Hex2(std::uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QChar('0')).toUpper();
}

// The windows' texts, with event, sub-event and capability state.
QString RefusalText(const char *format, const TRefusedRequest &refused)
{
    return Tr(format).replace(
        "0x%.2X, Subevent: 0x%.2X, Capability State: 0x%.2X",
        QStringLiteral("0x%1, Subevent: 0x%2, Capability State: 0x%3")
            .arg(Hex2(refused.RequestEvent), Hex2(refused.RequestSubEvent), Hex2(refused.CapabilityState)));
}

} // namespace

TCliRunner::TCliRunner(const TCliOptions &options, const TConnectionData &connection,
                       const QString &devicePath, QObject *parent)
    : QObject(parent),
      m_options(options),
      m_connection(connection),
      m_devicePath(devicePath),
      m_passwords(options.PasswordFile),
      m_progress(TProgressReporter::ForStandardError(options.Quiet || (options.Json && !options.Verbose)))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(options.TimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // A wait can run out while the link is still resending a rejected frame.
        if (m_session.ServerRejectsFrames())
            finishRejected();
        else
            finish(ExitCode::Timeout, Tr("The server did not answer in time."));
    });
    m_monitorEnd.setSingleShot(true);
    connect(&m_monitorEnd, &QTimer::timeout, this, [this] { finish(ExitCode::Success); });

    connect(&m_session, &TServerSession::nduTxRx, this, &TCliRunner::onNdu);
    connect(&m_session, &TServerSession::eventReceived, this, &TCliRunner::onEvent);
    connect(&m_session, &TServerSession::passwordNeeded, this, &TCliRunner::onPasswordNeeded);
    connect(&m_session, &TServerSession::loginResult, this, &TCliRunner::onLogin);
    connect(&m_session, &TServerSession::communicationTestEnded, this, &TCliRunner::onTestEnded);
    connect(&m_session, &TServerSession::connectionLost, this,
            [this] { finish(ExitCode::ConnectionLost, Tr("Connection lost.")); });
    // Reconnecting is the windows' way; a script rather learns of it.
    connect(&m_session, &TServerSession::serverSilent, this,
            [this] { finish(ExitCode::ConnectionLost, Tr("Connection lost: the server does not answer.")); });
    connect(&m_session, &TServerSession::framesRejected, this, &TCliRunner::finishRejected);
}

void TCliRunner::Start()
{
    const QString description = TServerSession::Description(m_connection);
    m_progress.Phase(Tr("Connecting to %1...").arg(description));
    if (m_session.Open(m_connection, m_devicePath) != TServerSession::OpenResult::Opened) {
        finish(ExitCode::CannotConnect, Tr("Connection not available: %1").arg(description));
        return;
    }
    // As the windows do: the communication test starts with the link and
    // the login happens while it runs.
    m_stage = Stage::CommunicationTest;
    m_progress.Phase(Tr("Communication test..."));
    m_timeout.start();
    m_session.StartCommunicationTest();
}

void TCliRunner::Interrupt()
{
    finish(m_stage == Stage::Monitoring ? ExitCode::Success : ExitCode::InternalError, Tr("Interrupted."));
}

void TCliRunner::onNdu(const QByteArray &ndu, bool sent)
{
    if (m_options.Cmd != TCliOptions::Command::Monitor || m_stage == Stage::Done)
        return;
    // Received NDUs are printed with their decoded form in onEvent.
    if (!sent)
        return;
    QJsonObject json {{"direction", "tx"},
                      {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs)},
                      {"ndu", NduDescription::MaskedHex(ndu)}};
    printResult(json, QStringLiteral("%1 TX %2").arg(json["time"].toString(), json["ndu"].toString()));
}

void TCliRunner::onEvent(const std::shared_ptr<const TDecodedEvent> &event, const QByteArray &ndu)
{
    if (m_stage == Stage::Done)
        return;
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
        printResult(json,
                    QStringLiteral("%1 RX %2  %3%4")
                        .arg(json["time"].toString(), json["ndu"].toString(), name,
                             fields.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(fields)));
    }
    if (m_stage != Stage::Command || event->Error)
        return;
    const auto refused = [&](const TRefusedRequest &r) {
        return r.RequestEvent == m_awaitEvent && r.RequestSubEvent == m_awaitSubEvent;
    };
    if (const auto *r = event->As<TCfmOnIlLegalRequest>(); r && refused(*r)) {
        finish(ExitCode::RequestRefused,
               RefusalText(
                   "Error: Illegal Request (Event: 0x%.2X, Subevent: 0x%.2X, Capability State: 0x%.2X)", *r));
    } else if (const auto *u = event->As<TCfmOnUnKnownRequest>(); u && refused(*u)) {
        finish(ExitCode::RequestRefused,
               RefusalText(
                   "Error: Unknown Request (Event: 0x%.2X, Subevent: 0x%.2X, Capability State: 0x%.2X)", *u));
    } else if (answersCommand(*event)) {
        commandAnswered(*event, ndu);
    }
}

void TCliRunner::onPasswordNeeded()
{
    m_progress.Phase(Tr("Password needed!"));
    QString error;
    m_progress.Finish();
    // The prompt blocks; the wait for the server starts again afterwards.
    const auto password = m_passwords.Password(Tr("Password:"), &error);
    if (!password) {
        finish(ExitCode::BadInput, error);
        return;
    }
    if (password->size() > qsizetype(TControlEventGateway::MaxPasswordLength)) {
        finish(ExitCode::BadInput,
               Tr("The password is longer than %1 characters.").arg(TControlEventGateway::MaxPasswordLength));
        return;
    }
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
        if (m_stage == Stage::CommunicationTest)
            m_timeout.start();
        break;
    case TServerSession::LoginOutcome::NotAccepted:
        if (!m_passwords.CanAskAgain()) {
            finish(ExitCode::LoginRefused, Tr("Password not accepted!"));
            return;
        }
        m_progress.Phase(Tr("Password not accepted!"));
        onPasswordNeeded();
        break;
    case TServerSession::LoginOutcome::AllTriesUsed:
        finish(ExitCode::LoginRefused, Tr("Password not accepted! All tries used!"));
        break;
    case TServerSession::LoginOutcome::UnknownStatus:
        m_progress.Phase(Tr("SE_CONTROL_ENTERPASSWORDCFM_GATEWAY: Unknown status")
                         + QStringLiteral(" (%1)").arg(status));
        break;
    }
}

void TCliRunner::onTestEnded(int status)
{
    if (m_stage != Stage::CommunicationTest)
        return;
    // All tries used ends the login first; any other end is an error.
    if (status != TStartupTest::Answered) {
        finish(ExitCode::LoginRefused, Tr("Communication test error!"));
        return;
    }
    m_timeout.stop();
    m_progress.Phase(Tr("Communication test passed."));
    runCommand();
}

void TCliRunner::runCommand()
{
    const auto &options = m_session.Gateway().family<TSystemOptionsEventGateway>();
    switch (m_options.Cmd) {
    case TCliOptions::Command::Monitor:
        m_stage = Stage::Monitoring;
        m_progress.Phase(Tr("Monitoring; interrupt to end."));
        if (m_options.MonitorSeconds > 0)
            m_monitorEnd.start(m_options.MonitorSeconds * 1000);
        return;
    case TCliOptions::Command::DateTime:
        if (m_options.SetDateTime.isEmpty()) {
            m_awaitEvent = SystemOptionsEvent;
            m_awaitSubEvent = DateAndTimeReadReqCode;
            m_stage = Stage::Command;
            m_session.SendNdu(options.DateAndTimeReadReq());
        } else {
            const QDateTime when
                = QDateTime::fromString(m_options.SetDateTime, QString::fromLatin1(DateTimeFormat));
            TEventNduPtr request;
            try {
                request = options.DateAndTimeWriteReq(when);
            } catch (const std::exception &) {
                finish(ExitCode::BadInput,
                       Tr("This date and time cannot be written: %1").arg(m_options.SetDateTime));
                return;
            }
            m_awaitEvent = SystemOptionsEvent;
            m_awaitSubEvent = TSystemOptionsEventGateway::DateAndTimeWriteReqCode;
            m_stage = Stage::Command;
            m_session.SendNdu(std::move(request));
        }
        break;
    case TCliOptions::Command::Request: {
        auto request = std::make_unique<TEventNdu>();
        request->Bytes[0] = m_options.RequestEvent;
        request->Bytes[1] = m_options.RequestSubEvent;
        const auto length
            = std::min<std::size_t>(std::size_t(m_options.RequestData.size()), TEventNdu::MaxData);
        std::copy_n(m_options.RequestData.constData(), length, reinterpret_cast<char *>(request->Data()));
        request->SetDataLength(std::uint16_t(length));
        m_awaitEvent = m_options.RequestEvent;
        m_awaitSubEvent = m_options.RequestSubEvent;
        m_stage = Stage::Command;
        m_session.SendNdu(std::move(request));
        break;
    }
    }
    m_timeout.start();
}

// The answer is the first NDU of the request's family, except the date and
// time confirms the Telnet keep-alive brings and the server's password
// indications.
bool TCliRunner::answersCommand(const TDecodedEvent &event) const
{
    if (event.Event != m_awaitEvent)
        return false;
    if (event.Event == SystemOptionsEvent && event.SubEvent == DateAndTimeReadCfmCode)
        return m_awaitSubEvent == DateAndTimeReadReqCode;
    return !event.As<TEnterPassWordInd>();
}

void TCliRunner::commandAnswered(const TDecodedEvent &event, const QByteArray &ndu)
{
    if (m_options.Cmd == TCliOptions::Command::DateTime && m_options.SetDateTime.isEmpty()) {
        const auto *read = event.As<TDateAndTimeReadCfm>();
        const QString text = read ? read->DateTime.toString(QString::fromLatin1(DateTimeFormat)) : QString();
        printResult({{"datetime", text}}, text);
        finish(ExitCode::Success);
        return;
    }
    if (m_options.Cmd == TCliOptions::Command::DateTime) {
        const auto *write = event.As<TDateAndTimeWriteCfm>();
        if (!write || !write->Success) {
            finish(ExitCode::RequestRefused, Tr("The server did not accept the date and time."));
            return;
        }
        printResult({{"datetime", m_options.SetDateTime}, {"written", true}},
                    Tr("Date and time set to %1").arg(m_options.SetDateTime));
        finish(ExitCode::Success);
        return;
    }
    const QString name = NduDescription::MessageName(event);
    const QString fields = NduDescription::Fields(event);
    QJsonObject json {{"event", QStringLiteral("0x") + Hex2(event.Event)},
                      {"subevent", QStringLiteral("0x") + Hex2(event.SubEvent)},
                      {"message", name},
                      {"error", event.Error},
                      {"ndu", NduDescription::MaskedHex(ndu)}};
    if (!fields.isEmpty())
        json["fields"] = fields;
    printResult(json,
                QStringLiteral("0x%1 0x%2 %3%4\n%5")
                    .arg(Hex2(event.Event), Hex2(event.SubEvent), name,
                         fields.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(fields),
                         json["ndu"].toString()));
    finish(ExitCode::Success);
}

void TCliRunner::finish(ExitCode code, const QString &error)
{
    if (m_stage == Stage::Done)
        return;
    m_stage = Stage::Done;
    m_timeout.stop();
    m_monitorEnd.stop();
    m_progress.Finish();
    if (!error.isEmpty() && code != ExitCode::Success) {
        std::fprintf(stderr, "halvo-cli: %s\n", qPrintable(error));
        std::fflush(stderr);
    }
    // Often called from inside the link's delivery: close once it returned.
    QMetaObject::invokeMethod(
        this,
        [this, code] {
            m_session.Close();
            emit finished(int(code));
        },
        Qt::QueuedConnection);
}

void TCliRunner::finishRejected()
{
    finish(ExitCode::FramesRejected, Tr("The server rejects the frames."));
}

void TCliRunner::printResult(const QJsonObject &json, const QString &text)
{
    // A terminal shows both streams: the progress line ends first.
    m_progress.Finish();
    const QByteArray line
        = m_options.Json ? QJsonDocument(json).toJson(QJsonDocument::Compact) : text.toLocal8Bit();
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
