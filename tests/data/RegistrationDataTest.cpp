/*
 * Checks TRegistrationData and TRegistrationModel. TRegistrationData is a table of user entries
 * for PPIDs 1 to 4095, plus a map of the analogue ports in use by shelf, card and port. SetEntry
 * stores an entry, drops its rank and marks an analogue user's port. ClearEntry and Clear both
 * reset entries, but of the two only Clear frees ports. Sort ranks stored entries by a key, and
 * RegisteredPpidsByRank lists registered users by rank with unranked ones last. TRegistrationModel
 * is the grid over the table: it shows those users in 19 columns, learns of changes through
 * EntryStored and sorts by a column's key in either direction.
 */
#include "data/RegistrationData.h"
#include "data/RegistrationModel.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

struct UserRow
{
    int ppid;
    const char *ipei;
    const char *number;
    const char *name;
    const char *standby;
    const char *presentation;
    const char *accessCode;
    char lineType;
    std::uint8_t shelf, card, lid;
    const char *partNumber;
    const char *pcs;
    std::int8_t tx, rx;
    const char *service;
    const char *pbx;
    const char *sipStatus;
};

// Builds a read, registered entry from a row: status 0, every user field marked as read, and a
// gain record under the same PPID.
TRegistrationEntry Entry(const UserRow &row)
{
    TRegistrationEntry entry;
    TUserRecord &u = entry.User;
    u.Ppid = std::uint16_t(row.ppid);
    u.ErrorCode = 0;
    u.FieldMask = UserField::UserReadFields;
    u.Ipei = row.ipei;
    u.LocalNumber = row.number;
    u.Name = row.name;
    u.StandbyText = row.standby;
    u.PresentationText = row.presentation;
    u.AccessCode = row.accessCode;
    u.LineType = row.lineType;
    u.Shelf = row.shelf;
    u.Card = row.card;
    u.Lid = row.lid;
    u.PpPartNumber = row.partNumber;
    u.PpPcs = row.pcs;
    u.ServiceStatus = row.service;
    u.PbxConnection = row.pbx;
    u.SipStatus = row.sipStatus;
    entry.Gain = {std::uint16_t(row.ppid), row.tx, row.rx};
    entry.SortPosition = 7; // SetEntry drops it
    return entry;
}

// Four users covering every cell type, ties and the cases of each key:
// a local number that is no number, names differing only in case, a line
// position that counts only for analogue users.
const UserRow Users[] = {
    {1, "00077 0000003", "12", "bob", "Zed", "x", "9", 'A', 2, 1, 5, "PN-2", "2B", -3, 4, "allow", "p2", ""},
    {2, "00077 0000001", "abc", "Alice", "ann", "Y", "10", 'D', 0, 0, 0, "PN-1", "2A", 0, -12, "disable", "",
     ""},
    {3, "00077 0000002", "3", "alice", "Bea", "z", "1", 'S', 1, 8, 9, "", "", 5, 0, "allow", "p1", "200"},
    {4, "00077 0000004", "-7", "Bob", "", "", "", 'A', 1, 8, 3, "PN-3", "1A", 0, 0, "allow", "", ""},
};

void Fill(TRegistrationData &table)
{
    for (const UserRow &row : Users)
        table.SetEntry(row.ppid, Entry(row));
}

} // namespace

