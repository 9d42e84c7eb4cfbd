/*
 * Drives the user data and gain setting handlers through a SimServer with NDUs built byte by byte
 * and checks the exact answers. An NDU here is an event byte, a sub-event byte and a data length
 * low byte first, then the data, in which texts end in a 0 byte and field masks are four bytes low
 * byte first. The fixture tests create, read, change and remove users and check the PPID and error
 * code each answer carries, then run backups and restores whose parts carry an 8-bit byte sum. The
 * last tests load installation files with users, gains and fill counts.
 */
#include "GainSettingHandlers.h"
#include "InstallationModel.h"
#include "SimServer.h"
#include "UserDataHandlers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <numeric>

namespace {

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray Ndu(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data = {})
{
    QByteArray ndu;
    // The length goes low byte first: 300 data bytes give 0x2C then 0x01.
    ndu.append(char(event))
        .append(char(subEvent))
        .append(char(data.size() & 0xFF))
        .append(char(data.size() >> 8));
    return ndu + data;
}

QByteArray UserNdu(std::uint8_t subEvent, const QByteArray &data = {})
{
    return Ndu(0x22, subEvent, data);
}

// Texts with their 0 bytes.
QByteArray Texts(std::initializer_list<const char *> texts)
{
    QByteArray bytes;
    for (const char *text : texts)
        bytes.append(text).append('\0');
    return bytes;
}

std::uint8_t Sum(const QByteArray &bytes)
{
    // An 8-bit sum that wraps: 0xF0 and 0x20 add to 0x110 and give 0x10.
    return std::uint8_t(std::accumulate(bytes.begin(), bytes.end(), 0u,
                                        [](unsigned sum, char c) { return sum + std::uint8_t(c); }));
}

class UserDataHandlersTest : public ::testing::Test
{
protected:
    UserDataHandlersTest()
    {
        // Two shelves, IWU cards in slots 2 and 3 of each; the default users.
        model.shelfCount = 2;
        // users caps how many users may exist; clearing the database drops the model's default
        // users so each test starts from an empty one.
        model.users = 8;
        model.userDatabase.clear();
        userData.registerOn(server);
        gains.registerOn(server);
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    QList<QByteArray> exchange(const QByteArray &request)
    {
        sent.clear();
        server.receiveNdu(request);
        return sent;
    }

    QByteArray one(const QByteArray &request)
    {
        const auto answers = exchange(request);
        // Any other count yields a text that is no NDU, so the caller's comparison fails.
        return answers.size() == 1 ? answers.front() : QByteArray("not one answer");
    }

    // A create answer's PPID and error code.
    QByteArray createHead(const QByteArray &fields) { return one(UserNdu(0x2C, fields)).mid(4, 3); }

    InstallationModel model;
    SimServer server;
    UserDataHandlers userData {server, model};
    GainSettingHandlers gains {server, model};
    QList<QByteArray> sent;
};

// Mask bits 0, 1, 6, 8, 9, 10 (0x0743): IPEI, number, line type A, LID, card, shelf.
const QByteArray AnalogueMask = Hex("43070000");

TEST_F(UserDataHandlersTest, CreateRulesAndErrorCodes)
{
    // The cases run in order on one database: the first creates PPID 1 on LID 15, card 3, shelf 2,
    // the following ones must fail against it, and the last creates PPID 2. Texts follow the mask
    // bits from low to high, and 43001000 read low byte first is 0x00100043.
    const struct
    {
        const char *name;
        QByteArray fields;
        const char *head; // PPID, error code
    } cases[] = {
        {"analogue on shelf 2", AnalogueMask + Texts({"00077 0000001", "201", "A", "15", "3", "2"}),
         "010000"},
        {"same port again", AnalogueMask + Texts({"00077 0000002", "202", "A", "15", "3", "2"}), "000002"},
        {"port 16", AnalogueMask + Texts({"00077 0000002", "202", "A", "16", "3", "2"}), "000002"},
        {"card without an IWU card", AnalogueMask + Texts({"00077 0000002", "202", "A", "1", "1", "2"}),
         "000002"},
        {"shelf beyond the installation", AnalogueMask + Texts({"00077 0000002", "202", "A", "1", "2", "3"}),
         "000002"},
        {"analogue without its card", Hex("43050000") + Texts({"00077 0000002", "202", "A", "1", "2"}),
         "000005"},
        {"same IPEI", Hex("43000000") + Texts({"00077 0000001", "203", "D"}), "000003"},
        {"IPEI malformed", Hex("43000000") + Texts({"00077-0000002", "203", "D"}), "000003"},
        {"same number", Hex("43000000") + Texts({"00077 0000002", "201", "D"}), "000004"},
        {"number not digits", Hex("43000000") + Texts({"00077 0000002", "20a", "D"}), "000004"},
        {"no line type", Hex("03000000") + Texts({"00077 0000002", "203"}), "000005"},
        {"unknown line type", Hex("43000000") + Texts({"00077 0000002", "203", "X"}), "000007"},
        {"text without its 0 byte", Hex("43000000") + "00077 0000002", "000007"},
        {"a field create does not take", Hex("43001000") + Texts({"00077 0000002", "203", "D", "pbx"}),
         "000008"},
        {"DECT user", Hex("43000000") + Texts({"00077 0000002", "203", "D"}), "020000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // createHead keeps the three bytes after the header, the PPID low byte first and the error
        // code, so 010000 is PPID 1 with code 0 and 000002 is PPID 0 with code 2.
        EXPECT_EQ(createHead(c.fields).toHex(), QByteArray(c.head));
    }
    // Two users exist now, so lowering the cap to 2 makes the next create fail with code 6.
    model.users = 2;
    EXPECT_EQ(createHead(Hex("43000000") + Texts({"00077 0000003", "204", "D"})).toHex(), "000006");
}

TEST_F(UserDataHandlersTest, ReadAnswersTheRequestedFieldsItHas)
{
    ASSERT_EQ(createHead(AnalogueMask + Texts({"00077 0000001", "201", "A", "15", "3", "2"})).toHex(),
              "010000");
    // In the reads below a request is the key mask, the mask of wanted fields and the key value,
    // and the answer is the PPID with its code, the mask of the fields found and their texts in
    // bit order.
    ASSERT_EQ(createHead(Hex("43600000") + Texts({"00077 0000002", "202", "S", "au", "pw"})).toHex(),
              "020000");
    // By PPID 1: name (absent), line type, LID, card, shelf and bit 23.
    EXPECT_EQ(one(UserNdu(0x2E, Hex("00008000") + Hex("44078000") + Hex("0100"))),
              UserNdu(0x2F, Hex("010000") + Hex("40078000") + Texts({"A", "15", "3", "2", "1"})));
    // A SIP user's line numbers go as empty texts.
    EXPECT_EQ(one(UserNdu(0x2E, Hex("02000000") + Hex("40670000") + Texts({"202"}))),
              UserNdu(0x2F, Hex("020000") + Hex("40670000") + Texts({"S", "", "", "", "au", "pw"})));
    // Each refusal answer is compared from the PPID on: the PPID found, or 0 when none, then the
    // error code.
    const struct
    {
        const char *name;
        QByteArray request;
        const char *answer;
    } refusals[] = {
        {"PPID without a user", Hex("00008000") + Hex("01000000") + Hex("0300"), "030001"},
        {"IPEI not known", Hex("01000000") + Hex("01000000") + Texts({"00077 0000009"}), "000003"},
        {"number not known", Hex("02000000") + Hex("01000000") + Texts({"999"}), "000004"},
        {"a key read does not take", Hex("00010000") + Hex("01000000") + Hex("01"), "000001"},
        {"an unused field", Hex("00008000") + Hex("80000000") + Hex("0100"), "010008"},
        {"no key value", Hex("00008000") + Hex("01000000"), "000005"},
    };
    for (const auto &r : refusals) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(one(UserNdu(0x2E, r.request)).mid(4).toHex(), QByteArray(r.answer));
    }
}

TEST_F(UserDataHandlersTest, ChangeAndRemove)
{
    ASSERT_EQ(createHead(AnalogueMask + Texts({"00077 0000001", "201", "A", "15", "3", "2"})).toHex(),
              "010000");
    ASSERT_EQ(createHead(AnalogueMask + Texts({"00077 0000002", "202", "A", "15", "2", "1"})).toHex(),
              "020000");
    // To DECT: the line numbers go.
    EXPECT_EQ(one(UserNdu(0x30, Hex("0100") + Hex("42000000") + Texts({"301", "D"}))),
              UserNdu(0x31, Hex("010000")));
    // The change request was the PPID, the mask of the fields and their texts; its answer only
    // confirms PPID 1 with code 0, so the store is checked directly.
    EXPECT_EQ(model.userDatabase.find(1)->field(UserDatabase::Number), "301");
    EXPECT_FALSE(model.userDatabase.find(1)->has(UserDatabase::Lid));
    // These refer to the users as they stand now: user 1 is DECT with number 301, user 2 holds
    // number 202 and the port LID 15, card 2, shelf 1.
    const struct
    {
        const char *name;
        QByteArray request;
        const char *answer;
    } changes[] = {
        {"unknown PPID", Hex("0900") + Hex("02000000") + Texts({"500"}), "090001"},
        {"the IPEI", Hex("0100") + Hex("01000000") + Texts({"00077 0000005"}), "010007"},
        {"a number in use", Hex("0100") + Hex("02000000") + Texts({"202"}), "010004"},
        {"to a taken port", Hex("0100") + Hex("40070000") + Texts({"A", "15", "2", "1"}), "010002"},
    };
    for (const auto &c : changes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(one(UserNdu(0x30, c.request)).mid(4).toHex(), QByteArray(c.answer));
    }
    // Remove by LID 15: one analogue user on it now, so it goes.
    EXPECT_EQ(one(UserNdu(0x32, Hex("00010000") + Hex("0f"))),
              UserNdu(0x33, Hex("00010000") + Hex("00") + Hex("0f")));
    // The remove answer puts a status byte between the echoed key mask and key: LID 15 took user 2
    // with 00 above; PPID 2 is now gone, so 01; number 301 then takes user 1 with 00.
    EXPECT_EQ(one(UserNdu(0x32, Hex("00008000") + Hex("0200"))),
              UserNdu(0x33, Hex("00008000") + Hex("01") + Hex("0200")));
    EXPECT_EQ(one(UserNdu(0x32, Hex("02000000") + Texts({"301"}))),
              UserNdu(0x33, Hex("02000000") + Hex("00") + Texts({"301"})));
    EXPECT_TRUE(model.userDatabase.users().empty());
}

TEST_F(UserDataHandlersTest, BackupWaitsForEachResponseAndEndsWithTheWholeSum)
{
    // Parts of at most 10 bytes; an image over 20 bytes needs at least three.
    model.backupPartSize = 10;
    ASSERT_EQ(createHead(Hex("43000000") + Texts({"00077 0000001", "201", "D"})).toHex(), "010000");
    const QByteArray image = model.userDatabase.image();
    ASSERT_GT(image.size(), 20);

    QByteArray received;
    std::uint8_t checksums = 0;
    QList<QByteArray> parts = exchange(UserNdu(0x36));
    // A part is a check byte then data, so an answer with only the check byte is the end record;
    // each part comes only after the previous one was accepted with 0x39 00.
    while (parts.size() == 1 && SimServer::dataOf(parts.front()).size() > 1) {
        const QByteArray data = SimServer::dataOf(parts.front());
        EXPECT_LE(data.size() - 1, 10);
        EXPECT_EQ(std::uint8_t(data[0]), Sum(data.mid(1)));
        received += data.mid(1);
        // The end record holds the 8-bit sum of all check bytes, which equals Sum of the whole
        // image since both wrap at 256.
        checksums = std::uint8_t(checksums + std::uint8_t(data[0]));
        parts = exchange(UserNdu(0x39, Hex("00")));
    }
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.front(), UserNdu(0x38, QByteArray(1, char(checksums))));
    EXPECT_EQ(received, image);
    EXPECT_FALSE(userData.backupRunning());

