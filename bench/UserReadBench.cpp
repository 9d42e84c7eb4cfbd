// Reading every user from halvo-sim: the user read job over TCP and over a
// pseudo-terminal paced to 115200 baud, in users per second and as a
// multiple of the floor, the same exchanges (system size, then per PPID the
// read and, for a user, the gain read) sent one after the other from the
// event loop without a job.
#include "PortOnSession.h"
#include "SimProcess.h"
#include "UsersInstallation.h"
#include "data/RegistrationData.h"
#include "events/EventMessagesGateway.h"
#include "jobs/JobHost.h"
#include "jobs/JobReports.h"
#include "jobs/User.h"
#include "session/SerialConnectionPort.h"
#include "session/ServerSession.h"
#include "session/TelnetConnectionPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// The simulator is started with this password, and the session sends it back when it asks, so the
// login succeeds.
constexpr const char *Password = "bench-pw";
// Never during a run: neither keep-alive nor watchdog add requests.
constexpr int NoTimerMs = 3600 * 1000;
// A read of 4,095 users over the paced line takes minutes.
constexpr int RunTimeoutMs = 30 * 60 * 1000;

// The result of one timed run. ok is false when the run failed or timed out. perSecond gives 0
// rather than dividing when no time was measured.
struct Measure
{
    bool ok = false;
    int users = 0;
    double seconds = 0;
    double perSecond() const { return seconds > 0 ? users / seconds : 0; }
};

// Owns one simulator process, the port to it and the session on that port, for one link. start
// must succeed before floor or job, and main runs floor before job on the same logged-in session.
class Bench
{
public:
    Bench(bool serial, int users) : m_serial(serial), m_users(users) { }

    // With --pace, the simulator's pseudo-terminal is paced to 115200 baud. An empty device name
    // or TCP port 0 means the simulator did not start. After opening, it waits up to 60 s for the
    // communication test that follows the login.
    bool start(const QString &config)
    {
        const QStringList arguments {"--password", Password, "--config", config};
        if (m_serial) {
            const QString device = m_sim.startSerial(arguments + QStringList {"--pace"});
            if (device.isEmpty())
                return false;
            m_port = std::make_unique<TSerialConnectionPort>(1, false, device);
        } else {
            const quint16 tcpPort = m_sim.startTcp(arguments);
            if (tcpPort == 0)
                return false;
            m_port = std::make_unique<TTelnetConnectionPort>(QStringLiteral("127.0.0.1"), tcpPort);
        }
        m_session = std::make_unique<TServerSession>();
        m_session->SetTelnetTimers(NoTimerMs, NoTimerMs);
        // This is a local captured by reference, so its connection is removed below before start
        // returns, and a later test end cannot write to it.
        bool tested = false;
        QObject::connect(m_session.get(), &TServerSession::passwordNeeded, m_session.get(),
                         [this] { m_session->SendPassword(Password); });
        QObject::connect(m_session.get(), &TServerSession::communicationTestEnded, m_session.get(),
                         [&tested](int) { tested = true; });
        if (!openOnSession(*m_session, *m_port))
            return false;
        const bool ready = waitFor([&] { return tested; }, 60000);
        QObject::disconnect(m_session.get(), &TServerSession::communicationTestEnded, nullptr, nullptr);
        return ready;
    }

    // The exchanges of the job, each sent when the confirm before arrived.
    Measure floor()
    {
        const auto &gateway = m_session->Gateway();
        // ppid counts up from 0, last is set from the system size reply, and done ends the wait.
        int ppid = 0;
        int last = 0;
        bool done = false;
        // Advances first, then sends, so PPIDs run from 1 to last. With last 3, the calls send 1,
        // 2 and 3, and the fourth sets done. With last 0, the first call ends the run.
        const auto readNext = [&] {
            if (++ppid > last) {
                done = true;
                return;
            }
            m_session->SendNdu(gateway.family<TUserDataEventGateway>().ReadUserDataReq(
                TUserDataEventGateway::TUserKey::ByPpid(std::uint16_t(ppid)), UserField::UserReadFields));
        };
        const auto connection = QObject::connect(
            m_session.get(), &TServerSession::eventReceived, m_session.get(),
            [&](const std::shared_ptr<const TDecodedEvent> &event, const QByteArray &) {
                if (const auto *size = event->As<TGetSystemSizeCfm>()) {
                    // Capped at the requested count: a system of 4,095 users read with USERS 100
                    // covers only PPIDs 1 to 100.
                    last = std::min<int>(size->Users, m_users);
                    readNext();
                } else if (const auto *user = event->As<TReadUserDataCfm>()) {
                    // An error code of 0 means a user is at this PPID, so its gain read follows.
                    // Otherwise the next PPID is read straight away.
                    if (user->ErrorCode == 0)
                        m_session->SendNdu(
                            gateway.family<TGainSettingEventGateway>().UserGainReadReq(std::uint16_t(ppid)));
                    else
                        readNext();
                } else if (event->As<TUserGainCfm>()) {
                    readNext();
                }
            });
        // The clock starts before the system size request, so that exchange is counted too.
        QElapsedTimer clock;
        clock.start();
        m_session->SendNdu(gateway.family<TSystemOptionsEventGateway>().GetSystemSizeReq());
        const bool ok = waitFor([&] { return done; }, RunTimeoutMs);
        // The user count is last, the number of PPIDs walked, including those without a user.
        Measure measure {ok, last, clock.nsecsElapsed() / 1e9};
        // Removes the handler that captures this method's locals, so it does not act on the job's
        // confirms that follow.
        QObject::disconnect(connection);
        return measure;
    }

