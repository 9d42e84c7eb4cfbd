/*
 * Checks the simulator's login and its command interpreter. ControlHandlers asks for a password on
 * each connect, counts wrong tries and refuses known requests until login, while
 * CommandModeHandlers answers command lines with text. Requests are raw NDU bytes fed to
 * SimServer::receiveNdu; the fixture collects what nduOut emits, and exchange returns the single
 * answer. Most tests begin with clientConnected, which starts a fresh login with a fresh try
 * count.
 */
#include "ControlHandlers.h"
#include "CommandModeHandlers.h"
#include "SimServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Password confirms share the header 20 23 and one data byte: 01 accepted, 00 refused, 03 all
// tries used.
const QByteArray Accepted = Hex("20230100"
                                "01");
const QByteArray NotAccepted = Hex("20230100"
                                   "00");
const QByteArray AllTriesUsed = Hex("20230100"
                                    "03");
// A password request carries the text and its 0 byte, so a four-character password has length 5.
// WrongPassword differs from RightPassword in one byte.
const QByteArray RightPassword = Hex("20250500"
                                     "70773132"
                                     "00");
const QByteArray WrongPassword = Hex("20250500"
                                     "70773133"
                                     "00");

// A server with the handlers under test, collecting what it sends.
class SimHandlersTest : public ::testing::Test
{
protected:
    SimHandlersTest()
    {
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    QByteArray exchange(const QByteArray &request)
    {
        sent.clear();
        server.receiveNdu(request);
        // Returns a marker instead of an NDU when there is no answer or more than one.
        return sent.size() == 1 ? sent.front() : QByteArray("not one answer");
    }

    // Connects and logs in, aborting the test if the login is refused.
    void logIn()
    {
        server.clientConnected();
        ASSERT_EQ(exchange(RightPassword), Accepted);
    }

    SimServer server;
    // control is built with the password that RightPassword carries. Both handler sets take the
    // server in their constructors.
    ControlHandlers *control = new ControlHandlers(server, "pw12");
    CommandModeHandlers *commands = new CommandModeHandlers(server);
    QList<QByteArray> sent;
};

} // namespace

TEST_F(SimHandlersTest, AsksForThePasswordOnConnect)
{
    server.clientConnected();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front(), Hex("20240000"));
}

TEST_F(SimHandlersTest, AcceptsTheRightPassword)
{
    server.clientConnected();
    EXPECT_EQ(exchange(RightPassword), Accepted);
    EXPECT_TRUE(control->loggedIn());
    // Cut short before its 0 byte, the password still counts.
    server.clientConnected();
    EXPECT_EQ(exchange(Hex("20250400"
                           "70773132")),
              Accepted);
}

TEST_F(SimHandlersTest, RefusesWrongPasswordsUpToTheTryLimit)
{
    server.clientConnected();
    EXPECT_EQ(exchange(WrongPassword), NotAccepted);
    // An empty password is also a wrong try. The third wrong try is already answered with
    // AllTriesUsed instead of NotAccepted.
    EXPECT_EQ(exchange(Hex("20250100"
                           "00")),
              NotAccepted);
    EXPECT_EQ(exchange(WrongPassword), AllTriesUsed);
    // Locked until the next connection, even for the right password.
    EXPECT_EQ(exchange(RightPassword), AllTriesUsed);
    EXPECT_FALSE(control->loggedIn());
    server.clientConnected();
    EXPECT_EQ(exchange(RightPassword), Accepted);
}

TEST_F(SimHandlersTest, NearMissesAreWrong)
{
    // "pw1", "pw123", "PW12", and "pw12" followed by garbage after its 0 byte.
    const QByteArray cases[][2] = {
        {Hex("20250400"
             "70773100"),
         NotAccepted},
        {Hex("20250600"
             "7077313233"
             "00"),
         NotAccepted},
        {Hex("20250500"
             "50573132"
             "00"),
         NotAccepted},
        {Hex("20250700"
             "70773132"
             "007878"),
         Accepted},
    };
    // Each case reconnects, so wrong tries from earlier cases do not add up to the limit.
    for (const auto &c : cases) {
        server.clientConnected();
        EXPECT_EQ(exchange(c[0]), c[1]) << c[0].toHex().constData();
    }
}

