#pragma once
#include "ExitCode.h"
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// The command line of halvo-cli, checked. Passwords never come from here:
// they would show in the process list.
struct TCliOptions
{
    enum class Command {
        DateTime,
        Request,
        Monitor,
        Users,
        Backup,
        Restore,
        Logs,
        Flash,
        Rfps,
        Stats,
        Analogue,
        Report,
        Info,
        RfpUpdate,
        Config,
        SupportBundle
    };
    enum class ConfigAction { Export, Diff, Apply };
    enum class Statistic { Rfp, Pp, System };

    // One of these three chooses the server.
    QString ConnectionName;
    QString ConnectionFile;
    QString TelnetHost;
    std::uint16_t TelnetPort = 0;
    QString SerialDevice;
    int SerialCom = 0;

    QString PasswordFile;
    bool Json = false;
    bool Verbose = false;
    // No progress on standard error; --json implies it unless --verbose.
    bool Quiet = false;
    int TimeoutMs = 6000;

    Command Cmd = Command::DateTime;
    // datetime --set
    QString SetDateTime;
    // request EVENT SUB [HEXDATA]
    std::uint8_t RequestEvent = 0;
    std::uint8_t RequestSubEvent = 0;
    QByteArray RequestData;
    // monitor --duration; 0 runs until interrupted.
    int MonitorSeconds = 0;
    // users: CSV instead of the text table; the grid column to sort by (0 to
    // 18) and its direction.
    bool Csv = false;
    int SortColumn = 0;
    bool Descending = false;
    // stats rfp|pp [--range A-B] [--connected]: the numbers read, both
    // ends included (RFP numbers 0 to 511, PPIDs 1 to 4095 unless given);
    // stats system: the system counters.
    Statistic StatisticKind = Statistic::Rfp;
    int RangeFirst = 0;
    int RangeLast = 0;
    bool OnlyConnected = false;
    // rfps --write FILE, analogue --write FILE: the table as printed, to
    // write back instead of reading.
    QString WriteFile;
    // backup FILE, restore FILE, logs FOLDER
    QString TransferPath;
    // report FILE [--with-pps A-B]: the users of PPIDs A to B too (1 to
    // 4095); ReportFirstPpid 0 reads none.
    QString ReportFile;
    int ReportFirstPpid = 0;
    int ReportLastPpid = 0;

    bool IsTransfer() const
    {
        return Cmd == Command::Backup || Cmd == Command::Restore || Cmd == Command::Logs;
    }
    // config export|diff|apply FILE: the configuration file; diff --against
    // FILE2 compares two files without a server; export --with-secrets puts
    // the passwords in (a file readable by its owner alone); apply
    // --dry-run shows what would be written and writes nothing.
    ConfigAction ConfigWhat = ConfigAction::Export;
    QString ConfigFile;
    QString ConfigAgainst;
    bool WithSecrets = false;
    bool DryRun = false;
    // support-bundle FILE.zip
    QString BundleFile;
    // Needs no server: two files compared.
    bool IsOffline() const { return Cmd == Command::Config && !ConfigAgainst.isEmpty(); }
    // flash FILE [--burn]
    QString FlashFile;
    bool Burn = false;
    // rfp-update FILE|--embedded --generation 4|5 [--rfps LIST]: the
    // software file to upload first (none with --embedded), the generation
    // and the RFPs to update (every RFP of the generation without a list).
    QString RfpSoftwareFile;
    bool UseEmbeddedSoftware = false;
    int RfpGeneration = 0;
    bool RfpListGiven = false;
    std::vector<std::uint16_t> RfpList;
    // restore --yes, flash --burn --yes: no question before the server's
    // users are replaced or its flash is burnt.
    bool AssumeYes = false;
};

struct TCliParseResult
{
    // Set when the program ends without connecting (help, version, errors).
    std::optional<ExitCode> Exit;
    QString Output; // for standard output (help, version)
    QString Error; // one line for standard error
    TCliOptions Options;
};

TCliParseResult ParseCliArguments(const QStringList &arguments);
QString CliHelpText();