    // A refused part stops the backup.
    exchange(UserNdu(0x36));
    // After 0x39 01 the backup has ended, so even an acceptance gets nothing.
    EXPECT_TRUE(exchange(UserNdu(0x39, Hex("01"))).isEmpty());
    EXPECT_TRUE(exchange(UserNdu(0x39, Hex("00"))).isEmpty());
}

TEST_F(UserDataHandlersTest, BackupFaultKnobs)
{
    model.backupPartSize = 4;
    ASSERT_EQ(createHead(Hex("43000000") + Texts({"00077 0000001", "201", "D"})).toHex(), "010000");
    const QByteArray image = model.userDatabase.image();
    ASSERT_GT(image.size(), 8);
    // The parts up to the end (or the silence), each as check byte and data.
    const auto backup = [&] {
        // Collects each answer's data until the one-byte end record, or until an acknowledgement
        // gets no answer.
        QList<QByteArray> parts;
        QList<QByteArray> out = exchange(UserNdu(0x36));
        while (out.size() == 1) {
            const QByteArray data = SimServer::dataOf(out.front());
            parts.append(data);
            if (data.size() == 1)
                break;
            out = exchange(UserNdu(0x39, Hex("00")));
        }
        return parts;
    };

    // The second part's check byte comes one too high while the total in the end record stays
    // right.
    model.faults.backupCorruptPart = 2;
    QList<QByteArray> parts = backup();
    ASSERT_GE(parts.size(), 3);
    EXPECT_EQ(std::uint8_t(parts[0][0]), Sum(parts[0].mid(1)));
    EXPECT_EQ(std::uint8_t(parts[1][0]), std::uint8_t(Sum(parts[1].mid(1)) + 1));
    EXPECT_EQ(std::uint8_t(parts.back()[0]), Sum(image));

    model.faults.backupCorruptPart = 0;
    // Now each part is right and the end total is one too high.
    model.faults.backupWrongTotal = true;
    parts = backup();
    EXPECT_EQ(std::uint8_t(parts[1][0]), Sum(parts[1].mid(1)));
    EXPECT_EQ(std::uint8_t(parts.back()[0]), std::uint8_t(Sum(image) + 1));

    model.faults.backupWrongTotal = false;
    // The server answers two parts and then nothing; the second is image bytes 4 to 7 behind their
    // sum, and the backup counts as stopped.
    model.faults.backupSilentAfter = 2;
    parts = backup();
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1], QByteArray(1, char(Sum(image.mid(4, 4)))) + image.mid(4, 4));
    EXPECT_FALSE(userData.backupRunning());
}

