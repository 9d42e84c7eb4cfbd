/*
 * Tests the text report that TSystemConfigReport builds from a system-configuration snapshot and
 * build information. Each test starts from a snapshot where nothing was read, marks chosen parts
 * as read with SetRead, fills their data, then renders the report. Some checks compare Lines() one
 * section at a time, and others compare the encoded Content(), which is Latin-1 bytes with CRLF
 * line ends, so the degree sign and 8-bit server texts come out as single bytes. The Section
 * helper cuts out one heading's body, so each test can check one part without depending on the
 * rest of the report.
 */
#include "data/SystemConfigReport.h"
#include "data/SystemConfigSnapshot.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace std::literals;
using Snapshot = TSystemConfigSnapshot;

// Supplies the five header lines that open every report.
TBuildInfo Build()
{
    TBuildInfo build;
    build.ProductName = "Halvo";
    build.ProductVersion = "1.2.3";
    build.FileVersion = "1.2.3.0";
    build.PartNumber = "HV-1";
    build.BuildTime = "2026-12-01 10:00:00";
    return build;
}

// Sets only the start and end times, 40 seconds apart. With no read flag set, every section takes
// its failure branch.
Snapshot NothingRead()
{
    Snapshot s;
    s.StartTime = QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9));
    s.EndTime = s.StartTime.addSecs(40);
    return s;
}

// The C locale is the default, so decimal separators are dots unless a test passes another locale.
QStringList Lines(const Snapshot &s, const QLocale &locale = QLocale::c())
{
    return TSystemConfigReport(s, Build(), locale).Lines();
}

// The lines after the section heading up to the next heading.
QStringList Section(const QStringList &lines, const QString &heading)
{
    const qsizetype start = lines.indexOf(heading);
    if (start < 0)
        return {QStringLiteral("<no section>")};
    QStringList body;
    // The body stops at the next line starting with five dashes, which is either the next heading
    // or a closing rule; blank lines inside the body are kept.
    for (qsizetype i = start + 1; i < lines.size() && !lines[i].startsWith(QStringLiteral("-----")); ++i)
        body << lines[i];
    return body;
}

TEST(SystemConfigReportTest, EveryReadFailedGivesTheFailureTextsInLatin1WithCrLf)
{
    // Shows every failure text. The first two sections are closed by a plain dashed rule; from
    // System Statistics on, an unread section prints only its heading; the time of reading is
    // printed day-month-year.
    const QByteArray expected
        = "Product Name:    Halvo\r\n"
          "Product Version: 1.2.3\r\n"
          "File Version:    1.2.3.0\r\n"
          "Part Number:     HV-1\r\n"
          "Build Time:      2026-12-01 10:00:00\r\n"
          "\r\n"
          "----------------------- System Configuration Data ------------------------\r\n"
          "Time of reading: 13-12-2026 08:05:09 (day-month-year hour:minutes:seconds)\r\n"
          "System date and time: Could not read date and time (local date time formatting)\r\n"
          "--------------------------------------------------------------------------\r\n"
          "\r\n"
          "------------------------ Company Information -----------------------------\r\n"
          "Read error!\r\n"
          "------------------------ Email Configuration -----------------------------\r\n"
          "Read error!\r\n"
          "------------------------ System Information ------------------------------\r\n"
          "Subscription: Read error\r\n"
          "\r\n"
          "Could not read system information!\r\n"
          "------------------------ Hardware Configuration --------------------------\r\n"
          "Read error!\r\n"
          "----------------------- Outgoing Line Prefix -----------------------------\r\n"
          "Prefix: Error\r\n"
          "------------------------ RFP Info ----------------------------------------\r\n"
          "Read error!\r\n"
          "------------------------ RFP Statistics ----------------------------------\r\n"
          "Read error!\r\n"
          "------------------------ System Statistics------------------------------\r\n"
          "------------------------ Abnormal Releases ------------------------------\r\n"
          "------------------------ Active Calls ------------------------------\r\n"
          "------------------------ IWU AB Settings ------------------------------\r\n"
          "------------------------ System Gain ------------------------------\r\n"
          "------------------------ IWU Card Gain ------------------------------\r\n"
          "---------------------------- User Data, User Gain and PP Statistic "
          "----------------------------------\r\n";
    const Snapshot s = NothingRead();
    // Content is compared byte for byte, which also checks the CRLF line ends and the Latin-1
    // encoding.
    EXPECT_EQ(TSystemConfigReport(s, Build(), QLocale::c()).Content(), expected);
}

