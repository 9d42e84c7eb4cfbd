/*
 * Drives the simulator's MSF handlers (event 0x21) and trace handlers (event 0x33) with hand-built
 * NDUs, then compares every NDU the server emits with the expected bytes. An NDU is the event
 * byte, the sub-event byte, a 16-bit data length (low byte first) and the data, and texts inside
 * it end in a 0 byte. The fixture registers both handler sets on one SimServer over a default
 * InstallationModel and records everything sent through nduOut. State left by one request carries
 * into later requests of the same test, such as the trace level, a filter or a written sensor
 * value. The last test loads installation files and checks which keys are refused.
 */
#include "CommandModeHandlers.h"
#include "InstallationModel.h"
#include "MsfHandlers.h"
#include "SimServer.h"
#include "TraceHandlers.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The header is four bytes: event, sub-event, then the data length with its low byte first, so 3
// data bytes give 0x03 0x00 and 300 give 0x2C 0x01.
QByteArray Ndu(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data = {})
{
    QByteArray ndu;
    ndu.append(char(event))
        .append(char(subEvent))
        .append(char(data.size() & 0xFF))
        .append(char(data.size() >> 8));
    return ndu + data;
}

// Texts with their 0 bytes.
QByteArray Texts(std::initializer_list<const char *> texts)
{
    QByteArray bytes;
    for (const char *text : texts)
        bytes.append(text).append('\0');
    return bytes;
}

// Each int is cut to one byte, so the lists are written as byte values 0 to 255.
QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray result;
    for (const int byte : bytes)
        result.append(char(byte));
    return result;
}

