/*
 * Exercises TConnectionConfig's parsing and formatting of one-line connection records, loading and
 * saving of the connection file, list operations, unique naming and ConnectionsEqual. Small
 * helpers write and read a temporary file and build modem and telnet records with fixed field
 * values, so expected lines can be spelled out exactly. Several tests check round trips: a
 * formatted line parsed again, or a saved list loaded again, must give back the same records, even
 * when a name contains another item's key. Loading replaces the list only when the file opens.
 * Saving must either write the whole sorted, de-duplicated list with CRLF endings or leave the old
 * file as it was.
 */
#include "settings/ConnectionConfig.h"

#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Always writes to connections.cc inside the given folder. A failed open is only recorded as a
// non-fatal failure, so the path is still returned and the test goes on.
QString WriteFile(const QTemporaryDir &dir, const QByteArray &content)
{
    const QString path = dir.filePath("connections.cc");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return path;
}

QByteArray ReadFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Gives every modem field a known, non-empty value, so the expected formatted line can show each
// modem key with its value.
TConnectionData Modem(const QString &name)
{
    TConnectionData c;
    c.Name = name;
    c.ConnectionType = ConnectionType::Modem;
    c.ComPort = 3;
    c.PbxPrefix = "0";
    c.PhoneNumber = "555";
    c.Extension = "27";
    c.WaitPause = ",";
    c.PulseDialing = true;
    return c;
}

TConnectionData Telnet(const QString &name, const QString &address, std::uint16_t port)
{
    TConnectionData c;
    c.Name = name;
    c.ConnectionType = ConnectionType::Telnet;
    c.IpAddress = address;
    c.TcpPort = port;
    return c;
}

// One table row: the input line, then the name, type and ports expected after parsing. comPort is
// checked only for null modem cable rows, and tcpPort only for telnet rows.
struct ParseCase
{
    const char *line;
    const char *name;
    ConnectionType type;
    int comPort;
    int tcpPort;
};

TEST(ConnectionConfigTest, ParsesLinesByTheFirstItemOfEachKey)
{
    // The expected values show these rules. COM is 1 when it is absent, not a number, or 300. PORT
    // is 10000 when it is absent or 70000. Keys and type words ignore case, the name is trimmed,
    // items may come in any order, and the last item may lack its semicolon.
    const ParseCase cases[] = {
        {"NAME=A; CT=null modem cable;", "A", ConnectionType::NullModemCable, 1, 0},
        {"NAME=A; CT=NULL MODEM CABLE; COM=x;", "A", ConnectionType::NullModemCable, 1, 0},
        {"NAME=A; CT=NULL MODEM CABLE; COM=7; ", "A", ConnectionType::NullModemCable, 7, 0},
        {"NAME=A; CT=NULL MODEM CABLE; COM=300;", "A", ConnectionType::NullModemCable, 1, 0},
        {"name=  Lower ; ct=Telnet; ip=10.1.1.1; port=23", "Lower", ConnectionType::Telnet, 0, 23},
        {"NAME=B; CT=TELNET; IP=10.1.1.1;", "B", ConnectionType::Telnet, 0, 10000},
        {"NAME=B; CT=TELNET; IP=10.1.1.1; PORT=70000;", "B", ConnectionType::Telnet, 0, 10000},
        // A key counts only where an item starts: COM= inside the name is name.
        {"NAME=MyCOM=5; CT=NULL MODEM CABLE; COM=2;", "MyCOM=5", ConnectionType::NullModemCable, 2, 0},
        {"CT=TELNET; PORT=23; IP=10.1.1.1; NAME=Last", "Last", ConnectionType::Telnet, 0, 23},
        {"NAME=Off; CT=OFFLINE; ", "Off", ConnectionType::Offline, 0, 0},
    };
    for (const ParseCase &c : cases) {
        SCOPED_TRACE(c.line);
        const TConnectionData record = TConnectionConfig::ParseConnectionLine(c.line);
        EXPECT_EQ(record.Name, c.name);
        EXPECT_EQ(record.ConnectionType, c.type);
        if (c.type == ConnectionType::NullModemCable) {
            EXPECT_EQ(record.ComPort, c.comPort);
        }
        if (c.type == ConnectionType::Telnet) {
            EXPECT_EQ(record.IpAddress, "10.1.1.1");
            EXPECT_EQ(record.TcpPort, c.tcpPort);
        }
    }
    // An unknown type, a line with no CT item and an empty line must all throw
    // EConnectionConfigError with the text Unknown Connection. Reaching ADD_FAILURE means nothing
    // was thrown.
    for (const char *bad : {"NAME=A; CT=SERIAL;", "NAME=A;", ""}) {
        try {
            TConnectionConfig::ParseConnectionLine(bad);
            ADD_FAILURE() << bad;
        } catch (const EConnectionConfigError &e) {
            EXPECT_STREQ(e.what(), "Unknown Connection");
        }
    }
}

