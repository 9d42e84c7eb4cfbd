/*
 * Tests AnswerFault text parsing and how SimServer applies such faults to its answers. The fault
 * text has the form event:sub-event:mode, with an optional late delay and count. The fixture
 * registers two handlers with hand-written answers and records every NDU the server emits, with
 * its burst-continues flag. exchange clears that record, feeds one request and returns what went
 * out at once; late answers are seen by pumping the event loop afterwards. The cases check that
 * silent, twice, burst and late change one answer, that counted faults expire, that faults for the
 * same request act in the order added, and that faults load from the configuration file.
 */
#include "AnswerFault.h"
#include "EventLoopTest.h"
#include "InstallationModel.h"
#include "SimServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// A series request and its two confirms, and a single request and its confirm.
const QByteArray SeriesRequest = Hex("24320000");
const QByteArray SeriesFirst = Hex("24330200"
                                   "0101");
const QByteArray SeriesLast = Hex("24330200"
                                  "0201");
const QByteArray PrefixRequest = Hex("24210000");
const QByteArray PrefixConfirm = Hex("24220200"
                                     "3000");

// One emitted NDU and whether more of the same burst follows. The defaulted == lets whole vectors
// be compared.
struct Sent
{
    QByteArray ndu;
    bool burstContinues;
    bool operator==(const Sent &) const = default;
};

// A server whose handlers answer by hand-written vectors, collecting what
// goes out.
class AnswerFaultTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        server = std::make_unique<SimServer>();
        // The 0x24/0x32 handler sends two confirms for one request, so modes that repeat or group
        // a whole answer can be seen in the output.
        server->addHandler(0x24, 0x32, [](SimServer &s, const QByteArray &) {
            s.send(SeriesFirst);
            s.send(SeriesLast);
        });
        server->addHandler(0x24, 0x21, [](SimServer &s, const QByteArray &) { s.send(PrefixConfirm); });
        // Collects everything the server emits for the rest of the test, including answers sent
        // after a delay.
        QObject::connect(server.get(), &SimServer::nduOut, [this](const QByteArray &ndu, bool continues) {
            sent.push_back({ndu, continues});
        });
    }

    void TearDown() override
    {
        server.reset();
        EventLoopTest::TearDown();
    }

    void addFault(const char *text)
    {
        // No error string is requested here. A rejected text fails the assertion, which reports
        // the text.
        const auto fault = AnswerFault::parse(QString::fromLatin1(text), nullptr);
        ASSERT_TRUE(fault) << text;
        server->addAnswerFault(*fault);
    }

    // Returns only what the server emitted while handling this request. Anything delayed lands in
    // sent later.
    std::vector<Sent> exchange(const QByteArray &request)
    {
        sent.clear();
        server->receiveNdu(request);
        return sent;
    }

    std::unique_ptr<SimServer> server;
    std::vector<Sent> sent;
};

} // namespace

TEST(AnswerFault, ParsesTheOptionText)
{
    using Mode = AnswerFault::Mode;
    struct Case
    {
        const char *text;
        std::uint8_t event, subEvent;
        Mode mode;
        int delayMs, count;
    };
    // Hex fields and the mode word ignore case, and surrounding blanks are trimmed. "late" with no
    // value is expected to give 6500 ms, and a fault without a count applies to every request.
    const Case cases[] = {
        {"24:2D:silent", 0x24, 0x2D, Mode::Silent, AnswerFault::DefaultLateMs, AnswerFault::EveryRequest},
        {"24:2d:late", 0x24, 0x2D, Mode::Late, 6500, AnswerFault::EveryRequest},
        {" 24:21:LATE=1500:2 ", 0x24, 0x21, Mode::Late, 1500, 2},
        {"20:25:twice:1", 0x20, 0x25, Mode::Twice, AnswerFault::DefaultLateMs, 1},
        {"0:FF:burst", 0x00, 0xFF, Mode::Burst, AnswerFault::DefaultLateMs, AnswerFault::EveryRequest},
    };
    for (const Case &c : cases) {
        QString error;
        const auto fault = AnswerFault::parse(QString::fromLatin1(c.text), &error);
        ASSERT_TRUE(fault) << c.text << ": " << error.toStdString();
        EXPECT_EQ(fault->event, c.event) << c.text;
        EXPECT_EQ(fault->subEvent, c.subEvent) << c.text;
        EXPECT_EQ(fault->mode, c.mode) << c.text;
        EXPECT_EQ(fault->delayMs, c.delayMs) << c.text;
        EXPECT_EQ(fault->count, c.count) << c.text;
    }
    // Longer than the tool waits for a confirm.
    EXPECT_GT(AnswerFault::DefaultLateMs, 6000);

    // The rejected texts cover a missing mode, an extra field, an event above FF, non-hex or empty
    // fields, an unknown mode, and a late value that is empty, zero, negative or suffixed. They
    // also cover a count that is zero, negative, signed or not a number. Each error message must
    // quote the bad text.
    for (const char *bad : {"24:2D", "24:2D:silent:1:2", "124:2D:silent", "xx:2D:silent", "24::silent",
                            "24:2D:loud", "24:2D:late=", "24:2D:late=0", "24:2D:late=-5", "24:2D:late=1s",
                            "24:2D:twice:0", "24:2D:twice:-1", "24:2D:twice:+1", "24:2D:burst:all"}) {
        QString error;
        EXPECT_FALSE(AnswerFault::parse(QString::fromLatin1(bad), &error)) << bad;
        EXPECT_TRUE(error.contains(QString::fromLatin1(bad))) << error.toStdString();
    }
}

