#include "link/CcfpDataLinkLayers.h"

#include "EventLoopTest.h"

#include <QTimer>

#include <mutex>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Mode = TCcfpDataLinkLayers::LinkMode;

TCcfpDefaultModeLayer::Timing quietTiming()
{
    // The link thread stays in its start pause, so it transmits nothing.
    TCcfpDefaultModeLayer::Timing timing;
    timing.StartPauseMs = 60000;
    return timing;
}

// Records what reaches each layer, one entry per forward.
class RecordingLink : public TCcfpDataLinkLayers
{
public:
    explicit RecordingLink(LinkMode initialMode) : TCcfpDataLinkLayers(initialMode, quietTiming()) { }

    struct Forward
    {
        LinkMode mode;
        Bytes bytes;
        bool operator==(const Forward &) const = default;
    };
    std::vector<Forward> forwards;

    int queued() const { return defaultModeLayer()->QueuedCount(); }

    Bytes forwardedTo(LinkMode mode) const
    {
        Bytes all;
        for (const Forward &f : forwards)
            if (f.mode == mode)
                all.insert(all.end(), f.bytes.begin(), f.bytes.end());
        return all;
    }

protected:
    void ForwardToLayer(LinkMode mode, TByteView bytes) override
    {
        forwards.push_back({mode, Bytes(bytes.begin(), bytes.end())});
        TCcfpDataLinkLayers::ForwardToLayer(mode, bytes);
    }
};

void feed(TCcfpDataLinkLayers &link, const std::vector<Bytes> &chunks)
{
    for (const Bytes &chunk : chunks)
        link.InputBytes(chunk);
}

struct EscapeCase
{
    const char *name;
    std::vector<Bytes> chunks;
    Bytes forwarded; // to the default mode layer, all together
    int protocolResets;
};

class EscapeFiltering : public EventLoopTest, public ::testing::WithParamInterface<EscapeCase>
{
};

