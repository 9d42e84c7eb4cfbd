/*
 * Builds the simulated server from the command line. Options are parsed and checked, an
 * installation is loaded and patched with fault settings, and handler objects are registered on
 * one SimServer. Then a serial side, optionally behind a modem front, and/or a Telnet side is
 * opened. The status lines go to stdout in a fixed order (device, listening, login password)
 * before the event loop runs. A bad option or a failed open returns 1 before the loop, and
 * choosing no link side returns 2. After the loop ends, a summary of what the session changed is
 * printed.
 */
#include "CommandModeHandlers.h"
#include "ControlHandlers.h"
#include "GainSettingHandlers.h"
#include "InstallationInfoHandlers.h"
#include "InstallationModel.h"
#include "IwuCardHandlers.h"
#include "ModemFront.h"
#include "MsfHandlers.h"
#include "QuitOnSignal.h"
#include "RfpManagementHandlers.h"
#include "Script.h"
#include "SerialSide.h"
#include "SimServer.h"
#include "SipSettingsHandlers.h"
#include "StatisticHandlers.h"
#include "SystemOptionsHandlers.h"
#include "TelnetSide.h"
#include "TraceHandlers.h"
#include "UserDataHandlers.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// An unset option leaves value untouched and counts as success, so the caller's default stands. A
// text that is not a number, or one outside 0 to 1 such as 1.5 or -0.1, prints an error and
// returns false.
bool fraction(const QCommandLineParser &parser, const QCommandLineOption &option, double *value)
{
    if (!parser.isSet(option))
        return true;
    bool ok = false;
    *value = parser.value(option).toDouble(&ok);
    if (!ok || *value < 0 || *value > 1) {
        std::fprintf(stderr, "halvo-sim: --%s wants a fraction from 0 to 1\n",
                     qPrintable(option.names().first()));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("halvo-sim");
    QCoreApplication::setApplicationVersion(QStringLiteral(HALVO_VERSION));
    QuitOnSignal quitOnSignal;

    QCommandLineParser parser;
    parser.setApplicationDescription("Simulates the server's side of the serial and Telnet links.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption record("record", "Append one line per NDU received and sent to FILE.", "FILE");
    parser.addOption(record);
    const QCommandLineOption serial("serial",
                                    "Create a pseudo-terminal pair; the first line of output is "
                                    "\"device: PATH\", the device for the tool to open.");
    const QCommandLineOption serialDevice("serial-device", "Serve the serial side on an existing device.",
                                          "PATH");
    const QCommandLineOption pace("pace",
                                  "Pace the serial line to 115200 baud 8N1 (11520 bytes/s) both ways.");
    const QCommandLineOption corrupt("corrupt", "Corrupt this fraction of the frames on the serial line.",
                                     "FRACTION");
    const QCommandLineOption drop("drop", "Drop this fraction of the serial answers.", "FRACTION");
    const QCommandLineOption rejectFrames("reject-frames",
                                          "Reject every frame the PC sends on the serial line (15 02), "
                                          "however intact.");
    const QCommandLineOption latency("latency", "Delay every serial answer by MS milliseconds.", "MS");
    const QCommandLineOption seed("seed", "Seed of the fault injection (default 1).", "N");
    const QCommandLineOption script("script", "Send the NDUs of FILE, one per line in hex.", "FILE");
    parser.addOptions({serial, serialDevice, pace, corrupt, drop, rejectFrames, latency, seed, script});
    const QCommandLineOption password(
        "password",
        QStringLiteral("The login password the server asks for (default: $HALVO_SIM_PASSWORD, else \"%1\").")
            .arg(ControlHandlers::DefaultPassword),
        "TEXT");
    parser.addOption(password);
    const QCommandLineOption config(
        "config", "Load the simulated installation from FILE (docs/sim-config.md).", "FILE");
    parser.addOption(config);
    const QCommandLineOption tcp(
        "tcp", "Serve the Telnet link on 127.0.0.1:PORT (default 10000; 0 takes a free port).", "PORT");
    const QCommandLineOption echo("echo", "Answer every NDU that no handler knows with the same NDU.");
    const QCommandLineOption absorb("absorb", "Take every NDU that no handler knows without an answer.");
    parser.addOptions({tcp, echo, absorb});
    const QCommandLineOption modem("modem",
                                   "With --serial: a Hayes modem in front of the serial side; it connects "
                                   "to it after a dial command.");
    const QCommandLineOption modemGuard(
        "modem-guard-ms",
        QStringLiteral("With --modem: the silence the escape \"+++\" needs before and after it "
                       "(default %1 ms).")
            .arg(ModemFront::DefaultGuardMs),
        "MS");
    parser.addOptions({modem, modemGuard});
    const QCommandLineOption muteAfter("mute-after", "Stop answering after N received NDUs.", "N");
    const QCommandLineOption exitAfter("exit-after", "Drop the connection by exiting after N received NDUs.",
                                       "N");
    const QCommandLineOption resetAfter(
        "reset-after", "Reset the Telnet connection (RST) and exit after N received NDUs.", "N");
    parser.addOptions({muteAfter, exitAfter, resetAfter});
    const QCommandLineOption staleConfirms(
        "stale-confirms",
        QStringLiteral("Start every login with confirms left over from an earlier session: a password "
                       "confirm saying accepted before the password request, and a date and time confirm "
                       "of %1 right after it.")
            .arg(ControlHandlers::StaleDateTime));
    const QCommandLineOption reloginAfter(
        "relogin-after",
        "Once, MS milliseconds after the first accepted password, ask for the password anew without "
        "dropping the client (on the serial line after a protocol reset).",
        "MS");
    const QCommandLineOption promptDelay(
        "prompt-delay", "Ask for the password MS milliseconds after a client connects.", "MS");
    parser.addOptions({staleConfirms, reloginAfter, promptDelay});
    const QCommandLineOption answerFault(
        "answer-fault",
        QStringLiteral(
            "Answer the request EVENT:SUB (hex) wrongly: MODE silent (no answer), late or late=MS "
            "(after MS milliseconds, default %1), twice (everything sent twice) or burst (a series "
            "back to back in one write); N limits it to the first N such requests. Repeatable.")
            .arg(AnswerFault::DefaultLateMs),
        "EVENT:SUB:MODE[:N]");
    parser.addOption(answerFault);
    const QCommandLineOption refuseCodePart(
        "refuse-code-part", "Refuse the Nth code record (from 1) of a code loading with status 1.", "N");
    const QCommandLineOption stallCodePart(
        "stall-code-part", "Leave the Nth code record (from 1) of a code loading unanswered.", "N");
    parser.addOptions({refuseCodePart, stallCodePart});
    const QCommandLineOption refuseFile(
        "refuse-file",
        "File loading: refuse the start with action 4, or the PARTth part (from 1, default 1) with "
        "action 6 or 7.",
        "ACTION[:PART]");
    const QCommandLineOption holdShort(
        "hold-short", "File loading: keep BYTES fewer bytes of the PARTth part (from 1) and say so.",
        "PART:BYTES");
    const QCommandLineOption updateError(
        "update-error", "End the RFP software update of RFP with STATUS (1 to 255). Repeatable.",
        "RFP:STATUS");
    const QCommandLineOption updateStep(
        "update-step-ms", "Send one RFP software update report every MS milliseconds (0: all at once).",
        "MS");
    parser.addOptions({refuseFile, holdShort, updateError, updateStep});
    QStringList arguments = app.arguments();
    // "--tcp" without a port takes the default one.
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // A bare --tcp, either last or followed by another option, gets TelnetSide::DefaultPort
        // inserted as its value: "--tcp --serial" becomes "--tcp <DefaultPort> --serial". The
        // inserted number is checked on the next pass and does not match "--tcp", so nothing
        // repeats. The "--tcp=PORT" form is left as it is.
        if (arguments[i] == "--tcp" && (i + 1 == arguments.size() || arguments[i + 1].startsWith('-')))
            arguments.insert(i + 1, QString::number(TelnetSide::DefaultPort));
    }
    // process() handles --help and --version and exits on a parse error, so the code below sees an
    // accepted command line.
    parser.process(arguments);

    SimServer server;
    // A record file that cannot be written stops the start with status 1, before any installation
    // is loaded or any link is opened.
    if (parser.isSet(record) && !server.setRecordFile(parser.value(record))) {
        std::fprintf(stderr, "halvo-sim: cannot write %s\n", qPrintable(parser.value(record)));
        return 1;
    }
    InstallationModel installation;
    if (parser.isSet(config)) {
        QString error;
        if (!installation.load(parser.value(config), &error)) {
            std::fprintf(stderr, "halvo-sim: %s\n", qPrintable(error));
            return 1;
        }
    }
    // The password is taken from the first source that is present, in this order: --password, then
    // HALVO_SIM_PASSWORD, then the installation file's password, then
    // ControlHandlers::DefaultPassword. qgetenv gives a null array only when the variable is
    // unset.
    QByteArray loginPassword = qgetenv("HALVO_SIM_PASSWORD");
    // Where the password came from, for the start lines; a password that was
    // set is never shown, only the public default is.
    QByteArray passwordOrigin = "set by HALVO_SIM_PASSWORD";
    if (parser.isSet(password)) {
        loginPassword = parser.value(password).toLatin1();
        passwordOrigin = "set by --password";
    } else if (loginPassword.isNull()) {
        loginPassword = installation.password.isNull() ? QByteArray(ControlHandlers::DefaultPassword)
                                                       : installation.password;
        passwordOrigin = installation.password.isNull()
            ? QByteArray("the default, \"") + ControlHandlers::DefaultPassword + '"'
            : QByteArray("set by the installation file");
    }
    // The installation is made to hold the same password that ControlHandlers is given below.
    installation.password = loginPassword;
    // Each pair links an option to the installation fault field it fills. A part number must parse
    // and be at least 1, so "0" or "x" stops the start with status 1.
    for (const auto &[option, part] : {std::pair {&refuseCodePart, &installation.faults.refuseCodePart},
                                       std::pair {&stallCodePart, &installation.faults.stallCodePart}}) {
        if (!parser.isSet(*option))
            continue;
        bool ok = false;
        *part = parser.value(*option).toInt(&ok);
        if (!ok || *part < 1) {
            std::fprintf(stderr, "halvo-sim: --%s wants a part number from 1\n",
                         qPrintable(option->names().first()));
            return 1;
        }
    }
    // The bool tells parseFileFault which form to accept. For --refuse-file, first is the action
    // and second the part. For --hold-short, first is the part and second the byte count.
    for (const auto &[option, refusal] : {std::pair {&refuseFile, true}, std::pair {&holdShort, false}}) {
        if (!parser.isSet(*option))
            continue;
        const auto fault = InstallationModel::parseFileFault(parser.value(*option), refusal);
        if (!fault) {
            std::fprintf(stderr, "halvo-sim: --%s wants %s\n", qPrintable(option->names().first()),
                         refusal ? "ACTION[:PART], action 4, 6 or 7, part from 1"
                                 : "PART:BYTES, both from 1");
            return 1;
        }
        if (refusal) {
            installation.faults.refuseFileAction = std::uint8_t(fault->first);
            installation.faults.refuseFilePart = int(fault->second);
        } else {
            installation.faults.holdShortPart = int(fault->first);
            installation.faults.holdShortBytes = fault->second;
        }
    }
    // Each --update-error value must be exactly two colon-separated parts. For example, "7:3"
    // needs an RFP 7 in the installation and sets its updateError to 3. "7" alone, "7:0" or
    // "7:256" stops the start.
    for (const QString &text : parser.values(updateError)) {
        const QStringList parts = text.split(QLatin1Char(':'));
        bool rfpOk = false;
        bool statusOk = false;
        const uint rfp = parts.value(0).toUInt(&rfpOk);
        const uint status = parts.value(1).toUInt(&statusOk);
        InstallationModel::Rfp *found
            = rfpOk && rfp <= 0xFFFF ? installation.findRfp(std::uint16_t(rfp)) : nullptr;
        if (parts.size() != 2 || !found || !statusOk || status < 1 || status > 255) {
            std::fprintf(stderr,
                         "halvo-sim: --update-error wants RFP:STATUS, an RFP of the installation "
                         "and a status 1 to 255\n");
            return 1;
        }
        found->updateError = std::uint8_t(status);
    }
    // 0 is allowed and, as the help says, sends all reports at once. A negative or non-numeric
    // value stops the start.
    if (parser.isSet(updateStep)) {
        bool ok = false;
        installation.updateStepMs = parser.value(updateStep).toInt(&ok);
        if (!ok || installation.updateStepMs < 0) {
            std::fprintf(stderr, "halvo-sim: --update-step-ms wants 0 or more\n");
            return 1;
        }
    }
    // Faults from the installation file are added before those from --answer-fault, so the server
    // receives them in that order.
    for (const AnswerFault &fault : std::as_const(installation.faults.answers))
        server.addAnswerFault(fault);
    // Each --answer-fault value is parsed on its own. The first one that fails stops the start and
    // prints AnswerFault::parse's own error text.
    for (const QString &text : parser.values(answerFault)) {
        QString error;
        const std::optional<AnswerFault> fault = AnswerFault::parse(text, &error);
        if (!fault) {
            std::fprintf(stderr, "halvo-sim: %s\n", qPrintable(error));
            return 1;
        }
        server.addAnswerFault(*fault);
    }
    // Both are owned by the server.
    auto *control = new ControlHandlers(server, loginPassword);
    control->setStaleConfirms(parser.isSet(staleConfirms));
    if (parser.isSet(reloginAfter))
        control->setReloginAfter(parser.value(reloginAfter).toInt());
    if (parser.isSet(promptDelay))
        control->setPromptDelay(parser.value(promptDelay).toInt());
    auto *commandMode = new CommandModeHandlers(server);
    // The handler objects from here on live on main's stack until main returns, which is after the
    // event loop, so they exist for every request served.
    SystemOptionsHandlers systemOptions(server, installation);
    systemOptions.registerOn(server);
    // A password changed through the system options is passed on to the control handlers, which
    // were built with the start password.
    systemOptions.setPasswordChanged([control](const QByteArray &changed) { control->setPassword(changed); });
    UserDataHandlers userData(server, installation);
    userData.registerOn(server);
    GainSettingHandlers gainSetting(server, installation);
    gainSetting.registerOn(server);
    IwuCardHandlers iwuCards(server, installation);
    iwuCards.registerOn(server);
    InstallationInfoHandlers installationInfo(server, installation);
    installationInfo.registerOn(server);
    SipSettingsHandlers sipSettings(server, installation);
    sipSettings.registerOn(server);
    RfpManagementHandlers rfpManagement(server, installation);
    rfpManagement.registerOn(server);
    StatisticHandlers statistics(server, installation);
    statistics.registerOn(server);
    MsfHandlers msf(server, installation);
    msf.registerOn(server);
    // The "pp" command of command mode runs MsfHandlers::command. The lambda holds a reference to
    // msf, which is valid for the same reason as the handlers above.
    commandMode->addCommand("pp", MsfHandlers::commandHelp(),
                            [&msf](const QByteArray &arguments) { return msf.command(arguments); });
    // Owned by the server.
    auto *trace = new TraceHandlers(server, installation);
    trace->registerOn(server);
    // Trace streaming is allowed only while the control handlers report a logged-in client.
    trace->setStreamAllowed([control] { return control->loggedIn(); });

    // An unset --latency gives an empty text, which toInt turns into 0. The fault seed is 1 unless
    // --seed is given.
    SerialSide::Options serialOptions;
    serialOptions.pace = parser.isSet(pace);
    serialOptions.latencyMs = parser.value(latency).toInt();
    serialOptions.faults.seed = parser.isSet(seed) ? parser.value(seed).toUInt() : 1;
    serialOptions.faults.rejectAll = parser.isSet(rejectFrames);
    // Only the fraction options are checked here. An out-of-range --corrupt or --drop stops the
    // start before any device is opened.
    if (!fraction(parser, corrupt, &serialOptions.faults.corrupt)
        || !fraction(parser, drop, &serialOptions.faults.drop))
        return 1;

    QList<QByteArray> scripted;
    // The script is read before any link opens, so an unreadable file stops the start with status
    // 1 and prints no device line.
    if (parser.isSet(script)) {
        QString error;
        if (!Script::load(parser.value(script), &scripted, &error)) {
            std::fprintf(stderr, "halvo-sim: %s\n", qPrintable(error));
            return 1;
        }
    }

    std::unique_ptr<ModemFront> modemFront;
    std::unique_ptr<SerialSide> serialSide;
    // Either serial option creates the serial side, and --modem is only looked at inside this
    // branch, so --modem without a serial option has no effect.
    if (parser.isSet(serial) || parser.isSet(serialDevice)) {
        serialSide = std::make_unique<SerialSide>(server, serialOptions);
        QString error;
        bool ok = false;
        // guardOk starts true, so the default guard needs no parse. The serial side opens the
        // modem front's inner device, while the printed path is modemFront->devicePath().
        if (parser.isSet(modem)) {
            bool guardOk = true;
            const int guardMs = parser.isSet(modemGuard) ? parser.value(modemGuard).toInt(&guardOk)
                                                         : ModemFront::DefaultGuardMs;
            if (!guardOk || guardMs < 0) {
                std::fprintf(stderr, "halvo-sim: bad --modem-guard-ms %s\n",
                             qPrintable(parser.value(modemGuard)));
                return 1;
            }
            modemFront = std::make_unique<ModemFront>(ModemFront::DefaultConnectDelayMs, guardMs);
            ok = modemFront->open(&error) && serialSide->openDevice(modemFront->innerDevicePath(), &error);
        } else {
            ok = parser.isSet(serialDevice) ? serialSide->openDevice(parser.value(serialDevice), &error)
                                            : serialSide->createPty(&error);
        }
        if (!ok) {
            std::fprintf(stderr, "halvo-sim: %s\n", qPrintable(error));
            return 1;
        }
        // This "device:" line is the first output line that the --serial help describes.
        std::printf("device: %s\n",
                    qPrintable(modemFront ? modemFront->devicePath() : serialSide->devicePath()));
        std::fflush(stdout);
    }

    // If both --echo and --absorb are given, --echo applies. With neither, no fallback handler is
    // set.
    if (parser.isSet(echo))
        server.setFallbackHandler([](SimServer &self, const QByteArray &ndu) { self.send(ndu); });
    else if (parser.isSet(absorb))
        server.setFallbackHandler([](SimServer &, const QByteArray &) {});

    std::unique_ptr<TelnetSide> telnetSide;
    if (parser.isSet(tcp)) {
        telnetSide = std::make_unique<TelnetSide>(server);
        bool ok = false;
        // The range check comes before the cast to quint16, so 65546 is rejected instead of
        // wrapping to 10. Port 0 takes a free port, and serverPort() prints the one actually
        // taken.
        const uint port = parser.value(tcp).toUInt(&ok);
        if (!ok || port > 65535 || !telnetSide->listen(quint16(port))) {
            std::fprintf(stderr, "halvo-sim: cannot listen on port %s: %s\n", qPrintable(parser.value(tcp)),
                         qPrintable(telnetSide->errorString()));
            return 1;
        }
        std::printf("listening: 127.0.0.1:%u\n", unsigned(telnetSide->serverPort()));
        std::fflush(stdout);
    }

    // Status 2 sets a missing link side apart from the bad options and failed opens that return 1.
    if (!serialSide && !telnetSide) {
        std::fprintf(stderr, "halvo-sim: no link side chosen\n");
        return 2;
    }
    // After the device and listening lines, which scripts read first.
    std::printf("login password: %s\n", passwordOrigin.constData());
    std::fflush(stdout);

    // Failure knobs for the end-to-end tests: a server that goes quiet, or
    // one that goes away in the middle of a session.
    const quint64 muteLimit = parser.isSet(muteAfter) ? parser.value(muteAfter).toULongLong() : 0;
    const quint64 exitLimit = parser.isSet(exitAfter) ? parser.value(exitAfter).toULongLong() : 0;
    const quint64 resetLimit = parser.isSet(resetAfter) ? parser.value(resetAfter).toULongLong() : 0;
    // With a --mute-after limit of 0, the server is muted before any NDU arrives. For N above 0,
    // the handler below mutes once receivedCount reaches N; for example, N = 3 mutes on the third
    // received NDU.
    server.setMuted(parser.isSet(muteAfter) && muteLimit == 0);
    // The lambda captures by reference. The parser, server, telnetSide and the limits are locals
    // of main that outlive app.exec(). An --exit-after limit of 0 exits on the first received NDU.
    // --reset-after resets a Telnet client only when there is a Telnet side; on the serial side
    // alone it just exits.
    QObject::connect(&server, &SimServer::nduReceived, &server, [&] {
        if (parser.isSet(muteAfter) && server.receivedCount() >= muteLimit)
            server.setMuted(true);
        if (parser.isSet(exitAfter) && server.receivedCount() >= exitLimit)
            QCoreApplication::exit(0);
        if (parser.isSet(resetAfter) && server.receivedCount() >= resetLimit) {
            if (telnetSide)
                telnetSide->resetClient();
            QCoreApplication::exit(0);
        }
    });

    // Scripted NDUs go out through server.send once, in file order, before the event loop starts.
    for (const QByteArray &ndu : scripted)
        server.send(ndu);

    const int result = app.exec();
    // What a session changed of the server, for the tests.
    unsigned flashSum = 0;
    // Unsigned addition wraps at a multiple of 256, so the final % 256 is exact. For example,
    // bytes FF and 02 sum to 257, which prints as 1.
    for (const char byte : std::as_const(installation.flashImage))
        flashSum += std::uint8_t(byte);
    std::printf("server: restarts %d flash-bytes %lld flash-sum %u\n", installation.restarts,
                (long long)installation.flashImage.size(), flashSum % 256);
    std::fflush(stdout);
    // The frame counters are printed only when a serial side was opened, after the server line.
    if (serialSide) {
        const DefaultModeServer::Counters &c = serialSide->counters();
        std::printf(
            "serial: received %llu repeated %llu sent %llu corrupted-sent %llu corrupted-received %llu "
            "dropped %llu dropped-acceptances %llu rejected %llu\n",
            (unsigned long long)c.framesReceived, (unsigned long long)c.framesRepeated,
            (unsigned long long)c.framesSent, (unsigned long long)c.corruptedSent,
            (unsigned long long)c.corruptedReceived, (unsigned long long)c.answersDropped,
            (unsigned long long)c.acceptancesDropped, (unsigned long long)c.framesRejected);
        std::fflush(stdout);
    }
    return result;
}
