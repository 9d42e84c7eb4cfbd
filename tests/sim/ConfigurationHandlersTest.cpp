// The simulator's IWU card, installation info and SIP settings handlers
// against hand-written byte vectors.
#include "EventLoopTest.h"
#include "InstallationInfoHandlers.h"
#include "InstallationModel.h"
#include "IwuCardHandlers.h"
#include "SimServer.h"
#include "SipSettingsHandlers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds an NDU as the handlers see it: event byte, sub-event byte, then the data length as a
// 16-bit little-endian value, then the data. For example, 61 bytes of data give the length bytes
// 3d 00. A size above 65535 would lose its high bits.
QByteArray Ndu(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data = {})
{
    QByteArray ndu;
    ndu.append(char(event))
        .append(char(subEvent))
        .append(char(data.size() & 0xFF))
        .append(char(data.size() >> 8));
    return ndu + data;
}

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Appends a 0 byte after each text, so an empty text still takes one byte; for example, {"mx",
// "u"} gives 5 bytes.
QByteArray Texts(std::initializer_list<const char *> texts)
{
    QByteArray bytes;
    for (const char *text : texts)
        bytes.append(text).append('\0');
    return bytes;
}

// The default record of shelf 1, card 2 (an IWU card).
// Shelf, card, carried byte, then the 29 little-endian fields: DTMF level
// offset -3 (fdff), gain Tx -2 (feff) and gain Rx 3 among them.
// clang-format off
const char *const DefaultAbRecord = "010201"
    "1e00" "1400" "0200" "0100" "f401" "2c01" "b400" "4600" "4600" "fdff"
    "6400" "8813" "b80b" "0000" "0400" "feff" "0300" "0100" "0100" "0300"
    "9001" "c201" "f401" "f401" "9001" "c201" "e803" "0000" "3200";
// clang-format on

class ConfigurationHandlersTest : public EventLoopTest
{
protected:
    // Two shelves are fitted, so shelf 3 and beyond hold no card. All three handler sets register
    // on one server, and every NDU it emits is collected in sent.
    ConfigurationHandlersTest()
    {
        model.shelfCount = 2;
        iwu.registerOn(server);
        info.registerOn(server);
        sip.registerOn(server);
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    // Returns only what the server emitted before receiveNdu returned. An empty list means no
    // answer was sent, or that the answer is held for later delivery through the event loop.
    QList<QByteArray> exchange(const QByteArray &request)
    {
        sent.clear();
        server.receiveNdu(request);
        return sent;
    }

    // Gives a marker text instead of an NDU when there are zero or several answers, so the
    // EXPECT_EQ comparing it shows the mismatch.
    QByteArray one(const QByteArray &request)
    {
        const auto answers = exchange(request);
        return answers.size() == 1 ? answers.front() : QByteArray("not one answer");
    }

    InstallationModel model;
    SimServer server;
    IwuCardHandlers iwu {server, model};
    InstallationInfoHandlers info {server, model};
    SipSettingsHandlers sip {server, model};
    QList<QByteArray> sent;
};

} // namespace

TEST_F(ConfigurationHandlersTest, AbSettingsOfEveryPosition)
{
    // A read (0x20) names shelf then card, and its confirm (0x22) carries the 61-byte record: 3
    // position bytes plus 29 two-byte fields. Positions without an IWU card get 61 zero bytes
    // instead.
    EXPECT_EQ(one(Ndu(0x35, 0x20, Hex("0102"))), Ndu(0x35, 0x22, Hex(DefaultAbRecord)));
    // Shelf 1 card 1 holds the CPU, card 8 nothing, shelf 3 is not fitted.
    for (const char *position : {"0101", "0108", "0302", "0000"})
        EXPECT_EQ(one(Ndu(0x35, 0x20, Hex(position))), Ndu(0x35, 0x22, QByteArray(61, '\0'))) << position;
    // A one-byte position, with no card byte, gets no answer at all rather than a zero record.
    EXPECT_TRUE(exchange(Ndu(0x35, 0x20, Hex("01"))).isEmpty());
}

TEST_F(ConfigurationHandlersTest, AbSettingsWriteKeepsTheServersHead)
{
    QByteArray written = Hex(DefaultAbRecord);
    // Byte 2 is the carried byte. The tool's 0xFF is replaced by the server's own 0x01, both in
    // the confirm and in later reads.
    written[2] = char(0xFF);
    // Gain Tx is field 15, at offset 3 + 15 * 2 = 33, low byte first, so F4 FF is -12.
    written[33] = char(0xF4); // gain Tx -12
    written[34] = char(0xFF);
    QByteArray expected = written;
    expected[2] = 0x01;
    // The write (0x21) is confirmed with the read's sub-event 0x22 and echoes the record as
    // stored.
    EXPECT_EQ(one(Ndu(0x35, 0x21, written)), Ndu(0x35, 0x22, expected));
    EXPECT_EQ(one(Ndu(0x35, 0x20, Hex("0102"))), Ndu(0x35, 0x22, expected));
    // Shelf 2 card 2 is another card.
    EXPECT_EQ(one(Ndu(0x35, 0x20, Hex("0202"))).mid(4 + 33, 2), Hex("feff"));

    // A position without a card stores nothing; a record of another length is ignored.
    QByteArray absent = written;
    // Card 1 holds the CPU, so this write is answered with the all-zero record and stores nothing.
    absent[1] = 1;
    EXPECT_EQ(one(Ndu(0x35, 0x21, absent)), Ndu(0x35, 0x22, QByteArray(61, '\0')));
    // 60 bytes is one short of the record, so the request is dropped without any answer.
    EXPECT_TRUE(exchange(Ndu(0x35, 0x21, written.left(60))).isEmpty());

    // Back to the defaults, all cards, without an answer.
    EXPECT_TRUE(exchange(Ndu(0x35, 0x23, Hex("0000ff00"))).isEmpty());
    // The reset put shelf 1 card 2, written above, back to the default record.
    EXPECT_EQ(one(Ndu(0x35, 0x20, Hex("0102"))), Ndu(0x35, 0x22, Hex(DefaultAbRecord)));
}

TEST_F(ConfigurationHandlersTest, CompanyAndEmailSettings)
{
    // The company info is 11 texts. A read (0x20) returns them under 0x22, each followed by a 0
    // byte, empty ones included.
    model.company = {"Acme", "", "", "", "", "", "", "", "", "", "fax"};
    EXPECT_EQ(one(Ndu(0x34, 0x20)),
              Ndu(0x34, 0x22, Texts({"Acme", "", "", "", "", "", "", "", "", "", "fax"})));

    const QByteArray company = Texts({"B", "", "", "", "", "", "", "", "", "", ""});
    // Company writes get no answer, so their effect is checked through the model.
    EXPECT_TRUE(exchange(Ndu(0x34, 0x21, company)).isEmpty());
    EXPECT_EQ(model.company[0], "B");
    // Too long, too few texts: nothing changes.
    EXPECT_TRUE(exchange(Ndu(0x34, 0x21, QByteArray(51, 'x') + QByteArray(11, '\0'))).isEmpty());
    EXPECT_TRUE(exchange(Ndu(0x34, 0x21, QByteArray(10, '\0'))).isEmpty());
    EXPECT_EQ(model.company[0], "B");

    // The email write (0x24) carries three bytes before its seven texts. The read (0x23) answers
    // under 0x25 with exactly the bytes written.
    EXPECT_TRUE(
        exchange(Ndu(0x34, 0x24, Hex("074b02") + Texts({"mx", "u", "", "", "", "", "c3"}))).isEmpty());
    EXPECT_EQ(one(Ndu(0x34, 0x23)),
              Ndu(0x34, 0x25, Hex("074b02") + Texts({"mx", "u", "", "", "", "", "c3"})));
    EXPECT_TRUE(exchange(Ndu(0x34, 0x24, Hex("1f1900") + QByteArray(7, '\0'))).isEmpty());
    // The interval still holds 7 from the accepted write above, so this write was refused whole.
    EXPECT_EQ(model.emailInterval, 7);

    // The SMTP password is kept and never sent.
    EXPECT_TRUE(exchange(Ndu(0x34, 0x26, Texts({"hunter2"}))).isEmpty());
    // The password has its own write (0x26) and no read. Both the company and the email reads are
    // searched so the stored password never appears in them.
    EXPECT_EQ(model.smtpPassword, "hunter2");
    for (const QByteArray &answer : exchange(Ndu(0x34, 0x23)) + exchange(Ndu(0x34, 0x20)))
        EXPECT_FALSE(answer.contains("hunter2"));
}

TEST_F(ConfigurationHandlersTest, SipKeyStore)
{
    // A read (0x22) answers 0x23 with a status byte, the key and its value; 96 is the model's
    // default for sip.tos.
    EXPECT_EQ(one(Ndu(0x37, 0x22, Texts({"sip.tos"}))),
              Ndu(0x37, 0x23, Hex("00") + Texts({"sip.tos", "96"})));
    // A write (0x20) answers 0x21 with status 0, and the next read returns the new value.
    EXPECT_EQ(one(Ndu(0x37, 0x20, Texts({"sip.tos", "46"}))), Ndu(0x37, 0x21, Hex("00")));
    EXPECT_EQ(one(Ndu(0x37, 0x22, Texts({"sip.tos"}))),
              Ndu(0x37, 0x23, Hex("00") + Texts({"sip.tos", "46"})));

    // Keys are exact: unknown ones are answered with status 1 and no value.
    EXPECT_EQ(one(Ndu(0x37, 0x22, Texts({"SIP.TOS"}))), Ndu(0x37, 0x23, Hex("01") + Texts({"SIP.TOS"})));
    // Writing an unknown key fails with status 1 and adds nothing to the model.
    EXPECT_EQ(one(Ndu(0x37, 0x20, Texts({"sip.nothing", "1"}))), Ndu(0x37, 0x21, Hex("01")));
    // More than 201 bytes of key, value and terminators.
    const QByteArray tooLong = Texts({"sip.defaultdomain"}) + QByteArray(183, 'd') + '\0';
    EXPECT_EQ(one(Ndu(0x37, 0x20, tooLong)), Ndu(0x37, 0x21, Hex("01")));
    EXPECT_EQ(model.sipSettings.value("sip.defaultdomain"), "sip.example.com");
    // The model knows 42 keys and holds a value for each of them from the start.
    EXPECT_EQ(InstallationModel::sipKeys().size(), 42);
    EXPECT_EQ(model.sipSettings.size(), 42);
}

TEST_F(ConfigurationHandlersTest, SipReadConfirmsOutOfOrder)
{
    // With sipReorderReads at 3, read confirms are held until three reads are pending, then all
    // sent in one go, last asked first.
    model.sipReorderReads = 3;
    EXPECT_TRUE(exchange(Ndu(0x37, 0x22, Texts({"sip.tos"}))).isEmpty());
    EXPECT_TRUE(exchange(Ndu(0x37, 0x22, Texts({"sip.localport"}))).isEmpty());
    const QList<QByteArray> three = exchange(Ndu(0x37, 0x22, Texts({"sip.callwaiting"})));
    ASSERT_EQ(three.size(), 3);
    EXPECT_TRUE(three[0].contains("sip.callwaiting"));
    EXPECT_TRUE(three[1].contains("sip.localport"));
    EXPECT_TRUE(three[2].contains("sip.tos"));

    // Fewer than three go out after a quiet time, last asked first.
    sent.clear();
    // receiveNdu is called directly because the held answers arrive later from a timer, not within
    // the call.
    server.receiveNdu(Ndu(0x37, 0x22, Texts({"sip.tos"})));
    server.receiveNdu(Ndu(0x37, 0x22, Texts({"sip.mwi.enable"})));
    EXPECT_TRUE(sent.isEmpty());
    // waitFor runs the event loop until the held confirms are flushed after the quiet time; their
    // order is still reversed.
    ASSERT_TRUE(waitFor([this] { return sent.size() == 2; }));
    EXPECT_TRUE(sent[0].contains("sip.mwi.enable"));
    EXPECT_TRUE(sent[1].contains("sip.tos"));
}

TEST(InstallationModelConfiguration, LoadsAnalogueInstallationAndSipSections)
{
    // The directory and the files written into it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath("sim.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Keys missing from a section keep their defaults, so abDefaults[0] stays 30. A quoted value
    // may hold a comma. unknown lists keys that load drops from sipSettings.
    file.write("[analogue]\ngainTx=-6\ncarriedByte=9\n"
               "[company]\nname=\"Acme, Inc.\"\ncity=Town\n"
               "[email]\ninterval=0\nsmtpPort=587\nsmtpAddress=mx.example.com\n"
               "[sip]\nreorderReads=5\nunknown=sip.tos, sip.callwaiting\nsip.media.codecs=2,64\n");
    file.close();

    InstallationModel model;
    QString error;
    ASSERT_TRUE(model.load(path, &error)) << error.toStdString();
    EXPECT_EQ(model.abDefaults[15], -6);
    EXPECT_EQ(model.abDefaults[0], 30);
    EXPECT_EQ(model.abCarriedByte, 9);
    EXPECT_EQ(model.company[0], "Acme, Inc.");
    EXPECT_EQ(model.company[3], "Town");
    EXPECT_EQ(model.emailInterval, 0);
    EXPECT_EQ(model.smtpPort, 587);
    EXPECT_EQ(model.email[0], "mx.example.com");
    EXPECT_EQ(model.sipReorderReads, 5);
    EXPECT_FALSE(model.sipSettings.contains("sip.tos"));
    EXPECT_FALSE(model.sipSettings.contains("sip.callwaiting"));
    EXPECT_EQ(model.sipSettings.value("sip.media.codecs"), "2,64");

    // Each bad file holds one out-of-range value: an email interval of 31, a gain beyond 16 bits,
    // or a negative reorder count. load must fail for each.
    for (const char *bad :
         {"[email]\ninterval=31\n", "[analogue]\ngainRx=70000\n", "[sip]\nreorderReads=-1\n"}) {
        QFile badFile(dir.filePath("bad.ini"));
        // Truncate lets each case overwrite the previous one in the same file.
        ASSERT_TRUE(badFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        badFile.write(bad);
        badFile.close();
        EXPECT_FALSE(InstallationModel().load(badFile.fileName(), &error)) << bad;
    }
}