TEST_F(UserDataHandlersTest, RestoreVerifiesPartsAndTheWholeBeforeReplacing)
{
    ASSERT_EQ(createHead(Hex("43000000") + Texts({"00077 0000001", "201", "D"})).toHex(), "010000");
    const QByteArray image = model.userDatabase.image();
    ASSERT_EQ(createHead(Hex("43000000") + Texts({"00077 0000002", "202", "D"})).toHex(), "020000");

    // A restore part is 0x38 with the check byte then the data; an empty part ends the restore and
    // carries the sum of the whole.
    const auto part = [&](const QByteArray &bytes, std::uint8_t checksum) {
        return one(UserNdu(0x38, QByteArray(1, char(checksum)) + bytes));
    };
    const QByteArray accepted = UserNdu(0x39, Hex("00"));
    // A part before any restore request.
    EXPECT_EQ(part(image, Sum(image)), UserNdu(0x39, Hex("02")));

    EXPECT_EQ(one(UserNdu(0x37)), accepted);
    // After 0x37 each accepted part is answered 0x39 00; the image is split at byte 5 and each
    // piece is checked on its own sum.
    EXPECT_EQ(part(image.left(5), Sum(image.left(5))), accepted);
    EXPECT_EQ(part(image.mid(5), Sum(image.mid(5))), accepted);
    // The whole sum wrong: nothing replaced.
    EXPECT_EQ(part({}, std::uint8_t(Sum(image) + 1)), UserNdu(0x39, Hex("01")));
    EXPECT_EQ(model.userDatabase.users().size(), 2u);

    // Each failure starts a fresh restore and must leave it stopped with both users kept: 01 is a
    // wrong sum, 02 a part too long, 03 a whole that is no user database.
    const struct
    {
        const char *name;
        std::function<void()> send;
    } failures[] = {
        {"part sum wrong",
         [&] { EXPECT_EQ(part(image, std::uint8_t(Sum(image) + 1)), UserNdu(0x39, Hex("01"))); }},
        {"part longer than 1001 bytes",
         [&] {
             EXPECT_EQ(part(QByteArray(1002, 'x'), Sum(QByteArray(1002, 'x'))), UserNdu(0x39, Hex("02")));
         }},
        {"not a user database",
         [&] {
             // Junk passes its own part check and is refused only when the end checks the whole.
             EXPECT_EQ(part("junk", Sum("junk")), accepted);
             EXPECT_EQ(part({}, Sum("junk")), UserNdu(0x39, Hex("03")));
         }},
    };
    for (const auto &f : failures) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(one(UserNdu(0x37)), accepted);
        f.send();
        EXPECT_FALSE(userData.restoreRunning());
        EXPECT_EQ(model.userDatabase.users().size(), 2u);
    }

    // A correct restore replaces both users with the image taken when only user 1 existed.
    EXPECT_EQ(one(UserNdu(0x37)), accepted);
    EXPECT_EQ(part(image, Sum(image)), accepted);
    EXPECT_EQ(part({}, Sum(image)), accepted);
    EXPECT_EQ(model.userDatabase.users().size(), 1u);
    EXPECT_EQ(model.userDatabase.image(), image);
}