TEST(RegistrationData, NewAndClearedEntriesHoldTheDefaults)
{
    TRegistrationData table;
    // The cleared state is status 1, an analogue line at shelf, card and port 1, zero gains under
    // the entry's own PPID, rank -1 and no registration; userPpid is the User PPID expected, which
    // is 0 in a new table.
    const auto expectCleared = [](const TRegistrationEntry &entry, int ppid, std::uint16_t userPpid) {
        SCOPED_TRACE(ppid);
        TRegistrationEntry expected;
        expected.User.Ppid = userPpid;
        expected.User.ErrorCode = 1;
        expected.User.LineType = 'A';
        expected.User.Lid = 1;
        expected.User.Card = 1;
        expected.User.Shelf = 1;
        expected.Gain = {std::uint16_t(ppid), 0, 0};
        EXPECT_TRUE(entry.User == expected.User);
        EXPECT_TRUE(entry.Gain == expected.Gain);
        EXPECT_EQ(entry.SortPosition, -1);
        EXPECT_FALSE(entry.IsRegistered());
    };
    for (int ppid : {1, 2, 2048, 4095})
        expectCleared(table.GetEntry(ppid), ppid, 0);
    // The default position 1, 1, 1 of the cleared entries marks no port.
    for (int shelf = 1; shelf <= 8; ++shelf)
        for (int card = 1; card <= 8; ++card)
            for (int port = 0; port <= 15; ++port)
                ASSERT_FALSE(table.IsLineInUse(shelf, card, port)) << shelf << card << port;

    // Clearing one entry keeps the PPID the server returned and the port it took.
    Fill(table);
    // Ranking all four first lets ClearEntry's effect on the other ranks show.
    table.Sort(TRegistrationData::KeyPpid);
    table.ClearEntry(1);
    expectCleared(table.GetEntry(1), 1, 1);
    EXPECT_TRUE(table.IsLineInUse(2, 1, 5));
    // Clearing entry 1 does not rerank the others, so entry 2 keeps position 1.
    EXPECT_EQ(table.GetEntry(2).SortPosition, 1);

    table.Clear();
    expectCleared(table.GetEntry(2), 2, 2);
    // Clear also keeps each entry's User PPID but, unlike ClearEntry, frees the ports.
    EXPECT_FALSE(table.IsLineInUse(2, 1, 5));
    EXPECT_TRUE(table.RegisteredPpids().empty());
}

TEST(RegistrationData, PpidsOutsideTheTableAreRefused)
{
    TRegistrationData table;
    // Each accessor throws outside 1 to 4095.
    for (int ppid : {0, -1, 4096, 65535}) {
        EXPECT_THROW(table.GetEntry(ppid), std::out_of_range) << ppid;
        EXPECT_THROW(table.SetEntry(ppid, Entry(Users[0])), std::out_of_range) << ppid;
        EXPECT_THROW(table.ClearEntry(ppid), std::out_of_range) << ppid;
    }
}

TEST(RegistrationData, OnlyAnalogueUsersOnAPortInRangeTakeIt)
{
    TRegistrationData table;
    UserRow analogue = Users[0];
    analogue.shelf = 2;
    analogue.card = 3;
    analogue.lid = 5;
    table.SetEntry(10, Entry(analogue));
    // Exactly shelf 2, card 3, port 5 is marked, not its neighbouring port.
    EXPECT_TRUE(table.IsLineInUse(2, 3, 5));
    EXPECT_FALSE(table.IsLineInUse(2, 3, 4));

    // A SIP user with the same bytes takes nothing.
    UserRow sip = analogue;
    sip.lineType = 'S';
    sip.lid = 6;
    table.SetEntry(11, Entry(sip));
    EXPECT_FALSE(table.IsLineInUse(2, 3, 6));

    // Another user over the analogue one leaves its port marked until Clear.
    table.SetEntry(10, Entry(Users[1]));
    EXPECT_TRUE(table.IsLineInUse(2, 3, 5));

    // Port, card and shelf bytes out of range, or a position the record does
    // not carry, mark nothing (and do not write outside the map).
    struct Case
    {
        std::uint8_t shelf, card, lid;
        std::uint32_t mask;
    };
    // Each case overwrites PPID 20: port 16, shelf 9 and 0, card 0 and 9, and an in-range position
    // under a mask that holds only the line type.
    const Case outOfRange[] = {
        {1, 1, 16, UserField::UserReadFields}, {9, 1, 0, UserField::UserReadFields},
        {0, 1, 0, UserField::UserReadFields},  {1, 0, 0, UserField::UserReadFields},
        {1, 9, 0, UserField::UserReadFields},  {1, 1, 2, UserField::Mask(UserField::LineType)},
    };
    for (const Case &c : outOfRange) {
        UserRow row = Users[0];
        row.shelf = c.shelf;
        row.card = c.card;
        row.lid = c.lid;
        TRegistrationEntry entry = Entry(row);
        entry.User.FieldMask = c.mask;
        table.SetEntry(20, entry);
    }
    int used = 0;
    for (int shelf = 1; shelf <= 8; ++shelf)
        for (int card = 1; card <= 8; ++card)
            for (int port = 0; port <= 15; ++port)
                used += table.IsLineInUse(shelf, card, port);
    // Of all 1024 positions, only 2, 3, 5 from the first analogue user is marked.
    EXPECT_EQ(used, 1);
    EXPECT_FALSE(table.IsLineInUse(0, 1, 0));
    EXPECT_FALSE(table.IsLineInUse(1, 1, 16));
    // Queries outside the map answer false instead of throwing.
    EXPECT_FALSE(table.IsLineInUse(9, 9, -1));
}

