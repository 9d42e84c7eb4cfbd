// The simulator's RFP management and statistic handlers against
// hand-written byte vectors.
#include "InstallationModel.h"
#include "RfpManagementHandlers.h"
#include "SimServer.h"
#include "StatisticHandlers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Uses the same four-byte header: event, sub-event, then the data length with its low byte first.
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

// Returns one text followed by its 0 byte.
QByteArray Text(const char *text)
{
    return QByteArray(text) + '\0';
}

// The reset time of the default installation, as its 20-byte field.
const QByteArray ResetField = Text("2026-01-01 00:00:00");

// True only for a 20-byte field holding yyyy-MM-dd hh:mm:ss (19 characters) and its 0.
bool IsTimeField(const QByteArray &field)
{
    static const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    return field.size() == 20 && field.endsWith('\0')
        && time.match(QString::fromLatin1(field.chopped(1))).hasMatch();
}

class RfpAndStatisticHandlersTest : public ::testing::Test
{
protected:
    RfpAndStatisticHandlersTest()
    {
        rfpManagement.registerOn(server);
        statistics.registerOn(server);
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    // Returns every NDU the request produced, in order; empty means the request was not answered.
    QList<QByteArray> exchange(const QByteArray &request)
    {
        sent.clear();
        server.receiveNdu(request);
        return sent;
    }

    // Any count other than one becomes a marker text, so the comparison fails and shows it.
    QByteArray one(const QByteArray &request)
    {
        const auto answers = exchange(request);
        return answers.size() == 1 ? answers.front() : QByteArray("not one answer");
    }

    // A statistic confirm with its two time fields checked and taken out:
    // the reset time as the installation has it, the current time well formed.
    QByteArray withoutTimes(const QByteArray &ndu, const QByteArray &resetField = ResetField)
    {
        // Bytes 4 to 23 hold the reset time and bytes 24 to 43 the current time. The returned NDU
        // keeps the original header, so its length still counts the 40 removed bytes: 0x58 = 88
        // below is 48 remaining data bytes plus 40.
        EXPECT_EQ(ndu.mid(4, 20), resetField);
        EXPECT_TRUE(IsTimeField(ndu.mid(24, 20))) << ndu.mid(24, 20).toStdString();
        return ndu.left(4) + ndu.mid(44);
    }

    InstallationModel model;
    SimServer server;
    RfpManagementHandlers rfpManagement {server, model};
    StatisticHandlers statistics {server, model};
    QList<QByteArray> sent;
};

} // namespace

