/*
 * Turns the halvo-cli arguments into TCliOptions, or into a result that ends the run at once: help
 * text, a version line, or an error with exit code BadInput. ParseCliArguments reads the options,
 * in any order, into the options and a list of positional words. It then takes the first
 * positional word as the command and checks that each option given belongs to that command. The
 * small parsers for ranges, RFP lists, hex bytes and hex data report failure by returning false,
 * and Fail builds the error result.
 */
#include "CliOptions.h"
#include "data/PpStatisticData.h"
#include "data/RegistrationModel.h"
#include "data/RfpStatisticData.h"
#include "foundation/Translation.h"
#include <QDateTime>
#include <algorithm>

namespace {

// Columns count from 0, so the last valid --sort column is one below the model's column count.
constexpr int MaxUserSortColumn = TRegistrationModel::ColumnCount - 1;
constexpr int MaxRfpNumber = TRfpStatisticData::MaxRfpNumber;
constexpr int MaxPpid = TPpStatisticData::LastPpid;

// "A-B" or a single number "A"; both 0 to 65535, A not above B.
bool ParseRange(const QString &text, int *first, int *last)
{
    const QStringList ends = text.split(QLatin1Char('-'));
    if (ends.size() > 2)
        return false;
    bool firstOk = false;
    bool lastOk = false;
    const int a = ends.first().trimmed().toInt(&firstOk);
    const int b = ends.last().trimmed().toInt(&lastOk);
    if (!firstOk || !lastOk || a < 0 || b > 0xFFFF || a > b)
        return false;
    *first = a;
    *last = b;
    return true;
}

// "3,7,10-12": RFP numbers and ranges, kept ascending and each once.
bool ParseRfpList(const QString &text, std::vector<std::uint16_t> *rfps)
{
    // The list is cleared first, then each item is read as a range whose top may not pass
    // MaxRfpNumber. Sorting and unique remove the overlaps between items. Example: "10-12,3,11"
    // gives 10,11,12,3,11, and then 3,10,11,12. On failure the list may hold the numbers added so
    // far.
    rfps->clear();
    for (const QString &item : text.split(QLatin1Char(','))) {
        int first = 0;
        int last = 0;
        if (!ParseRange(item, &first, &last) || last > MaxRfpNumber)
            return false;
        for (int rfp = first; rfp <= last; ++rfp)
            rfps->push_back(std::uint16_t(rfp));
    }
    std::sort(rfps->begin(), rfps->end());
    rfps->erase(std::unique(rfps->begin(), rfps->end()), rfps->end());
    return !rfps->empty();
}

// Reads hex with an optional 0x or 0X prefix, and any value above 0xFF fails. Example: "0x1F"
// gives 31, and "0x" leaves no digits, which fails. On failure the value stays unchanged.
bool ParseByte(const QString &text, std::uint8_t *value)
{
    bool ok = false;
    QString digits = text;
    if (digits.startsWith("0x", Qt::CaseInsensitive))
        digits = digits.mid(2);
    const uint number = digits.toUInt(&ok, 16);
    if (!ok || digits.isEmpty() || number > 0xFF)
        return false;
    *value = std::uint8_t(number);
    return true;
}

// Spaces and colons are removed first, so "01 02:03" reads as three bytes, and an odd number of
// digits fails. Each pair of digits goes through ParseByte, but a pair that starts with x is
// refused first.
bool ParseHexData(QString text, QByteArray *data)
{
    text.remove(' ').remove(':');
    if (text.size() % 2 != 0)
        return false;
    for (qsizetype i = 0; i < text.size(); i += 2) {
        std::uint8_t byte = 0;
        const QString pair = text.mid(i, 2);
        if (pair.startsWith('x', Qt::CaseInsensitive) || !ParseByte(pair, &byte))
            return false;
        // Bytes are appended; data is not cleared here, and on failure it keeps the bytes read so
        // far.
        data->append(char(byte));
    }
    return true;
}

// The error result has exit code BadInput and the given message; its options keep their defaults.
TCliParseResult Fail(const QString &error)
{
    TCliParseResult result;
    result.Exit = ExitCode::BadInput;
    result.Error = error;
    return result;
}

} // namespace