    // Uses a fresh table each time. The finish callback is tied to the local context object, so it
    // goes away when job returns. The run counts only if it finished in time and the result
    // succeeded, and the user count comes from the PPIDs the job read.
    Measure job()
    {
        TRegistrationData table;
        bool finished = false;
        TJobResult result;
        TUserReadOutcome outcome;
        QObject context;
        OnJobFinished<TUser>(m_session.get(), &context, [&](const TJobResult &r, const TUserReadOutcome &o) {
            result = r;
            outcome = o;
            finished = true;
        });
        QElapsedTimer clock;
        clock.start();
        m_session->Jobs()->Start(std::make_unique<TUser>(table));
        const bool ended = waitFor([&] { return finished; }, RunTimeoutMs);
        return {ended && result.Succeeded, outcome.PpidsRead, clock.nsecsElapsed() / 1e9};
    }

    // The session opened on the port is released first, then the port, and only then is the
    // simulator stopped.
    ~Bench()
    {
        m_session.reset();
        m_port.reset();
        m_sim.stop();
    }

private:
    const bool m_serial;
    const int m_users;
    SimProcess m_sim;
    std::unique_ptr<TConnectionPort> m_port;
    std::unique_ptr<TServerSession> m_session;
};

void report(const char *link, const Measure &floor, const Measure &job)
{
    // A failure in either run prints which one failed, and no figures.
    if (!floor.ok || !job.ok) {
        std::printf("%-7s FAILED (floor %s, job %s)\n", link, floor.ok ? "ok" : "failed",
                    job.ok ? "ok" : "failed");
        return;
    }
    // Milliseconds per user are 1000 over the rate: 400 users/s gives 2.5 ms/user. job/floor above
    // 1 means the job is slower than the bare exchanges.
    std::printf("%-7s %5d users: job %7.2f s, %7.1f users/s, %6.3f ms/user; floor %7.2f s, %7.1f users/s, "
                "%6.3f ms/user; job/floor %.2f\n",
                link, job.users, job.seconds, job.perSecond(), 1000.0 / job.perSecond(), floor.seconds,
                floor.perSecond(), 1000.0 / floor.perSecond(), job.seconds / floor.seconds);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // bench_user_read [USERS [tcp|serial|both]]
    const int users = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, TRegistrationData::MaxPpid) : 4095;
    const QString links = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("both");

    // Every PPID holds a user: DECT, analogue and SIP on three shelves.
    QTemporaryDir dir;
    QFile config(dir.filePath("users.ini"));
    if (!dir.isValid() || !config.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    config.write(UsersInstallation(users));
    config.close();

    bool ok = true;
    // TCP runs before serial, each with its own simulator and session.
    for (const bool serial : {false, true}) {
        if (links != "both" && links != (serial ? "serial" : "tcp"))
            continue;
        Bench bench(serial, users);
        // A link that cannot log in is reported and marked failed, and the other link still runs.
        if (!bench.start(config.fileName())) {
            std::printf("%-7s FAILED to connect and log in\n", serial ? "serial" : "tcp");
            ok = false;
            continue;
        }
        const Measure floor = bench.floor();
        const Measure job = bench.job();
        report(serial ? "serial" : "tcp", floor, job);
        std::fflush(stdout);
        // Any failed link makes the process exit with 1.
        ok = ok && floor.ok && job.ok;
    }
    return ok ? 0 : 1;
}