// Band read 0x32 and slot read 0x38 answer with the RFP (16-bit, low byte first), a status and the
// value. Band write 0x30 and slot write 0x36 answer with the RFP and a status. Statuses here: 1
// for RFP 20 not present, 3 for RFP 512, 2 for RFP 14, 4 for busy RFP 15, and 2 for band 5 or slot
// 3.
TEST_F(RfpAndStatisticHandlersTest, BandAndSlotOfEachRfp)
{
    // RFP 5: Europe, slot 5 % 3: follow RFP.
    EXPECT_EQ(one(Ndu(0x30, 0x32, Hex("0500"))), Ndu(0x30, 0x33, Hex("05000000")));
    EXPECT_EQ(one(Ndu(0x30, 0x38, Hex("0500"))), Ndu(0x30, 0x39, Hex("05000002")));
    // Not in the installation, above 511, not allowed, busy.
    EXPECT_EQ(one(Ndu(0x30, 0x32, Hex("1400"))), Ndu(0x30, 0x33, Hex("14000100")));
    EXPECT_EQ(one(Ndu(0x30, 0x38, Hex("0002"))), Ndu(0x30, 0x39, Hex("00020300")));
    EXPECT_EQ(one(Ndu(0x30, 0x32, Hex("0e00"))), Ndu(0x30, 0x33, Hex("0e000200")));
    EXPECT_EQ(one(Ndu(0x30, 0x38, Hex("0f00"))), Ndu(0x30, 0x39, Hex("0f000400")));

    // Writes are read back; a band or slot without a meaning is refused.
    EXPECT_EQ(one(Ndu(0x30, 0x30, Hex("050004"))), Ndu(0x30, 0x31, Hex("050000")));
    EXPECT_EQ(one(Ndu(0x30, 0x36, Hex("050001"))), Ndu(0x30, 0x37, Hex("050000")));
    EXPECT_EQ(one(Ndu(0x30, 0x30, Hex("050005"))), Ndu(0x30, 0x31, Hex("050002")));
    EXPECT_EQ(one(Ndu(0x30, 0x36, Hex("050003"))), Ndu(0x30, 0x37, Hex("050002")));
    // Busy RFP 15 refuses the slot write and keeps slot 0, as the model check below shows.
    EXPECT_EQ(one(Ndu(0x30, 0x36, Hex("0f0001"))), Ndu(0x30, 0x37, Hex("0f0004")));
    // The reads now return band 4 and slot 1, written above.
    EXPECT_EQ(one(Ndu(0x30, 0x32, Hex("0500"))), Ndu(0x30, 0x33, Hex("05000004")));
    EXPECT_EQ(one(Ndu(0x30, 0x38, Hex("0500"))), Ndu(0x30, 0x39, Hex("05000001")));
    EXPECT_EQ(model.findRfp(15)->timeslot, 0);

    // Malformed requests are not answered.
    EXPECT_TRUE(exchange(Ndu(0x30, 0x32, Hex("05"))).isEmpty());
    // The previous request had a one-byte RFP; this write lacks its value byte.
    EXPECT_TRUE(exchange(Ndu(0x30, 0x30, Hex("0500"))).isEmpty());
}

// RFP reset 0x34 answers 0x35 with the status before the RFP: 1 for RFP 300 and 0 for RFP 3.
TEST_F(RfpAndStatisticHandlersTest, ResetConfirmCarriesTheStatusFirst)
{
    EXPECT_EQ(one(Ndu(0x30, 0x34, Hex("2c01"))), Ndu(0x30, 0x35, Hex("012c01")));
    EXPECT_EQ(one(Ndu(0x30, 0x34, Hex("0300"))), Ndu(0x30, 0x35, Hex("000300")));
    // RFP 14 gives status 2. Below, offset 4 + 56 is the fourth counter: 40 time bytes, 2 RFP
    // bytes, a link byte, a calls byte, then three 4-byte counters.
    EXPECT_EQ(one(Ndu(0x30, 0x34, Hex("0e00"))), Ndu(0x30, 0x35, Hex("020e00")));
    // The reset is counted in the RFP's statistics: once before, now twice.
    EXPECT_EQ(one(Ndu(0x28, 0x20, Hex("0300"))).mid(4 + 56, 4), Hex("02000000"));
}

