/*
 * Fills a registration table with one analogue user and one SIP user, wraps it in the registration
 * model and checks the three user listings built from that model. The CSV listing quotes fields by
 * the usual rules and ends lines with CR LF. The JSON listing gives raw values, uses nulls where a
 * user has no line position and has no password key. The text listing aligns each column under its
 * header. The model's sort order decides the order of users in the JSON listing.
 */
#include "cli/UserListing.h"
#include "data/RegistrationData.h"
#include "data/RegistrationModel.h"

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Two users: an analogue one whose texts need CSV quoting, and a SIP one
// without line numbers.
void Fill(TRegistrationData &table)
{
    TRegistrationEntry analogue;
    analogue.User.FieldMask = UserField::UserReadFields;
    analogue.User.Ipei = "00077 0000003";
    analogue.User.LocalNumber = "203";
    // The comma and the quotes mean this name needs CSV quoting, with each inner quote doubled.
    analogue.User.Name = "Lobby, \"east\"";
    analogue.User.LineType = 'A';
    analogue.User.Shelf = 2;
    analogue.User.Card = 3;
    // With shelf 2 and card 3, the test expects this lid to be listed as connector D (bottom),
    // pair 2.
    analogue.User.Lid = 13;
    analogue.User.ServiceStatus = "allow";
    // Of the three gain values, the listings show the second as Tx gain (-3 dB) and the third as
    // Rx gain (2 dB).
    analogue.Gain = {3, -3, 2};
    table.SetEntry(3, analogue);

    TRegistrationEntry sip;
    sip.User.Ipei = "00077 0000005";
    sip.User.LocalNumber = "205";
    sip.User.Name = "SIP desk";
    sip.User.LineType = 'S';
    sip.User.SipStatus = "200";
    table.SetEntry(5, sip);
}

TEST(UserListing, CsvQuotesWhatNeedsItAndKeepsTheGridsTexts)
{
    TRegistrationData table;
    Fill(table);
    TRegistrationModel model(table);
    const QStringList lines = TUserListing::Csv(model).split("\r\n");
    ASSERT_EQ(lines.size(), 4); // header, two users, the empty rest after the last line end
    EXPECT_EQ(lines[0],
              "PPID,IPEI,Local Number (DN),Name,Standby Text,Presentation Text,Access Code,Line "
              "Type,Connector,Pair,Card Number,Shelf Number,PP Part Number,PP PCS,Tx Gain,Rx "
              "Gain,Service Status,PBX Connection,SIP Status");
    EXPECT_EQ(lines[1],
              "3,00077 0000003,203,\"Lobby, \"\"east\"\"\",,,,Analog,D (bottom),2,3,2,,,-3 dB,2 dB,allow,,");
    // The SIP user has no connector, pair, card or shelf, yet its gains print as 0 dB rather than
    // as empty cells.
    EXPECT_EQ(lines[2], "5,00077 0000005,205,SIP desk,,,,SIP,,,,,,,0 dB,0 dB,,,200");
    EXPECT_EQ(lines[3], "");

    const struct
    {
        const char *text;
        const char *field;
    } fields[] = {{"plain", "plain"},
                  {"a,b", "\"a,b\""},
                  {"say \"hi\"", "\"say \"\"hi\"\"\""},
                  {"two\nlines", "\"two\nlines\""},
                  {"", ""}};
    // CsvField quotes only a text holding a comma, a quote or a line break, and doubles each inner
    // quote. An empty text stays empty rather than becoming two quotes.
    for (const auto &f : fields)
        EXPECT_EQ(TUserListing::CsvField(f.text), f.field) << f.text;
}

TEST(UserListing, JsonHoldsRawValuesAndNullsForMissingLineFields)
{
    TRegistrationData table;
    Fill(table);
    TRegistrationModel model(table);
    // Sorting by PPID in descending order puts PPID 5 before PPID 3, which is why the SIP user is
    // element 0.
    model.SortByColumn(TRegistrationModel::ColPpid, false);
    const QJsonArray users = TUserListing::Json(model);
    ASSERT_EQ(users.size(), 2);
    const QJsonObject sip = users[0].toObject();
    const QJsonObject analogue = users[1].toObject();
    EXPECT_EQ(sip["ppid"].toInt(), 5);
    EXPECT_EQ(sip["lineType"].toString(), "SIP");
    // Line fields the SIP user lacks are JSON null, where the CSV listing leaves them as empty
    // cells.
    EXPECT_TRUE(sip["shelfNumber"].isNull());
    EXPECT_TRUE(sip["connector"].isNull());
    EXPECT_EQ(sip["sipStatus"].toString(), "200");
    EXPECT_EQ(analogue["name"].toString(), "Lobby, \"east\"");
    EXPECT_EQ(analogue["connector"].toString(), "D (bottom)");
    EXPECT_EQ(analogue["pair"].toInt(), 2);
    EXPECT_EQ(analogue["txGain"].toInt(), -3);
    EXPECT_EQ(analogue["rxGain"].toInt(), 2);
    // The 19 keys match the 19 CSV columns, one key per header.
    EXPECT_EQ(analogue.size(), 19);
    // The password is never listed.
    for (const QString &key : analogue.keys())
        EXPECT_FALSE(key.contains("assword", Qt::CaseInsensitive)) << qPrintable(key);
}

TEST(UserListing, TextAlignsColumnsUnderTheirHeaders)
{
    TRegistrationData table;
    Fill(table);
    TRegistrationModel model(table);
    // Skipping empty parts drops the piece after the last newline, leaving the header and two
    // rows.
    const QStringList lines = TUserListing::Text(model).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    const qsizetype nameColumn = lines[0].indexOf("Name");
    EXPECT_EQ(lines[1].indexOf("Lobby"), nameColumn);
    EXPECT_EQ(lines[2].indexOf("SIP desk"), nameColumn);
    const qsizetype sipColumn = lines[0].indexOf("SIP Status");
    EXPECT_EQ(lines[2].indexOf("200"), sipColumn);
    // No row carries trailing padding, even when its last cells are empty.
    EXPECT_FALSE(lines[1].endsWith(' '));
}

} // namespace