TEST(SystemConfigReportTest, HardwareColumnsWithTemperatureAndTheDegreeSignAsOneByte)
{
    Snapshot s = NothingRead();
    // Both flags are set because the hardware block takes the card data from one read and the
    // temperature and power rows from the other.
    s.SetRead(Snapshot::ShelfHardwareRead | Snapshot::ShelfSupplyRead);
    s.ShelfCount = 2;
    for (std::uint8_t shelf : {1, 2}) {
        TReadHwConfigCfm hw;
        hw.Shelf = shelf;
        hw.BackplanePcs = "BP-01";
        // Shelf 2 has an empty CPU PCS, and its column stays blank but keeps its width.
        hw.CpuPcs = shelf == 1 ? "CPU-02" : "";
        hw.Cards[1].Type = "IWU";
        hw.Cards[1].HardwarePcs = "HW-02";
        EXPECT_TRUE(s.StoreHardware(hw));
        TReadInviromentInfoCfm supply;
        supply.Shelf = shelf;
        // Temperatures are given in thousandths of a degree: 23500 shows as 23.5 and -1250 as
        // -1.25.
        supply.Temperature = shelf == 1 ? 23500 : -1250;
        // The third flag drives the "Extra power supply" row, so shelf 1 shows off and shelf 2
        // shows on.
        supply.PowerOn = {true, false, shelf == 2, false};
        EXPECT_TRUE(s.StoreSupply(supply));
    }
    const QStringList hardware
        = Section(Lines(s), "------------------------ Hardware Configuration --------------------------");
    // The 24 lines are: shelf number, backplane, CPU, temperature, four power rows, then two rows
    // (type and hardware PCS) for each of eight cards, so card 2 starts at index 10.
    ASSERT_EQ(hardware.size(), 3 + 1 + 4 + 16);
    EXPECT_EQ(hardware[0], "Shelf number                   1          2          ");
    EXPECT_EQ(hardware[2], "CPU Card PCS                   CPU-02                ");
    EXPECT_EQ(hardware[3],
              QStringLiteral("Temperature                    23.5 ") + QChar(0xB0) + "C    -1.25 "
                  + QChar(0xB0) + "C   ");
    EXPECT_EQ(hardware[6], "Extra power supply             off        on         ");
    EXPECT_EQ(hardware[10], "Card 2 - Card type             IWU        IWU        ");
    EXPECT_EQ(hardware[11], "Card 2 - Hardware PCS          HW-02      HW-02      ");

    // On the wire of the file the degree sign is the single byte 0xB0.
    const QByteArray content = TSystemConfigReport(s, Build(), QLocale::c()).Content();
    // In the encoded file the degree sign becomes the single Latin-1 byte 0xB0.
    EXPECT_TRUE(content.contains("23.5 \xB0"
                                 "C    -1.25 \xB0"
                                 "C   \r\n"));
    // The locale gives the decimal separator.
    EXPECT_EQ(TSystemConfigReport::TemperatureText(23500, QLocale(QLocale::German)),
              QStringLiteral("23,5 ") + QChar(0xB0) + "C");
    // Trailing zeros are dropped, so 30000 shows as 30 with no decimal part.
    EXPECT_EQ(TSystemConfigReport::TemperatureText(30000, QLocale::c()),
              QStringLiteral("30 ") + QChar(0xB0) + "C");

    // Shelves outside 1 to 8 name no column.
    TReadHwConfigCfm stray;
    stray.Shelf = 9;
    // StoreHardware returns false for these shelves and stores nothing.
    EXPECT_FALSE(s.StoreHardware(stray));
    stray.Shelf = 0;
    EXPECT_FALSE(s.StoreHardware(stray));
}