TEST(RegistrationData, SortsEachKeyInTheExchangeSortsOrder)
{
    struct Case
    {
        int key;
        std::vector<int> order;
    };
    // Hand-computed with the exchange sort over rows in PPID order; ties
    // (names, line types, gains, texts) end where the exchanges put them.
    const Case cases[] = {
        {TRegistrationData::KeyPpid, {1, 2, 3, 4}},
        {TRegistrationData::KeyIpei, {2, 3, 1, 4}},
        {TRegistrationData::KeyLocalNumber, {4, 2, 3, 1}}, // -7, "abc" as 0, 3, 12
        {TRegistrationData::KeyName, {3, 2, 1, 4}}, // case ignored: alice = Alice, bob = Bob
        {TRegistrationData::KeyStandbyText, {4, 2, 3, 1}},
        {TRegistrationData::KeyPresentationText, {4, 1, 2, 3}},
        {TRegistrationData::KeyAccessCode, {4, 3, 2, 1}}, // texts: "" < "1" < "10" < "9"
        {TRegistrationData::KeyLineType, {1, 4, 2, 3}},
        {TRegistrationData::KeyLocation, {2, 3, 4, 1}}, // the SIP user's port byte does not count
        {TRegistrationData::KeyPpPartNumber, {3, 2, 1, 4}},
        {TRegistrationData::KeyPpPcs, {3, 4, 2, 1}},
        {TRegistrationData::KeyTxGain, {1, 2, 4, 3}},
        {TRegistrationData::KeyRxGain, {2, 4, 3, 1}}, // signed; the tie 3, 4 swapped
        {TRegistrationData::KeyServiceStatus, {1, 4, 3, 2}},
        {TRegistrationData::KeyPbxConnection, {4, 2, 3, 1}},
        {TRegistrationData::KeySipStatus, {1, 2, 4, 3}},
    };
    TRegistrationData table;
    Fill(table);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        // For RxGain 4, -12, 0, 0 from PPID order: 1 exchanges with 4, then 4 with 2, giving 2, 4,
        // 3, 1 with the tied 4 ahead of 3.
        table.Sort(c.key);
        EXPECT_EQ(table.RegisteredPpidsByRank(), c.order);
        // Each entry's SortPosition is its 0-based rank.
        for (std::size_t rank = 0; rank < c.order.size(); ++rank)
            EXPECT_EQ(table.GetEntry(c.order[rank]).SortPosition, int(rank));
    }
}

TEST(RegistrationData, IpeiSortKeepsLetterCase)
{
    TRegistrationData table;
    const char *ipeis[] = {"b", "A", "a"};
    for (int ppid = 1; ppid <= 3; ++ppid) {
        UserRow row = Users[0];
        row.ipei = ipeis[ppid - 1];
        table.SetEntry(ppid, Entry(row));
    }
    table.Sort(TRegistrationData::KeyIpei);
    // The IPEI key compares bytes as they are, putting "A" before "a" before "b", while the name
    // key ignores case.
    EXPECT_EQ(table.RegisteredPpidsByRank(), (std::vector<int> {2, 3, 1}));
}

