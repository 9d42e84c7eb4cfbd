#include "EventLoopTest.h"
#include "SerialLinkRig.h"
#include "SimProcess.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <set>

namespace {

constexpr int NduCount = 1000;
// Event codes no handler of the simulator knows: it refuses the PC's NDUs
// with NDUs of its own, which this test leaves aside.
constexpr std::uint8_t ServerEvent = 0x7E;
constexpr std::uint8_t PcEvent = 0x7F;

// Shortened protocol times: the simulator answers within a millisecond or
// two, so a lost answer costs 100 ms instead of a second.
TCcfpDefaultModeLayer::Timing testTiming()
{
    TCcfpDefaultModeLayer::Timing t;
    t.InitialResponseTimeoutMs = 300;
    t.TimeoutMarginMs = 100;
    t.MissStepMs = 50;
    t.MissGrowthLimitMs = 300;
    t.IdlePollWaitMs = 20;
    t.IdleAfterMs = 100;
    t.ChecksumErrorPauseMs = 20;
    t.StartPauseMs = 0;
    return t;
}

// ECCFP-shaped NDU carrying its sequence number; the payload includes DLE
// bytes so byte stuffing is exercised, and the lengths vary.
QByteArray numberedNdu(std::uint8_t event, int number)
{
    QByteArray data;
    data.append(char(number & 0xFF));
    data.append(char(number >> 8));
    for (int i = 0; i < number % 40; ++i)
        data.append(char(i % 3 == 0 ? 0x10 : number + i));
    QByteArray ndu;
    ndu.append(char(event));
    ndu.append(char(0x01));
    ndu.append(char(data.size() & 0xFF));
    ndu.append(char(data.size() >> 8));
    return ndu + data;
}

TNduBufferPtr toBuffer(const QByteArray &bytes)
{
    auto ndu = std::make_unique<TNduBuffer>();
    std::copy(bytes.begin(), bytes.end(), ndu->Data.begin());
    ndu->Length = std::uint16_t(bytes.size());
    return ndu;
}

std::vector<QByteArray> recordedLines(const QString &path, const char *direction)
{
    std::vector<QByteArray> ndus;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return ndus;
    const QByteArray prefix = QByteArray(direction) + ' ';
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith(prefix))
            ndus.push_back(QByteArray::fromHex(line.mid(prefix.size()).replace(' ', QByteArray())));
    }
    return ndus;
}

class SerialLinkTest : public EventLoopTest
{
};

TEST_F(SerialLinkTest, ThousandNdusEachWayThroughCorruptionAndDrops)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<QByteArray> serverNdus, pcNdus;
    QFile script(dir.filePath("script.txt"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Text));
    for (int i = 0; i < NduCount; ++i) {
        serverNdus.push_back(numberedNdu(ServerEvent, i));
        pcNdus.push_back(numberedNdu(PcEvent, i));
        script.write(serverNdus.back().toHex(' ') + '\n');
    }
    script.close();

    const QString record = dir.filePath("record.txt");
    SimProcess sim;
    const QString device = sim.startSerial({"--script", script.fileName(), "--record", record, "--corrupt",
                                            "0.05", "--drop", "0.05", "--seed", "7"});
    ASSERT_FALSE(device.isEmpty()) << sim.errors().toStdString();

    SerialLinkRig rig(device, testTiming());
    std::vector<QByteArray> scriptedReceived;
    rig.onReceived = [&](const QByteArray &ndu) {
        if (std::uint8_t(ndu[0]) == ServerEvent)
            scriptedReceived.push_back(ndu);
    };
    for (const QByteArray &ndu : pcNdus)
        ASSERT_EQ(rig.layer().Enqueue(toBuffer(ndu)), TCcfpDefaultModeLayer::EnqueueResult::Queued);
    ASSERT_TRUE(rig.open());
    const bool done = waitFor(
        [&] { return scriptedReceived.size() >= NduCount && rig.sent().size() >= NduCount; }, 240'000);
    rig.stop();
    sim.stop();
    const auto summary = SimProcess::parseSummary(sim.output(), QStringLiteral("serial"));
    ASSERT_TRUE(done) << "received " << scriptedReceived.size() << ", sent " << rig.sent().size();

    // Server to PC: every NDU once, in order.
    EXPECT_EQ(scriptedReceived, serverNdus);
    // PC to server: reported sent once each, in order.
    EXPECT_EQ(rig.sent(), pcNdus);

    // The simulator's record: a frame whose acceptance was lost comes again
    // right after itself; collapsing those repeats must give the stream.
    const std::vector<QByteArray> arrived = recordedLines(record, "rx");
    std::vector<QByteArray> collapsed;
    int repeats = 0;
    for (const QByteArray &ndu : arrived) {
        if (!collapsed.empty() && collapsed.back() == ndu)
            ++repeats;
        else
            collapsed.push_back(ndu);
    }
    EXPECT_EQ(collapsed, pcNdus);
    ASSERT_FALSE(summary.empty());
    EXPECT_EQ(summary.at("repeated"), quint64(repeats));
    // Only a frame that went unanswered is sent again. Normally that is a
    // dropped acceptance; on a heavily loaded machine an answer may also come
    // too late.
    EXPECT_LE(quint64(repeats), rig.layer().UnansweredFrames());
    // The faults really happened.
    EXPECT_GT(summary.at("corrupted-sent"), 0u);
    EXPECT_GT(summary.at("corrupted-received"), 0u);
    EXPECT_GT(summary.at("dropped"), 0u);
    std::printf(
        "repeated PC frames: %d, dropped acceptances %llu, unanswered frames %llu; %llu answers dropped, "
        "%llu+%llu frames corrupted\n",
        repeats, summary.at("dropped-acceptances"), (unsigned long long)rig.layer().UnansweredFrames(),
        summary.at("dropped"), summary.at("corrupted-sent"), summary.at("corrupted-received"));
}

} // namespace