TEST(SystemConfigReportTest, SystemInformationPrefixAndSubscription)
{
    Snapshot s = NothingRead();
    s.SetRead(Snapshot::ShelfSoftwareRead | Snapshot::PrefixRead | Snapshot::SubscriptionRead);
    s.ShelfCount = 1;
    TSystemInformationReadCfm software;
    software.Shelf = 1;
    // The five texts fill the rows from index 3 to index 7. A value longer than its 18-character
    // column, such as the program date, pushes the trailing space out instead of being cut.
    software.Texts
        = {"PN-14211"sv, "PCS-10A"sv, "10 00 12 34 56"sv, "10 00 12 34 56"sv, "2010-05-04 12:00:00"sv};
    s.StoreSoftware(software);
    const struct
    {
        char state;
        const char *text;
    } states[] = {{'A', "Allowed"}, {'D', "Disallowed"}, {'W', "Allowed - wildcard"}, {'X', "Unknown state"}};
    // Each known state letter maps to its own text; any other letter gives "Unknown state".
    for (const auto &state : states) {
        s.SubscriptionState = state.state;
        const QStringList lines = Lines(s);
        EXPECT_TRUE(lines.contains(QStringLiteral("Subscription: ") + state.text)) << state.text;
    }
    const QStringList lines = Lines(s);
    const QStringList info
        = Section(lines, "------------------------ System Information ------------------------------");
    // The eight lines are the subscription line, a blank line, then one row per label for the
    // single shelf.
    ASSERT_EQ(info.size(), 8);
    EXPECT_EQ(info[1], "");
    EXPECT_EQ(info[2], "Shelf number                1                 ");
    EXPECT_EQ(info[4], "Flash software PCS          PCS-10A           ");
    EXPECT_EQ(info[7], "Flash program date & time   2010-05-04 12:00:00 ");
    // An empty prefix is not in use.
    EXPECT_EQ(Section(lines, "----------------------- Outgoing Line Prefix -----------------------------"),
              QStringList {"Prefix: Not in use"});
    // Any non-empty prefix, even "0", is printed as it stands.
    s.OutgoingLinePrefix = "0";
    EXPECT_TRUE(Lines(s).contains("Prefix: 0"));
}

TEST(SystemConfigReportTest, RfpInfoJoinsTheListsOnlyWhereTheyNameTheSameRfp)
{
    Snapshot s = NothingRead();
    s.SetRead(Snapshot::RfpListRead | Snapshot::CableDelaysRead);
    // The lists are joined by position. A row prints only where every list names the same RFP at
    // that index; otherwise that row is an error line.
    s.RfpList = {{137, "PCS1A"sv, "PN-1"sv}, {3, "PCS2B"sv, "PN-2"sv}, {4, "PCS3C"sv, "PN-3"sv}};
    s.CableDelays = {{137, 21}, {5, 20}, {4, 22}};
    // Each band entry carries a status, and a status of 0 prints the band's name.
    s.FrequencyBands = {{137, 0, 2}, {3, 0, 0}, {4, 2, 0}};
    s.TimeSlots = {{137, 0, 2}, {3, 0, 1}};
    const QStringList info
        = Section(Lines(s), "------------------------ RFP Info ----------------------------------------");
    ASSERT_EQ(info.size(), 4);
    EXPECT_EQ(
        info[0],
        "RFP Number    Part Number   PCS   Cable Delay   Frequency Band   Time Slot   Shelf   Slot       ");
    // RFP 137 sits on shelf 3, slot 2.
    EXPECT_EQ(
        info[1],
        "137           PN-1          PCS1A 21 ticks      South America    Follow RFP  3       2       ");
    // The delays name RFP 5 where the list has 3; RFP 4 has no time slot.
    EXPECT_EQ(info[2], "Application error - RFP numbers differs!");
    EXPECT_EQ(info[3], "Application error - RFP numbers differs!");

    // A band that could not be read says why.
    s.RfpList.resize(1);
    // A non-zero status replaces the band name with an error text.
    s.FrequencyBands[0].Status = 4;
    EXPECT_TRUE(Lines(s).contains(
        "137           PN-1          PCS1A 21 ticks      Error: Busy      Follow RFP  3       2       "));
    // No cable delay at all is a read error.
    s.CableDelays.clear();
    // An empty cable-delay list makes the whole section a read error, even though the RFP list is
    // still filled.
    EXPECT_EQ(Section(Lines(s), "------------------------ RFP Info ----------------------------------------"),
              QStringList {"Read error!"});
}