TEST(RegistrationData, SortRanksFilledEntriesOnlyAndRefusesUnknownKeys)
{
    TRegistrationData table;
    Fill(table);
    // Read, but no user on it: ranked (not status 1), never listed.
    TRegistrationEntry noUser;
    noUser.User.Ppid = 6;
    noUser.User.ErrorCode = 3;
    table.SetEntry(6, noUser);
    table.Sort(TRegistrationData::KeyPpid);
    // Entry 6 holds no user but has status 3, so it is ranked after the four users; entry 5 was
    // never stored and stays -1.
    EXPECT_EQ(table.GetEntry(6).SortPosition, 4);
    EXPECT_EQ(table.GetEntry(5).SortPosition, -1);
    EXPECT_EQ(table.RegisteredPpidsByRank(), (std::vector<int> {1, 2, 3, 4}));

    table.Sort(TRegistrationData::KeyLocalNumber);
    for (int key : {16, -1, 100}) {
        try {
            table.Sort(key);
            ADD_FAILURE() << "key " << key << " sorted";
        } catch (const std::out_of_range &error) {
            // The refusal can be caught as std::out_of_range and carries this message.
            EXPECT_STREQ(error.what(), "Sorting index not in range.");
        }
    }
    // The refused keys left the local-number ranking in place.
    EXPECT_EQ(table.RegisteredPpidsByRank(), (std::vector<int> {4, 2, 3, 1}));

    // A stored entry loses its rank and goes last.
    table.SetEntry(4, Entry(Users[3]));
    // SetEntry drops the rank, and RegisteredPpidsByRank then puts PPID 4 after every ranked user.
    EXPECT_EQ(table.GetEntry(4).SortPosition, -1);
    EXPECT_EQ(table.RegisteredPpidsByRank(), (std::vector<int> {2, 3, 1, 4}));
}

TEST(RegistrationModel, ShowsTheGridsColumnsPerLineType)
{
    TRegistrationData table;
    Fill(table);
    TRegistrationModel model(table);
    // Fatal mode stops the test on any breach of the item-model rules.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);

    ASSERT_EQ(model.columnCount(), 19);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "PPID");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Local Number (DN)");
    EXPECT_EQ(model.headerData(8, Qt::Horizontal).toString(), "Connector");
    EXPECT_EQ(model.headerData(18, Qt::Horizontal).toString(), "SIP Status");
    ASSERT_EQ(model.rowCount(), 4);

    const auto rowTexts = [&](int row) {
        QStringList texts;
        for (int column = 0; column < model.columnCount(); ++column)
            texts << model.index(row, column).data().toString();
        return texts;
    };
    // Port 5 on shelf 2, card 1 shows connector "B" and pair 2, and gains carry a " dB" suffix.
    EXPECT_EQ(rowTexts(0),
              (QStringList {"1", "00077 0000003", "12", "bob", "Zed", "x", "9", "Analog", "B", "2", "1", "2",
                            "PN-2", "2B", "-3 dB", "4 dB", "allow", "p2", ""}));
    // A DECT-to-DECT user leaves connector, pair, card and shelf blank.
    EXPECT_EQ(rowTexts(1),
              (QStringList {"2", "00077 0000001", "abc", "Alice", "ann", "Y", "10", "DECT to DECT", "", "",
                            "", "", "PN-1", "2A", "0 dB", "-12 dB", "disable", "", ""}));
    EXPECT_EQ(rowTexts(2).mid(7, 5), (QStringList {"SIP", "", "", "", ""}));
    // Port 3 shows connector "A (top)" and pair 4, while a SIP user shows blanks in those columns.
    EXPECT_EQ(rowTexts(3).mid(7, 5), (QStringList {"Analog", "A (top)", "4", "8", "1"}));

    // Raw values: numbers as numbers, nothing where the line type has no field.
    EXPECT_EQ(model.index(0, TRegistrationModel::ColRxGain).data(Qt::UserRole), QVariant(4));
    EXPECT_EQ(model.index(0, TRegistrationModel::ColPair).data(Qt::UserRole), QVariant(2));
    EXPECT_TRUE(model.index(2, TRegistrationModel::ColShelfNumber).data(Qt::UserRole).isNull());
}

