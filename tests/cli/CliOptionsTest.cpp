/*
 * Checks ParseCliArguments, which turns a halvo-cli argument list into TCliParseResult: Options
 * filled for a valid line, or Exit set with an exit code and Error or Output text. The first test
 * reads a valid line for each command and its options, the second makes sure each bad line gives
 * BadInput with a one-line error, and the third looks in the help for every exit code.
 */
#include "cli/CliOptions.h"
#include <gtest/gtest.h>

namespace {

// The program name goes first, as argv would have it, so each case lists only what follows it.
TCliParseResult Parse(QStringList arguments)
{
    arguments.prepend("halvo-cli");
    return ParseCliArguments(arguments);
}

TEST(CliOptions, ChoosesTheServerAndTheCommand)
{
    // No port is given, so the Telnet port defaults to 10000.
    TCliParseResult r = Parse({"--telnet", "host.example", "datetime"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.TelnetHost, "host.example");
    EXPECT_EQ(r.Options.TelnetPort, 10000);
    EXPECT_EQ(r.Options.Cmd, TCliOptions::Command::DateTime);

    // "COM3" gives port number 3; the event accepts a 0x prefix and the sub-event plain hex, and
    // the data may hold spaces, so "01 ff" is two bytes.
    r = Parse({"--serial", "COM3", "--json", "request", "0x24", "3e", "01 ff"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.SerialCom, 3);
    EXPECT_TRUE(r.Options.Json);
    EXPECT_EQ(r.Options.RequestEvent, 0x24);
    EXPECT_EQ(r.Options.RequestSubEvent, 0x3E);
    EXPECT_EQ(r.Options.RequestData, QByteArray::fromHex("01ff"));

    // Quiet is still false from the line just before, which did not give --quiet.
    EXPECT_FALSE(r.Options.Quiet);
    // A path rather than COMn fills SerialDevice instead of SerialCom.
    r = Parse({"--serial", "/dev/pts/4", "--quiet", "monitor", "--duration", "2"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_TRUE(r.Options.Quiet);
    EXPECT_EQ(r.Options.SerialDevice, "/dev/pts/4");
    EXPECT_EQ(r.Options.MonitorSeconds, 2);

    // 18 is accepted while 19 and -1 are refused below, so sort columns run from 0 to 18.
    r = Parse({"--telnet", "h", "users", "--csv", "--sort", "18", "--descending"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.Cmd, TCliOptions::Command::Users);
    EXPECT_TRUE(r.Options.Csv);
    EXPECT_EQ(r.Options.SortColumn, 18);
    EXPECT_TRUE(r.Options.Descending);

    r = Parse({"--connection", "Site A", "datetime", "--set", "2026-03-04 05:06:07"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.ConnectionName, "Site A");
    EXPECT_EQ(r.Options.SetDateTime, "2026-03-04 05:06:07");

    // --yes may come before the file.
    r = Parse({"--telnet", "h", "restore", "--yes", "site a.udb"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.Cmd, TCliOptions::Command::Restore);
    EXPECT_EQ(r.Options.TransferPath, "site a.udb");
    EXPECT_TRUE(r.Options.AssumeYes);
    // Without --yes, AssumeYes stays false; for logs, --yes is refused below.
    r = Parse({"--telnet", "h", "logs", "/tmp/logs"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.Cmd, TCliOptions::Command::Logs);
    EXPECT_EQ(r.Options.TransferPath, "/tmp/logs");
    EXPECT_FALSE(r.Options.AssumeYes);
    // Here --yes goes with --burn; flash with --yes but no --burn is refused below.
    r = Parse({"--telnet", "h", "flash", "cpu.bin", "--burn", "--yes"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.Cmd, TCliOptions::Command::Flash);
    EXPECT_EQ(r.Options.FlashFile, "cpu.bin");
    EXPECT_TRUE(r.Options.Burn);
    EXPECT_TRUE(r.Options.AssumeYes);
    r = Parse({"--telnet", "h", "--json", "analogue", "--write", "cards.json"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.Cmd, TCliOptions::Command::Analogue);
    EXPECT_EQ(r.Options.WriteFile, "cards.json");
    r = Parse({"--telnet", "h", "rfps", "--write", "rfps.txt"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.Cmd, TCliOptions::Command::Rfps);
    EXPECT_EQ(r.Options.WriteFile, "rfps.txt");

    // The PPID range is given as first-last; 0-5, 5-4 and 1-4096 are refused below, so it runs
    // from 1 to 4095 with first at most last.
    r = Parse({"--telnet", "h", "report", "site.txt", "--with-pps", "3-4095"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.Cmd, TCliOptions::Command::Report);
    EXPECT_EQ(r.Options.ReportFile, "site.txt");
    EXPECT_EQ(r.Options.ReportFirstPpid, 3);
    EXPECT_EQ(r.Options.ReportLastPpid, 4095);
    // Without --with-pps no user is read.
    r = Parse({"--telnet", "h", "rfp-update", "rfp4.bin", "--generation", "4", "--rfps", "12,3, 10-11,3"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.Cmd, TCliOptions::Command::RfpUpdate);
    EXPECT_EQ(r.Options.RfpSoftwareFile, "rfp4.bin");
    EXPECT_EQ(r.Options.RfpGeneration, 4);
    EXPECT_TRUE(r.Options.RfpListGiven);
    EXPECT_EQ(r.Options.RfpList, (std::vector<std::uint16_t> {3, 10, 11, 12}));
    // --embedded stands in for the file, and with no --rfps, RfpListGiven is false.
    r = Parse({"--telnet", "h", "rfp-update", "--embedded", "--generation", "5"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_TRUE(r.Options.UseEmbeddedSoftware);
    EXPECT_TRUE(r.Options.RfpSoftwareFile.isEmpty());
    EXPECT_FALSE(r.Options.RfpListGiven);

    // ReportFirstPpid 0 marks that no PPID range was given.
    r = Parse({"--telnet", "h", "report", "site.txt"});
    ASSERT_FALSE(r.Exit) << qPrintable(r.Error);
    EXPECT_EQ(r.Options.ReportFirstPpid, 0);
}

TEST(CliOptions, RefusesBadInputWithOneLine)
{
    // Among the cases: a password on the command line in either form, ports 0 and 70000, an empty
    // host, a serial name that is neither COMn nor a path, two servers, no server, no command, a
    // missing sub-event, an event over one byte, data with 0x, 30 February, options given to a
    // command that does not take them, an RFP list reaching 512 or empty, and generation 6.
    const QStringList cases[] = {
        {"--telnet", "h", "--password", "x", "datetime"},
        {"--telnet", "h", "--password=x", "datetime"},
        {"--telnet", "h:0", "datetime"},
        {"--telnet", "h:70000", "datetime"},
        {"--telnet", ":23", "datetime"},
        {"--serial", "ttyS0", "datetime"},
        {"--telnet", "h", "--serial", "1", "datetime"},
        {"datetime"},
        {"--telnet", "h"},
        {"--telnet", "h", "request", "24"},
        {"--telnet", "h", "request", "124", "2d"},
        {"--telnet", "h", "request", "24", "2d", "abc"},
        {"--telnet", "h", "request", "24", "2d", "0x12"},
        {"--telnet", "h", "datetime", "--set", "2026-02-30 00:00:00"},
        {"--telnet", "h", "monitor", "--set", "2026-02-03 00:00:00"},
        {"--telnet", "h", "datetime", "--duration", "3"},
        {"--telnet", "h", "datetime", "extra"},
        {"--telnet", "h", "--timeout", "0", "datetime"},
        {"--telnet", "h", "--bogus", "datetime"},
        {"--telnet", "h", "users", "--csv", "--json"},
        {"--telnet", "h", "users", "--sort", "19"},
        {"--telnet", "h", "users", "--sort", "-1"},
        {"--telnet", "h", "users", "--sort", "name"},
        {"--telnet", "h", "datetime", "--csv"},
        {"--telnet", "h", "monitor", "--sort", "1"},
        {"--telnet", "h", "users", "all"},
        {"--telnet", "h", "backup"},
        {"--telnet", "h", "restore", "a.udb", "b.udb"},
        {"--telnet", "h", "logs", "--yes", "dir"},
        {"--telnet", "h", "flash"},
        {"--telnet", "h", "flash", "a.bin", "b.bin"},
        {"--telnet", "h", "datetime", "--burn"},
        {"--telnet", "h", "flash", "a.bin", "--yes"},
        {"--telnet", "h", "report"},
        {"--telnet", "h", "report", "a.txt", "--with-pps", "0-5"},
        {"--telnet", "h", "report", "a.txt", "--with-pps", "5-4"},
        {"--telnet", "h", "report", "a.txt", "--with-pps", "1-4096"},
        {"--telnet", "h", "users", "--with-pps", "1-5"},
        {"--telnet", "h", "rfp-update", "a.bin"},
        {"--telnet", "h", "rfp-update", "--generation", "4"},
        {"--telnet", "h", "rfp-update", "a.bin", "--generation", "6"},
        {"--telnet", "h", "rfp-update", "a.bin", "--generation", "4", "--rfps", "510-512"},
        {"--telnet", "h", "rfp-update", "a.bin", "--generation", "4", "--rfps", "7,x"},
        {"--telnet", "h", "rfp-update", "a.bin", "--generation", "4", "--rfps", ""},
        {"--telnet", "h", "rfp-update", "a.bin", "b.bin", "--generation", "4"},
        {"--telnet", "h", "users", "--generation", "5"},
        {"--telnet", "h", "rfps", "--embedded"},
    };
    // Each case must stop the run with BadInput and one error line without a line break; the
    // joined arguments name the failing case.
    for (const QStringList &arguments : cases) {
        const TCliParseResult r = Parse(arguments);
        ASSERT_TRUE(r.Exit) << qPrintable(arguments.join(' '));
        EXPECT_EQ(*r.Exit, ExitCode::BadInput) << qPrintable(arguments.join(' '));
        EXPECT_FALSE(r.Error.isEmpty());
        EXPECT_FALSE(r.Error.contains('\n'));
    }
}

TEST(CliOptions, HelpDocumentsEveryExitCode)
{
    // Help exits with Success and puts its text in Output.
    const TCliParseResult r = Parse({"--help"});
    ASSERT_TRUE(r.Exit);
    EXPECT_EQ(*r.Exit, ExitCode::Success);
    // Every code from 0 up to ConnectionLost's value must start a help line, indented two spaces
    // and followed by a space.
    for (int code = 0; code <= int(ExitCode::ConnectionLost); ++code)
        EXPECT_TRUE(r.Output.contains(QStringLiteral("\n  %1 ").arg(code))) << code;
}

} // namespace