TEST(SystemConfigReportTest, StatisticsAndCallLists)
{
    Snapshot s = NothingRead();
    s.SetRead(Snapshot::RfpStatisticsRead | Snapshot::SystemStatisticsRead | Snapshot::AbnormalReleasesRead
              | Snapshot::ActiveCallsRead);
    TRfpStatisticRecord rfp;
    rfp.RfpNumber = 9;
    rfp.LinkUp = 1;
    // 4000000000 exceeds the signed 32-bit range, which checks that the RFP statistics print
    // unsigned counters.
    rfp.TotalCalls = 4000000000u;
    // Each handover entry holds the RFP, the completed count and the cancelled count, and each is
    // printed as one 5-wide column.
    rfp.Handovers.append({1, 12, 0});
    rfp.Handovers.append({10, 5, 1});
    s.RfpStatistics = {rfp};
    // Counter i is set to i * 10, so each printed value shows which counter a line reads: 30 is
    // counter 3, 220 is counter 22 and 270 is counter 27.
    for (std::size_t i = 0; i < s.SystemStatistics.Counters.size(); ++i)
        s.SystemStatistics.Counters[i] = std::uint32_t(i * 10);
    for (std::uint8_t reason : {0, 14, 15, 85, 3}) {
        TAbnormalReleaseCfm::Entry release;
        release.Reason = reason;
        s.AbnormalReleases.push_back(release);
    }
    TActiveCallsStatisticCfm::Entry call;
    call.Direction = 'O';
    call.Interface = 'S';
    call.Duration = 61;
    s.ActiveCalls = {call};

    const QStringList lines = Lines(s);
    const QStringList rfps
        = Section(lines, "------------------------ RFP Statistics ----------------------------------");
    ASSERT_EQ(rfps.size(), 15);
    EXPECT_EQ(rfps[0], "RFP: 9");
    EXPECT_EQ(rfps[3], "  Link up:                       True");
    // Counters are unsigned: never shown negative.
    EXPECT_EQ(rfps[5], "  Total number of calls on RFP:  4000000000");
    EXPECT_EQ(rfps[11], "    Handover to RFP");
    EXPECT_EQ(rfps[12], "    RFP:       1    10   ");
    EXPECT_EQ(rfps[13], "    Completed: 12   5    ");
    EXPECT_EQ(rfps[14], "    Cancelled: 0    1    ");

    const QStringList system
        = Section(lines, "------------------------ System Statistics------------------------------");
    ASSERT_EQ(system.size(), 26);
    EXPECT_EQ(system[5], "Abnormal released incoming voise calls 30");
    EXPECT_EQ(system[23], "Total subscription terminate requests  220");
    EXPECT_EQ(system[25], "Cancelled connection handovers         270");

    QStringList reasons;
    // mid(16) strips the 16-character " Release reason " prefix, leaving only the reason text.
    for (const QString &line : lines)
        if (line.startsWith(" Release reason "))
            reasons << line.mid(16);
    EXPECT_EQ(reasons,
              (QStringList {"Normal release", "Partial release", "Unknown release", "No release", "Error"}));
    // Call fields the test leaves unset print as empty values after their labels.
    EXPECT_EQ(Section(lines, "------------------------ Active Calls ------------------------------"),
              (QStringList {" Established time  ", " Duration 61", " Direction Outgoing", " Interface SIP",
                            " Local number (DN)  ", " Name "}));

    // Emptying both lists, with their flags still set, gives a placeholder line in each section
    // instead of a bare heading.
    s.AbnormalReleases.clear();
    s.ActiveCalls.clear();
    const QStringList empty = Lines(s);
    EXPECT_TRUE(empty.contains("No abnormal releases"));
    EXPECT_TRUE(empty.contains("No active calls"));
}