TEST(ConnectionConfigTest, ModemFieldsAndLimits)
{
    // PHONE_NUMBER is given 34 digits and is expected back as its first 30. The lower-case true is
    // still read as set.
    const TConnectionData m = TConnectionConfig::ParseConnectionLine(
        "NAME=Dial; CT=MODEM; COM=4; PBX_PREFIX=0; PHONE_NUMBER=0123456789012345678901234567890123; "
        "EXTENSION=27; WAIT_PAUSE=,,; PULSE_DIALING=true; ");
    EXPECT_EQ(m.ComPort, 4);
    EXPECT_EQ(m.PbxPrefix, "0");
    EXPECT_EQ(m.PhoneNumber, "012345678901234567890123456789");
    EXPECT_EQ(m.Extension, "27");
    EXPECT_EQ(m.WaitPause, ",,");
    EXPECT_TRUE(m.PulseDialing);

    // A 70-character name is expected back cut to 60 characters.
    const QString longName(70, QLatin1Char('n'));
    EXPECT_EQ(TConnectionConfig::ParseConnectionLine("NAME=" + longName + "; CT=OFFLINE;").Name.size(), 60);

    // A cut that ends in a space leaves no space behind: the line reads back as itself.
    const QString ip = QString(49, QLatin1Char('h')) + "null modem cable";
    // The value is 65 characters: 49 h's plus the 16 of "null modem cable". The expected result is
    // 59 characters, 49 h's plus "null modem", without the space that followed.
    const TConnectionData cut
        = TConnectionConfig::ParseConnectionLine("NAME=Office; CT=TELNET; IP=" + ip + "; ");
    EXPECT_EQ(cut.IpAddress, QString(49, QLatin1Char('h')) + "null modem");
    // Reformatting the reparsed line must match, which holds only if parsing an already cut value
    // changes nothing further.
    const QString line = TConnectionConfig::FormatConnectionLine(cut);
    EXPECT_EQ(TConnectionConfig::FormatConnectionLine(TConnectionConfig::ParseConnectionLine(line)), line);
}

TEST(ConnectionConfigTest, FormatsEachTypeExactly)
{
    // A default record formats as a null modem cable, and the name " Lab " is written trimmed.
    // Every item, the last included, ends with "; ".
    TConnectionData cable;
    cable.Name = " Lab ";
    cable.ComPort = 12;
    EXPECT_EQ(TConnectionConfig::FormatConnectionLine(cable), "NAME=Lab; CT=NULL MODEM CABLE; COM=12; ");
    // Modem lines write every modem field in a fixed order, with the flag in upper case as TRUE.
    EXPECT_EQ(TConnectionConfig::FormatConnectionLine(Modem("Dial")),
              "NAME=Dial; CT=MODEM; COM=3; PBX_PREFIX=0; PHONE_NUMBER=555; EXTENSION=27; WAIT_PAUSE=,; "
              "PULSE_DIALING=TRUE; ");
    EXPECT_EQ(TConnectionConfig::FormatConnectionLine(Telnet("Office", "192.168.0.1", 10000)),
              "NAME=Office; CT=TELNET; IP=192.168.0.1; PORT=10000; ");
    TConnectionData offline;
    offline.Name = "Away";
    offline.ConnectionType = ConnectionType::Offline;
    EXPECT_EQ(TConnectionConfig::FormatConnectionLine(offline), "NAME=Away; CT=OFFLINE; ");
}

TEST(ConnectionConfigTest, LoadSkipsCommentsAndUnusableLinesAndSorts)
{
    QTemporaryDir dir;
    // The file contains a comment after leading blanks, an empty line, an unknown type, blanks
    // around a record, and both CRLF and LF endings. Only the three usable records must load.
    const QString path = WriteFile(dir,
                                   "  ; a comment\r\n"
                                   "\r\n"
                                   "NAME=zeta; CT=TELNET; IP=h; PORT=1; \r\n"
                                   "NAME=A; CT=SERIAL;\r\n"
                                   "   NAME=Beta; CT=OFFLINE;   \r\n"
                                   "NAME=alpha; CT=null modem cable;\n");
    TConnectionConfig config;
    // This record must be gone after loading, because a successful load replaces the list.
    config.AddConnection(Modem("old"));
    ASSERT_TRUE(config.LoadConnections(path));
    ASSERT_EQ(config.ConnectionCount(), 3);
    // Sorting ignores case: alpha, Beta, zeta.
    EXPECT_EQ(config.GetConnection(0).Name, "alpha");
    EXPECT_EQ(config.GetConnection(1).Name, "Beta");
    EXPECT_EQ(config.GetConnection(2).Name, "zeta");
    EXPECT_EQ(config.GetConnection(2).TcpPort, 1);
}

