// Payload throughput of the serial link: a long stream of NDUs through the
// default mode layer and halvo-sim over a pseudo-terminal paced to 115200
// baud 8N1, as a share of the line's 11520 bytes/s.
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
constexpr int TargetPercent = 85;
constexpr int WakeIntervalMs = 20;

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

struct Result
{
    bool ok = false;
    double percent = 0;
    double seconds = 0;
};

// PC to server: enqueue the stream once the link is up, time until the last
// NDU is reported sent. The simulator refuses each NDU with a short one of
// its own, as the server answers a request, so that traffic is included.
Result pcToServer(int count, int length)
{
    SimProcess sim;
    const QString device = sim.startSerial({"--pace"});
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
    for (int i = 0; i < count; ++i) {
        auto ndu = std::make_unique<TNduBuffer>();
        const QByteArray bytes = randomNdu(random, length);
        std::copy(bytes.begin(), bytes.end(), ndu->Data.begin());
        ndu->Length = std::uint16_t(length);
        rig.layer().Enqueue(std::move(ndu));
    }
    const bool done = waitFor([&] { return int(rig.sent().size()) == count; }, count * 1000);
    const double seconds = timer.nsecsElapsed() / 1e9;
    rig.stop();
    sim.stop();
    return {done, 100.0 * count * length / seconds / LineBytesPerSecond, seconds};
}

// Server to PC: the simulator holds the whole stream from the start; time
// from the first NDU received to the last.
Result serverToPc(int count, int length)
{
    QTemporaryDir dir;
    QFile script(dir.filePath("stream.txt"));
    if (!dir.isValid() || !script.open(QIODevice::WriteOnly | QIODevice::Text))
        return {};
    std::mt19937 random(2);
    for (int i = 0; i < count; ++i)
        script.write(randomNdu(random, length).toHex() + '\n');
    script.close();

    SimProcess sim;
    const QString device = sim.startSerial({"--pace", "--script", script.fileName()});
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
        if (!timer.isValid())
            timer.start();
        ++streamed;
    };
    if (!rig.open())
        return {};
    const bool done = waitFor([&] { return streamed == count; }, count * 1000);
    const double seconds = timer.isValid() ? timer.nsecsElapsed() / 1e9 : 0;
    rig.stop();
    sim.stop();
    // The first NDU's own time is not in the measurement.
    return {done && seconds > 0, 100.0 * (count - 1) * length / seconds / LineBytesPerSecond, seconds};
}

void print(const char *what, int count, int length, const Result &result)
{
    if (!result.ok) {
        std::printf("%-16s %4d x %4d bytes: FAILED\n", what, count, length);
        return;
    }
    std::printf("%-16s %4d x %4d bytes: %6.2f s, %5.1f %% of 11520 bytes/s\n", what, count, length,
                result.seconds, result.percent);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(2, std::atoi(argv[1])) : 60;

    const Result pc = pcToServer(count, 1000);
    print("PC -> server", count, 1000, pc);
    print("server -> PC", count, 1000, serverToPc(count, 1000));
    print("PC -> server", count * 4, 100, pcToServer(count * 4, 100));
    std::printf("target: at least %d %% PC -> server with 1000-byte NDUs: %s\n", TargetPercent,
                pc.ok && pc.percent >= TargetPercent ? "met" : "NOT met");
    return pc.ok ? 0 : 1;
}