TEST_F(SimHandlersTest, UnknownRequestsAreRefusedWithTheirCodes)
{
    server.clientConnected();
    // An unknown request is refused with 20 55 even before login. Its data is a 0 byte, the
    // request's event and sub-event, and a 0; after login the first byte is 1.
    EXPECT_EQ(exchange(Hex("99010000")),
              Hex("20550400"
                  "00990100"));
    EXPECT_EQ(exchange(RightPassword), Accepted);
    EXPECT_EQ(exchange(Hex("24ff0100"
                           "00")),
              Hex("20550400"
                  "0124ff00"));
    // A password confirm sent to the server is not a request it knows.
    EXPECT_EQ(exchange(Hex("20230100"
                           "01")),
              Hex("20550400"
                  "01202300"));
}

TEST_F(SimHandlersTest, KnownRequestsWaitForTheLogin)
{
    // "echo " to the command interpreter, which this server knows.
    const QByteArray echo = Hex("31200600"
                                "6563686f2000");
    // A known request before login gets 20 49 instead, carrying the request's codes.
    const QByteArray illegalBeforeLogin = Hex("20490400"
                                              "00312000");
    const QByteArray prompt = Hex("31200500"
                                  "0d0a3e2000");
    server.clientConnected();
    EXPECT_EQ(exchange(echo), illegalBeforeLogin);
    EXPECT_EQ(exchange(WrongPassword), NotAccepted);
    EXPECT_EQ(exchange(echo), illegalBeforeLogin);
    EXPECT_EQ(exchange(RightPassword), Accepted);
    EXPECT_EQ(exchange(echo), prompt);

    // A new client logs in again; a refusal does not use up an answer fault.
    server.addAnswerFault(*AnswerFault::parse("31:20:silent:1", nullptr));
    server.clientDisconnected();
    server.clientConnected();
    EXPECT_EQ(exchange(echo), illegalBeforeLogin);
    EXPECT_EQ(exchange(RightPassword), Accepted);
    EXPECT_EQ(exchange(echo), QByteArray("not one answer"));
    EXPECT_EQ(exchange(echo), prompt);

    // Once all tries are used the server stays locked.
    server.restart();
    server.clientConnected();
    for (int i = 0; i < ControlHandlers::DefaultTryLimit; ++i)
        exchange(WrongPassword);
    EXPECT_EQ(exchange(RightPassword), AllTriesUsed);
    EXPECT_EQ(exchange(echo), illegalBeforeLogin);
}

TEST_F(SimHandlersTest, RecordFileMasksThePassword)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("record.txt");
    ASSERT_TRUE(server.setRecordFile(path));
    server.receiveNdu(RightPassword);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray recorded = file.readAll();
    // The received password request is recorded with every data byte masked but its header kept.
    // The confirm is recorded in clear.
    EXPECT_TRUE(recorded.startsWith("rx 20 25 05 00 ** ** ** ** **\n")) << recorded.constData();
    EXPECT_TRUE(recorded.contains("tx 20 23 01 00 01"));
}

TEST_F(SimHandlersTest, CommandLinesGetTextAnswers)
{
    logIn();
    struct Case
    {
        QByteArray request;
        QByteArray answerText;
    };
    const Case cases[] = {
        {Hex("31200600"
             "6563686f20")
             + "\0",
         "\r\n> "},
        {Hex("31200a00") + "echo hi\r\n" + '\0', "hi\r\n> "},
        {Hex("31200600") + "frob\r" + '\0', "Unknown command: frob\r\n> "},
        {Hex("31200000"), "> "},
    };
    for (const Case &c : cases) {
        // The length's high byte is always written as 0, so this only builds answers shorter than
        // 255 bytes. For example, the 4-byte prompt of CR, LF, '>' and a space gives a length of
        // 5.
        QByteArray expected = Hex("3120") + char(c.answerText.size() + 1) + '\0' + c.answerText + '\0';
        EXPECT_EQ(exchange(c.request), expected) << c.request.toHex().constData();
    }
    // HELP in capitals is answered with help text that contains "version".
    EXPECT_TRUE(exchange(Hex("31200600") + "HELP\r" + '\0').contains("version"));
}

TEST_F(SimHandlersTest, LongAnswersAreSplitIntoTexts)
{
    logIn();
    // The echoed text is 3000 bytes, more than one 2048-byte text. The first NDU carries 2048
    // bytes and a 0, and the second carries the remaining 952 bytes plus the prompt.
    const QByteArray line = "echo " + QByteArray(3000, 'x');
    sent.clear();
    server.receiveNdu(SimServer::makeNdu(0x31, 0x20, line + '\0'));
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].size(), 4 + 2048 + 1);
    EXPECT_TRUE(sent[0].endsWith('\0'));
    EXPECT_EQ(sent[1], SimServer::makeNdu(0x31, 0x20, QByteArray(3000 - 2048, 'x') + "\r\n> " + '\0'));
}