TEST_F(AnswerFaultTest, ModesChangeWhatASeriesSends)
{
    const Sent first {SeriesFirst, false}, last {SeriesLast, false};
    // With no fault, the series request yields both confirms, neither marked as continuing.
    EXPECT_EQ(exchange(SeriesRequest), (std::vector<Sent> {first, last}));

    struct Case
    {
        const char *fault;
        std::vector<Sent> expected;
    };
    const Case cases[] = {
        {"24:32:silent:1", {}},
        {"24:32:twice:1", {first, last, first, last}},
        // One burst: only its last NDU ends the write.
        {"24:32:burst:1", {{SeriesFirst, true}, last}},
    };
    // Faults build up on the server across rows. Each is spent by its single use, so the next row
    // starts with normal answers.
    for (const Case &c : cases) {
        addFault(c.fault);
        EXPECT_EQ(exchange(SeriesRequest), c.expected) << c.fault;
        // Limited to one request: the next is answered normally.
        EXPECT_EQ(exchange(SeriesRequest), (std::vector<Sent> {first, last})) << c.fault;
    }
}

TEST_F(AnswerFaultTest, LateAnswersGoOutAfterTheDelay)
{
    addFault("24:32:late=600:1");
    EXPECT_TRUE(exchange(SeriesRequest).empty());
    // Meanwhile other requests are answered at once.
    EXPECT_EQ(exchange(PrefixRequest), (std::vector<Sent> {{PrefixConfirm, false}}));
    sent.clear();
    // After 100 ms of the 600, nothing has arrived yet.
    pump(100);
    EXPECT_TRUE(sent.empty());
    ASSERT_TRUE(waitFor([&] { return sent.size() >= 2; }));
    EXPECT_EQ(sent, (std::vector<Sent> {{SeriesFirst, false}, {SeriesLast, false}}));
    // Pumping further adds nothing, so the delayed answer went out once.
    pump(50);
    EXPECT_EQ(sent.size(), 2u);
}

TEST_F(AnswerFaultTest, MutedServerDropsLateAnswers)
{
    // There is no count and a 50 ms delay. Muting after the request but before the delay ends
    // means nothing is emitted.
    addFault("24:21:late=50");
    exchange(PrefixRequest);
    server->setMuted(true);
    pump(200);
    EXPECT_TRUE(sent.empty());
}

TEST_F(AnswerFaultTest, FaultsOfOneRequestApplyInTurnAndLeaveOthersAlone)
{
    // Twice is spent on the first two prefix requests and silent on the third, and the fourth is
    // answered normally. The series request is untouched by either fault.
    addFault("24:21:twice:2");
    addFault("24:21:silent:1");
    const Sent confirm {PrefixConfirm, false};
    EXPECT_EQ(exchange(SeriesRequest).size(), 2u);
    EXPECT_EQ(exchange(PrefixRequest), (std::vector<Sent> {confirm, confirm}));
    EXPECT_EQ(exchange(PrefixRequest), (std::vector<Sent> {confirm, confirm}));
    EXPECT_TRUE(exchange(PrefixRequest).empty());
    EXPECT_EQ(exchange(PrefixRequest), (std::vector<Sent> {confirm}));
    // Without a count, a fault stays.
    addFault("24:21:silent");
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(exchange(PrefixRequest).empty());
}

TEST_F(AnswerFaultTest, FaultsFromTheConfigurationFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sim.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One answers value holds two faults separated by a comma and a blank.
    file.write("[faults]\nanswers=24:2D:late=1500:1, 24:32:burst\n");
    file.close();
    InstallationModel model;
    QString error;
    ASSERT_TRUE(model.load(path, &error)) << error.toStdString();
    ASSERT_EQ(model.faults.answers.size(), 2);
    // key() puts the event in the high byte and the sub-event in the low byte, so 24 and 2D give
    // 0x242D.
    EXPECT_EQ(model.faults.answers[0].key(), 0x242D);
    EXPECT_EQ(model.faults.answers[0].mode, AnswerFault::Mode::Late);
    EXPECT_EQ(model.faults.answers[0].delayMs, 1500);
    EXPECT_EQ(model.faults.answers[0].count, 1);
    EXPECT_EQ(model.faults.answers[1].key(), 0x2432);
    EXPECT_EQ(model.faults.answers[1].mode, AnswerFault::Mode::Burst);

    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[faults]\nanswers=24:2D:sometimes\n");
    file.close();
    // One unknown mode fails the whole load, and the error names the bad entry.
    EXPECT_FALSE(model.load(path, &error));
    EXPECT_TRUE(error.contains("24:2D:sometimes")) << error.toStdString();
}
