// halvo-cli users against halvo-sim: the users of an installation on three
// shelves, read over TCP and over a pseudo-terminal and printed in the
// grid's order.
#include "CliProcess.h"
#include "EventLoopTest.h"
#include "SimProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <vector>

namespace {

// Exit codes the tool is expected to end with: 0 for a full run, and 5 when a confirm does not
// come in time, as in the last test.
constexpr int Success = 0;
constexpr int Timeout = 5;

// Fixture holding one simulator and one temporary directory per test. startSim turns the endpoint
// the simulator opened into the tool's connection arguments.
class CliUsersTest : public EventLoopTest
{
protected:
    // Every run gets the same generous limit of 120000, so the slower pseudo-terminal pass is not
    // cut short.
    CliRun runCli(const QStringList &arguments) { return RunCli(arguments, 120000); }

    QStringList startSim(bool serial, const QStringList &simArguments)
    {
        if (serial) {
            const QString device = m_sim.startSerial(simArguments);
            return device.isEmpty() ? QStringList() : QStringList {"--serial", device};
        }
        const quint16 port = m_sim.startTcp(simArguments);
        return port == 0 ? QStringList() : QStringList {"--telnet", QStringLiteral("127.0.0.1:%1").arg(port)};
    }

    // Callers get an empty path when the file cannot be opened, and the simulator is then started
    // with that empty path.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(content);
        return path;
    }

    // HALVO_SIM_EXAMPLES is a string literal supplied at build time, and the file name is appended
    // to it.
    static QString example() { return QStringLiteral(HALVO_SIM_EXAMPLES) + "/users-on-three-shelves.ini"; }

    QTemporaryDir m_dir;
    SimProcess m_sim;
};

// Linear search that returns an empty object when no user has the PPID, so the field checks that
// follow compare against defaults instead of crashing.
QJsonObject UserWithPpid(const QJsonArray &users, int ppid)
{
    for (const QJsonValue &user : users)
        if (user["ppid"].toInt() == ppid)
            return user.toObject();
    return {};
}

TEST_F(CliUsersTest, ListsEveryUserInTheGridsOrderOverEitherLink)
{
    // The same checks run over TCP first, then over the pseudo-terminal.
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "telnet");
        const QStringList server = startSim(serial, {"--config", example()});
        ASSERT_FALSE(server.isEmpty());
        const CliRun run = runCli(server + QStringList {"--json", "users", "--sort", "11"});
        ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
        EXPECT_TRUE(run.err.isEmpty()) << qPrintable(run.err);
        const QJsonArray users = QJsonDocument::fromJson(run.out.toUtf8()).array();
        // Eight listed users and made-up ones up to 30.
        ASSERT_EQ(users.size(), 30) << qPrintable(run.out.left(400));

        // By location: users without a line first, then the analogue ones
        // by shelf, card and port.
        std::vector<int> analogue;
        // lineSeen turns true at the first user with a shelf, and ordered stays true only if no
        // shelf-less user comes after that. For example, null, null, 2, …, 10 keeps it true, while
        // a null after 2 makes it false.
        bool lineSeen = false;
        bool ordered = true;
        for (const QJsonValue &user : users) {
            const bool hasLine = !user["shelfNumber"].isNull();
            ordered = ordered && (hasLine || !lineSeen);
            lineSeen = lineSeen || hasLine;
            if (hasLine)
                analogue.push_back(user["ppid"].toInt());
        }
        EXPECT_TRUE(ordered);
        // Checks both ends of the analogue block: PPID 2 first, then 3, 21, 10 as the last three.
        EXPECT_EQ(analogue.front(), 2);
        EXPECT_EQ(std::vector<int>(analogue.end() - 3, analogue.end()), (std::vector<int> {3, 21, 10}));

        // PPID 10 is the last analogue user, on shelf 3, card 8, connector B, pair 3.
        const QJsonObject gate = UserWithPpid(users, 10);
        EXPECT_EQ(gate["lineType"].toString(), "Analog");
        EXPECT_EQ(gate["connector"].toString(), "B");
        EXPECT_EQ(gate["pair"].toInt(), 3);
        EXPECT_EQ(gate["cardNumber"].toInt(), 8);
        EXPECT_EQ(gate["shelfNumber"].toInt(), 3);
        EXPECT_EQ(gate["pbxConnection"].toString(), "trunk 2");
        const QJsonObject reception = UserWithPpid(users, 1);
        EXPECT_EQ(reception["standbyText"].toString(), "Welcome");
        EXPECT_EQ(reception["presentationText"].toString(), "Front desk");
        EXPECT_EQ(reception["accessCode"].toString(), "12");
        EXPECT_EQ(reception["ppPcs"].toString(), "2A");
        EXPECT_EQ(reception["txGain"].toInt(), 2);
        EXPECT_EQ(reception["rxGain"].toInt(), -1);
        const QJsonObject sip = UserWithPpid(users, 12);
        EXPECT_EQ(sip["lineType"].toString(), "SIP");
        EXPECT_EQ(sip["sipStatus"].toString(), "408");
        EXPECT_TRUE(sip["connector"].isNull());
        EXPECT_EQ(UserWithPpid(users, 20)["txGain"].toInt(), -12);
        // The SIP password never leaves the tool.
        EXPECT_FALSE(run.out.contains("sip-3111"));
        // Stopping here lets the next pass's startSim start a fresh simulator.
        m_sim.stop();
    }
}