TEST_F(RfpAndStatisticHandlersTest, SoftwareDescriptionAndUpdate)
{
    // Software description 0x46 takes a generation byte and answers 0x47 with that byte and that
    // generation's text.
    EXPECT_EQ(one(Ndu(0x30, 0x46, Hex("04"))), Ndu(0x30, 0x47, Hex("04") + Text("RFP4 software 2.31")));
    EXPECT_EQ(one(Ndu(0x30, 0x46, Hex("05"))), Ndu(0x30, 0x47, Hex("05") + Text("RFP5 software 3.10")));

    // Update request 0x44 is a generation byte, a second byte, then any listed RFPs as 16-bit
    // values. The answer is a stream of 0x45 indications (status, RFP, progress 0, 0x32 or 0x64),
    // ended by the RFP 0xFFFF indication, whose status is the overall result.
    const auto ind = [](const char *hex) { return Ndu(0x30, 0x45, Hex(hex)); };
    // Generation 4 by default: RFPs 3, 7, 11 and 15; the links of 7 and 15 are down.
    EXPECT_EQ(exchange(Ndu(0x30, 0x44, Hex("0401"))),
              (QList<QByteArray> {ind("00030000"), ind("00030032"), ind("00030064"), ind("0b030064"),
                                  ind("05070000"), ind("000b0000"), ind("000b0032"), ind("000b0064"),
                                  ind("0b0b0064"), ind("050f0000"), ind("00ffff00")}));
    // Listed: RFP 2 is updated, 3 is of the other generation, 40 not there,
    // 14 has no driver answering.
    EXPECT_EQ(exchange(Ndu(0x30, 0x44,
                           Hex("0500"
                               "0200"
                               "0300"
                               "2800"
                               "0e00"))),
              (QList<QByteArray> {ind("00020000"), ind("00020032"), ind("00020064"), ind("0b020064"),
                                  ind("02030000"), ind("04280000"), ind("080e0000"), ind("00ffff00")}));
    // Requests the update cannot start with end at once.
    EXPECT_EQ(exchange(Ndu(0x30, 0x44, Hex("0500"))), (QList<QByteArray> {ind("03ffff00")}));
    // Generation 6 ends at once with status 2 (generation 5 with no RFPs listed gave 3), and a
    // single byte gets no answer.
    EXPECT_EQ(exchange(Ndu(0x30, 0x44, Hex("0601"))), (QList<QByteArray> {ind("02ffff00")}));
    EXPECT_TRUE(exchange(Ndu(0x30, 0x44, Hex("05"))).isEmpty());
}

// RFP statistic 0x20 answers 0x21 and extended 0x30 answers 0x31. Each holds the RFP, a link byte,
// a calls-now byte, 32-bit counters low byte first, then handover entries of a 16-bit RFP and two
// 32-bit values.
TEST_F(RfpAndStatisticHandlersTest, RfpStatisticsOfPresentAndAbsentRfps)
{
    // RFP 2: link up, 2 calls now; 106 calls, busy 2, sync errors 2, reset
    // once, 12 and 2 handovers; to RFPs 3 and 4.
    EXPECT_EQ(withoutTimes(one(Ndu(0x28, 0x20, Hex("0200")))),
              Hex("28215800")
                  + Hex("0200"
                        "01"
                        "02"
                        "6a000000"
                        "02000000"
                        "02000000"
                        "01000000"
                        "0c000000"
                        "02000000"
                        "0300"
                        "05000000"
                        "00000000"
                        "0400"
                        "06000000"
                        "01000000"));
    const QByteArray extended = one(Ndu(0x28, 0x30, Hex("0200")));
    // 0x68 = 104 is 40 time bytes plus 64 data bytes, with ten counters instead of six.
    EXPECT_EQ(extended.left(4), Hex("28316800"));
    EXPECT_EQ(withoutTimes(extended).mid(4),
              Hex("0200"
                  "01"
                  "02"
                  "02000000"
                  "00000000"
                  "02000000"
                  "02000000"
                  "02000000"
                  "02000000"
                  "02000000"
                  "02000000"
                  "0a000000"
                  "02000000"
                  "0300"
                  "05000000"
                  "00000000"
                  "0400"
                  "06000000"
                  "01000000"));

    // RFP 7's link is down; RFP 20 is not there and RFP 600 cannot be: link
    // 0, no counters, no handovers.
    EXPECT_EQ(one(Ndu(0x28, 0x20, Hex("0700"))).mid(4 + 40, 4), Hex("07000000"));
    // Absent RFPs give 0x44 = 68 bytes: 40 time bytes, the RFP, then 26 zeros for link, calls and
    // six counters. The extended form gives 84.
    for (const char *rfp : {"1400", "5802"}) {
        const QByteArray absent = one(Ndu(0x28, 0x20, Hex(rfp)));
        EXPECT_EQ(absent.left(4), Hex("28214400")) << rfp;
        EXPECT_EQ(withoutTimes(absent).mid(4), Hex(rfp) + QByteArray(26, '\0')) << rfp;
        EXPECT_EQ(one(Ndu(0x28, 0x30, Hex(rfp))).size(), 4 + 84) << rfp;
    }

    // As many handover entries as configured, up to what an NDU holds.
    model.statistics.handoverEntries = 203;
    const QByteArray full = one(Ndu(0x28, 0x20, Hex("0000")));
    EXPECT_EQ(full.size(), 4 + 2098);
    EXPECT_EQ(full.mid(2, 2), Hex("3208"));
}