TEST(ConnectionConfigTest, UnreadableFileKeepsTheList)
{
    QTemporaryDir dir;
    TConnectionConfig config;
    config.AddConnection(Modem("kept"));
    // A missing file and a folder path both make LoadConnections return false, and the earlier
    // record stays.
    EXPECT_FALSE(config.LoadConnections(dir.filePath("missing.cc")));
    EXPECT_FALSE(config.LoadConnections(dir.path()));
    ASSERT_EQ(config.ConnectionCount(), 1);
    EXPECT_EQ(config.GetConnection(0).Name, "kept");
}

TEST(ConnectionConfigTest, SaveWritesSortedLinesWithCrLfAndDropsCaseDuplicates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("out.cc");
    TConnectionConfig config;
    // office and Office differ only in the case of the name. The file keeps only office, the one
    // added first, and Lab sorts before it.
    config.AddConnection(Telnet("office", "h", 1));
    config.AddConnection(Telnet("Lab", "h", 2));
    config.AddConnection(Telnet("Office", "h", 1));
    ASSERT_TRUE(config.SaveConnections(path));
    EXPECT_EQ(ReadFile(path),
              "NAME=Lab; CT=TELNET; IP=h; PORT=2; \r\n"
              "NAME=office; CT=TELNET; IP=h; PORT=1; \r\n");

    TConnectionConfig reread;
    ASSERT_TRUE(reread.LoadConnections(path));
    ASSERT_EQ(reread.ConnectionCount(), 2);
    // This holds only if saving leaves config's own order as added. Index 1 there is Lab, which is
    // the first record of the sorted file.
    EXPECT_TRUE(ConnectionsEqual(reread.GetConnection(0), config.GetConnection(1)));
}

TEST(ConnectionConfigTest, FailedSaveLeavesThePreviousFileIntact)
{
    QTemporaryDir dir;
    const QByteArray previous = "NAME=Safe; CT=OFFLINE; \r\n";
    const QString path = WriteFile(dir, previous);

    TConnectionConfig config;
    // Fifty modem lines take far more than 512 bytes, so the save cannot finish.
    for (int i = 0; i < 50; ++i)
        config.AddConnection(Modem(QString("Modem %1").arg(i)));

    bool saved_ok = true;
    {
        // The limit is held only for the save inside this block. Its scope ends before the file is
        // read back.
        const FileSizeLimit limit(512);
        ASSERT_TRUE(limit.isActive());
        saved_ok = config.SaveConnections(path);
    }

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadFile(path), previous);
    // Only the original file remains in the folder, so no partly written file is left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList {"connections.cc"});
    // A missing folder also makes the save return false.
    EXPECT_FALSE(config.SaveConnections(dir.filePath("no-such-folder/out.cc")));
}

TEST(ConnectionConfigTest, ListOperations)
{
    TConnectionConfig config;
    config.AddConnection(Modem("One"));
    config.AddConnection(Modem("Two"));
    // Lookup trims the name but matches case exactly, so "two" is not found and throws.
    EXPECT_EQ(config.IndexOfName("  Two "), 1);
    EXPECT_THROW(config.IndexOfName("two"), EConnectionConfigError);
    try {
        // Index 2 is past the end of a two-item list.
        config.GetConnection(2);
        FAIL();
    } catch (const EConnectionConfigError &e) {
        EXPECT_STREQ(e.what(), "Number outside of Array");
    }
    // An index past the end is ignored without an exception. Only the following deletion changes
    // the count.
    config.DeleteConnection(5);
    config.DeleteConnection(0);
    ASSERT_EQ(config.ConnectionCount(), 1);
    EXPECT_EQ(config.GetConnection(0).Name, "Two");
}

TEST(ConnectionConfigTest, SortKeepsRecordsWhoseNameHoldsAKey)
{
    TConnectionConfig config;
    // b and B differ only in case, so sorting drops the later B. ACT=X is kept and sorts first,
    // even though its name contains CT=.
    config.AddConnection(Telnet("b", "h", 1));
    config.AddConnection(Telnet("ACT=X", "h", 1));
    config.AddConnection(Telnet("B", "h", 1));
    config.SortConnections();
    ASSERT_EQ(config.ConnectionCount(), 2);
    EXPECT_EQ(config.GetConnection(0).Name, "ACT=X");
    EXPECT_EQ(config.GetConnection(1).Name, "b");
}