// The whole help text is one translated string. The limits it names, such as COLUMN 0 to 18, RFPs
// 0 to 511 and PPIDs 1 to 4095, are only text; ParseCliArguments enforces them through its own
// constants.
QString CliHelpText()
{
    return Tr(
        "Usage: halvo-cli (--connection NAME | --telnet HOST[:PORT] | --serial DEVICE) [options] COMMAND\n"
        "\n"
        "Connects to the server, logs in, runs the communication test, then one command.\n"
        "\n"
        "Connection:\n"
        "  --connection NAME       a stored connection of the connection file\n"
        "  --connection-file FILE  the connection file (default: the windows' one)\n"
        "  --telnet HOST[:PORT]    Telnet to HOST (port 10000 unless given)\n"
        "  --serial DEVICE         a COM number (3, COM3) or a device path\n"
        "\n"
        "Password (never on the command line): --password-file FILE, else the\n"
        "environment variable HALVO_PASSWORD, else a prompt when a terminal is attached.\n"
        "\n"
        "Options:\n"
        "  --json                  results as JSON on standard output; no progress\n"
        "                          on standard error unless --verbose\n"
        "  --timeout MS            longest wait for each answer (default 6000)\n"
        "  --quiet                 no progress on standard error\n"
        "  --verbose               the layers' diagnostics on standard error\n"
        "  --help, --version\n"
        "\n"
        "Commands:\n"
        "  datetime [--set \"YYYY-MM-DD hh:mm:ss\"]   read (or write) the server's date and time\n"
        "  request EVENT SUB [HEXDATA]             send one request (hex codes) and print its answer\n"
        "  monitor [--duration SECONDS]            print every NDU sent and received until\n"
        "                                          interrupted (passwords masked)\n"
        "  users [--csv] [--sort COLUMN] [--descending]\n"
        "                                          read every user and print them as the\n"
        "                                          Users grid shows them (COLUMN 0 to 18)\n"
        "  rfps [--csv] [--write FILE]             read the configuration of every RFP, or write\n"
        "                                          the region and time slot of the RFPs of FILE\n"
        "                                          (the table as rfps printed it)\n"
        "  analogue [--csv] [--write FILE]         read the analogue settings of every IWU card,\n"
        "                                          or write those of FILE (as analogue printed it)\n"
        "  info                                    read the installation summary: shelves,\n"
        "                                          cards, software, power supply, and the\n"
        "                                          features the server's software switches on\n"
        "  stats rfp|pp [--range A-B] [--connected] [--csv]\n"
        "                                          read the RFP statistics (RFP numbers 0 to\n"
        "                                          511; --connected: RFPs whose link is up)\n"
        "                                          or the PP statistics (PPIDs 1 to 4095)\n"
        "  stats system [--csv]                    read the system statistics and print them\n"
        "                                          as the System statistics grid shows them\n"
        "  backup FILE.udb                         back the server's user registrations up\n"
        "  restore FILE.udb [--yes]                replace the server's user registrations\n"
        "                                          (asks first on a terminal unless --yes)\n"
        "  logs FOLDER                             collect the server's system, configuration\n"
        "                                          and trace files into FOLDER\n"
        "  flash FILE.bin [--burn] [--yes]         load a firmware image into the server's flash\n"
        "                                          buffer; --burn then burns it (the server\n"
        "                                          restarts) after asking, or at once with --yes\n"
        "  report FILE.txt [--with-pps A-B]        read the system configuration and statistics\n"
        "                                          and write the configuration report; with\n"
        "                                          --with-pps also the users of PPIDs A to B\n"
        "  rfp-update FILE|--embedded --generation 4|5 [--rfps LIST]\n"
        "                                          upload RFP software FILE into the server\n"
        "                                          (--embedded: keep what it holds), then update\n"
        "                                          every RFP of the generation, or those of LIST\n"
        "                                          (\"3,7,10-12\") that take it\n"
        "  config export FILE [--with-secrets]    read the whole configuration into FILE (JSON);\n"
        "                                          passwords only with --with-secrets, and then\n"
        "                                          into a file readable by its owner alone\n"
        "  config diff FILE [--against FILE2] [--csv]\n"
        "                                          compare FILE with the server (or with FILE2,\n"
        "                                          no server needed): setting, file, server\n"
        "  config apply FILE [--yes] [--dry-run]  write what differs from FILE to the server\n"
        "                                          after showing it and asking, then read it\n"
        "                                          back; --dry-run only shows it\n"
        "  support-bundle FILE.zip                 the configuration (without passwords), the\n"
        "                                          tool's version and the recent messages in\n"
        "                                          one archive for a support request\n"
        "\n"
        "Exit codes:\n"
        "  0 success\n"
        "  1 internal error\n"
        "  2 bad input (arguments, password source, data, files)\n"
        "  3 cannot connect\n"
        "  4 login refused\n"
        "  5 timeout: the server did not answer in time\n"
        "  6 the server refused the request, or sent an unusable transfer\n"
        "  7 connection lost\n"
        "  8 the server rejects the frames (serial line)\n"
        "  9 config diff, config apply --dry-run: the file and the server differ\n");
}