TEST_F(RfpAndStatisticHandlersTest, PpAndSystemStatistics)
{
    // PP statistic 0x22 holds the PPID, local number, name and six counters: 0x50 = 80 = 40 + 2 +
    // 4 + 10 + 24. PPID 99 without a user gives 0x44 = 68: two empty texts instead.
    EXPECT_EQ(withoutTimes(one(Ndu(0x28, 0x22, Hex("0100")))),
              Hex("28235000") + Hex("0100") + Text("201") + Text("Reception")
                  + Hex("04000000"
                        "02000000"
                        "01000000"
                        "01000000"
                        "00000000"
                        "00000000"));
    // A PPID without a user: empty local number and name.
    EXPECT_EQ(withoutTimes(one(Ndu(0x28, 0x22, Hex("6300")))),
              Hex("28234400") + Hex("6300") + Hex("0000") + QByteArray(24, '\0'));

    // The default 28 system counters: listed positions hold i % 3, the rest 40 + i, each 32-bit
    // low byte first, so 0x98 = 152 = 40 + 28 × 4.
    QByteArray counters;
    for (int i = 0; i < 28; ++i) {
        const bool now = i == 0 || i == 4 || i == 8 || i == 11 || i == 14 || i == 17 || i == 20 || i == 23;
        const int value = now ? i % 3 : 40 + i;
        counters += char(value);
        counters += QByteArray(3, '\0');
    }
    EXPECT_EQ(withoutTimes(one(Ndu(0x28, 0x24))), Hex("28259800") + counters);
}

TEST_F(RfpAndStatisticHandlersTest, GivenSystemCountersAndTheirReset)
{
    // Counter 27 is 0x01020304 to show the byte order; the rest are 1000 + i, so counter 0 is
    // 0x03E8.
    for (std::uint32_t i = 0; i < 28; ++i)
        model.statistics.systemCounters.append(i == 27 ? 0x01020304u : 1000 + i);
    const QByteArray answer = withoutTimes(one(Ndu(0x28, 0x24)));
    // Voice incoming now and max, then handovers cancelled, little-endian.
    EXPECT_EQ(answer.mid(4, 8), Hex("e8030000e9030000"));
    EXPECT_EQ(answer.mid(4 + 27 * 4), Hex("04030201"));
    // System statistic reset 0x2A; its confirm is not checked here.
    one(Ndu(0x28, 0x2A));
    // A reset leaves the calls going on now and clears the rest.
    const QByteArray after = one(Ndu(0x28, 0x24)).mid(4 + 40);
    EXPECT_EQ(after.left(8), Hex("e803000000000000"));
    EXPECT_EQ(after.mid(27 * 4), Hex("00000000"));
}

