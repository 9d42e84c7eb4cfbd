#pragma once

#include "AnswerFault.h"
#include "UserDatabase.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

// The simulated installation: what the server knows about itself and the
// settings requests read and change. Loaded from a configuration file
// (docs/sim-config.md) or left at its defaults.
struct InstallationModel
{
    static constexpr int MaxShelves = 8;
    static constexpr int CardSlots = 8;
    static constexpr int MaxRfps = 512;
    static constexpr int MaxPpid = 4095;
    static constexpr int MaxBackupPart = 2099;
    // The 16-bit fields of an AB settings record.
    static constexpr int AbFieldCount = 29;
    static constexpr int CompanyTextCount = 11;
    static constexpr int EmailTextCount = 7;
    static constexpr int MaxTraceBurst = 10000;

    struct Card
    {
        QByteArray type; // empty: slot not fitted
        QByteArray hardwarePcs;
        // IP settings of the card (meaningful for CPU and IP cards).
        QByteArray ipAddress = "192.168.0.10";
        QByteArray gateway = "192.168.0.1";
        QByteArray subnetMask = "255.255.255.0";
        QByteArray ipMode = "STATIC";
        QByteArray dnsMode = "AUTOMATIC";
        QByteArray dnsDomain;
        QByteArray preferredDns;
        QByteArray alternateDns;
        QByteArray macAddress = "00:11:22:33:44:55";
        // Line card gains in dB.
        std::int8_t txGain = 0;
        std::int8_t rxGain = 0;
        // IWU cards: the analogue settings once written (61 bytes; empty:
        // the installation's defaults).
        QByteArray abSettings;
    };

    struct Shelf
    {
        std::uint8_t model = 1;
        QByteArray backplanePcs = "BP-01";
        QByteArray cpuPcs = "CPU-02";
        // Thousandths of a degree Celsius.
        std::int32_t temperature = 31500;
        std::array<bool, 4> powerOn {true, false, false, false};
        std::array<Card, CardSlots> cards;
    };

    struct Rfp
    {
        std::uint16_t number = 0;
        QByteArray pcs;
        QByteArray partNumber;
        std::uint16_t cableDelay = 0;
        // Frequency band 0 to 4 and time slot in air 0 to 2.
        std::uint8_t band = 0;
        std::uint8_t timeslot = 0;
        // Software type, 4 or 5.
        std::uint8_t generation = 5;
        bool linkUp = true;
        // The RFP management status every band, slot and reset request for
        // this RFP is answered with; 0 lets them succeed.
        std::uint8_t status = 0;
        // RFP resets asked for since the statistics were last reset.
        std::uint32_t resetsAsked = 0;
        // A software update of this RFP ends with this status instead of
        // its usual outcome (0: none).
        std::uint8_t updateError = 0;
    };

    // The counters of the system statistic.
    static constexpr int SystemStatisticCounters = 28;

    // Traffic statistics. Counters follow from the RFP numbers and PPIDs
    // until a reset clears them.
    struct Statistics
    {
        QDateTime resetTime;
        bool cleared = false;
        // Handover entries each present RFP reports (to the RFPs after it).
        int handoverEntries = 2;
        int abnormalReleases = 30;
        int activeCalls = 4;
        // Entries per abnormal release / active call confirm.
        int segmentSize = 10;
        // Above 32 the tool must refuse the confirm.
        int mediaResources = 4;
        // The 28 system counters as given; empty: computed.
        QList<std::uint32_t> systemCounters;
    };