// Reads the arguments in one pass and skips index 0. --help and --version return as soon as they
// are seen, and nothing after them is checked. Any other problem returns Fail at once. Because
// options may come before or after the command, the checks that tie an option to a command run
// only after the loop.
TCliParseResult ParseCliArguments(const QStringList &arguments)
{
    TCliParseResult result;
    TCliOptions &o = result.Options;
    QStringList positional;
    // Counts --connection, --telnet and --serial. Exactly one is needed later, except for an
    // offline config diff.
    int connectionChoices = 0;
    // These flags record that an option was given, since a default value cannot show it. They feed
    // the checks made after the command is known.
    bool sortGiven = false;
    bool rangeGiven = false;
    bool ppsGiven = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        // Takes the next argument as the value and moves i past it. At the end of the list it
        // returns false and leaves out unchanged.
        const auto value = [&](QString *out) {
            if (i + 1 >= arguments.size())
                return false;
            *out = arguments[++i];
            return true;
        };
        QString text;
        if (arg == "--help" || arg == "-h") {
            result.Exit = ExitCode::Success;
            result.Output = CliHelpText();
            return result;
        } else if (arg == "--version") {
            result.Exit = ExitCode::Success;
            result.Output = QStringLiteral("halvo-cli %1\n").arg(QStringLiteral(HALVO_VERSION));
            return result;
        } else if (arg == "--json") {
            o.Json = true;
        } else if (arg == "--verbose") {
            o.Verbose = true;
        } else if (arg == "--quiet") {
            o.Quiet = true;
        } else if (arg == "--password" || arg.startsWith("--password=")) {
            return Fail(Tr("A password is never taken from the command line: use --password-file or "
                           "HALVO_PASSWORD."));
        } else if (arg == "--connection") {
            if (!value(&o.ConnectionName))
                return Fail(Tr("--connection needs a name."));
            ++connectionChoices;
        } else if (arg == "--connection-file") {
            if (!value(&o.ConnectionFile))
                return Fail(Tr("--connection-file needs a file."));
        } else if (arg == "--telnet") {
            if (!value(&text))
                return Fail(Tr("--telnet needs HOST[:PORT]."));
            ++connectionChoices;
            // The last colon splits the host from the port: "host:23" gives port 23, and a host
            // with no colon keeps 10000.
            const qsizetype colon = text.lastIndexOf(':');
            o.TelnetHost = colon < 0 ? text : text.left(colon);
            o.TelnetPort = 10000;
            if (colon >= 0) {
                bool ok = false;
                const uint port = text.mid(colon + 1).toUInt(&ok);
                // Port 0 and any value above 65535 fail before the value is narrowed to 16 bits.
                if (!ok || port == 0 || port > 65535)
                    return Fail(Tr("Not a TCP port: %1").arg(text.mid(colon + 1)));
                o.TelnetPort = std::uint16_t(port);
            }
            // ":23" leaves an empty host, which fails.
            if (o.TelnetHost.isEmpty())
                return Fail(Tr("--telnet needs HOST[:PORT]."));
        } else if (arg == "--serial") {
            if (!value(&text))
                return Fail(Tr("--serial needs a device."));
            ++connectionChoices;
            // "COM3" and "3" both give COM 3, and only 1 to 255 pass. Any other text is taken as a
            // device path only when it contains a slash. Example: "/dev/ttyUSB0" is a device,
            // while "COM0" and "ttyS0" fail.
            QString number = text;
            if (number.startsWith("COM", Qt::CaseInsensitive))
                number = number.mid(3);
            bool ok = false;
            const int com = number.toInt(&ok);
            if (ok && com >= 1 && com <= 255)
                o.SerialCom = com;
            else if (text.contains('/'))
                o.SerialDevice = text;
            else
                return Fail(Tr("Not a COM number or device path: %1").arg(text));
        } else if (arg == "--password-file") {
            if (!value(&o.PasswordFile))
                return Fail(Tr("--password-file needs a file."));
        } else if (arg == "--timeout") {
            bool ok = false;
            // The comma operator stores the number before ok is tested. Text that is not a number,
            // zero and negative values all fail.
            if (!value(&text) || (o.TimeoutMs = text.toInt(&ok), !ok) || o.TimeoutMs <= 0)
                return Fail(Tr("--timeout needs a positive number of milliseconds."));
        } else if (arg == "--set") {
            if (!value(&o.SetDateTime))
                return Fail(Tr("--set needs \"YYYY-MM-DD hh:mm:ss\"."));
        } else if (arg == "--with-secrets") {
            o.WithSecrets = true;
        } else if (arg == "--dry-run") {
            o.DryRun = true;
        } else if (arg == "--against") {
            if (!value(&o.ConfigAgainst) || o.ConfigAgainst.isEmpty())
                return Fail(Tr("--against needs a FILE."));
        } else if (arg == "--burn") {
            o.Burn = true;
        } else if (arg == "--yes") {
            o.AssumeYes = true;
        } else if (arg == "--duration") {
            bool ok = false;
            // MonitorSeconds stays 0 unless --duration was given; the later check that --duration
            // belongs to monitor depends on that.
            if (!value(&text) || (o.MonitorSeconds = text.toInt(&ok), !ok) || o.MonitorSeconds <= 0)
                return Fail(Tr("--duration needs a positive number of seconds."));
        } else if (arg == "--csv") {
            o.Csv = true;
        } else if (arg == "--write") {
            if (!value(&o.WriteFile) || o.WriteFile.isEmpty())
                return Fail(Tr("--write needs a FILE."));
        } else if (arg == "--connected") {
            o.OnlyConnected = true;
        } else if (arg == "--range") {
            // Here the bounds are checked only against 0 to 65535. The limits of the stats kind
            // are checked once the command is known.
            if (!value(&text) || !ParseRange(text, &o.RangeFirst, &o.RangeLast))
                return Fail(Tr("--range needs FIRST-LAST, both numbers, FIRST not above LAST."));
            rangeGiven = true;
        } else if (arg == "--with-pps") {
            // For --with-pps the PPID limits are known now: 1 to MaxPpid.
            if (!value(&text) || !ParseRange(text, &o.ReportFirstPpid, &o.ReportLastPpid)
                || o.ReportFirstPpid < 1 || o.ReportLastPpid > MaxPpid)
                return Fail(Tr("--with-pps needs FIRST-LAST, PPIDs from 1 to %1, FIRST not above LAST.")
                                .arg(MaxPpid));
            ppsGiven = true;
        } else if (arg == "--generation") {
            // Only the exact texts 4 and 5 pass, so RfpGeneration stays 0 unless --generation was
            // given, and rfp-update checks for that.
            if (!value(&text) || (text != "4" && text != "5"))
                return Fail(Tr("--generation needs 4 or 5."));
            o.RfpGeneration = text.toInt();
        } else if (arg == "--rfps") {
            if (!value(&text) || !ParseRfpList(text, &o.RfpList))
                return Fail(Tr("--rfps needs RFP numbers from 0 to %1 and ranges, as in 3,7,10-12.")
                                .arg(MaxRfpNumber));
            // Marks --rfps as given for the later check that it belongs to rfp-update.
            o.RfpListGiven = true;
        } else if (arg == "--embedded") {
            o.UseEmbeddedSoftware = true;
        } else if (arg == "--descending") {
            o.Descending = true;
        } else if (arg == "--sort") {
            bool ok = false;
            // Only 0 to MaxUserSortColumn passes, while the message names 18 as the last column.
            if (!value(&text) || (o.SortColumn = text.toInt(&ok), !ok) || o.SortColumn < 0
                || o.SortColumn > MaxUserSortColumn)
                return Fail(Tr("--sort needs a column number from 0 to 18."));
            sortGiven = true;
        } else if (arg.startsWith("--")) {
            return Fail(Tr("Unknown option: %1").arg(arg));
        } else {
            positional << arg;
        }
    }
    if (positional.isEmpty())
        return Fail(Tr("No command given; see --help."));
    // The first positional word is the command. Each branch takes the words it needs from the
    // rest, and any word left over fails after the branch.
    const QString command = positional.takeFirst();
    // Two files compared need no server.
    const bool offline = command == "config" && !o.ConfigAgainst.isEmpty();
    // Example: "config diff a.json --against b.json" passes with no connection option and fails
    // with two. Every other command needs exactly one.
    if (offline ? connectionChoices > 1 : connectionChoices != 1)
        return Fail(Tr("Choose the server with exactly one of --connection, --telnet, --serial."));
    if (command == "datetime") {
        o.Cmd = TCliOptions::Command::DateTime;
        if (!o.SetDateTime.isEmpty()) {
            // --set is only checked here and is kept as text. The format uses a 24-hour hour.
            const QDateTime when
                = QDateTime::fromString(o.SetDateTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!when.isValid())
                return Fail(Tr("Not a date and time \"YYYY-MM-DD hh:mm:ss\": %1").arg(o.SetDateTime));
        }
    } else if (command == "request") {
        o.Cmd = TCliOptions::Command::Request;
        // EVENT and SUB are hex bytes, and HEXDATA is optional, so there must be two or three
        // words.
        if (positional.size() < 2 || positional.size() > 3 || !ParseByte(positional[0], &o.RequestEvent)
            || !ParseByte(positional[1], &o.RequestSubEvent))
            return Fail(Tr("request needs EVENT SUB [HEXDATA] in hex."));
        if (positional.size() == 3 && !ParseHexData(positional[2], &o.RequestData))
            return Fail(Tr("Not hex data: %1").arg(positional[2]));
        // The words were read by index, not taken, so clearing them stops the leftover check from
        // seeing them.
        positional.clear();
    } else if (command == "monitor") {
        o.Cmd = TCliOptions::Command::Monitor;
    } else if (command == "users") {
        o.Cmd = TCliOptions::Command::Users;
    } else if (command == "rfps") {
        o.Cmd = TCliOptions::Command::Rfps;
    } else if (command == "analogue") {
        o.Cmd = TCliOptions::Command::Analogue;
    } else if (command == "info") {
        o.Cmd = TCliOptions::Command::Info;
    } else if (command == "stats") {
        o.Cmd = TCliOptions::Command::Stats;
        // A missing kind reads as empty text and falls through to the error.
        const QString kind = positional.isEmpty() ? QString() : positional.takeFirst();
        if (kind == "rfp")
            o.StatisticKind = TCliOptions::Statistic::Rfp;
        else if (kind == "pp")
            o.StatisticKind = TCliOptions::Statistic::Pp;
        else if (kind == "system")
            o.StatisticKind = TCliOptions::Statistic::System;
        else
            return Fail(Tr("stats needs rfp, pp or system."));
        if (o.StatisticKind == TCliOptions::Statistic::System && (rangeGiven || o.OnlyConnected))
            return Fail(Tr("--range and --connected belong to stats rfp and pp."));
        // Without --range the range becomes the whole span of the kind: RFPs 0 to MaxRfpNumber,
        // PPs 1 to MaxPpid. Example: "stats pp --range 0-10" fails because PPIDs start at 1.
        const bool rfp = o.StatisticKind == TCliOptions::Statistic::Rfp;
        const int lowest = rfp ? 0 : 1;
        const int highest = rfp ? MaxRfpNumber : MaxPpid;
        if (!rangeGiven) {
            o.RangeFirst = lowest;
            o.RangeLast = highest;
        } else if (o.RangeFirst < lowest || o.RangeLast > highest) {
            return Fail(Tr("--range of %1 lies within %2-%3.").arg(kind).arg(lowest).arg(highest));
        }
        if (o.OnlyConnected && !rfp)
            return Fail(Tr("--connected belongs to stats rfp."));
    } else if (command == "backup" || command == "restore" || command == "logs") {
        o.Cmd = command == "backup" ? TCliOptions::Command::Backup
            : command == "restore"  ? TCliOptions::Command::Restore
                                    : TCliOptions::Command::Logs;
        // An empty word, such as "" passed by the shell, counts as missing.
        if (positional.isEmpty() || positional.first().isEmpty())
            return Fail(command == "logs" ? Tr("logs needs a FOLDER.") : Tr("%1 needs a FILE.").arg(command));
        o.TransferPath = positional.takeFirst();
    } else if (command == "report") {
        o.Cmd = TCliOptions::Command::Report;
        if (positional.isEmpty() || positional.first().isEmpty())
            return Fail(Tr("report needs a FILE."));
        o.ReportFile = positional.takeFirst();
    } else if (command == "config") {
        o.Cmd = TCliOptions::Command::Config;
        const QString action = positional.isEmpty() ? QString() : positional.takeFirst();
        if (action == "export")
            o.ConfigWhat = TCliOptions::ConfigAction::Export;
        else if (action == "diff")
            o.ConfigWhat = TCliOptions::ConfigAction::Diff;
        else if (action == "apply")
            o.ConfigWhat = TCliOptions::ConfigAction::Apply;
        else
            return Fail(Tr("config needs export, diff or apply."));
        if (positional.isEmpty() || positional.first().isEmpty())
            return Fail(Tr("config %1 needs a FILE.").arg(action));
        o.ConfigFile = positional.takeFirst();
        // Options that belong to one config action are refused for the other actions here; the
        // general checks further down cover the other commands.
        if (o.WithSecrets && o.ConfigWhat != TCliOptions::ConfigAction::Export)
            return Fail(Tr("--with-secrets belongs to config export."));
        if (!o.ConfigAgainst.isEmpty() && o.ConfigWhat != TCliOptions::ConfigAction::Diff)
            return Fail(Tr("--against belongs to config diff."));
        if (o.DryRun && o.ConfigWhat != TCliOptions::ConfigAction::Apply)
            return Fail(Tr("--dry-run belongs to config apply."));
    } else if (command == "support-bundle") {
        o.Cmd = TCliOptions::Command::SupportBundle;
        if (positional.isEmpty() || positional.first().isEmpty())
            return Fail(Tr("support-bundle needs a FILE.zip."));
        o.BundleFile = positional.takeFirst();
    } else if (command == "flash") {
        o.Cmd = TCliOptions::Command::Flash;
        if (positional.isEmpty())
            return Fail(Tr("flash needs a firmware file."));
        o.FlashFile = positional.takeFirst();
    } else if (command == "rfp-update") {
        o.Cmd = TCliOptions::Command::RfpUpdate;
        // With --embedded no file word is taken, so a file given anyway is left over and fails as
        // unexpected.
        if (!o.UseEmbeddedSoftware) {
            if (positional.isEmpty() || positional.first().isEmpty())
                return Fail(Tr("rfp-update needs an RFP software FILE or --embedded."));
            o.RfpSoftwareFile = positional.takeFirst();
        }
        if (o.RfpGeneration == 0)
            return Fail(Tr("rfp-update needs --generation 4 or 5."));
    } else {
        return Fail(Tr("Unknown command: %1").arg(command));
    }
    // Any positional word that the command's branch did not take fails here.
    if (!positional.isEmpty())
        return Fail(Tr("Unexpected argument: %1").arg(positional.first()));
    if (!o.SetDateTime.isEmpty() && o.Cmd != TCliOptions::Command::DateTime)
        return Fail(Tr("--set belongs to datetime."));
    if (o.MonitorSeconds > 0 && o.Cmd != TCliOptions::Command::Monitor)
        return Fail(Tr("--duration belongs to monitor."));
    // Commands that print a table accept --csv, and so does config diff; for these, --csv and
    // --json together fail.
    const bool listing = o.Cmd == TCliOptions::Command::Users || o.Cmd == TCliOptions::Command::Rfps
        || o.Cmd == TCliOptions::Command::Stats || o.Cmd == TCliOptions::Command::Analogue;
    const bool configDiff
        = o.Cmd == TCliOptions::Command::Config && o.ConfigWhat == TCliOptions::ConfigAction::Diff;
    if ((listing || configDiff) && o.Csv && o.Json)
        return Fail(Tr("Choose one of --csv and --json."));
    if (o.Csv && !listing && !configDiff)
        return Fail(Tr("--csv belongs to users, rfps, analogue, stats and config diff."));
    if ((o.WithSecrets || o.DryRun || !o.ConfigAgainst.isEmpty()) && o.Cmd != TCliOptions::Command::Config)
        return Fail(Tr("--with-secrets, --against and --dry-run belong to config."));
    if (!o.WriteFile.isEmpty() && o.Cmd != TCliOptions::Command::Rfps
        && o.Cmd != TCliOptions::Command::Analogue)
        return Fail(Tr("--write belongs to rfps and analogue."));
    // A write prints a summary, not the table.
    if (!o.WriteFile.isEmpty() && o.Csv)
        return Fail(Tr("--csv lists a table; --write writes one."));
    if ((sortGiven || o.Descending) && o.Cmd != TCliOptions::Command::Users)
        return Fail(Tr("--sort and --descending belong to users."));
    if ((rangeGiven || o.OnlyConnected) && o.Cmd != TCliOptions::Command::Stats)
        return Fail(Tr("--range and --connected belong to stats."));
    if (ppsGiven && o.Cmd != TCliOptions::Command::Report)
        return Fail(Tr("--with-pps belongs to report."));
    if ((o.RfpGeneration != 0 || o.RfpListGiven || o.UseEmbeddedSoftware)
        && o.Cmd != TCliOptions::Command::RfpUpdate)
        return Fail(Tr("--generation, --rfps and --embedded belong to rfp-update."));
    if (o.Burn && o.Cmd != TCliOptions::Command::Flash)
        return Fail(Tr("--burn belongs to flash."));
    const bool configApply
        = o.Cmd == TCliOptions::Command::Config && o.ConfigWhat == TCliOptions::ConfigAction::Apply;
    // --yes is accepted only for restore, flash and config apply. For flash it also needs --burn,
    // since --yes answers the question that --burn asks.
    if (o.AssumeYes && o.Cmd != TCliOptions::Command::Restore && o.Cmd != TCliOptions::Command::Flash
        && !configApply)
        return Fail(Tr("--yes belongs to restore, flash and config apply."));
    if (o.AssumeYes && o.Cmd == TCliOptions::Command::Flash && !o.Burn)
        return Fail(Tr("--yes answers the question of --burn."));
    return result;
}