TEST(SystemConfigReportTest, AnalogueSettingsAndCardGains)
{
    Snapshot s = NothingRead();
    s.SetRead(Snapshot::AbSettingsRead | Snapshot::CardGainsRead | Snapshot::SystemGainRead);
    // The row for this card appears at ab[3], and it begins with shelf 1 and card 2.
    TAnalogueSettings::Card &card = s.Analogue.at(1, 2);
    card.Settings.Bytes[0] = 1;
    card.Settings.Bytes[1] = 2;
    // One value per TAbField, in enum order, applied through SetValue.
    const int values[] = {30, 20, 2, 1, 500, 300, 180, 70,  70,  -3,  100, 5000, 3000, 0, 4,
                          -2, 3,  1, 0, 3,   400, 450, 500, 500, 400, 450, 1000, 0,    50};
    for (int field = 0; field < int(TAbField::Count); ++field)
        card.Settings.SetValue(TAbField(field), values[field]);
    // Resets the gain to its defaults before only Tx and Rx are set, so no other gain field can
    // change the row.
    card.Gain = {};
    card.Gain.TxGain = -6;
    card.Gain.RxGain = 12;
    s.SystemGain.TxGain = -2;
    s.SystemGain.RxGain = 1;

    const QStringList lines = Lines(s);
    const QStringList ab
        = Section(lines, "------------------------ IWU AB Settings ------------------------------");
    // Two heading lines plus 64 card rows; card 2 of shelf 1 is the second row, which fits an
    // order by shelf first.
    ASSERT_EQ(ab.size(), 2 + 64);
    // The first heading line groups columns under underscore rules around a "CPT" label.
    EXPECT_TRUE(ab[0].endsWith(QString(58, '_') + "CPT" + QString(108, '_')));
    EXPECT_EQ(ab[2 + 1],
              "1      2      30    Hz | 20    Hz | 2                 | Bell core | "
              "500  ms | 300  bits | 180  bits | "
              "70        ms | 70           ms | -3        dB | "
              "100      ms | "
              "5000   ms | 3000  ms | "
              "0      ?? | "
              "4              | "
              "-2  dB | 3    dB| "
              "on    | "
              "off   | NLP sends white noise when it is active | "
              "400        Hz | 450         ms | 500            ms | 500               Hz | 400        Hz | "
              "450         ms | 1000           ms | 0                 ms | 50            ms |");
    EXPECT_EQ(Section(lines, "------------------------ System Gain ------------------------------"),
              (QStringList {"Tx -2 dB", "Rx 1 dB"}));

    const QStringList gains
        = Section(lines, "------------------------ IWU Card Gain ------------------------------");
    ASSERT_EQ(gains.size(), 4 + 2 + 4);
    // A shelf label is centred in 36 characters: 17 underscores, the digit, then 18 underscores.
    EXPECT_EQ(TSystemConfigReport::CentredShelf(1), QString(17, '_') + "1" + QString(18, '_'));
    EXPECT_TRUE(gains[0].startsWith("Shelf           " + QString(17, '_') + "1" + QString(18, '_') + "    "
                                    + QString(17, '_') + "2"));
    // A 16-character label, then four shelves of 40 characters each (36 for the label and 4 spaces
    // of gap).
    EXPECT_EQ(gains[0].size(), 16 + 4 * 40);
    EXPECT_TRUE(gains[1].startsWith("Card            1    2    3    4    5    6    7    8    1    2"));
    // Only card 2 of shelf 1 has gains set, so every other card shows 0, each in a 5-wide column.
    EXPECT_TRUE(gains[2].startsWith("Tx Gain (dB)    0    -6   0    "));
    EXPECT_TRUE(gains[3].startsWith("Rx Gain (dB)    0    12   0    "));
    EXPECT_EQ(gains[4], "");
    EXPECT_EQ(gains[5], "");
    // The eight shelves come in two blocks of four, separated by two blank lines, so the second
    // block starts with shelf 5.
    EXPECT_TRUE(gains[6].startsWith("Shelf           " + QString(17, '_') + "5"));
}

TEST(SystemConfigReportTest, UsersWithTheirGainsAndPpStatistics)
{
    Snapshot s = NothingRead();
    s.SetRead(Snapshot::UsersRead | Snapshot::PpStatisticsRead | Snapshot::UserGainsRead);
    TUserRecord analogue;
    analogue.Ppid = 12;
    analogue.Ipei = "00077 0000012";
    analogue.LocalNumber = "212";
    analogue.Name = "Lobby";
    analogue.LineType = 'A';
    analogue.Lid = 13;
    analogue.Card = 2;
    analogue.Shelf = 1;
    TUserRecord none;
    none.Ppid = 13;
    // A non-zero ErrorCode leaves this PPID out of the table entirely.
    none.ErrorCode = 1;
    TUserRecord sip;
    sip.Ppid = 14;
    sip.LineType = 'S';
    sip.PpPartNumber = "PN-8620";
    sip.PpPcs = "2A";
    s.Users = {analogue, none, sip};
    TUserGain gain;
    gain.TxGain = -3;
    gain.RxGain = 2;
    // UserGains and PpStatistics are matched to Users by position.
    s.UserGains = {gain, {}, {}};
    TPpStatisticRecord pp;
    pp.IncomingCalls = 1;
    pp.OutgoingCalls = 2;
    pp.HandoversCompleted = 3;
    pp.HandoversCancelled = 4;
    pp.DroppedIncoming = 5;
    pp.DroppedOutgoing = 6;
    s.PpStatistics = {pp, {}, {}};

    const QStringList users = Section(Lines(s),
                                      "---------------------------- User Data, User Gain and PP Statistic "
                                      "----------------------------------");
    // Three heading lines, then one row for each of the two users that have no error.
    ASSERT_EQ(users.size(), 3 + 2);
    EXPECT_EQ(users[0],
              QString(218, ' ') + "________________________Statistic - Number of...________________________");
    EXPECT_TRUE(
        users[2].startsWith(QString(179, ' ') + "| Number   |        |   Tx   |   Rx   | Incoming |"));
    // Port 13: connector D, pair 2.
    EXPECT_EQ(users[3],
              "12   | 00077 0000012 | 212               | Lobby                  | "
              "                    | "
              "                          | "
              "            | Analog       | D (bottom) | 2    | 2    | 1     | "
              "         |        | -3  dB | 2   dB | "
              "1        | 2        | 3         | 4         | 5          | 6          |");
    // PPID 13 has no user; a SIP user has no connector or pair.
    EXPECT_TRUE(users[4].startsWith("14   | "));
    EXPECT_TRUE(users[4].contains("| SIP          |           |      | 0    | 0     | PN-8620  | 2A     |"))
        << users[4].toStdString();

    // Without the PP statistics only the section line stays.
    s.ReadFlags &= ~std::uint32_t(Snapshot::PpStatisticsRead);
    // Without the PP statistics, even the column heading lines are dropped.
    EXPECT_TRUE(Section(Lines(s),
                        "---------------------------- User Data, User Gain and PP Statistic "
                        "----------------------------------")
                    .isEmpty());
}