TEST_P(EscapeFiltering, InDefaultMode)
{
    const EscapeCase &c = GetParam();
    RecordingLink link(Mode::DefaultMode);
    int resets = 0;
    std::vector<Mode> modes;
    link.OnProtocolReset = [&](TCcfpDataLinkLayers *) { ++resets; };
    link.OnModeChange = [&](TCcfpDataLinkLayers *, Mode mode) { modes.push_back(mode); };
    feed(link, c.chunks);
    EXPECT_EQ(link.forwardedTo(Mode::DefaultMode), c.forwarded);
    EXPECT_EQ(link.forwardedTo(Mode::CommandMode), Bytes {});
    EXPECT_EQ(resets, c.protocolResets);
    EXPECT_EQ(link.CurrentMode(), Mode::DefaultMode);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, EscapeFiltering,
    ::testing::Values(
        EscapeCase {"ProtocolReset", {{0x10, 0x01, 0x40}}, {}, 1},
        EscapeCase {"SohOtherCode", {{0x10, 0x01, 0x41}}, {}, 0},
        EscapeCase {"ResetSplitOverChunks", {{0x41, 0x10, 0x01}, {0x40, 0x42}}, {0x41, 0x42}, 1},
        EscapeCase {"ResetOneByteAChunk", {{0x10}, {0x01}, {0x40}}, {}, 1},
        EscapeCase {"DoubledDle", {{0x10, 0x10}}, {0x10, 0x10}, 0},
        EscapeCase {"EndOfData", {{0x20, 0x10, 0x1E, 0x41}}, {0x20, 0x10, 0x1E, 0x41}, 0},
        EscapeCase {"CancelledByDle", {{0x10, 0x01, 0x10, 0x01, 0x40}}, {0x10, 0x01, 0x10, 0x01, 0x40}, 0},
        EscapeCase {"CancelledBySecondByte", {{0x10}, {0x17, 0x00}}, {0x10, 0x17, 0x00}, 0},
        EscapeCase {"EotInDefaultMode", {{0x41, 0x10, 0x04, 0x00, 0x42}}, {0x41, 0x42}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

class DataLinkLayersTest : public EventLoopTest
{
};

TEST_F(DataLinkLayersTest, DefaultModeForwardsEachByteAtOnce)
{
    RecordingLink link(Mode::DefaultMode);
    feed(link, {{0x41, 0x42, 0x43}});
    const std::vector<RecordingLink::Forward> expected {
        {Mode::DefaultMode, {0x41}}, {Mode::DefaultMode, {0x42}}, {Mode::DefaultMode, {0x43}}};
    EXPECT_EQ(link.forwards, expected);
}

TEST_F(DataLinkLayersTest, CommandModeForwardsWholeChunksAndReturnsOnEot)
{
    RecordingLink link(Mode::CommandMode);
    std::vector<std::string> texts;
    std::vector<Mode> modes;
    link.OnCommandText = [&](TCcfpDataLinkLayers *, const QByteArray &text, bool complete) {
        texts.push_back(text.toStdString() + (complete ? "+" : "-"));
    };
    link.OnModeChange = [&](TCcfpDataLinkLayers *, Mode mode) { modes.push_back(mode); };

    feed(link, {{0x41, 0x42, 0x10, 0x04, 0x00, 0x43}});
    const std::vector<RecordingLink::Forward> expected {{Mode::CommandMode, {0x41, 0x42}},
                                                        {Mode::DefaultMode, {0x43}}};
    EXPECT_EQ(link.forwards, expected);
    EXPECT_EQ(texts, std::vector<std::string> {"AB-"});
    EXPECT_EQ(modes, std::vector<Mode> {Mode::DefaultMode});
    EXPECT_EQ(link.CurrentMode(), Mode::DefaultMode);
}

TEST_F(DataLinkLayersTest, CommandModeKeepsAnEscapeSplitOverChunks)
{
    RecordingLink link(Mode::CommandMode);
    std::vector<std::string> texts;
    link.OnCommandText = [&](TCcfpDataLinkLayers *, const QByteArray &text, bool complete) {
        texts.push_back(text.toStdString() + (complete ? "+" : "-"));
    };
    // The escape's first bytes end one chunk; they must not reach the layer.
    feed(link, {{'O', 'K', 0x0D, 0x10, 0x04}, {0x00, 0x43}});
    const std::vector<RecordingLink::Forward> expected {{Mode::CommandMode, {'O', 'K', 0x0D}},
                                                        {Mode::DefaultMode, {0x43}}};
    EXPECT_EQ(link.forwards, expected);
    EXPECT_EQ(texts, std::vector<std::string> {"OK+"});

    // A candidate that the next chunk cancels still reaches the layer.
    RecordingLink other(Mode::CommandMode);
    feed(other, {{'A', 0x10}, {'B'}});
    EXPECT_EQ(other.forwardedTo(Mode::CommandMode), (Bytes {'A', 0x10, 'B'}));
}

TEST_F(DataLinkLayersTest, ModeChangesAndReturnModes)
{
    RecordingLink link(Mode::CommandMode);
    std::vector<Mode> modes;
    int texts = 0;
    link.OnModeChange = [&](TCcfpDataLinkLayers *, Mode mode) { modes.push_back(mode); };
    link.OnCommandText = [&](TCcfpDataLinkLayers *, const QByteArray &, bool) { ++texts; };
    // Dump mode entered from command mode returns to command mode, and
    // command mode now returns to itself.
    link.SetMode(Mode::DumpMode);
    feed(link, {{0x41, 0x0D, 0x10, 0x04, 0x07}});
    EXPECT_EQ(link.CurrentMode(), Mode::CommandMode);
    feed(link, {{0x10, 0x04, 0x07}});
    EXPECT_EQ(link.CurrentMode(), Mode::CommandMode);
    EXPECT_EQ(modes, (std::vector<Mode> {Mode::DumpMode, Mode::CommandMode, Mode::CommandMode}));
    // What dump mode got produced no event.
    EXPECT_EQ(link.forwardedTo(Mode::DumpMode), (Bytes {0x41, 0x0D}));
    EXPECT_EQ(texts, 0);
}

TEST_F(DataLinkLayersTest, NduLengthByProtocolVariant)
{
    struct Case
    {
        std::uint8_t variant;
        std::vector<std::pair<int, std::uint8_t>> bytes; // offset, value
        int length;
    };
    const Case cases[] = {
        {TEventNdu::Eccfp, {{2, 5}}, 9},
        {TEventNdu::Eccfp, {{2, 0x34}, {3, 0x08}}, 2104},
        {TEventNdu::Ccfp, {{2, 5}, {3, 7}}, 8},
        {TEventNdu::Mccfp, {{6, 5}, {2, 9}}, 13},
        {TEventNdu::Mccfp, {{6, 0x00}, {7, 0x01}}, 264},
        {3, {{2, 5}}, 0},
    };
    for (const Case &c : cases) {
        TEventNdu record;
        record.ProtocolVariant = c.variant;
        for (const auto &[offset, value] : c.bytes)
            record.Bytes[offset] = value;
        EXPECT_EQ(TCcfpDataLinkLayers::NduLength(record), c.length) << int(c.variant);
    }
}

TEST_F(DataLinkLayersTest, SendNduQueuesOnlyNdusThatFit)
{
    RecordingLink link(Mode::DefaultMode);
    auto record = [](std::uint8_t variant, std::uint8_t lengthLow, std::uint8_t lengthHigh) {
        auto r = std::make_unique<TEventNdu>();
        r->ProtocolVariant = variant;
        r->Bytes[2] = lengthLow;
        r->Bytes[3] = lengthHigh;
        return r;
    };
    link.SendNdu(record(TEventNdu::Eccfp, 5, 0));
    link.SendNdu(record(TEventNdu::Eccfp, 0x34, 0x08)); // 2100 data bytes: the largest
    link.SendNdu(record(3, 5, 0)); // unknown variant: length 0
    link.SendNdu(record(TEventNdu::Eccfp, 0x35, 0x08)); // 2101 data bytes
    link.SendNdu(nullptr);
    EXPECT_EQ(link.queued(), 2);
}

// Plays the server's side of default mode in the simplest way: nothing to
// send, every frame accepted. Records the data frames it got. The link
// thread hands it what it transmits under a std::mutex (visible to the
// thread sanitizer, unlike Qt's event queue); it answers on this thread.
// Created before the link, so the link and its thread are gone before it.
class FakeServer
{
public:
    FakeServer()
    {
        m_poll.callOnTimeout([this] { answerAll(); });
    }

    // Given to the link's constructor, so it is bound before the link thread
    // starts.
    TCcfpDataLinkLayers::TransmitEvent transmitPath()
    {
        return [this](TDataLink *, TByteView bytes) {
            std::lock_guard lock(m_lock);
            m_transmitted.emplace_back(bytes.begin(), bytes.end());
        };
    }

    void attach(TCcfpDataLinkLayers &link)
    {
        m_link = &link;
        m_poll.start(1);
    }

    std::vector<Bytes> frames;
    int resynchronisations = 0;

private:
    void answerAll()
    {
        std::vector<Bytes> transmitted;
        {
            std::lock_guard lock(m_lock);
            transmitted.swap(m_transmitted);
        }
        for (const Bytes &sent : transmitted)
            answer(sent);
    }

    void answer(const Bytes &sent)
    {
        Bytes reply;
        if (sent == Bytes {0x10, 0x1B}) {
            ++resynchronisations;
            reply = {0x10, 0x17, 0x00};
        } else if (sent == Bytes {0x05, 0x31}) {
            reply = {0x15, 0x03};
        } else if (sent == Bytes {0x05, 0x32}) {
            reply = {0x06};
        } else if (sent.size() >= 7 && sent[0] == 0x00) {
            frames.push_back(sent);
            reply = {0x00, 0x06};
        }
        if (!reply.empty())
            m_link->InputBytes(reply);
    }

    TCcfpDataLinkLayers *m_link = nullptr;
    QTimer m_poll;
    std::mutex m_lock;
    std::vector<Bytes> m_transmitted;
};

TEST_F(DataLinkLayersTest, SwitchesModeAfterTheSwitchNduAndStartsAFreshLinkOnReturn)
{
    TCcfpDefaultModeLayer::Timing timing;
    // The link thread starts at once and waits this long before its first
    // transmit; the first NDU queued below (under the layer's queue lock)
    // orders the receivers bound after construction before the NDUs' reports.
    timing.StartPauseMs = 100;
    timing.IdlePollWaitMs = 20;
    FakeServer server;
    std::vector<Mode> modes;
    std::vector<Bytes> sentReports;
    TCcfpDataLinkLayers link(Mode::DefaultMode, timing, server.transmitPath());
    server.attach(link);
    link.OnModeChange = [&](TCcfpDataLinkLayers *, Mode mode) { modes.push_back(mode); };
    link.OnNdu = [&](TDataLink *, TNduBufferPtr ndu, TCcfpDataLinkLayers::Direction direction) {
        if (direction == TCcfpDataLinkLayers::Direction::Sent)
            sentReports.emplace_back(ndu->Data.begin(), ndu->Data.begin() + ndu->Length);
    };
    auto record = [](std::uint8_t modeSwitch, std::uint8_t event) {
        auto r = std::make_unique<TEventNdu>();
        r->ModeSwitch = modeSwitch;
        r->Bytes = {event, 0x01, 0x01, 0x00, 0x10};
        return r;
    };

    link.SendNdu(record(0, 0x20));
    link.SendNdu(record(TCcfpDataLinkLayers::DumpMode, 0x21));
    ASSERT_TRUE(waitFor([&] { return link.CurrentMode() == Mode::DumpMode; }));
    // Framed from the record's length field, the 0x10 doubled, then the checksum.
    const std::vector<Bytes> frames {{0x00, 0x20, 0x01, 0x01, 0x00, 0x10, 0x10, 0x10, 0x1E, 0x32},
                                     {0x00, 0x21, 0x01, 0x01, 0x00, 0x10, 0x10, 0x10, 0x1E, 0x33}};
    EXPECT_EQ(server.frames, frames);
    EXPECT_TRUE(waitFor([&] { return sentReports.size() == 2; }));
    EXPECT_EQ(sentReports.back(), (Bytes {0x21, 0x01, 0x01, 0x00, 0x10}));

    // Back to default mode: a new link thread resynchronises and sends.
    const int resynchronisations = server.resynchronisations;
    feed(link, {{0x10, 0x04, 0x00}});
    EXPECT_EQ(link.CurrentMode(), Mode::DefaultMode);
    EXPECT_EQ(modes, (std::vector<Mode> {Mode::DumpMode, Mode::DefaultMode}));
    link.SendNdu(record(0, 0x22));
    ASSERT_TRUE(waitFor([&] { return server.frames.size() == 3; }));
    EXPECT_GT(server.resynchronisations, resynchronisations);
    EXPECT_EQ(server.frames.back()[1], 0x22);
}

TEST_F(DataLinkLayersTest, RejectsAnInitialModeOtherThanDefaultOrCommand)
{
    EXPECT_THROW(TCcfpDataLinkLayers(Mode::DumpMode), std::logic_error);
}

} // namespace