// Members are built in declaration order, so the model and the server exist before the handlers
// that take them are constructed.
class MsfAndTraceHandlersTest : public ::testing::Test
{
protected:
    MsfAndTraceHandlersTest()
    {
        // Default users 201 to 205 and handsets 201, 202 (group 1) and 206
        // (out of range).
        msf.registerOn(server);
        trace->registerOn(server);
        // Collects every outgoing NDU in the order it was emitted; answer clears the list first,
        // so each call returns only what its own request produced.
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    // Replies are emitted while receiveNdu runs, so the list is complete when it returns, and an
    // empty list means the request got no answer.
    QByteArrayList answer(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data)
    {
        sent.clear();
        server.receiveNdu(Ndu(event, subEvent, data));
        return sent;
    }
    QByteArrayList msfAnswer(std::uint8_t subEvent, const QByteArray &data)
    {
        return answer(0x21, subEvent, data);
    }
    QByteArrayList traceAnswer(std::uint8_t subEvent, const QByteArray &data = {})
    {
        return answer(0x33, subEvent, data);
    }

    // The setup request is the spec byte, seven more bytes, the DN, the display text Hello, an
    // empty third text and a date count of 0. In the cases below, spec 0x81 makes a text call and
    // 0x01 a display-only one.
    static QByteArray SetupReq(std::uint8_t spec1, const char *dn)
    {
        return Bytes({spec1, 0, 0, 0, 1, 10, 5, 5}) + Texts({dn, "Hello", ""}) + Bytes({0});
    }

    InstallationModel model;
    SimServer server;
    MsfHandlers msf {server, model};
    TraceHandlers *trace = new TraceHandlers(server, model);
    QByteArrayList sent;
};

// Setup (sub-event 0x20) is answered per handset. Most cases give a release 0x26 whose last byte
// is the reason: 0 normal, 3 for out-of-range 206, 5 for unknown 999. A text call instead gives a
// connect 0x27, then keypad 0x25 indications for 201's keys '1' and 0x11.
TEST_F(MsfAndTraceHandlersTest, SetupAndReleaseFollowTheHandset)
{
    struct Case
    {
        const char *name;
        QByteArray request;
        QByteArrayList answers;
    };
    const Case cases[] = {
        // Not a text call: shown, then released normally.
        {"display only", SetupReq(0x01, "201"), {Ndu(0x21, 0x26, Texts({"201"}) + Bytes({0x00}))}},
        // A text call connects, then the handset's keys follow.
        {"text call",
         SetupReq(0x81, "201"),
         {Ndu(0x21, 0x27, Texts({"201"})), Ndu(0x21, 0x25, Texts({"201"}) + "1"),
          Ndu(0x21, 0x25, Texts({"201"}) + Bytes({0x11}))}},
        {"out of range", SetupReq(0x81, "206"), {Ndu(0x21, 0x26, Texts({"206"}) + Bytes({0x03}))}},
        {"unknown", SetupReq(0x81, "999"), {Ndu(0x21, 0x26, Texts({"999"}) + Bytes({0x05}))}},
        // With a date and time block of six values.
        {"with date",
         Bytes({0, 0, 0, 0, 0, 0, 0, 0}) + Texts({"202", "", ""})
             + Bytes({6, 0x24, 0x12, 0x13, 0x05, 0x09, 0x09}),
         {Ndu(0x21, 0x26, Texts({"202"}) + Bytes({0x00}))}},
        // The count says six, five follow: no answer.
        {"short date",
         Bytes({0, 0, 0, 0, 0, 0, 0, 0}) + Texts({"202", "", ""}) + Bytes({6, 1, 2, 3, 4, 5}),
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(msfAnswer(0x20, c.request), c.answers);
    }
    // A display request (sub-event 0x21) gets no answer at all.
    EXPECT_EQ(msfAnswer(0x21, Bytes({0x80}) + Texts({"201", "Hi", ""})), QByteArrayList());
    // A connect response 0x22 is confirmed with 0x27 carrying the same DN.
    EXPECT_EQ(msfAnswer(0x22, Texts({"202"})), QByteArrayList({Ndu(0x21, 0x27, Texts({"202"}))}));
    // A release request 0x23 ends in a release indication; an unknown DN gives reason 5 instead of
    // 0.
    EXPECT_EQ(msfAnswer(0x23, Texts({"202"}) + Bytes({0})),
              QByteArrayList({Ndu(0x21, 0x26, Texts({"202"}) + Bytes({0x00}))}));
    EXPECT_EQ(msfAnswer(0x23, Texts({"999"}) + Bytes({0})),
              QByteArrayList({Ndu(0x21, 0x26, Texts({"999"}) + Bytes({0x05}))}));
}

// A broadcast request 0x31 always gets one 0x32 confirm: a result byte, then the receiver id text.
// The request holds the receiver type (0 all, 1 one handset, 2 group), the id text, two bytes, a
// discriminator and the text. Results here are 0 for sent, 3 for an unknown handset, 4 for a group
// above 255 and 2 for malformed input.
TEST_F(MsfAndTraceHandlersTest, BroadcastResults)
{
    struct Case
    {
        const char *name;
        QByteArray request;
        QByteArray answer;
    };
    // The no-separator case drops one of the two bytes before the discriminator, so the layout no
    // longer reads and result 2 follows; the 20-character text is refused the same way.
    const Case cases[] = {
        {"all", Bytes({0, 0, 0, 3, 0x80}) + Texts({"Hi"}), Bytes({0}) + Texts({""})},
        {"one known", Bytes({1}) + Texts({"201"}) + Bytes({0, 1, 0x87}) + Texts({"Hi"}),
         Bytes({0}) + Texts({"201"})},
        {"one unknown", Bytes({1}) + Texts({"999"}) + Bytes({0, 1, 0x87}) + Texts({"Hi"}),
         Bytes({3}) + Texts({"999"})},
        {"group", Bytes({2}) + Texts({"255"}) + Bytes({0, 1, 0x81}) + Texts({""}),
         Bytes({0}) + Texts({"255"})},
        {"group out of range", Bytes({2}) + Texts({"256"}) + Bytes({0, 1, 0x81}) + Texts({""}),
         Bytes({4}) + Texts({"256"})},
        {"bad discriminator", Bytes({0, 0, 0, 3, 0x88}) + Texts({"Hi"}), Bytes({2}) + Texts({""})},
        {"text too long", Bytes({0, 0, 0, 3, 0x80}) + Texts({"12345678901234567890"}),
         Bytes({2}) + Texts({""})},
        {"no separator byte", Bytes({0, 0, 3, 0x80}) + Texts({"Hi"}), Bytes({2}) + Texts({""})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(msfAnswer(0x31, c.request), QByteArrayList({Ndu(0x21, 0x32, c.answer)}));
    }
}

// A prompt request 0x40 is the DN, then three bytes, the third being the maximum reply length. The
// 0x41 confirm holds the DN, a status and, for status 0, the reply. 201 replies 1234, so limit 3
// gives 123 and limit 8 the whole text.
TEST_F(MsfAndTraceHandlersTest, PromptsAreAnsweredAsConfigured)
{
    // The reply is cut to the maximum length; a prompt text may follow.
    EXPECT_EQ(msfAnswer(0x40, Texts({"201"}) + Bytes({1, 0, 3})),
              QByteArrayList({Ndu(0x21, 0x41, Texts({"201"}) + Bytes({0}) + Texts({"123"}))}));
    EXPECT_EQ(msfAnswer(0x40, Texts({"201"}) + Bytes({0, 0, 8}) + Texts({"PIN?"})),
              QByteArrayList({Ndu(0x21, 0x41, Texts({"201"}) + Bytes({0}) + Texts({"1234"}))}));
    // A non-zero reply status is echoed back and the reply text is left out.
    model.findHandset("201")->replyStatus = 3;
    EXPECT_EQ(msfAnswer(0x40, Texts({"201"}) + Bytes({0, 0, 8})),
              QByteArrayList({Ndu(0x21, 0x41, Texts({"201"}) + Bytes({3}))}));

    // A menu request 0x42 holds the DN, two bytes giving 3 lines of 3 characters, then the 9 line
    // characters; choice 4 lies beyond those lines.
    model.findHandset("202")->menuChoice = 4;
    // The choice is the digit key of the line, at most the last line.
    EXPECT_EQ(msfAnswer(0x42, Texts({"202"}) + Bytes({3, 3}) + "YesNo    "),
              QByteArrayList({Ndu(0x21, 0x25, Texts({"202"}) + "3")}));
    // Lines not n times m characters: no answer.
    EXPECT_EQ(msfAnswer(0x42, Texts({"202"}) + Bytes({3, 3}) + "YesNo"), QByteArrayList());
    // Zero lines get no answer, the same as a text of the wrong length.
    EXPECT_EQ(msfAnswer(0x42, Texts({"202"}) + Bytes({0, 0})), QByteArrayList());
}

// An SMS request 0x50 holds the receiver type and id, an area id text, a byte, the message id
// 0x1234 low byte first, the action, the response enabler mask, then further fields and texts.
// Handsets reply with 0x51 responses.
TEST_F(MsfAndTraceHandlersTest, SmsAndExtensionHardwareReachTheAddressedHandsets)
{
    const auto sms = [](std::uint8_t type, const char *id, std::uint8_t action, std::uint8_t mask) {
        return Bytes({type}) + Texts({id, "0"})
            + Bytes({1, 0x34, 0x12, action, mask, 0x80, 0, 0, 0, 0, 0, 0, 0, 0}) + Texts({"Alarm", ""});
    };
    // Handset 201: base 1, RSSI 60, status 0x07/0x03, response 0x81.
    const QByteArray response201 = Texts({"201"})
        + Bytes({1, 0, 0x34, 0x12, 0x81, 0x07, 0x03, 1, 60, 2, 30, 3, 20, 255, 0, 4, 0, 0, 0});
    // Action 0x02 against mask 0x02 gives 201's full response, echoing message id 0x34 0x12 and
    // response 0x81.
    EXPECT_EQ(msfAnswer(0x50, sms(1, "201", 0x02, 0x02)), QByteArrayList({Ndu(0x21, 0x51, response201)}));
    // Not enabled by the mask: a normal SMS status.
    const QByteArrayList normal = msfAnswer(0x50, sms(1, "201", 0x02, 0x04));
    ASSERT_EQ(normal.size(), 1);
    // Byte 12 follows the 4-byte header, 201 with its 0 and four more bytes: where the full
    // response has 0x81, the normal status has 0x80.
    EXPECT_EQ(std::uint8_t(normal[0][4 + 4 + 4]), 0x80);
    // Group 1 holds 201 and 202; everybody adds nobody absent.
    EXPECT_EQ(msfAnswer(0x50, sms(2, "1", 0x12, 0)).size(), 2);
    EXPECT_EQ(msfAnswer(0x50, sms(0, "", 0x01, 0)).size(), 2);
    // A single handset out of range is answered with release reason 3 instead of any SMS answer.
    // In the next request, mid(7) skips the type, 201 with its 0 and "0" with its 0 (1 + 4 + 2
    // bytes), so only the area text becomes x.
    EXPECT_EQ(msfAnswer(0x50, sms(1, "206", 0x01, 0)),
              QByteArrayList({Ndu(0x21, 0x26, Texts({"206"}) + Bytes({0x03}))}));
    // The area identifier must be a number 0 to 255.
    EXPECT_EQ(msfAnswer(0x50, Bytes({1}) + Texts({"201", "x"}) + sms(1, "201", 1, 0).mid(7)),
              QByteArrayList());

    const auto hardware = [](std::uint8_t element, std::uint8_t action, const QByteArray &data = {}) {
        return Bytes({1}) + Texts({"202", "0"}) + Bytes({0, element, action}) + data;
    };
    // Written, then read back; motion elements report sensor type 2.
    EXPECT_EQ(msfAnswer(0x52, hardware(3, 1, Bytes({5, 7}))),
              QByteArrayList({Ndu(0x21, 0x53, Texts({"202"}) + Bytes({2, 1}))}));
    // Action 2 reads back the 5 and 7 written by the action-1 request above, so these two requests
    // must stay in this order.
    EXPECT_EQ(msfAnswer(0x52, hardware(3, 2)),
              QByteArrayList({Ndu(0x21, 0x53, Texts({"202"}) + Bytes({2, 2, 5, 7}))}));
    // Element 5 with action 3 reports type 3 and one data byte, 0x15.
    EXPECT_EQ(msfAnswer(0x52, hardware(5, 3)),
              QByteArrayList({Ndu(0x21, 0x53, Texts({"202"}) + Bytes({3, 3, 0x15}))}));
    // Element 6, and action 6 below, get no answer.
    EXPECT_EQ(msfAnswer(0x52, hardware(6, 3)), QByteArrayList());
    EXPECT_EQ(msfAnswer(0x52, hardware(1, 6)), QByteArrayList());
}

// Lines sent as 0x31/0x20 NDUs reach a command interpreter, and the registered pp command passes
// the rest of the line to msf.command. A good line first yields the handset's own indication, then
// the interpreter's Sent reply with the prompt.
TEST_F(MsfAndTraceHandlersTest, HandsetsSpeakFirstThroughTheCommandInterpreter)
{
    auto *commands = new CommandModeHandlers(server);
    commands->addCommand("pp", MsfHandlers::commandHelp(),
                         [this](const QByteArray &arguments) { return msf.command(arguments); });
    struct Case
    {
        const char *line;
        QByteArray indication;
    };
    // The command word matches in either case (PP), release and status take hexadecimal bytes, and
    // detach and locate come out as trace events 0x33.
    const Case cases[] = {
        {"pp 201 setup 12", Ndu(0x21, 0x24, Texts({"201", "12"}))},
        {"PP 201 key OK", Ndu(0x21, 0x25, Texts({"201"}) + Bytes({0x11}))},
        {"pp 201 release 0x54", Ndu(0x21, 0x26, Texts({"201"}) + Bytes({0x54}))},
        {"pp 201 mail 202 see you",
         Ndu(0x21, 0x2F, QByteArray(6, '\0') + Texts({"201", "202", "see you", ""}))},
        {"pp 202 charger out", Ndu(0x21, 0x38, Texts({"202"}) + Bytes({0x0B, 2}))},
        {"pp 202 alarm pressed", Ndu(0x21, 0x38, Texts({"202"}) + Bytes({0x0C, 1}))},
        {"pp 202 status 2a 01 ff", Ndu(0x21, 0x38, Texts({"202"}) + Bytes({0x2A, 1, 0xFF}))},
        {"pp 202 sensor limit", Ndu(0x21, 0x53, Texts({"202"}) + Bytes({2, 0x10}))},
        {"pp 201 detach", Ndu(0x33, 0x34, Texts({"201"}))},
        {"pp 201 locate", Ndu(0x33, 0x35, Texts({"00077 0000001", "201"}))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // This line ends in CR LF before its 0 while the failing lines below have none, so both
        // forms are read.
        const QByteArrayList out = answer(0x31, 0x20, QByteArray(c.line) + "\r\n" + '\0');
        ASSERT_EQ(out.size(), 2);
        EXPECT_EQ(out[0], c.indication);
        EXPECT_EQ(out[1], Ndu(0x31, 0x20, "Sent.\r\n> " + QByteArray(1, '\0')));
    }
    // An unknown DN, a key without a name, an unknown verb and no verb each give only the
    // interpreter's reply, with no indication.
    for (const char *line : {"pp 999 detach", "pp 201 key", "pp 201 fly", "pp 201"}) {
        SCOPED_TRACE(line);
        const QByteArrayList out = answer(0x31, 0x20, QByteArray(line) + '\0');
        ASSERT_EQ(out.size(), 1);
        // Byte 1 is the sub-event, and the reply keeps 0x20 whatever its text says.
        EXPECT_EQ(out[0].at(1), 0x20);
    }
    // help answers with the command list, which includes pp's help text, and ends with the prompt.
    const QByteArrayList help = answer(0x31, 0x20, Texts({"help"}));
    ASSERT_EQ(help.size(), 1);
    EXPECT_TRUE(help[0].contains("pp DN setup FN")) << help[0].constData();
    EXPECT_TRUE(help[0].endsWith("\r\n> " + QByteArray(1, '\0')));
}

TEST_F(MsfAndTraceHandlersTest, TraceLevelAndFilters)
{
    // Level read 0x25 answers 0x26 with the level, 0 at first. Level write 0x27 answers 0x28 with
    // 1 when refused (level 5) and 0 when taken (level 2), and the next read shows 2.
    EXPECT_EQ(traceAnswer(0x25), QByteArrayList({Ndu(0x33, 0x26, Bytes({0}))}));
    EXPECT_EQ(traceAnswer(0x27, Bytes({5})), QByteArrayList({Ndu(0x33, 0x28, Bytes({1}))}));
    EXPECT_EQ(traceAnswer(0x27, Bytes({2})), QByteArrayList({Ndu(0x33, 0x28, Bytes({0}))}));
    EXPECT_EQ(traceAnswer(0x25), QByteArrayList({Ndu(0x33, 0x26, Bytes({2}))}));

    struct Case
    {
        const char *name;
        QByteArray request;
        std::uint8_t status;
    };
    // Filter request 0x20 gets a 0x21 status. The request is the level byte, four mask bytes, then
    // the values the mask selects: 16-bit values low byte first, texts ended by 0. PPID 300 (0x2C
    // 0x01) has no user and gives 1, RFP 16 lies past the installation and gives 3. An unknown
    // local number gives 4, and level 5 or a trailing byte gives 2.
    const Case cases[] = {
        {"PPID 2 and RFP 5", Bytes({1, 0x00, 0x08, 0x80, 0x00, 0x02, 0x00, 0x05, 0x00}), 0},
        {"no such user", Bytes({1, 0x00, 0x00, 0x80, 0x00, 0x2C, 0x01}), 1},
        {"RFP beyond the installation", Bytes({1, 0x00, 0x08, 0x00, 0x00, 0x10, 0x00}), 3},
        {"local number", Bytes({3, 0x02, 0, 0, 0}) + Texts({"203"}), 0},
        {"unknown local number", Bytes({3, 0x02, 0, 0, 0}) + Texts({"999"}), 4},
        {"level 5", Bytes({5, 0, 0, 0, 0}), 2},
        {"bytes left over", Bytes({1, 0, 0, 0, 0, 7}), 2},
        {"character and numbers", Bytes({1, 0x40, 0x07, 0, 0}) + Texts({"X", "1", "22", "255"}), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(traceAnswer(0x20, c.request), QByteArrayList({Ndu(0x33, 0x21, Bytes({c.status}))}));
    }
    // The last accepted filter holds: level 1, nothing narrowed.
    EXPECT_EQ(trace->level(), 1);
    // Filtering on local number 203 makes the next generated trace text concern PP 203.
    traceAnswer(0x20, Bytes({3, 0x02, 0, 0, 0}) + Texts({"203"}));
    EXPECT_EQ(trace->filter().localNumber, "203");
    EXPECT_TRUE(trace->nextText().contains("PP 203 ")) << trace->nextText().constData();
    // Clear-all-filters 0x23 is confirmed with 0x24 status 0 and empties the local number.
    EXPECT_EQ(traceAnswer(0x23), QByteArrayList({Ndu(0x33, 0x24, Bytes({0}))}));
    EXPECT_TRUE(trace->filter().localNumber.isEmpty());
}

// A listen-in request 0x29 holds the line type, a byte, the source DN, two bytes and the target
// DN. The 0x30 answer is a status and the source DN: 2 for an unknown target, 1 for line type 2
// and for a request cut before the target.
TEST_F(MsfAndTraceHandlersTest, ListenInAnswersWithTheSourceNumber)
{
    struct Case
    {
        const char *name;
        QByteArray request;
        QByteArray answer;
    };
    const Case cases[] = {
        {"known", Bytes({0, 0}) + Texts({"201"}) + Bytes({1, 2}) + Texts({"203"}),
         Bytes({0}) + Texts({"201"})},
        {"unknown target", Bytes({0, 0}) + Texts({"201"}) + Bytes({1, 2}) + Texts({"999"}),
         Bytes({2}) + Texts({"201"})},
        {"ISDN line", Bytes({2, 0}) + Texts({"201"}) + Bytes({1, 2}) + Texts({"203"}),
         Bytes({1}) + Texts({"201"})},
        {"cut short", Bytes({0, 0}) + Texts({"201"}) + Bytes({1}), Bytes({1}) + Texts({"201"})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(traceAnswer(0x29, c.request), QByteArrayList({Ndu(0x33, 0x30, c.answer)}));
    }
}

// tracing() needs both a connected client and a level above 0. The level survives a disconnect, so
// reconnecting resumes tracing without a new level write.
TEST_F(MsfAndTraceHandlersTest, TraceTextsFlowOnlyWhileConnectedAndEnabled)
{
    server.clientConnected();
    EXPECT_FALSE(trace->tracing());
    traceAnswer(0x27, Bytes({4}));
    EXPECT_TRUE(trace->tracing());
    sent.clear();
    trace->sendTrace();
    ASSERT_EQ(sent.size(), 1);
    const QByteArray &ndu = sent.front();
    EXPECT_EQ(ndu.left(2), Bytes({0x33, 0x22}));
    // The length in bytes 2 and 3, low byte first, must equal the data after the 4-byte header.
    const int length = std::uint8_t(ndu[2]) | std::uint8_t(ndu[3]) << 8;
    EXPECT_EQ(length, ndu.size() - 4);
    EXPECT_TRUE(ndu.endsWith(QByteArray("\r\n") + '\0'));
    // Level 4 adds SIP signalling.
    EXPECT_TRUE(ndu.contains("SIP ")) << ndu.constData();
    server.clientDisconnected();
    EXPECT_FALSE(trace->tracing());
    server.clientConnected();
    EXPECT_TRUE(trace->tracing());
    traceAnswer(0x27, Bytes({0}));
    EXPECT_FALSE(trace->tracing());
}

// With traceBurst 3, a level write above 0 sends three trace texts right after its confirm. This
// needs a connected client with streaming allowed. The second argument of nduOut tells whether
// more NDUs follow in the same write.
TEST_F(MsfAndTraceHandlersTest, ALevelSetAboveZeroSendsTheBurstInOneWriteAfterItsConfirm)
{
    model.traceBurst = 3;
    QList<bool> continues;
    // context ends this connection when the test body returns, before the fixture's server is
    // destroyed.
    const QObject context;
    QObject::connect(&server, &SimServer::nduOut, &context,
                     [&continues](const QByteArray &, bool more) { continues << more; });
    // No client, no burst.
    EXPECT_EQ(traceAnswer(0x27, Bytes({2})), QByteArrayList({Ndu(0x33, 0x28, Bytes({0}))}));

    server.clientConnected();
    continues.clear();
    // The level is the same as before, yet with a client the write still starts a burst.
    const QByteArrayList burst = traceAnswer(0x27, Bytes({2}));
    ASSERT_EQ(burst.size(), 4);
    EXPECT_EQ(burst[0], Ndu(0x33, 0x28, Bytes({0})));
    for (int i = 1; i < 4; ++i) {
        const QByteArray &ndu = burst[i];
        EXPECT_EQ(ndu.left(2), Bytes({0x33, 0x22}));
        EXPECT_EQ(std::uint8_t(ndu[2]) | std::uint8_t(ndu[3]) << 8, ndu.size() - 4);
        EXPECT_TRUE(ndu.mid(4).startsWith("L2 ")) << ndu.constData();
        EXPECT_TRUE(ndu.endsWith(QByteArray("\r\n") + '\0'));
    }
    // The answer goes alone; the three texts in one write.
    EXPECT_EQ(continues, (QList<bool> {false, true, true, false}));

    // Only an accepted level above 0, or an accepted filter (level 1), brings the three texts
    // after the confirm; refusals and level 0 bring the confirm alone.
    const struct
    {
        const char *name;
        std::uint8_t subEvent;
        QByteArray data;
        qsizetype sent;
    } cases[] = {
        {"refused level", 0x27, Bytes({5}), 1},
        {"level 0", 0x27, Bytes({0}), 1},
        {"accepted filter", 0x20, Bytes({1, 0, 0, 0, 0}), 4},
        {"refused filter", 0x20, Bytes({1, 0, 0, 0x80, 0}) + Bytes({0x77, 0x0F}), 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(traceAnswer(c.subEvent, c.data).size(), c.sent);
    }
    // Before the login the stream waits, the burst too.
    trace->setStreamAllowed([] { return false; });
    EXPECT_EQ(traceAnswer(0x27, Bytes({3})).size(), 1);
    server.clientDisconnected();
}

// The handsets section is an array with a size and keys such as 1\dn. Loading replaces the default
// handsets, so 201 is no longer found. Keys 1, OK become '1' and 0x11, and sensorValues 0102
// becomes bytes 1 and 2.
TEST(MsfInstallationFile, HandsetsAreLoadedAndChecked)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sim.ini");
    const auto write = [&](const char *text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write("[handsets]\nsize=2\n1\\dn=401\n1\\state=busy\n1\\keys=1, OK\n1\\sensorValues=0102\n"
          "2\\dn=402\n2\\group=7\n2\\reply=yes\n2\\menuChoice=2\n\n[trace]\nintervalMs=250\nburst=500\n");
    InstallationModel model;
    QString error;
    ASSERT_TRUE(model.load(path, &error)) << error.toStdString();
    ASSERT_EQ(model.handsets.size(), 2);
    EXPECT_EQ(model.findHandset("201"), nullptr);
    const InstallationModel::Handset *busy = model.findHandset("401");
    ASSERT_NE(busy, nullptr);
    EXPECT_EQ(busy->state, InstallationModel::Handset::State::Busy);
    EXPECT_EQ(busy->keys, (QList<std::uint8_t> {'1', 0x11}));
    EXPECT_EQ(busy->sensorValues, Bytes({1, 2}));
    EXPECT_EQ(model.findHandset("402")->group, 7);
    EXPECT_EQ(model.findHandset("402")->reply, "yes");
    EXPECT_EQ(model.traceIntervalMs, 250);
    EXPECT_EQ(model.traceBurst, 500);

    // Each refused handset entry puts handsets/1 in the error: an empty DN, an unknown state, key
    // 12, menu choice 0 and a 13-digit DN.
    for (const char *bad :
         {"[handsets]\nsize=1\n1\\dn=\n", "[handsets]\nsize=1\n1\\dn=1\n1\\state=gone\n",
          "[handsets]\nsize=1\n1\\dn=1\n1\\keys=12\n", "[handsets]\nsize=1\n1\\dn=1\n1\\menuChoice=0\n",
          "[handsets]\nsize=1\n1\\dn=1234567890123\n"}) {
        SCOPED_TRACE(bad);
        write(bad);
        InstallationModel rejected;
        EXPECT_FALSE(rejected.load(path, &error));
        EXPECT_TRUE(error.contains("handsets/1")) << error.toStdString();
    }
    // A burst of -1 and one of 10001 are refused, while 500 above was taken.
    for (const char *bad : {"[trace]\nburst=-1\n", "[trace]\nburst=10001\n"}) {
        SCOPED_TRACE(bad);
        write(bad);
        InstallationModel rejected;
        EXPECT_FALSE(rejected.load(path, &error));
        EXPECT_TRUE(error.contains("trace/burst")) << error.toStdString();
    }
}

} // namespace