TEST_F(RfpAndStatisticHandlersTest, CallListsComeInSegments)
{
    // 30 abnormal releases, 10 a confirm; only the last is marked.
    const auto releases = exchange(Ndu(0x28, 0x26));
    ASSERT_EQ(releases.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QByteArray &ndu = releases[i];
        EXPECT_EQ(ndu.left(2), Hex("2827"));
        EXPECT_TRUE(IsTimeField(ndu.mid(4, 20)));
        EXPECT_EQ(ndu.at(24), i == 2 ? 1 : 0);
    }
    // The first entry: an hour after the reset, user 1 on RFP 0, reason 1.
    EXPECT_EQ(releases[0].mid(25, 40),
              Text("2026-01-01 01:00:00") + Text("201") + Text("Reception")
                  + Hex("0100"
                        "0000"
                        "0100"));

    // Four active calls in one confirm.
    const auto calls = exchange(Ndu(0x28, 0x28));
    // Active calls 0x28: the four default calls fit one confirm with the last flag set.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].at(24), 1);
    const QByteArray first = calls[0].mid(25);
    EXPECT_TRUE(IsTimeField(first.left(20)));
    EXPECT_EQ(first.mid(20, 20), Hex("3c00") + Text("I") + Text("A") + Text("201") + Text("Reception"));

    // segmentSize 1 splits the four calls into four confirms, and zero calls still give one
    // 21-byte confirm: the time and the last flag.
    model.statistics.segmentSize = 1;
    EXPECT_EQ(exchange(Ndu(0x28, 0x28)).size(), 4);
    model.statistics.activeCalls = 0;
    const auto none = exchange(Ndu(0x28, 0x28));
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].size(), 4 + 21);
    EXPECT_EQ(none[0].at(24), 1);
}

TEST_F(RfpAndStatisticHandlersTest, ResetRestartsTheCounters)
{
    // Statistic reset 0x2A answers 0x2B with the new reset time, 0x14 = 20 bytes, and later
    // confirms carry it as their reset field.
    const QByteArray confirm = one(Ndu(0x28, 0x2A));
    EXPECT_EQ(confirm.left(4), Hex("282b1400"));
    EXPECT_TRUE(IsTimeField(confirm.mid(4)));
    const QByteArray resetField = confirm.mid(4);

    // RFP 2 keeps its link and its calls now; every counter is 0 again.
    EXPECT_EQ(withoutTimes(one(Ndu(0x28, 0x20, Hex("0200"))), resetField).mid(4),
              Hex("0200"
                  "01"
                  "02")
                  + QByteArray(24, '\0'));
    // After the reset, the release list is a single empty confirm with the last flag.
    const auto releases = exchange(Ndu(0x28, 0x26));
    ASSERT_EQ(releases.size(), 1);
    EXPECT_EQ(releases[0].size(), 4 + 21);
    // An RFP reset after it counts again.
    one(Ndu(0x30, 0x34, Hex("0200")));
    // An RFP reset after the statistic reset brings that RFP's reset counter to 1.
    EXPECT_EQ(one(Ndu(0x28, 0x20, Hex("0200"))).mid(4 + 56, 4), Hex("01000000"));
}

TEST_F(RfpAndStatisticHandlersTest, MediaResources)
{
    // Media resources 0x32 answers 0x33 with a 16-bit count and 10-byte entries, so 33 entries
    // below give 2 + 330.
    EXPECT_EQ(one(Ndu(0x28, 0x32)),
              Ndu(0x28, 0x33,
                  Hex("0400"
                      "0101"
                      "0000"
                      "0200"
                      "07000000"
                      "0102"
                      "0100"
                      "0300"
                      "6b000000"
                      "0103"
                      "0200"
                      "0400"
                      "cf000000"
                      "0104"
                      "0000"
                      "0200"
                      "33010000")));
    model.statistics.mediaResources = 33;
    EXPECT_EQ(one(Ndu(0x28, 0x32)).size(), 4 + 2 + 330);
}