TEST_F(UserDataHandlersTest, GainsPerUserCardAndSystem)
{
    model.systemTxGain = -2;
    model.systemRxGain = 3;
    // Gains go as signed bytes: tx -2 as fe, rx 3 as 03.
    EXPECT_EQ(one(Ndu(0x36, 0x20)), Ndu(0x36, 0x22, Hex("fe03")));
    // Card 2 of shelf 2 is an IWU card; card 1 of shelf 1 is the CPU.
    EXPECT_EQ(one(Ndu(0x36, 0x25, Hex("0202fffd04"))), Ndu(0x36, 0x26, Hex("020200fd04")));
    // Reading the card gives the same answer as the write, so the gains were stored.
    EXPECT_EQ(one(Ndu(0x36, 0x24, Hex("0202"))), Ndu(0x36, 0x26, Hex("020200fd04")));
    // The CPU slot stores nothing and answers zero gains.
    EXPECT_EQ(one(Ndu(0x36, 0x25, Hex("0101ff0101"))), Ndu(0x36, 0x26, Hex("0101000000")));
    // Out of -12 to 12: not stored.
    EXPECT_EQ(one(Ndu(0x36, 0x25, Hex("0202ff0d00"))), Ndu(0x36, 0x26, Hex("020200fd04")));

    ASSERT_EQ(createHead(Hex("43000000") + Texts({"00077 0000001", "201", "D"})).toHex(), "010000");
    // -12 (f4) and 12 (0c) are the range ends and are stored for PPID 1.
    EXPECT_EQ(one(Ndu(0x36, 0x29, Hex("0100f40c"))), Ndu(0x36, 0x2A, Hex("0100f40c")));
    EXPECT_EQ(one(Ndu(0x36, 0x28, Hex("0100"))), Ndu(0x36, 0x2A, Hex("0100f40c")));
    // PPID 9 has no user and gets zeros; -13 (f3) is refused and the stored values are answered.
    EXPECT_EQ(one(Ndu(0x36, 0x29, Hex("0900f40c"))), Ndu(0x36, 0x2A, Hex("09000000")));
    EXPECT_EQ(one(Ndu(0x36, 0x29, Hex("0100f3f3"))), Ndu(0x36, 0x2A, Hex("0100f40c")));
}