    // A handset that answers MSF requests as its configuration says.
    struct Handset
    {
        QByteArray dn;
        QByteArray ipei;
        // Present answers; the others make the server release the MSF call
        // with their reason (out of range, busy, no answer).
        enum class State { Present, Absent, Busy, NoAnswer } state = State::Present;
        // The group a broadcast or SMS to group N reaches.
        int group = 0;
        // The answer to a string prompt; a non-zero status answers that
        // interfering key instead.
        QByteArray reply = "1234";
        std::uint8_t replyStatus = 0;
        // The menu line the user picks (1 to 9), sent as that digit key.
        int menuChoice = 1;
        // Keys pressed once a text call is connected ("OK" is the OK key).
        QList<std::uint8_t> keys;
        // The response to an alarm SMS, when its mask enables it.
        std::uint8_t smsResponse = 0x81;
        // PP status bytes 1 and 2 of every SMS response.
        std::uint8_t status1 = 0x07;
        std::uint8_t status2 = 0x03;
        std::uint16_t baseStation = 1;
        std::uint8_t rssi = 60;
        // What a sensor value read returns.
        QByteArray sensorValues = QByteArray("\x15", 1);
        // Sensor configuration per hardware element, as last written.
        QMap<std::uint8_t, QByteArray> sensorConfig;
    };

    struct LogFile
    {
        QByteArray name;
        QByteArray content;
    };

    // Fault knobs; all off by default.
    struct Faults
    {
        // Fixed-length confirms carry one byte too many.
        bool wrongLengths = false;
        // The last text of text confirms lacks its 0 byte.
        bool textsWithoutNul = false;
        // Bytes held reported this much lower than the server holds.
        std::uint32_t heldShortBy = 0;
        // Stop answering after this many requests (-1: never).
        int stallAfter = -1;
        // Backup: this part (from 1) carries a check byte that is not the
        // sum of its bytes (0: none); the last part carries a wrong sum of
        // the whole image; nothing more after this many parts with data
        // (-1: never).
        int backupCorruptPart = 0;
        bool backupWrongTotal = false;
        int backupSilentAfter = -1;
        // Log collection: the second part of the first file that has one
        // goes out once at an offset one byte too far.
        bool logWrongOffset = false;
        // Code loading: the Nth code record after a code load start (from
        // 1; 0 never) is refused with status 1, or left unanswered.
        int refuseCodePart = 0;
        int stallCodePart = 0;
        // File loading: the start (action 4) or the Nth part after it (from
        // 1; actions 6 and 7) is answered with this action (0: never).
        std::uint8_t refuseFileAction = 0;
        int refuseFilePart = 1;
        // File loading: of the Nth part (from 1; 0 never) the server keeps
        // this many bytes fewer and reports what it kept.
        int holdShortPart = 0;
        std::uint32_t holdShortBytes = 0;
        // Per request kind: silent, late, doubled or burst answers.
        QList<AnswerFault> answers;
    };

    // Installation size and identity.
    int shelfCount = 1;
    std::uint16_t users = 100;
    bool sipSupported = true;
    QByteArray softwarePartNumber = "PN-14211";
    QByteArray softwarePcs = "PCS-10A";
    QByteArray systemAri = "10 00 12 34 56";
    QByteArray nativeAri = "10 00 12 34 56";
    QByteArray programDate = "2010-05-04 12:00:00";
    std::array<Shelf, MaxShelves> shelves;
    QList<Rfp> rfps;
    // The RFP software the server holds, by generation (4 and 5).
    QByteArray rfpSoftware4 = "RFP4 software 2.31";
    QByteArray rfpSoftware5 = "RFP5 software 3.10";
    // A software update reports one step (a percentage or an outcome) every
    // this many milliseconds; 0 sends them all at once.
    int updateStepMs = 0;
    Statistics statistics;

    // Entries per segmented confirm (RFP part numbers, cable delays).
    int segmentSize = 50;
    // Bytes per log file indication.
    int logPartSize = 1000;