TEST_F(CliUsersTest, TextAndCsvCarryTheGridsTextsWithProgressOnStandardError)
{
    const QStringList server = startSim(false, {"--config", example()});
    ASSERT_FALSE(server.isEmpty());
    // Header plus 30 users gives the 31 lines expected in both formats.
    CliRun run = runCli(server + QStringList {"users", "--csv", "--sort", "3", "--descending"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // CSV rows end in CRLF, while the text table below uses bare newlines, so each output is split
    // by its own ending.
    QStringList lines = run.out.split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 31);
    EXPECT_TRUE(lines[0].startsWith("PPID,IPEI,Local Number (DN),Name,"));
    // Names descending, case ignored: "Yard" first.
    EXPECT_TRUE(lines[1].startsWith("21,00077 1000021,3121,Yard,")) << qPrintable(lines[1]);
    // Empty fields stay as adjacent commas, so the whole Fax row is matched exactly.
    EXPECT_TRUE(lines.contains("3,00077 1000003,3103,Fax,,,,Analog,D (bottom),4,4,2,,,0 dB,0 dB,disable,,"));
    // Progress text goes to standard error, which keeps standard output to the table alone.
    EXPECT_TRUE(run.err.contains("Reading users...")) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains("Users ")) << qPrintable(run.err);

    run = runCli(server + QStringList {"users"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 31);
    EXPECT_TRUE(lines[0].startsWith("PPID  IPEI  ")) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].startsWith("1     00077 1000001  3101")) << qPrintable(lines[1]);
}

TEST_F(CliUsersTest, MoreUsersThanTheTableHoldsAreReadUpTo4095AndReported)
{
    // Only a user count is given, so every user the simulator serves is made up from it.
    const QString config = writeFile("big.ini", "[installation]\nusers=5000\n");
    const QStringList server = startSim(false, {"--config", config});
    ASSERT_FALSE(server.isEmpty());
    const CliRun run = runCli(server + QStringList {"--json", "users"});
    ASSERT_EQ(run.exitCode, Success) << qPrintable(run.err);
    // Only five users come back, even though the server reports 5000.
    EXPECT_EQ(QJsonDocument::fromJson(run.out.toUtf8()).array().size(), 5);
    EXPECT_TRUE(run.err.contains("halvo-cli: The server reports 5000 users; only PPIDs 1 to 4095 were read."))
        << qPrintable(run.err);
}

TEST_F(CliUsersTest, AMissingConfirmEndsTheRunWithNothingPrinted)
{
    // The first user gain read is never answered.
    const QStringList server = startSim(false, {"--answer-fault", "36:28:silent:1"});
    ASSERT_FALSE(server.isEmpty());
    // A shortened timeout makes the unanswered read end the run quickly, with the Timeout exit
    // code.
    const CliRun run = runCli(server + QStringList {"--timeout", "500", "users"});
    EXPECT_EQ(run.exitCode, Timeout) << qPrintable(run.err);
    EXPECT_TRUE(run.out.isEmpty()) << qPrintable(run.out);
    // Only the last line of standard error is checked, so any progress lines printed before the
    // failure do not matter.
    EXPECT_TRUE(run.err.trimmed().section('\n', -1).startsWith("halvo-cli: User read error"))
        << qPrintable(run.err);
}

} // namespace