TEST(SystemConfigReportTest, CompanyAndEmail)
{
    Snapshot s = NothingRead();
    s.SetRead(Snapshot::CompanyRead | Snapshot::EmailRead);
    // Company and email texts are indexed by their enums; any text left unset prints as empty
    // after its label.
    s.Company.Texts[std::size_t(CompanyText::Name)] = "Halvo Installations";
    s.Company.Texts[std::size_t(CompanyText::CompanyFax)] = "+45 33";
    s.Email.SmtpPort = 587;
    // Byte 0xE6 in a server text is written back as the same single byte in Content.
    s.Email.Texts[std::size_t(EmailText::Cc3Address)] = "c\xE6@example.com";
    const QStringList company
        = Section(Lines(s), "------------------------ Company Information -----------------------------");
    // The company section has eleven lines, and unset fields still print their labels.
    ASSERT_EQ(company.size(), 11);
    EXPECT_EQ(company[0], "Company Name             : Halvo Installations");
    EXPECT_EQ(company[10], "Company fax number       : +45 33");
    const QByteArray content = TSystemConfigReport(s, Build(), QLocale::c()).Content();
    // With the default interval, automatic sending reads Disabled.
    EXPECT_TRUE(content.contains("Automatic e-mail sending : Disabled\r\nSMTP Address             : \r\n"
                                 "SMTP port                : 587\r\n"));
    // Server texts keep their 8-bit characters.
    EXPECT_TRUE(content.contains("3. CC address            : c\xE6@example.com\r\n"));
    s.Email.Interval = 7;
    // Setting the interval to 7 turns the line into a day count.
    EXPECT_TRUE(Lines(s).contains("Automatic e-mail sending : Every 7 days"));
}

TEST(SystemConfigReportTest, ElapsedSeconds)
{
    const QDateTime start(QDate(2026, 12, 13), QTime(23, 30, 0));
    const struct
    {
        qint64 seconds;
        qint64 elapsed;
    } cases[] = {{3723, 3723}, {0, 0}, {-5, 0}, {86400 + 61, 86461}};
    for (const auto &c : cases) {
        Snapshot s;
        s.StartTime = start;
        s.EndTime = start.addSecs(c.seconds);
        EXPECT_EQ(s.ElapsedSeconds(), c.elapsed) << c.seconds;
    }
    // A snapshot with no times set also gives 0.
    EXPECT_EQ(Snapshot().ElapsedSeconds(), 0);
}

TEST(SystemConfigReportTest, SaveWritesTheContentAndAFailureSaysWhy)
{
    QTemporaryDir dir;
    const Snapshot s = NothingRead();
    const TSystemConfigReport report(s, Build(), QLocale::c());
    QString error;
    // Saving into a missing subdirectory fails and fills the error text.
    EXPECT_FALSE(report.Save(dir.filePath("missing/report.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
    const QString path = dir.filePath("report.txt");
    ASSERT_TRUE(report.Save(path, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The saved file holds exactly the bytes of Content, with no further conversion.
    EXPECT_EQ(file.readAll(), report.Content());
}

} // namespace
