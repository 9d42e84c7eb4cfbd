// halvo-cli rfps, analogue and stats against halvo-sim: the RFP configuration,
// the analogue settings and the RFP and PP statistics as tables, the first two
// written back from what reading printed, and the arguments refused before
// connecting.

#include "CliProcess.h"
#include "EventLoopTest.h"
#include "SimProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace {

// Exit codes that are checked by name; the partial-refusal code 6 is written literally in its
// tests.
constexpr int Success = 0;
constexpr int BadInput = 2;

// Fixture for the table commands: one simulator per test and a temporary directory for files
// handed to --write.
class CliTablesTest : public EventLoopTest
{
protected:
    // 120000 ms per run before RunCli kills the CLI and reports exitCode -1.
    CliRun runCli(const QStringList &arguments) { return RunCli(arguments, 120000); }

    // Returns the CLI's connection arguments for a serial device or a TCP port, or an empty list
    // when the simulator did not start.
    QStringList startSim(bool serial, const QStringList &simArguments)
    {
        if (serial) {
            const QString device = m_sim.startSerial(simArguments);
            return device.isEmpty() ? QStringList() : QStringList {"--serial", device};
        }
        const quint16 port = m_sim.startTcp(simArguments);
        return port == 0 ? QStringList() : QStringList {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)};
    }

    // Truncates on open, so a name reused across loop iterations holds only the latest content;
    // returns an empty path when the file cannot be opened.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        return path;
    }

    QTemporaryDir m_dir;
    SimProcess m_sim;
};