TEST(UserDataInstallation, UsersAndGainsFromTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("users.ini");
    // Each load writes the content to the same file and reads it into a fresh model, returning the
    // result with the model.
    const auto load = [&](const QByteArray &content, QString *error) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();
        InstallationModel model;
        const bool ok = model.load(path, error);
        return std::pair {ok, model};
    };
    QString error;
    // Users without a ppid key take the next number after the user before: user 3 follows PPID 40
    // and becomes 41. Gain pairs are tx then rx.
    const auto [ok, model]
        = load("[installation]\nshelves=3\n"
               "[users]\nsize=3\n"
               "1\\ipei=00077 0000001\n1\\number=301\n1\\line=A\n1\\lid=4\n1\\card=2\n1\\shelf=3\n"
               "1\\gains=-3, 2\n"
               "2\\ppid=40\n2\\ipei=00077 0000002\n2\\number=302\n2\\line=S\n2\\authUser=302\n"
               "2\\authPassword=pw\n"
               "3\\ipei=00077 0000003\n3\\number=303\n3\\line=D\n"
               "[gains]\nsystem=1, -1\nshelf3card2=4, 5\n",
               &error);
    ASSERT_TRUE(ok) << error.toStdString();
    const auto &users = model.userDatabase.users();
    ASSERT_EQ(users.size(), 3u);
    EXPECT_EQ(users.at(1).field(UserDatabase::Shelf), "3");
    EXPECT_EQ(users.at(1).txGain, -3);
    EXPECT_EQ(users.at(40).field(UserDatabase::AuthPassword), "pw");
    // Numbered on from the PPID before.
    EXPECT_EQ(users.at(41).lineType(), 'D');
    EXPECT_EQ(model.systemRxGain, -1);
    // shelf3card2 lands at zero-based indexes 2 and 1.
    EXPECT_EQ(model.shelves[2].cards[1].rxGain, 5);

    // The last bad file sets a system gain of 13, outside -12 to 12.
    for (const char *bad : {"[users]\nsize=1\n1\\ipei=00077 0000001\n1\\number=1\n1\\line=A\n1\\lid=4\n"
                            "1\\card=2\n1\\shelf=2\n",
                            "[gains]\nshelf1card1=0, 0\n", "[gains]\nsystem=13, 0\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(load(bad, &error).first);
        EXPECT_FALSE(error.isEmpty());
    }

    // The defaults hold users of every line type.
    const InstallationModel defaults;
    QByteArray types;
    for (const auto &[ppid, user] : defaults.userDatabase.users())
        types.append(user.lineType());
    EXPECT_TRUE(types.contains('A') && types.contains('D') && types.contains('S')) << types.constData();
}