    // Settings the requests change.
    // The administrator password, which is also the login password; null
    // until the configuration or the command line gives one.
    QByteArray password;
    std::uint8_t subscriptionMode = 'D';
    QByteArray outgoingLinePrefix = "0";
    std::uint8_t ringingMode = 'S';
    std::uint8_t minRingTime = 25;
    bool useNtp = false;
    std::uint8_t timeZoneIndex = 0;
    QByteArray ntpServer = "pool.ntp.org";
    QByteArray posixTimeZone = "CET-1CEST,M3.5.0,M10.5.0/3";
    // The server's clock runs this many seconds ahead of the host's.
    qint64 clockOffset = 0;
    std::uint8_t callBlock = 0;
    bool companyConfigured = true;
    bool featureCodesEnabled = false;
    QByteArray forwardEnableCode = "*21*";
    QByteArray forwardDisableCode = "#21#";
    std::array<QByteArray, 13> phoneBook {"Disabled", "utf-8", "1", "", "", "", "", "", "", "", "", "", "60"};
    std::uint8_t encryptionLevel = 0;
    std::uint8_t authenticationFlags = 0;
    bool msfBetweenPp = false;
    bool clip = true;
    std::uint8_t localSwitching = 0x01;

    // Analogue settings every IWU card starts with, in record order
    // (docs/sim-config.md names them), and the byte the confirm carries.
    std::array<int, AbFieldCount> abDefaults {};
    std::uint8_t abCarriedByte = 0x01;

    // Installation info: company texts, e-mail report settings and the SMTP
    // password, which is written but never sent back.
    std::array<QByteArray, CompanyTextCount> company;
    std::uint8_t emailInterval = 7;
    std::uint16_t smtpPort = 25;
    std::array<QByteArray, EmailTextCount> email;
    QByteArray smtpPassword;

    // SIP settings by key text; a key not held here is unknown to the server.
    QMap<QByteArray, QByteArray> sipSettings;
    // Read confirms held back and sent in reverse order, this many at a
    // time (the rest after a short pause); 0 answers each read at once.
    int sipReorderReads = 0;

    QList<LogFile> logFiles;

    // The handsets MSF requests reach, by direct number.
    QList<Handset> handsets;
    Handset *findHandset(const QByteArray &dn);

    // Trace texts while the trace level is above 0: one every traceIntervalMs.
    int traceIntervalMs = 1000;
    // Texts sent at once, in one write, whenever the level is set above 0: a
    // trace burst (0: none).
    int traceBurst = 0;

    // The users (PPIDs 1 to users) and the system gains in dB.
    UserDatabase userDatabase;
    std::int8_t systemTxGain = 0;
    std::int8_t systemRxGain = 0;
    // Image bytes per backup part; above 1001 breaks the protocol on purpose.
    int backupPartSize = 1001;
    // What the transfers left behind.
    QByteArray flashImage;
    QByteArray rfpSoftware;
    QByteArray phoneBookCsv;
    int restarts = 0;

    Faults faults;

    InstallationModel();

    // The file loading faults as the configuration and the command line
    // give them: "ACTION[:PART]" of a refusal (action 4, 6 or 7), or
    // "PART:BYTES" of a part kept short; nullopt for anything else.
    static std::optional<std::pair<uint, uint>> parseFileFault(const QString &text, bool refusal);

    QDateTime now() const { return QDateTime::currentDateTime().addSecs(clockOffset); }
    bool hasCard(int shelf, int card) const;
    // A fitted IWU card, whose ports analogue users take.
    bool hasLineCard(int shelf, int card) const;
    // The RFP of that number, or nullptr when the installation has none.
    Rfp *findRfp(std::uint16_t number);
    const Rfp *findRfp(std::uint16_t number) const;
    // An IWU line card sits at the position; other positions are answered
    // as absent by the analogue settings and card gain reads.
    bool hasIwuCard(int shelf, int card) const;
    // The names of the AB settings fields, in record order.
    static const std::array<const char *, AbFieldCount> &abFieldNames();
    // The SIP keys the server knows by default, in key-number order.
    static const QList<QByteArray> &sipKeys();

    // Reads an ini-style configuration; false with a message on failure.
    bool load(const QString &path, QString *error);
};
