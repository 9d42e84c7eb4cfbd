/*
 * Drives the system-options handlers with raw request bytes and compares the NDUs the simulated
 * server emits, byte for byte. Requests are written as hex or built by Ndu and go in through
 * SimServer::receiveNdu; the fixture collects every answer sent on nduOut during that call. A
 * fixture model with two shelves, a password and twelve RFPs answers the reads, and writes change
 * that model, so later steps in a test see earlier changes. The model's fault knobs alter or
 * withhold answers, and the last test loads the model from an INI file and checks which entries
 * are refused.
 */
#include "SystemOptionsHandlers.h"
#include "InstallationModel.h"
#include "SimServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// QByteArray::fromHex skips characters that are not hex digits, so the spaces in the test strings
// only group fields.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Puts a four-byte header in front of data: 0x24, the sub-event, then the data length with the low
// byte first. For example, 13 bytes of data on sub-event 0x3A give the header 24 3a 0d 00.
QByteArray Ndu(std::uint8_t subEvent, const QByteArray &data = {})
{
    QByteArray ndu;
    ndu.append(char(0x24))
        .append(char(subEvent))
        .append(char(data.size() & 0xFF))
        .append(char(data.size() >> 8));
    return ndu + data;
}

// Gives each test a fresh model, server and handler set. It records the answers and the last
// password reported through the change callback.
class SystemOptionsHandlersTest : public ::testing::Test
{
protected:
    SystemOptionsHandlersTest()
    {
        // Two shelves mean each per-shelf request gets two answers, and the twelve RFPs are what
        // the segmented lists walk.
        model.shelfCount = 2;
        model.password = "1234";
        model.rfps.resize(12);
        for (int i = 0; i < 12; ++i)
            model.rfps[i] = {std::uint16_t(i), "PCS:1", "PN:2", std::uint16_t(30 + i)};
        handlers.registerOn(server);
        // changedTo keeps only the most recent password passed to the callback.
        handlers.setPasswordChanged([this](const QByteArray &password) { changedTo = password; });
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    // Clears earlier answers, sends one request and returns everything emitted meanwhile, which
    // may be nothing or several NDUs.
    QList<QByteArray> exchange(const QByteArray &request)
    {
        sent.clear();
        server.receiveNdu(request);
        return sent;
    }

    // Returns the single answer, or a marker text when there were none or several, so the
    // comparison fails and shows it.
    QByteArray one(const QByteArray &request)
    {
        const auto answers = exchange(request);
        return answers.size() == 1 ? answers.front() : QByteArray("not one answer");
    }

    InstallationModel model;
    SimServer server;
    SystemOptionsHandlers handlers {server, model};
    QList<QByteArray> sent;
    QByteArray changedTo;
};

TEST_F(SystemOptionsHandlersTest, AnswersSettingsFromTheModel)
{
    struct Case
    {
        const char *request;
        const char *answer;
    };
    // Rows run in order against the same model, so later reads see what earlier writes left. An
    // empty answer means the request must produce no NDU at all.
    const Case cases[] = {
        {"24900000", "249103000264 00"},
        {"24210000", "2422020030 00"},
        {"24230300393900", "24240100 00"},
        {"24210000", "242203003939 00"},
        // Five characters, or not digits: refused, the prefix stays.
        {"2423060031323334 3500", "24240100 01"},
        {"2425 0000", "242602005319"},
        {"2427 0200 45 1e", "24280100 00"},
        {"2427 0200 41 1e", "24280100 01"},
        {"2425 0000", "242602 00 451e"},
        {"243e0000", "243f0100 44"},
        {"2420 0100 57", ""},
        {"243e0000", "243f0100 57"},
        {"244c0000", "244d0100 00"},
        {"244c0100 01", "244d0100 01"},
        {"24500000", "24510100 00"},
        {"24920000", "249302000000"},
        {"2494 0200 03 00", "24950100 02"},
        {"2494 0200 01 08", "24950100 01"},
        {"2494 0200 02 1b", "24950100 00"},
        {"24920000", "249302 00 021b"},
        {"24980000", "249902 00 0101"},
        {"249a 0200 00 ff", "249b0100 00"},
        {"24980000", "249902 00 002b"},
        {"2496 0700 656e61626c6500", "2497 0800 00 656e61626c6500"},
        {"2496 0700 73746174757300", "2497 0800 00 656e61626c6500"},
        {"2496 0400 666f6f00", "2497 0800 01 656e61626c6500"},
        {"2488 0200 0109", "2489 0600 010904 000000"},
        {"249c 0200 0101",
         "249d 2300 010100 6c696e6b2075702c20313030204d6269742f732066756c6c206475706c657800"},
    };
    for (const Case &c : cases) {
        // Names the row's request in any failure it produces.
        SCOPED_TRACE(c.request);
        const auto answers = exchange(Hex(c.request));
        if (QByteArray(c.answer).isEmpty())
            EXPECT_TRUE(answers.isEmpty());
        else
            EXPECT_EQ(answers, QList<QByteArray> {Hex(c.answer)});
    }
}

TEST_F(SystemOptionsHandlersTest, ConfirmsOnePerShelf)
{
    // Each per-shelf request answers once per shelf, twice here. The checked offsets start at 4 to
    // skip the header.
    const auto info = exchange(Hex("24320000"));
    ASSERT_EQ(info.size(), 2);
    EXPECT_TRUE(info[1].startsWith(Hex("2433")));
    // Shelf 2, mask 0x263, then the part number text.
    EXPECT_EQ(info[1].mid(4, 5), Hex("0263020000"));
    EXPECT_EQ(info[1].mid(9, 9), QByteArray("PN-14211\0", 9));

    const auto hw = exchange(Hex("24820000"));
    ASSERT_EQ(hw.size(), 2);
    // The hardware answers begin with the shelf number, 1 then 2, followed by the same two bytes.
    EXPECT_EQ(hw[0].mid(4, 3), Hex("010201"));
    EXPECT_EQ(hw[1].mid(4, 3), Hex("020201"));
    // Shelf 2 has no CPU: slot 1 is two empty texts.
    EXPECT_EQ(hw[1].mid(7),
              QByteArray("BP-01\0CPU-02\0\0\0IWU\0HW-02\0IWU\0HW-03\0\0\0\0\0\0\0\0\0\0\0", 45));

    const auto environment = exchange(Hex("24840000"));
    ASSERT_EQ(environment.size(), 2);
    // The environment request also answers per shelf; only shelf 1's bytes are checked.
    EXPECT_EQ(environment[0], Hex("24850900 01 0c7b0000 01000000"));
}

TEST_F(SystemOptionsHandlersTest, SegmentsFollowTheSegmentSize)
{
    // segmentSize 5 splits the twelve RFPs into 5, 5 and 2 entries, so three answers arrive. The
    // byte after the header is 0 on the first segment and 1 on the last.
    model.segmentSize = 5;
    const auto pcs = exchange(Hex("24480000"));
    ASSERT_EQ(pcs.size(), 3);
    EXPECT_EQ(pcs[0][4], 0);
    EXPECT_EQ(pcs[2][4], 1);
    // Entry: RFP 0, "PCS:1", "PN:2".
    EXPECT_EQ(pcs[0].mid(5, 13), QByteArray("\0\0PCS:1\0PN:2\0", 13));
    // An entry is 13 bytes: a two-byte RFP number, then NUL-terminated texts of 6 and 5 bytes. The
    // last segment holds two entries, so 4 + 1 + 26 = 31 bytes.
    EXPECT_EQ(pcs[2].size(), 4 + 1 + 2 * 13);

    const auto delays = exchange(Hex("24360000"));
    ASSERT_EQ(delays.size(), 3);
    // The delay list uses 4-byte entries, the number then the value, so its last segment, RFPs 10
    // and 11, declares a length of 9.
    EXPECT_EQ(delays[2], Hex("24370900 01 0a002800 0b002900"));

    // Oversized segments: as many as one NDU holds.
    model.segmentSize = 1000;
    // With 512 RFPs and a segment size of 1000, everything fits into one NDU of 4 + 1 + 512 × 4 =
    // 2053 bytes.
    model.rfps.resize(512);
    const auto big = exchange(Hex("24360000"));
    ASSERT_EQ(big.size(), 1);
    EXPECT_EQ(big[0].size(), 4 + 1 + 512 * 4);
    // An empty RFP list still gets one answer, with the last-segment flag set and no entries.
    model.rfps.clear();
    EXPECT_EQ(exchange(Hex("24480000")), QList<QByteArray> {Hex("2449010001")});
}

TEST_F(SystemOptionsHandlersTest, DateTimeNtpAndPassword)
{
    // The date is written as BCD fields and read back as 20 bytes of text. The check stops before
    // the seconds, which may have moved on.
    EXPECT_EQ(one(Hex("242f0700 09 20 31 12 23 59 07")), Hex("24300100 00"));
    EXPECT_TRUE(one(Hex("242d0000")).startsWith(Ndu(0x2E).left(2) + Hex("1400") + "2009-12-31 23:59:"));
    // Not BCD, and an impossible date.
    EXPECT_EQ(one(Hex("242f0700 0a 20 31 12 23 59 07")), Hex("24300100 01"));
    EXPECT_EQ(one(Hex("242f0700 09 20 30 02 23 59 07")), Hex("24300100 01"));

    // An NTP write answers 0x2B with a leading status 00 and the stored settings, and a later read
    // returns the same. The refused write below answers status 01 while still showing the earlier
    // settings.
    EXPECT_EQ(one(Ndu(0x29, Hex("0105") + QByteArray("srv\0P\0", 6))),
              Ndu(0x2B, Hex("000105") + QByteArray("srv\0P\0", 6)));
    EXPECT_EQ(one(Hex("242a0000")), Ndu(0x2B, Hex("000105") + QByteArray("srv\0P\0", 6)));
    // Time zone index 40 does not exist.
    EXPECT_EQ(one(Ndu(0x29, Hex("0028") + QByteArray("x\0y\0", 4))),
              Ndu(0x2B, Hex("010105") + QByteArray("srv\0P\0", 6)));

    // Each change carries three NUL-terminated texts: the new password, its repetition and the
    // current one. The first two rows are refused (0), for a mismatched repetition and for a wrong
    // current password. The third is accepted (1), and the fourth is accepted because its current
    // text is the password the third row just set.
    const struct
    {
        QByteArray texts;
        char accepted;
    } changes[] = {
        {QByteArray("new\0nex\0"
                    "1234\0",
                    13),
         0},
        {QByteArray("new\0new\0"
                    "9999\0",
                    13),
         0},
        {QByteArray("new\0new\0"
                    "1234\0",
                    13),
         1},
        {QByteArray("abc\0abc\0"
                    "new\0",
                    12),
         1},
    };
    for (const auto &change : changes)
        EXPECT_EQ(one(Ndu(0x3A, change.texts)), Ndu(0x3B, QByteArray(1, change.accepted)));
    // Only accepted changes reach the model and the callback, so both end at the last one.
    EXPECT_EQ(model.password, "abc");
    EXPECT_EQ(changedTo, "abc");
}

TEST_F(SystemOptionsHandlersTest, IpSettingsOfACard)
{
    // Eight NUL-terminated texts make up one card's settings, 53 bytes with their NULs.
    const QByteArray settings("10.1.1.2\0"
                              "10.1.1.1\0"
                              "255.0.0.0\0"
                              "DHCP\0"
                              "STATIC\0"
                              "lan\0"
                              "1.1.1.1\0"
                              "\0",
                              53);
    // A write answers with the two-byte card selector plus a status. A read returns the selector,
    // status 00, the same texts and a MAC address text.
    EXPECT_EQ(one(Ndu(0x86, Hex("0102") + settings)), Hex("24870300 010200"));
    EXPECT_EQ(one(Hex("24880200 0102")),
              Ndu(0x89, Hex("010200") + settings + QByteArray("00:11:22:33:44:55\0", 18)));
    // No such card, and a broken address.
    EXPECT_EQ(one(Ndu(0x86, Hex("0105") + settings)), Hex("24870300 010502"));
    // settings.mid(9) drops only the first address, so the shortened one replaces it while the
    // other texts stay valid.
    EXPECT_EQ(one(Ndu(0x86, Hex("0102") + QByteArray("10.1.1\0", 7) + settings.mid(9))),
              Hex("24870300 010201"));
}

TEST_F(SystemOptionsHandlersTest, CodeLoadingChecksSumsAndBurnRestarts)
{
    int restarting = 0;
    // Counts restarting signals, to check that a burn emits exactly one.
    QObject::connect(&server, &SimServer::restarting, [&restarting] { ++restarting; });
    EXPECT_EQ(one(Hex("242c0000")), Hex("24620100 00"));
    // The first data byte of a record is the low byte of the sum of the rest: 01 + 02 + ff = 0x102
    // gives 02, and 05 gives 05. A record holding only 00 ends the code.
    EXPECT_EQ(one(Hex("24630400 02 0102ff")), Hex("24620100 00"));
    EXPECT_EQ(one(Hex("24630200 05 05")), Hex("24620100 00"));
    EXPECT_EQ(one(Hex("24630100 00")), Hex("24620100 00"));
    EXPECT_TRUE(handlers.codeComplete());
    EXPECT_EQ(handlers.codeReceived(), Hex("0102ff05"));
    // A wrong image sum is ignored; the right one burns and restarts.
    EXPECT_TRUE(exchange(Hex("24680100 00")).isEmpty());
    EXPECT_EQ(model.restarts, 0);
    // The image sum is the low byte over all code bytes, 01 + 02 + ff + 05 = 0x107, so 07 stores
    // the image in flashImage and restarts once. The earlier 00 changed nothing.
    EXPECT_TRUE(exchange(Hex("24680100 07")).isEmpty());
    EXPECT_EQ(model.flashImage, Hex("0102ff05"));
    EXPECT_EQ(model.restarts, 1);
    EXPECT_EQ(restarting, 1);

    // A bad record stops the loading.
    EXPECT_EQ(one(Hex("242c0000")), Hex("24620100 00"));
    // 01 + 02 sums to 03, not the 00 given, so the record is refused with 01, and the end record
    // then reports 01 as well.
    EXPECT_EQ(one(Hex("24630300 00 0102")), Hex("24620100 01"));
    EXPECT_EQ(one(Hex("24630100 00")), Hex("24620100 01"));

    // Request 0x31 gets no answer but counts a second restart.
    EXPECT_TRUE(exchange(Hex("24310000")).isEmpty());
    EXPECT_EQ(model.restarts, 2);
}

TEST_F(SystemOptionsHandlersTest, CodeLoadingFaultKnobsHitTheNthRecord)
{
    // With refuseCodePart 2, the second record after the start is refused even though its sum, 06,
    // is right. The end record then reports failure, and the code is incomplete.
    model.faults.refuseCodePart = 2;
    EXPECT_EQ(one(Hex("242c0000")), Hex("24620100 00"));
    EXPECT_EQ(one(Hex("24630200 05 05")), Hex("24620100 00"));
    // Right sum, refused all the same; the loading is over.
    EXPECT_EQ(one(Hex("24630200 06 06")), Hex("24620100 01"));
    EXPECT_EQ(one(Hex("24630100 00")), Hex("24620100 01"));
    EXPECT_FALSE(handlers.codeComplete());

    // The count starts again with each code load start.
    model.faults.refuseCodePart = 0;
    // With stallCodePart 2, the second record is left unanswered, and the loading still ends in
    // failure.
    model.faults.stallCodePart = 2;
    EXPECT_EQ(one(Hex("242c0000")), Hex("24620100 00"));
    EXPECT_EQ(one(Hex("24630200 05 05")), Hex("24620100 00"));
    EXPECT_TRUE(exchange(Hex("24630200 06 06")).isEmpty());
    EXPECT_EQ(one(Hex("24630100 00")), Hex("24620100 01"));
    EXPECT_FALSE(handlers.codeComplete());
}

TEST_F(SystemOptionsHandlersTest, FileLoadingOnBothChannels)
{
    // Close, start, two parts, on the phone book channel.
    EXPECT_TRUE(exchange(Hex("24a80900 01000000 00000000 02")).isEmpty());
    // A part carries the channel, the offset, a one-byte code and data, with numbers low byte
    // first. The answer echoes the channel with the bytes held and a status: 05 for an accepted
    // part and 06 for a part that does not start at the bytes held, which leaves the count at 4.
    EXPECT_EQ(one(Hex("24a70600 0300 01000000")), Hex("24a90900 01000000 00000000 03"));
    EXPECT_EQ(one(Ndu(0xA8, Hex("01000000 00000000 01") + "a;1\n")), Hex("24a90900 01000000 04000000 05"));
    // A part that does not continue at the bytes held.
    EXPECT_EQ(one(Ndu(0xA8, Hex("01000000 02000000 01") + "x")), Hex("24a90900 01000000 04000000 06"));
    EXPECT_EQ(one(Ndu(0xA8, Hex("01000000 04000000 01") + "b;2\n")), Hex("24a90900 01000000 08000000 05"));
    // Accepted parts are appended in order.
    EXPECT_EQ(model.phoneBookCsv, "a;1\nb;2\n");

    // RFP software wants type 1 or 2 on channel 0.
    EXPECT_EQ(one(Hex("24a70600 0300 00000000")), Hex("24a90900 00000000 00000000 04"));
    EXPECT_EQ(one(Hex("24a70600 0200 00000000")), Hex("24a90900 00000000 00000000 03"));
    // heldShortBy 1 makes the answer report 999 held bytes, e7030000, after a 1000-byte part,
    // although the model keeps all 1000.
    model.faults.heldShortBy = 1;
    EXPECT_EQ(one(Ndu(0xA8, Hex("00000000 00000000 01") + QByteArray(1000, 'r'))),
              Hex("24a90900 00000000 e7030000 05"));
    EXPECT_EQ(model.rfpSoftware.size(), 1000);
    // After the end of the file, parts are refused.
    EXPECT_TRUE(exchange(Hex("24a80900 00000000 e8030000 02")).isEmpty());
    // After the close, a part at offset 1000 is refused with 07, and the reported count stays at
    // 999.
    EXPECT_EQ(one(Ndu(0xA8, Hex("00000000 e8030000 01") + "r")), Hex("24a90900 00000000 e7030000 07"));
}

TEST_F(SystemOptionsHandlersTest, LogCollectionSendsEveryFileInParts)
{
    // Parts are four bytes long, and the second file is empty.
    model.logPartSize = 4;
    model.logFiles = {{"../x", "abcdef"}, {"/etc/x", ""}};
    // A start answers with three NDUs: status 00, a four-byte total of 6, then file number 1 with
    // its name. A second start while one is running gets status 02.
    const auto started = exchange(Hex("24a00000"));
    ASSERT_EQ(started.size(), 3);
    EXPECT_EQ(started[0], Hex("24a10100 00"));
    EXPECT_EQ(started[1], Hex("24a20400 06000000"));
    EXPECT_EQ(started[2], Ndu(0xA3, Hex("01000000") + QByteArray("../x\0", 5)));
    EXPECT_EQ(one(Hex("24a00000")), Hex("24a10100 02"));

    // An ack gives the file number, the offset and a status: 03 asks for the first part, 06 asks
    // for the same part again, and 05 moves past it.
    EXPECT_EQ(one(Hex("24a50900 01000000 00000000 03")), Ndu(0xA4, Hex("01000000 00000000 00") + "abcd"));
    // Not acknowledged: the same part again.
    EXPECT_EQ(one(Hex("24a50900 01000000 00000000 06")), Ndu(0xA4, Hex("01000000 00000000 00") + "abcd"));
    EXPECT_EQ(one(Hex("24a50900 01000000 00000000 05")), Ndu(0xA4, Hex("01000000 04000000 00") + "ef"));
    // After the last part of file 1 comes the next file's header. Refusing it with 04 ends the
    // collection with status 01.
    EXPECT_EQ(one(Hex("24a50900 01000000 04000000 05")),
              Ndu(0xA3, Hex("02000000") + QByteArray("/etc/x\0", 7)));
    // The binder refuses the second file: collection ends.
    EXPECT_EQ(one(Hex("24a50900 02000000 00000000 04")), Hex("24a10100 01"));

    // Abort while running.
    EXPECT_EQ(exchange(Hex("24a00000")).size(), 3);
    // Status 07 aborts without an answer, after which a new start again gives three NDUs.
    EXPECT_TRUE(exchange(Hex("24a50900 00000000 00000000 07")).isEmpty());
    EXPECT_EQ(exchange(Hex("24a00000")).size(), 3);
}

// The knob's part goes out once one byte too far; refused, it comes again
// at its offset, and the collection goes on.
TEST_F(SystemOptionsHandlersTest, LogPartAtAWrongOffsetOnce)
{
    model.logPartSize = 4;
    model.faults.logWrongOffset = true;
    model.logFiles = {{"a", "abcdefghij"}};
    ASSERT_EQ(exchange(Hex("24a00000")).size(), 3);
    EXPECT_EQ(one(Hex("24a50900 01000000 00000000 03")), Ndu(0xA4, Hex("01000000 00000000 00") + "abcd"));
    // With the knob set, the second part goes out at offset 5 instead of 4. Refusing it with 06 at
    // offset 5 brings it again at 4, and the knob does not fire a second time.
    EXPECT_EQ(one(Hex("24a50900 01000000 00000000 05")), Ndu(0xA4, Hex("01000000 05000000 00") + "efgh"));
    EXPECT_EQ(one(Hex("24a50900 01000000 05000000 06")), Ndu(0xA4, Hex("01000000 04000000 00") + "efgh"));
    EXPECT_EQ(one(Hex("24a50900 01000000 04000000 05")), Ndu(0xA4, Hex("01000000 08000000 00") + "ij"));
    // Acknowledging the last part, two bytes at offset 8, ends the collection with status 01.
    EXPECT_EQ(one(Hex("24a50900 01000000 08000000 05")), Hex("24a10100 01"));
}

TEST_F(SystemOptionsHandlersTest, FaultKnobs)
{
    model.faults.wrongLengths = true;
    // wrongLengths makes the answer declare and carry three body bytes instead of the usual two.
    EXPECT_EQ(one(Hex("24920000")), Hex("249303000000ee"));
    model.faults.wrongLengths = false;
    model.faults.textsWithoutNul = true;
    // textsWithoutNul drops the closing NUL, and the declared length shrinks to 1.
    EXPECT_EQ(one(Hex("24210000")), Hex("2422010030"));
    model.faults.textsWithoutNul = false;
    model.faults.stallAfter = 2;
    // With stallAfter 2, this request gets no answer.
    EXPECT_EQ(exchange(Hex("24900000")).size(), 0);
}

TEST(InstallationModel, LoadsTheConfigurationFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sim.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the keys checked below are set, and shelf 1 keeps its defaults. In [cards], - leaves a
    // card empty and a missing fourth entry also stays empty. [environment] gives a temperature
    // and four power flags, and [logs] uses the numbered array form.
    file.write("[installation]\nshelves=3\nusers=250\nrfps=70\nsip=false\n"
               "[software]\npartNumber=PN-9\n"
               "[cards]\nshelf2=-, IWU, SIP\n"
               "[environment]\nshelf2=-1250, on, on, off, off\n"
               "[transfer]\nsegmentSize=7\n"
               "[logs]\nsize=1\n1\\name=/etc/x\n1\\size=3\n"
               "[faults]\nheldShortBy=5\nstallAfter=2\ntextsWithoutNul=true\n");
    file.close();

    InstallationModel model;
    QString error;
    ASSERT_TRUE(model.load(path, &error)) << error.toStdString();
    EXPECT_EQ(model.shelfCount, 3);
    EXPECT_EQ(model.users, 250);
    EXPECT_EQ(model.rfps.size(), 70);
    EXPECT_FALSE(model.sipSupported);
    EXPECT_EQ(model.softwarePartNumber, "PN-9");
    // A shelfN key fills index N - 1.
    EXPECT_TRUE(model.shelves[1].cards[0].type.isEmpty());
    EXPECT_EQ(model.shelves[1].cards[2].type, "SIP");
    EXPECT_TRUE(model.shelves[1].cards[3].type.isEmpty());
    EXPECT_EQ(model.shelves[1].temperature, -1250);
    EXPECT_EQ(model.shelves[1].powerOn, (std::array<bool, 4> {true, true, false, false}));
    // Shelf 1's temperature keeps the default, since the file does not set it.
    EXPECT_EQ(model.shelves[0].temperature, 31500);
    EXPECT_EQ(model.segmentSize, 7);
    ASSERT_EQ(model.logFiles.size(), 1);
    EXPECT_EQ(model.logFiles[0].name, "/etc/x");
    // The content is 3 bytes long, matching the size key.
    EXPECT_EQ(model.logFiles[0].content.size(), 3);
    EXPECT_EQ(model.faults.heldShortBy, 5u);
    EXPECT_EQ(model.faults.stallAfter, 2);
    EXPECT_TRUE(model.faults.textsWithoutNul);

    QFile bad(dir.filePath("bad.ini"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Nine shelves are refused.
    bad.write("[installation]\nshelves=9\n");
    bad.close();
    EXPECT_FALSE(InstallationModel().load(bad.fileName(), &error));
    // Each bad line must fail with an error naming the key: an unknown flag word, only three
    // flags, or a non-numeric temperature.
    for (const char *environment :
         {"shelf1=20, on, maybe, off, off", "shelf1=20, on, on, off", "shelf1=hot, on, on, off, off"}) {
        // Truncate so that nothing from the previous line remains.
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
        bad.write(QByteArray("[environment]\n") + environment + "\n");
        bad.close();
        EXPECT_FALSE(InstallationModel().load(bad.fileName(), &error)) << environment;
        EXPECT_TRUE(error.contains("environment/shelf1")) << error.toStdString();
    }
    // A missing file fails too.
    EXPECT_FALSE(InstallationModel().load(dir.filePath("missing.ini"), &error));
}

} // namespace
