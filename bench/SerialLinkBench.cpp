// Payload throughput of the serial link: a long stream of NDUs through the
// default mode layer and halvo-sim over a pseudo-terminal paced to 115200
// baud 8N1, as a share of the line's 11520 bytes/s and of the protocol's own
// ceiling (the payload's share of the bytes the exchanges put on the line,
// counted in the same run).
#include "BareMaster.h"
#include "SerialLinkRig.h"
#include "SimProcess.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <random>

namespace {

constexpr double LineBytesPerSecond = 11520.0;
// At least 95 % of the line for 1000-byte NDUs both ways; at least 90 % of
// the protocol's ceiling for 100-byte NDUs.
constexpr double LineTargetPercent = 95;
constexpr double CeilingTargetPercent = 90;
constexpr int WakeIntervalMs = 20;
// The first two bytes of the PC's NDUs: a family the simulator has no handler for.
constexpr std::uint8_t UnknownFamily = 0xff;

bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(WakeIntervalMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

QByteArray randomNdu(std::mt19937 &random, int length)
{
    QByteArray ndu(length, Qt::Uninitialized);
    std::uniform_int_distribution<int> byte(0, 255);
    for (char &c : ndu)
        c = char(byte(random));
    return ndu;
}

// An NDU of the PC's stream: of a family no handler knows, so the simulator
// takes it without an answer.
QByteArray absorbedNdu(std::mt19937 &random, int length)
{
    QByteArray ndu = randomNdu(random, length);
    ndu[0] = ndu[1] = char(UnknownFamily);
    return ndu;
}

// The simulator's script for a stream of NDUs to the PC.
QString writeStream(const QTemporaryDir &dir, int count, int length)
{
    QFile script(dir.filePath("stream.txt"));
    if (!dir.isValid() || !script.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    std::mt19937 random(2);
    for (int i = 0; i < count; ++i)
        script.write(randomNdu(random, length).toHex() + '\n');
    return script.fileName();
}

struct Result
{
    bool ok = false;
    double seconds = 0;
    quint64 payload = 0;
    quint64 lineBytes = 0;

    double percent() const { return 100.0 * double(payload) / seconds / LineBytesPerSecond; }
    // The payload's share of the bytes on the line: the best the protocol allows.
    double ceiling() const { return lineBytes ? 100.0 * double(payload) / double(lineBytes) : 0; }
    double ofCeiling() const { return ceiling() > 0 ? 100.0 * percent() / ceiling() : 0; }
};

// PC to server: enqueue the stream once the link is up, time until the last
// NDU is reported sent. The NDUs are of a family no handler knows and the
// simulator takes them without an answer, so the stream is the PC's alone,
// as a firmware part is between its acknowledgements.
Result pcToServer(int count, int length)
{
    SimProcess sim;
    const QString device = sim.startSerial({"--pace", "--absorb"});
    if (device.isEmpty()) {
        std::fprintf(stderr, "halvo-sim: %s\n", qPrintable(sim.errors()));
        return {};
    }
    SerialLinkRig rig(device, TCcfpDefaultModeLayer::Timing {});
    if (!rig.open())
        return {};
    // Past the start-up pause and resynchronisation.
    waitFor([] { return false; }, 1500);
    std::mt19937 random(1);
    QElapsedTimer timer;
    timer.start();
    rig.resetLineBytes();
    for (int i = 0; i < count; ++i) {
        auto ndu = std::make_unique<TNduBuffer>();
        const QByteArray bytes = absorbedNdu(random, length);
        std::copy(bytes.begin(), bytes.end(), ndu->Data.begin());
        ndu->Length = std::uint16_t(length);
        rig.layer().Enqueue(std::move(ndu));
    }
    const bool done = waitFor([&] { return int(rig.sent().size()) == count; }, count * 1000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const quint64 lineBytes = rig.lineBytes();
    rig.stop();
    sim.stop();
    return {done, seconds, quint64(count) * quint64(length), lineBytes};
}

// Server to PC: the simulator holds the whole stream from the start; time
// from the first NDU received to the last.
Result serverToPc(int count, int length)
{
    QTemporaryDir dir;
    const QString script = writeStream(dir, count, length);
    if (script.isEmpty())
        return {};

    SimProcess sim;
    const QString device = sim.startSerial({"--pace", "--script", script});
    if (device.isEmpty()) {
        std::fprintf(stderr, "halvo-sim: %s\n", qPrintable(sim.errors()));
        return {};
    }
    SerialLinkRig rig(device, TCcfpDefaultModeLayer::Timing {});
    // Only the stream counts, not what the simulator says on its own (its login request).
    QElapsedTimer timer;
    int streamed = 0;
    rig.onReceived = [&](const QByteArray &ndu) {
        if (ndu.size() != length)
            return;
        if (!timer.isValid()) {
            timer.start();
            rig.resetLineBytes();
        }
        ++streamed;
    };
    if (!rig.open())
        return {};
    const bool done = waitFor([&] { return streamed == count; }, count * 1000);
    const double seconds = timer.isValid() ? timer.nsecsElapsed() / 1e9 : 0;
    const quint64 lineBytes = rig.lineBytes();
    rig.stop();
    sim.stop();
    // The first NDU's own time is not in the measurement.
    return {done && seconds > 0, seconds, quint64(count - 1) * quint64(length), lineBytes};
}

// The same streams through the bare master: the floor the protocol, the
// simulator and this machine leave for the link.
Result barePcToServer(int count, int length)
{
    SimProcess sim;
    const QString device = sim.startSerial({"--pace", "--absorb"});
    BareMaster master(device);
    if (device.isEmpty() || !master.isOpen() || !master.start() || !master.drain())
        return {};
    std::mt19937 random(1);
    std::vector<std::vector<std::uint8_t>> ndus;
    for (int i = 0; i < count; ++i) {
        const QByteArray bytes = absorbedNdu(random, length);
        ndus.emplace_back(bytes.begin(), bytes.end());
    }
    QElapsedTimer timer;
    timer.start();
    master.resetLineBytes();
    bool ok = true;
    for (const auto &ndu : ndus)
        ok = ok && master.sendNdu(ndu);
    const double seconds = timer.nsecsElapsed() / 1e9;
    sim.stop();
    return {ok, seconds, quint64(count) * quint64(length), master.lineBytes()};
}

Result bareServerToPc(int count, int length)
{
    QTemporaryDir dir;
    const QString script = writeStream(dir, count, length);
    SimProcess sim;
    const QString device = script.isEmpty() ? QString() : sim.startSerial({"--pace", "--script", script});
    BareMaster master(device);
    if (device.isEmpty() || !master.isOpen() || !master.start())
        return {};
    QElapsedTimer timer;
    int streamed = 0;
    const auto onFrame = [&](int received) {
        if (received != length)
            return;
        // Timed from the first NDU of the stream, as for the link.
        if (!timer.isValid()) {
            timer.start();
            master.resetLineBytes();
        }
        ++streamed;
    };
    const QDeadlineTimer deadline(count * 1000);
    while (streamed < count && !deadline.hasExpired())
        if (master.pollCycle(onFrame) < 0)
            break;
    const double seconds = timer.isValid() ? timer.nsecsElapsed() / 1e9 : 0;
    sim.stop();
    return {streamed == count && seconds > 0, seconds, quint64(count - 1) * quint64(length),
            master.lineBytes()};
}

// The link's figure, then the bare master's over the same line and the
// link's time against it.
void print(const char *what, int count, int length, const Result &result, const Result &bare)
{
    if (!result.ok) {
        std::printf("%-16s %4d x %4d bytes: FAILED\n", what, count, length);
        return;
    }
    std::printf("%-16s %4d x %4d bytes: %6.2f s, %5.1f %% of 11520 bytes/s; protocol ceiling %5.1f %%, "
                "%5.1f %% of it\n",
                what, count, length, result.seconds, result.percent(), result.ceiling(), result.ofCeiling());
    if (!bare.ok) {
        std::printf("%-16s %4s   bare master: FAILED\n", "", "");
        return;
    }
    std::printf("%-16s %4s   bare master: %6.2f s, %5.1f %% of 11520 bytes/s, %5.1f %% of the ceiling; "
                "link/bare time %.3f\n",
                "", "", bare.seconds, bare.percent(), bare.ofCeiling(), result.seconds / bare.seconds);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;

    const Result pc = pcToServer(count, 1000);
    print("PC -> server", count, 1000, pc, barePcToServer(count, 1000));
    const Result server = serverToPc(count, 1000);
    print("server -> PC", count, 1000, server, bareServerToPc(count, 1000));
    const Result small = pcToServer(count * 4, 100);
    print("PC -> server", count * 4, 100, small, barePcToServer(count * 4, 100));
    const Result smallDown = serverToPc(count * 4, 100);
    print("server -> PC", count * 4, 100, smallDown, bareServerToPc(count * 4, 100));
    const auto verdict = [](bool met) { return met ? "met" : "NOT met"; };
    std::printf("target: at least %.0f %% of the line both ways with 1000-byte NDUs: %s\n", LineTargetPercent,
                verdict(pc.ok && server.ok && pc.percent() >= LineTargetPercent
                        && server.percent() >= LineTargetPercent));
    std::printf("target: at least %.0f %% of the protocol ceiling both ways with 100-byte NDUs: %s\n",
                CeilingTargetPercent,
                verdict(small.ok && smallDown.ok && small.ofCeiling() >= CeilingTargetPercent
                        && smallDown.ofCeiling() >= CeilingTargetPercent));
    return pc.ok && server.ok && small.ok && smallDown.ok ? 0 : 1;
}
