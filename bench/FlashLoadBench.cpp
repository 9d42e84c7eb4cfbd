// Firmware load throughput: the flash loader job in a server session over a
// pseudo-terminal to halvo-sim paced to 115200 baud 8N1, image bytes per
// second as a share of the line's 11520 bytes/s. Each part waits for its
// acknowledgement, so the figure includes the round trips.
#include "PortOnSession.h"
#include "SimProcess.h"
#include "jobs/FlashLoader.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "session/SerialConnectionPort.h"
#include "session/ServerSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>

namespace {

constexpr double LineBytesPerSecond = 11520.0;
constexpr int TargetPercent = 90;
constexpr const char *Password = "bench-pw";
// Bounds a run that went wrong; a healthy one ends long before.
constexpr int SecondsPerPartBound = 7;

struct Result
{
    bool ok = false;
    double percent = 0;
    double seconds = 0;
};

Result load(int imageSize)
{
    SimProcess sim;
    const QString device = sim.startSerial({"--pace", "--password", Password});
    if (device.isEmpty()) {
        std::fprintf(stderr, "halvo-sim: %s\n", qPrintable(sim.errors()));
        return {};
    }
    Result result;
    {
        TSerialConnectionPort port(1, false, device);
        TServerSession session;
        bool loggedIn = false;
        QObject::connect(&session, &TServerSession::passwordNeeded, &session,
                         [&session] { session.SendPassword(Password); });
        QObject::connect(&session, &TServerSession::loginResult, &session,
                         [&loggedIn](TServerSession::LoginOutcome outcome, int) {
                             loggedIn = outcome == TServerSession::LoginOutcome::Accepted;
                         });
        if (!openOnSession(session, port) || !waitFor([&] { return loggedIn; }, 15000)) {
            std::fprintf(stderr, "could not log in on %s\n", qPrintable(device));
            return {};
        }
        // The communication test that follows the login is out of the way.
        waitFor([] { return false; }, 1000);

        std::mt19937 random(3);
        std::uniform_int_distribution<int> byte(0, 255);
        QByteArray image(imageSize, Qt::Uninitialized);
        for (char &c : image)
            c = char(byte(random));
        auto loader = std::make_unique<TFlashLoader>();
        loader->SetImage(image);
        std::optional<TFlashLoadResult> outcome;
        QObject context;
        OnJobFinished<TFlashLoader>(&session, &context,
                                    [&](const TJobResult &, TFlashLoadResult result) { outcome = result; });
        QElapsedTimer timer;
        timer.start();
        session.Jobs()->Start(std::move(loader));
        const int parts = imageSize / TFlashLoader::MaxPartSize + 2;
        const bool ended = waitFor([&] { return outcome.has_value(); }, parts * SecondsPerPartBound * 1000);
        result.seconds = timer.nsecsElapsed() / 1e9;
        result.ok = ended && *outcome == TFlashLoadResult::Written;
        result.percent = 100.0 * imageSize / result.seconds / LineBytesPerSecond;
        session.DetachPort();
    }
    sim.stop();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int kilobytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const Result result = load(kilobytes * 1000);
    if (!result.ok) {
        std::printf("flash load %d000 bytes: FAILED\n", kilobytes);
        return 1;
    }
    std::printf("flash load %d000 bytes: %6.2f s, %5.1f %% of 11520 bytes/s\n", kilobytes, result.seconds,
                result.percent);
    std::printf("target: at least %d %%: %s\n", TargetPercent,
                result.percent >= TargetPercent ? "met" : "NOT met");
    return 0;
}