TEST(ConnectionConfigTest, NamesHoldingKeysSurviveSaveAndLoad)
{
    // Each name holds another item's key: read by substring, the saved line
    // came back as another type, port or address.
    TConnectionData serial;
    serial.Name = "Desk COM=9";
    serial.ConnectionType = ConnectionType::NullModemCable;
    serial.ComPort = 4;
    TConnectionData offline;
    offline.Name = "Lab CT=TELNET";
    offline.ConnectionType = ConnectionType::Offline;
    // The names carry CT=, IP=, PORT=, PHONE_NUMBER=, NAME= and COM= inside them, on telnet,
    // modem, null modem cable and offline records.
    const TConnectionData records[] = {Telnet("Lab CT=MODEM", "h", 1), Telnet("aIP=x PORT=5", "10.0.0.1", 23),
                                       Modem("PHONE_NUMBER=1 NAME=z"), serial, offline};
    QTemporaryDir dir;
    const QString path = dir.filePath("out.cc");
    TConnectionConfig config;
    for (const TConnectionData &record : records)
        config.AddConnection(record);
    ASSERT_TRUE(config.SaveConnections(path));

    TConnectionConfig reread;
    ASSERT_TRUE(reread.LoadConnections(path));
    ASSERT_EQ(reread.ConnectionCount(), int(std::size(records)));
    for (const TConnectionData &record : records) {
        SCOPED_TRACE(record.Name.toStdString());
        // Each record is found by its exact name and then compared in full. A field read from a
        // key inside a name would fail either the lookup or the comparison.
        EXPECT_TRUE(ConnectionsEqual(reread.GetConnection(reread.IndexOfName(record.Name)), record));
    }
}

TEST(ConnectionConfigTest, UniqueNames)
{
    TConnectionConfig config;
    // With no records, the name is only trimmed.
    EXPECT_EQ(config.UniqueName(" Office "), "Office");
    config.AddConnection(Modem("Office"));
    config.AddConnection(Modem("Office (Duplicate Name #1)"));
    // Office and the #1 name are both taken, so the number goes on to 2.
    EXPECT_EQ(config.UniqueName("Office"), "Office (Duplicate Name #2)");

    // A long name is shortened so the number still tells the names apart.
    const QString longName(60, QLatin1Char('x'));
    config.AddConnection(Modem(longName));
    // The 60 x's plus the 20 characters of " (Duplicate Name #1)" would make 80. The result is
    // expected at 60 characters, which leaves 40 x's before the suffix.
    const QString first = config.UniqueName(longName);
    EXPECT_EQ(first.size(), 60);
    EXPECT_TRUE(first.endsWith(" (Duplicate Name #1)"));
    config.AddConnection(Modem(first));
    // The shortened #1 name is now taken, so the next candidate is #2.
    EXPECT_TRUE(config.UniqueName(longName).endsWith(" (Duplicate Name #2)"));
}

TEST(ConnectionConfigTest, ConnectionsEqualComparesWhatTheTypeUses)
{
    TConnectionData a = Telnet("T", "Host", 1);
    TConnectionData b = a;
    EXPECT_TRUE(ConnectionsEqual(a, b));
    // The IP address is compared case-sensitively: Host and host differ.
    b.IpAddress = "host";
    EXPECT_FALSE(ConnectionsEqual(a, b));
    b = a;
    b.TcpPort = 2;
    EXPECT_FALSE(ConnectionsEqual(a, b));

    // A modem connection is reached through its port and its number.
    TConnectionData m1 = Modem("M"), m2 = Modem("M");
    // A field that modems do not use is ignored, while COM port, phone number and the exact name
    // all count.
    m2.IpAddress = "unused";
    EXPECT_TRUE(ConnectionsEqual(m1, m2));
    m2.ComPort = 9;
    EXPECT_FALSE(ConnectionsEqual(m1, m2));
    m2 = m1;
    m2.PhoneNumber = "1";
    EXPECT_FALSE(ConnectionsEqual(m1, m2));
    m2 = m1;
    m2.Name = "m";
    EXPECT_FALSE(ConnectionsEqual(m1, m2));

    // Two default records are null modem cables, where the COM port counts. Once both are Offline,
    // the differing port no longer matters.
    TConnectionData c1, c2;
    c2.ComPort = 2;
    EXPECT_FALSE(ConnectionsEqual(c1, c2));
    c2.ConnectionType = ConnectionType::Offline;
    c1.ConnectionType = ConnectionType::Offline;
    EXPECT_TRUE(ConnectionsEqual(c1, c2));
}

} // namespace