TEST(RegistrationModel, AnUnknownLineTypeOrPortOutOfRangeShowsNoConnector)
{
    TRegistrationData table;
    UserRow odd = Users[0];
    odd.lineType = 'X';
    table.SetEntry(1, Entry(odd));
    UserRow farPort = Users[0];
    farPort.lid = 200;
    table.SetEntry(2, Entry(farPort));
    TRegistrationModel model(table);
    // An unknown line type shows as its letter and gets no connector.
    EXPECT_EQ(model.index(0, TRegistrationModel::ColLineType).data().toString(), "X");
    EXPECT_EQ(model.index(0, TRegistrationModel::ColConnector).data().toString(), "");
    // Port 200 is outside the map, so connector and pair are blank while the shelf still shows.
    EXPECT_EQ(model.index(1, TRegistrationModel::ColConnector).data().toString(), "");
    EXPECT_EQ(model.index(1, TRegistrationModel::ColPair).data().toString(), "");
    EXPECT_EQ(model.index(1, TRegistrationModel::ColShelfNumber).data().toString(), "2");
}

TEST(RegistrationModel, SortsByTheColumnsKeyBothWaysAndFollowsStoredEntries)
{
    TRegistrationData table;
    TRegistrationModel model(table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.rowCount(), 0);
    for (const UserRow &row : Users) {
        table.SetEntry(row.ppid, Entry(row));
        // The model picks up each stored user through EntryStored.
        model.EntryStored(row.ppid);
    }
    const auto ppids = [&] {
        std::vector<int> shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown.push_back(model.index(row, 0).data(Qt::UserRole).toInt());
        return shown;
    };
    EXPECT_EQ(ppids(), (std::vector<int> {1, 2, 3, 4}));

    struct Case
    {
        int column;
        bool ascending;
        std::vector<int> order;
    };
    const Case cases[] = {
        {TRegistrationModel::ColPair, true, {2, 3, 4, 1}}, // the location key
        {TRegistrationModel::ColShelfNumber, false, {1, 4, 3, 2}},
        {TRegistrationModel::ColPpPartNumber, true, {3, 2, 1, 4}},
        {TRegistrationModel::ColSipStatus, false, {3, 4, 2, 1}},
        {TRegistrationModel::ColRxGain, true, {2, 4, 3, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.column);
        // Descending lists the ascending ranking backwards: SIP status descending gives 3, 4, 2, 1
        // against the key's 1, 2, 4, 3.
        model.sort(c.column, c.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        EXPECT_EQ(ppids(), c.order);
        EXPECT_EQ(model.SortColumn(), c.column);
        EXPECT_EQ(model.IsAscending(), c.ascending);
    }
    // Column 19 is one past the last column and throws.
    EXPECT_THROW(model.SortByColumn(19, true), std::out_of_range);

    // A user read again without a registration leaves the grid; Refresh
    // returns to PPID order.
    TRegistrationEntry gone;
    gone.User.ErrorCode = 1;
    table.SetEntry(4, gone);
    model.EntryStored(4);
    // Status 1 takes PPID 4 off the grid, and the rest keep the rx-gain order.
    EXPECT_EQ(ppids(), (std::vector<int> {2, 3, 1}));
    model.Refresh();
    // Refresh rebuilds the rows in PPID order and resets the sort column to 0.
    EXPECT_EQ(ppids(), (std::vector<int> {1, 2, 3}));
    EXPECT_EQ(model.SortColumn(), 0);
}
