// User database backup and restore end to end: the backup job in a server
// session over a pseudo-terminal to halvo-sim paced to 115200 baud 8N1,
// writing its file, then the restore job sending that file back; image bytes
// per second as a share of the line's 11520 bytes/s. Every part waits for
// its answer, so the figures include the round trips.
#include "PortOnSession.h"
#include "SimProcess.h"
#include "UsersInstallation.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/UserDataBackup.h"
#include "session/SerialConnectionPort.h"
#include "session/ServerSession.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr double LineBytesPerSecond = 11520.0;
constexpr double TargetPercent = 90;
constexpr const char *Password = "bench-pw";
// Bounds a run that went wrong; a healthy one ends long before.
constexpr int RunTimeoutMs = 20 * 60 * 1000;

struct Result
{
    bool ok = false;
    qint64 bytes = 0;
    double seconds = 0;
    double percent() const { return seconds > 0 ? 100.0 * bytes / seconds / LineBytesPerSecond : 0; }
};

Result run(TServerSession &session, TUserDataBackup::Mode mode, const QString &file)
{
    std::optional<TUserDataBackup::Outcome> outcome;
    QObject context;
    OnJobFinished<TUserDataBackup>(
        &session, &context, [&](const TJobResult &, const TUserDataBackup::Outcome &o) { outcome = o; });
    QElapsedTimer clock;
    clock.start();
    session.Jobs()->Start(std::make_unique<TUserDataBackup>(mode, file));
    const bool ended = waitFor([&] { return outcome.has_value(); }, RunTimeoutMs);
    Result result;
    result.seconds = clock.nsecsElapsed() / 1e9;
    result.ok = ended && outcome->Succeeded;
    result.bytes = ended ? outcome->Bytes : 0;
    if (ended && !outcome->Succeeded)
        std::fprintf(stderr, "%s\n", qPrintable(outcome->Detail));
    return result;
}

void print(const char *what, const Result &result)
{
    if (!result.ok) {
        std::printf("%-8s over the paced line: FAILED\n", what);
        return;
    }
    std::printf(
        "%-8s over the paced line: %lld bytes, %6.2f s, %5.1f %% of 11520 bytes/s (target >= %.0f %%: %s)\n",
        what, result.bytes, result.seconds, result.percent(), TargetPercent,
        result.percent() >= TargetPercent ? "met" : "NOT met");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // bench_backup_restore [USERS]
    const int users = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 4095) : 4095;

    QTemporaryDir dir;
    QFile config(dir.filePath("users.ini"));
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    config.write(UsersInstallation(users));
    config.close();

    SimProcess sim;
    const QString device = sim.startSerial({"--pace", "--password", Password, "--config", config.fileName()});
    if (device.isEmpty()) {
        std::fprintf(stderr, "halvo-sim: %s\n", qPrintable(sim.errors()));
        return 1;
    }
    Result backup;
    Result restore;
    {
        TSerialConnectionPort port(1, false, device);
        TServerSession session;
        bool tested = false;
        QObject::connect(&session, &TServerSession::passwordNeeded, &session,
                         [&session] { session.SendPassword(Password); });
        QObject::connect(&session, &TServerSession::communicationTestEnded, &session,
                         [&tested](int) { tested = true; });
        if (!openOnSession(session, port) || !waitFor([&] { return tested; }, 60000)) {
            std::fprintf(stderr, "could not log in on %s\n", qPrintable(device));
            return 1;
        }
        const QString file = dir.filePath("users.udb");
        backup = run(session, TUserDataBackup::Mode::Backup, file);
        if (backup.ok)
            restore = run(session, TUserDataBackup::Mode::Restore, file);
        session.DetachPort();
    }
    sim.stop();
    std::printf("user database of %d users\n", users);
    print("backup", backup);
    print("restore", restore);
    return backup.ok && restore.ok ? 0 : 1;
}