TEST_F(RfpAndStatisticHandlersTest, WrongLengthsFaultLengthensTheFixedConfirms)
{
    // With wrongLengths set, fixed-length confirms get one extra byte 0xEE, so RFP statistic 68
    // becomes 69 and system statistic 152 becomes 153.
    model.faults.wrongLengths = true;
    EXPECT_EQ(one(Ndu(0x30, 0x34, Hex("0300"))), Ndu(0x30, 0x35, Hex("000300ee")));
    EXPECT_EQ(one(Ndu(0x30, 0x32, Hex("0500"))), Ndu(0x30, 0x33, Hex("05000000ee")));
    EXPECT_EQ(one(Ndu(0x28, 0x20, Hex("1400"))).size(), 4 + 69);
    EXPECT_EQ(one(Ndu(0x28, 0x24)).size(), 4 + 153);
}

// linkDown lists RFP indices whose link is down, generation4 those of generation 4 (RFP 3 stays at
// 5), status gives index:value pairs, and systemCounters must hold 28 values that fit 32 bits.
TEST(RfpAndStatisticConfiguration, InstallationFileKeys)
{
    QTemporaryDir dir;
    const auto load = [&](const QByteArray &text, QString *error) {
        QFile file(dir.filePath("halvo.ini"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        InstallationModel model;
        return std::pair {model.load(file.fileName(), error), model};
    };
    QString error;
    const auto [ok, model]
        = load("[installation]\nrfps=4\n"
               "[rfps]\nlinkDown=1, 3\ngeneration4=2\nstatus=0:3, 1:1\nsoftware4=old\n"
               "[statistics]\nresetTime=2025-06-30 12:00:00\nhandoverEntries=12\n"
               "abnormalReleases=0\nactiveCalls=70\nsegmentSize=25\nmediaResources=33\n"
               "systemCounters=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,"
               "25,26,27,4294967295\n",
               &error);
    ASSERT_TRUE(ok) << error.toStdString();
    ASSERT_EQ(model.rfps.size(), 4);
    EXPECT_EQ((QList<bool> {model.rfps[0].linkUp, model.rfps[1].linkUp, model.rfps[2].linkUp,
                            model.rfps[3].linkUp}),
              (QList<bool> {true, false, true, false}));
    EXPECT_EQ(model.rfps[2].generation, 4);
    EXPECT_EQ(model.rfps[3].generation, 5);
    EXPECT_EQ(model.rfps[0].status, 3);
    EXPECT_EQ(model.rfps[1].status, 1);
    EXPECT_EQ(model.rfps[2].status, 0);
    EXPECT_EQ(model.rfpSoftware4, "old");
    EXPECT_EQ(model.statistics.resetTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
              QStringLiteral("2025-06-30 12:00:00"));
    EXPECT_EQ(model.statistics.handoverEntries, 12);
    EXPECT_EQ(model.statistics.abnormalReleases, 0);
    EXPECT_EQ(model.statistics.activeCalls, 70);
    EXPECT_EQ(model.statistics.segmentSize, 25);
    EXPECT_EQ(model.statistics.mediaResources, 33);
    ASSERT_EQ(model.statistics.systemCounters.size(), 28);
    EXPECT_EQ(model.statistics.systemCounters.first(), 1u);
    EXPECT_EQ(model.statistics.systemCounters.last(), 4294967295u);

    // Each file is refused with an error text: RFP index 16, status value 5, a status without a
    // colon, a non-numeric generation, 204 handover entries, segment size 0, an unreadable reset
    // time, 210 media resources, 3 counters, and a counter above 32 bits.
    for (const char *bad :
         {"[rfps]\nlinkDown=16\n", "[rfps]\nstatus=1:5\n", "[rfps]\nstatus=1\n", "[rfps]\ngeneration4=x\n",
          "[statistics]\nhandoverEntries=204\n", "[statistics]\nsegmentSize=0\n",
          "[statistics]\nresetTime=yesterday\n", "[statistics]\nmediaResources=210\n",
          "[statistics]\nsystemCounters=1,2,3\n", "[statistics]\nsystemCounters=4294967296\n"}) {
        error.clear();
        EXPECT_FALSE(load(bad, &error).first) << bad;
        EXPECT_FALSE(error.isEmpty()) << bad;
    }
}