TEST(UserDataInstallation, FillMakesUpUsersTheCreateRulesAccept)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("fill.ini");
    const auto load = [&](const QByteArray &content, InstallationModel &model, QString *error) {
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(content);
        file.close();
        return model.load(path, error);
    };
    QString error;
    // Two IWU cards (32 ports) on two shelves; one listed analogue user on
    // the first port of the second shelf's card.
    InstallationModel model;
    // fill=100 makes up users until 100 exist, the listed user among them, within the cap of 120.
    ASSERT_TRUE(load("[installation]\nshelves=2\nusers=120\n"
                     "[cards]\nshelf1=CPU, IWU, -, -, -, -, -, -\nshelf2=-, -, -, -, -, -, -, IWU\n"
                     "[users]\nsize=1\n1\\ppid=7\n1\\ipei=00099 0000001\n1\\number=60000001\n"
                     "1\\line=A\n1\\shelf=2\n1\\card=8\n1\\lid=0\nfill=100\n",
                     model, &error))
        << error.toStdString();
    const auto &users = model.userDatabase.users();
    ASSERT_EQ(users.size(), 100u);
    int analogue = 0;
    QByteArray types;
    // Every made-up user passes the rules of a user listed in the file,
    // against all the others (unique IPEI, number and port).
    UserDatabase again;
    // Adding each user to an empty database applies the create rules against every user added
    // before it.
    for (const auto &[ppid, user] : users) {
        analogue += user.lineType() == 'A';
        if (!types.contains(user.lineType()))
            types.append(user.lineType());
        EXPECT_EQ(again.add(user, model), UserDatabase::NoError) << ppid;
    }
    // 32 analogue users with unique ports fill all 32 ports of the two IWU cards.
    EXPECT_EQ(analogue, 32);
    EXPECT_EQ(types.size(), 3) << types.constData();
    EXPECT_EQ(users.rbegin()->first, 100);

    // Never beyond the installation's user count, nor a count out of range.
    InstallationModel small;
    // The cap of 10 wins over fill=50.
    ASSERT_TRUE(load("[installation]\nusers=10\n[users]\nfill=50\n", small, &error));
    EXPECT_EQ(small.userDatabase.users().size(), 10u);
    // A negative count, 4096 and a non-number are each refused.
    for (const char *bad : {"[users]\nfill=-1\n", "[users]\nfill=4096\n", "[users]\nfill=many\n"}) {
        InstallationModel refused;
        EXPECT_FALSE(load(bad, refused, &error)) << bad;
    }
}

} // namespace