QStringList Lines(const QString &text)
{
    // Empty parts are dropped, so a trailing newline adds no empty last line and counts are header
    // plus data rows.
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

TEST_F(CliTablesTest, RfpsListsEveryRfpWithItsBandSlotAndDelay)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    const CliRun run = runCli(server + QStringList {"--json", "rfps"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // One JSON object per RFP; non-array output parses to an empty array and fails the size check.
    const QJsonArray rfps = QJsonDocument::fromJson(run.out.toUtf8()).array();
    // The simulator's default installation: RFPs 0 to 15.
    ASSERT_EQ(rfps.size(), 16);
    // Indexing by 9 relies on rows being in RFP order, which the RFP field check confirms.
    const QJsonObject nine = rfps[9].toObject();
    EXPECT_EQ(nine["RFP"].toInt(), 9);
    EXPECT_EQ(nine["Time slot in air"].toInt(), 0);
    EXPECT_EQ(nine["Cable delay"].toInt(), 22);
    EXPECT_EQ(nine["Card No."].toInt(), 2);

    // RFP 14 answers every band and slot read with status 2: the text table
    // says why instead of a value.
    const CliRun text = runCli(server + QStringList {"--quiet", "rfps"});
    ASSERT_EQ(text.exitCode, Success) << qPrintable(text.err);
    const QStringList lines = Lines(text.out);
    // 17 = the header line plus the 16 RFPs.
    ASSERT_EQ(lines.size(), 17);
    EXPECT_TRUE(lines[0].startsWith("RFP  PCS")) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[15].startsWith("14 ")) << qPrintable(lines[15]);
    EXPECT_TRUE(lines[15].contains("Error: Operation not allowed")) << qPrintable(lines[15]);
}

TEST_F(CliTablesTest, RfpStatisticsOfARangeOnlyConnected)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    // Range 5-8 covers four RFPs; with --connected the disconnected RFP 7 drops out, leaving
    // header plus three rows.
    CliRun run = runCli(server + QStringList {"--csv", "stats", "rfp", "--range", "5-8", "--connected"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    QStringList lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4) << qPrintable(run.out);
    // RFP 7's link is down.
    EXPECT_TRUE(lines[1].startsWith("5,")) << qPrintable(lines[1]);
    EXPECT_TRUE(lines[2].startsWith("6,")) << qPrintable(lines[2]);
    EXPECT_TRUE(lines[3].startsWith("8,")) << qPrintable(lines[3]);

    // A single number is a range of one; without --connected RFP 7 is listed although its link is
    // down.
    run = runCli(server + QStringList {"--json", "stats", "rfp", "--range", "7"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 1);
    const QJsonObject seven = rows[0].toObject();
    EXPECT_EQ(seven["RFP"].toInt(), 7);
    // Columns of the same name under different groups keep their own keys.
    EXPECT_TRUE(seven.contains("Handover (from): Completed"));
    EXPECT_TRUE(seven.contains("Handover (to): Completed"));
    EXPECT_GT(seven["Total Number Of Calls"].toInt(), 0);
}

TEST_F(CliTablesTest, PpStatisticsOfARange)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    // The range 2-3 yields one row per PPID, in order.
    const CliRun run = runCli(server + QStringList {"--json", "stats", "pp", "--range", "2-3"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonArray rows = QJsonDocument::fromJson(run.out.toUtf8()).array();
    ASSERT_EQ(rows.size(), 2) << qPrintable(run.out);
    EXPECT_EQ(rows[0].toObject()["PPID"].toInt(), 2);
    EXPECT_EQ(rows[1].toObject()["PPID"].toInt(), 3);
    EXPECT_FALSE(rows[1].toObject()["Local Number (DN)"].toString().isEmpty());
}

TEST_F(CliTablesTest, SystemStatisticsAsGridCsvAndJson)
{
    // The simulator's counter i is 40 + i, the "now" counters i % 3.
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    CliRun run = runCli(server + QStringList {"--json", "stats", "system"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QJsonObject json = QJsonDocument::fromJson(run.out.toUtf8()).object();
    // The reset time is the simulator's fixed value, so it can be compared exactly.
    EXPECT_EQ(json["resetTime"].toString(), "2026-01-01 00:00:00");
    const QJsonObject incoming = json["voiceCallsIncoming"].toObject();
    EXPECT_EQ(incoming["now"].toInt(), 0);
    // maxSimultaneous 41, total 42 and abnormalReleased 43 follow the 40 + i rule for counters 1
    // to 3.
    EXPECT_EQ(incoming["maxSimultaneous"].toInt(), 41);
    EXPECT_EQ(incoming["total"].toInt(), 42);
    EXPECT_EQ(incoming["abnormalReleased"].toInt(), 43);
    // A group without an abnormal-released counter leaves the key out of the JSON, where the CSV
    // leaves the cell empty.
    EXPECT_FALSE(json["longBroadcast"].toObject().contains("abnormalReleased"));
    EXPECT_EQ(json["locationRegistrations"].toObject()["total"].toInt(), 65);
    // (43 + 47) of (42 + 46 + 66); 67 of 66 + 67 handovers cancelled.
    EXPECT_DOUBLE_EQ(json["droppedCallRate"].toDouble(), 90.0 / 154.0 * 100.0);
    const QJsonObject handovers = json["handovers"].toObject();
    EXPECT_EQ(handovers["completed"].toInt(), 66);
    // 133 = 66 completed + 67 cancelled; 67 / 133 * 100 = 50.37..., printed as 50.4 %.
    EXPECT_DOUBLE_EQ(handovers["cancelledRate"].toDouble(), 67.0 / 133.0 * 100.0);

    run = runCli(server + QStringList {"--csv", "stats", "system"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // The CSV rows are split on CR LF, so these counts hold only if the CSV ends its lines that
    // way.
    const QStringList rows = run.out.split("\r\n");
    ASSERT_EQ(rows.size(), 17) << qPrintable(run.out);
    EXPECT_EQ(rows[4], "Voice Calls Incoming,0,41,42,43");
    // Only the third value cell holds the rate; the others stay empty.
    EXPECT_EQ(rows[12], "Dropped Calls,,,58.4 %,");
    // The cancelled count and its rate share one cell.
    EXPECT_EQ(rows[15], "Handovers,66,67   (50.4 %),,");

    run = runCli(server + QStringList {"stats", "system"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    const QStringList lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 14) << qPrintable(run.out);
    EXPECT_TRUE(lines[3].startsWith("Voice Calls Incoming ")) << qPrintable(lines[3]);
    // The text grid ends the row with the abnormal-released value 43.
    EXPECT_TRUE(lines[3].endsWith(" 43")) << qPrintable(lines[3]);
}

TEST_F(CliTablesTest, BadArgumentsAreRefusedBeforeConnecting)
{
    // No server is needed: nothing listens on port 1.
    const QStringList server {"--telnet", "127.0.0.1:1"};
    // Cases include a missing or unknown stats kind, options the chosen command does not take,
    // reversed or out-of-bounds ranges, two formats at once, a format on datetime, and --write
    // where it does not fit or lacks its file.
    const QList<QStringList> cases {
        {"stats"},
        {"stats", "everything"},
        {"stats", "system", "--range", "1-2"},
        {"stats", "system", "--connected"},
        {"stats", "rfp", "--range", "9-3"},
        {"stats", "rfp", "--range", "0-512"},
        {"stats", "pp", "--range", "0-5"},
        {"stats", "pp", "--connected"},
        {"rfps", "--range", "1-2"},
        {"--csv", "--json", "rfps"},
        {"--csv", "datetime"},
        {"stats", "rfp", "--write", "x"},
        {"datetime", "--write", "x"},
        {"rfps", "--write"},
        {"--csv", "analogue", "--write", "x"},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(qPrintable(arguments.join(' ')));
        const CliRun run = runCli(server + arguments);
        // Exit code 2 with empty stdout shows each is refused during argument checking.
        EXPECT_EQ(run.exitCode, BadInput) << qPrintable(run.err);
        EXPECT_TRUE(run.out.isEmpty());
    }
}

QJsonArray JsonOf(const CliRun &run)
{
    // Anything that is not a JSON array parses to an empty array.
    return QJsonDocument::fromJson(run.out.toUtf8()).array();
}

QJsonObject RfpOf(const QJsonArray &rfps, int number)
{
    // Returns the first row with the given RFP; when none matches, the empty object's lookups are
    // undefined and toInt gives 0.
    for (const QJsonValue &rfp : rfps)
        if (rfp.toObject()["RFP"].toInt() == number)
            return rfp.toObject();
    return {};
}

// The line of a text or CSV table whose first cell is the key.
qsizetype LineOf(const QStringList &lines, const QString &key, QChar separator)
{
    // Starts at 1 to skip the header; the first cell ends at the first separator, so in a text
    // table the key must begin the line; -1 when no line matches.
    for (qsizetype index = 1; index < lines.size(); ++index)
        if (lines[index].section(separator, 0, 0).trimmed() == key)
            return index;
    return -1;
}

TEST_F(CliTablesTest, RfpsWrittenBackFromWhatEachFormatPrinted)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    struct Case
    {
        const char *format;
        const char *region;
        int code;
    };
    // Each format writes RFP 3 with a different region: the name as the table prints it, and the
    // code the JSON must show afterwards.
    const Case cases[] = {{"--json", "USA", 4}, {"--csv", "Taiwan", 3}, {"--quiet", "South America", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        const CliRun read = runCli(server + QStringList {c.format, "rfps"});
        ASSERT_EQ(read.exitCode, Success) << qPrintable(read.err);
        QString content = read.out;
        if (QString(c.format) == "--json") {
            // In JSON the region is edited as its numeric code.
            QJsonArray rows = JsonOf(read);
            for (qsizetype index = 0; index < rows.size(); ++index) {
                QJsonObject row = rows[index].toObject();
                if (row["RFP"].toInt() == 3)
                    row["Region"] = c.code;
                // QJsonArray holds values, so the edited object must be stored back into the
                // array.
                rows[index] = row;
            }
            content = QString::fromUtf8(QJsonDocument(rows).toJson());
        } else {
            const bool csv = QString(c.format) == "--csv";
            // Splitting on '\n' keeps empty lines, so the join restores the printed layout apart
            // from the edited cell.
            QStringList lines = content.split('\n');
            const qsizetype line = LineOf(lines, "3", csv ? ',' : ' ');
            // A positive index guarantees a data line, not the header or a miss.
            ASSERT_GT(line, 0);
            if (csv) {
                QStringList cells = lines[line].split(',');
                // The fourth CSV cell is the region, replaced by its name as text.
                cells[3] = c.region;
                lines[line] = cells.join(',');
            } else {
                // The cell keeps its column: the header line places it.
                const qsizetype start = lines[0].indexOf("Region");
                // The span runs from the Region header to the next header; leftJustified pads the
                // name to that width so the later columns stay aligned.
                const qsizetype width = lines[0].indexOf("Time slot") - start;
                lines[line].replace(start, width, QString(c.region).leftJustified(width));
            }
            content = lines.join('\n');
        }
        const QString file = writeFile("rfps.txt", content.toUtf8());
        // With --json the write prints its summary as a JSON object.
        const CliRun write = runCli(server + QStringList {"--json", "rfps", "--write", file});
        ASSERT_EQ(write.exitCode, Success) << qPrintable(write.err);
        const QJsonObject summary = QJsonDocument::fromJson(write.out.toUtf8()).object();
        // RFPs 14 and 15 could not be read: never written as a guess.
        EXPECT_EQ(summary["written"].toInt(), 14);
        EXPECT_EQ(summary["skipped"].toInt(), 2);
        EXPECT_TRUE(summary["refused"].toArray().isEmpty());

        const CliRun again = runCli(server + QStringList {"--json", "rfps"});
        ASSERT_EQ(again.exitCode, Success) << qPrintable(again.err);
        const QJsonArray rfps = JsonOf(again);
        EXPECT_EQ(RfpOf(rfps, 3)["Region"].toInt(), c.code);
        // RFP 4 keeps region 0, so rows that were not edited are written back as they were read.
        EXPECT_EQ(RfpOf(rfps, 4)["Region"].toInt(), 0);
        // A band that could not be read has no code.
        EXPECT_TRUE(RfpOf(rfps, 14)["Region"].isNull());
    }
}

// Under German the text table shows German headers, regions and read
// errors and reads back as it was printed; the JSON keys stay English, so a
// script reads the same keys in every language.
TEST_F(CliTablesTest, GermanTablesReadBackAndJsonKeysStayEnglish)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    // LC_ALL and LC_MESSAGES are set empty, replacing any value inherited from the system
    // environment.
    const QList<std::pair<QString, QString>> german {
        {"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}};
    // RunCli is called directly because the fixture's runCli passes no environment.
    const CliRun json = RunCli(server + QStringList {"--json", "rfps"}, 120000, german);
    ASSERT_EQ(json.exitCode, Success) << qPrintable(json.err);
    const QJsonObject nine = RfpOf(JsonOf(json), 9);
    EXPECT_EQ(nine["Time slot in air"].toInt(), 0);
    EXPECT_EQ(nine["Cable delay"].toInt(), 22);
    const CliRun analogue = RunCli(server + QStringList {"--json", "analogue"}, 120000, german);
    ASSERT_EQ(analogue.exitCode, Success) << qPrintable(analogue.err);
    // The JSON key stays English under German; 30 is the first card's value.
    EXPECT_EQ(JsonOf(analogue)[0].toObject()["Ringer: Max frequency"].toInt(), 30);

    const CliRun text = RunCli(server + QStringList {"--quiet", "rfps"}, 120000, german);
    ASSERT_EQ(text.exitCode, Success) << qPrintable(text.err);
    QStringList lines = text.out.split('\n');
    const qsizetype start = lines[0].indexOf("Region");
    // The German header that follows Region ends the span that is replaced below.
    const qsizetype width = lines[0].indexOf("Zeitschlitz auf der Luftschnittstelle") - start;
    ASSERT_GT(start, 0) << qPrintable(lines[0]);
    // Both must be positive for the replace below to hit a real span.
    ASSERT_GT(width, 0) << qPrintable(lines[0]);
    EXPECT_TRUE(text.out.contains("Europa")) << qPrintable(text.out);
    const qsizetype fourteen = LineOf(lines, "14", ' ');
    ASSERT_GT(fourteen, 0);
    EXPECT_TRUE(lines[fourteen].contains("Fehler: Vorgang nicht erlaubt")) << qPrintable(lines[fourteen]);

    const qsizetype three = LineOf(lines, "3", ' ');
    ASSERT_GT(three, 0);
    // The German region name is written as UTF-8, matching the UTF-8 locale in the environment.
    lines[three].replace(start, width, QString::fromUtf8("Südamerika").leftJustified(width));
    const QString file = writeFile("rfps-de.txt", lines.join('\n').toUtf8());
    const CliRun write = RunCli(server + QStringList {"--json", "rfps", "--write", file}, 120000, german);
    ASSERT_EQ(write.exitCode, Success) << qPrintable(write.err);
    const QJsonObject summary = QJsonDocument::fromJson(write.out.toUtf8()).object();
    // The German read errors of RFPs 14 and 15 count as not read.
    EXPECT_EQ(summary["written"].toInt(), 14);
    EXPECT_EQ(summary["skipped"].toInt(), 2);
    // Read back without German settings: the German name gave code 2, as South America did in
    // English.
    EXPECT_EQ(RfpOf(JsonOf(runCli(server + QStringList {"--json", "rfps"})), 3)["Region"].toInt(), 2);
}

TEST_F(CliTablesTest, RfpRefusedByTheServerIsNamedAndEndsWithCode6)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    // Only RFPs 2 and 14 are listed, so written counts just RFP 2, and the refusal of RFP 14 does
    // not stop it.
    const QString file = writeFile("refused.json", R"([{"RFP": 2, "Region": 2, "Time slot in air": 1},
                                                        {"RFP": 14, "Region": 0, "Time slot in air": null}])");
    const CliRun run = runCli(server + QStringList {"--json", "rfps", "--write", file});
    EXPECT_EQ(run.exitCode, 6) << qPrintable(run.err);
    const QJsonObject summary = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(summary["written"].toInt(), 1);
    EXPECT_EQ(summary["refused"].toArray(), QJsonArray {14});
    EXPECT_TRUE(run.err.contains("halvo-cli: RFP 14: frequency band: Error: Operation not allowed"))
        << qPrintable(run.err);
    // The last stderr line is the write's summary error, after the per-RFP lines.
    EXPECT_TRUE(Lines(run.err).last().startsWith("halvo-cli: RFP Write Config Error")) << qPrintable(run.err);

    // RFP 2's new region and slot are read back, so the refusal of RFP 14 left them in place.
    const QJsonObject two = RfpOf(JsonOf(runCli(server + QStringList {"--json", "rfps"})), 2);
    EXPECT_EQ(two["Region"].toInt(), 2);
    EXPECT_EQ(two["Time slot in air"].toInt(), 1);
}

TEST_F(CliTablesTest, AnalogueSettingsReadWrittenBackAndReadAgain)
{
    const QStringList server = startSim(false, {});
    ASSERT_FALSE(server.isEmpty());
    const CliRun read = runCli(server + QStringList {"--csv", "analogue"});
    ASSERT_EQ(read.exitCode, Success) << qPrintable(read.err);
    QStringList lines = Lines(read.out);
    // The simulator's IWU cards: shelf 1, cards 2 and 3.
    ASSERT_EQ(lines.size(), 3) << qPrintable(read.out);
    EXPECT_TRUE(lines[0].startsWith("Shelf,Slot/Card number,Max frequency,"));
    EXPECT_TRUE(lines[2].startsWith("1,3,30 Hz,20 Hz,2,Bell core,")) << qPrintable(lines[2]);
    QStringList cells = lines[2].split(',');
    // 32 cells, one for each column of the header.
    ASSERT_EQ(cells.size(), 32);
    // Cell 2 is Max frequency, written with its unit; cell 31 is the last column, Rx of the IWU
    // gain group.
    cells[2] = "45 Hz";
    cells[31] = "-5 dB";
    lines[2] = cells.join(',');
    CliRun write = runCli(
        server + QStringList {"analogue", "--write", writeFile("cards.csv", lines.join("\r\n").toUtf8())});
    ASSERT_EQ(write.exitCode, Success) << qPrintable(write.err);
    EXPECT_EQ(write.out.trimmed(), "Analogue settings written to 2 cards.");

    const QJsonArray cards = JsonOf(runCli(server + QStringList {"--json", "analogue"}));
    ASSERT_EQ(cards.size(), 2);
    // Card 2 keeps 30, card 3 has 45, Rx -5, and the untouched Tx stays 0.
    EXPECT_EQ(cards[0].toObject()["Ringer: Max frequency"].toInt(), 30);
    EXPECT_EQ(cards[1].toObject()["Ringer: Max frequency"].toInt(), 45);
    EXPECT_EQ(cards[1].toObject()["IWU Gain: Rx"].toInt(), -5);
    EXPECT_EQ(cards[1].toObject()["IWU Gain: Tx"].toInt(), 0);

    // JSON back, with a row for a position that holds no card: the cards
    // are written, the row is named and the run ends with code 6.
    QJsonArray rows = cards;
    // A copy of card 2's row moved to slot 5, where the simulator has no card.
    QJsonObject absent = cards[0].toObject();
    absent["Slot/Card number"] = 5;
    rows.append(absent);
    QJsonObject two = rows[0].toObject();
    // Card 2 is changed as well, to show real cards are written despite the bad row.
    two["CPT: Detect tolerance"] = 60;
    rows[0] = two;
    write = runCli(server
                   + QStringList {"--json", "analogue", "--write",
                                  writeFile("cards.json", QJsonDocument(rows).toJson())});
    EXPECT_EQ(write.exitCode, 6) << qPrintable(write.err);
    // The summary counts 2 cards written alongside exit code 6.
    EXPECT_EQ(QJsonDocument::fromJson(write.out.toUtf8()).object()["cards"].toInt(), 2);
    EXPECT_TRUE(write.err.contains("shelf 1 card 5")) << qPrintable(write.err);
    EXPECT_EQ(JsonOf(runCli(server + QStringList {"--json", "analogue"}))[0]
                  .toObject()["CPT: Detect tolerance"]
                  .toInt(),
              60);
}

TEST_F(CliTablesTest, FilesThatAreNoTableAreRefusedBeforeConnecting)
{
    const QStringList server {"--telnet", "127.0.0.1:1"};
    // The 32 column names; Tx and Rx appear twice, once per group.
    const QString header
        = "Shelf,Slot/Card number,Max frequency,Min frequency,Number of periods,Clip type,Timeout,"
          "Seizure,Mark,Tone on time,Tone pause time,Level offset,Recall loop break time,Ring "
          "timeout,Dial tone detect timeout,Number of busy tone periods,Tx,Rx,Line Echo "
          "Canceller,State,Mode,Busy low frequency,Busy high frequency,Busy tone on time,Busy "
          "tone pause time,Dial low frequency,Dial high frequency,Dial tone on time,Dial tone "
          "pause time,Detect tolerance,Tx,Rx\r\n";
    // 29 commas after three filled cells make 3 + 29 = 32 cells, a full row.
    const QString cells = QStringLiteral(",").repeated(29);
    struct Case
    {
        const char *command;
        QByteArray content;
    };
    // Cases include non-JSON text, an empty array, an unknown region name, RFP 600, region code 7,
    // an unknown unit, shelf 9, 70000 Hz, and a row of only two cells.
    const Case cases[] = {
        {"rfps", "no table here"},
        {"rfps", "[]"},
        {"rfps", R"([{"RFP": 3, "Region": "Mars"}])"},
        {"rfps", R"([{"RFP": 600, "Region": 0}])"},
        {"rfps", R"([{"RFP": 3, "Region": 7}])"},
        {"analogue", (header + "1,2,45 parsecs" + cells + "\r\n").toUtf8()},
        {"analogue", (header + "9,2,45 Hz" + cells + "\r\n").toUtf8()},
        {"analogue", (header + "1,2,70000 Hz" + cells + "\r\n").toUtf8()},
        {"analogue", (header + "1,2\r\n").toUtf8()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content.left(60).constData());
        const CliRun run
            = runCli(server + QStringList {c.command, "--write", writeFile("bad.txt", c.content)});
        EXPECT_EQ(run.exitCode, BadInput) << qPrintable(run.err);
        // Each refusal is reported on stderr with the program-name prefix.
        EXPECT_TRUE(run.err.startsWith("halvo-cli: ")) << qPrintable(run.err);
    }
    // A file that does not exist is refused with the same code.
    const CliRun missing = runCli(server + QStringList {"rfps", "--write", m_dir.filePath("none.json")});
    EXPECT_EQ(missing.exitCode, BadInput);
}

} // namespace
