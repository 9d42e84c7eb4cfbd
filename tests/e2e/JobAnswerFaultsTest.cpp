#include "SimSessionTest.h"

#include "events/EventMessagesGateway.h"
#include "jobs/GatewayCommunication.h"
#include "jobs/JobNotification.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <string>

namespace {

constexpr std::uint8_t SystemOptions = 0x24;
constexpr std::uint8_t PrefixReadCfm = 0x22;
constexpr std::uint8_t PrefixWriteCfm = 0x24;
constexpr std::uint8_t SystemInformationReadCfm = 0x33;

// A job that runs the steps it is given and writes down what each step got:
// the decoded answer, or "failed" when no confirm came in time.
class ScriptJob : public TGatewayCommunication
{
    Q_OBJECT

public:
    using Step = std::function<std::string(ScriptJob &)>;

    // The results are written on the job thread and read once the job has
    // ended (the host joins it first).
    ScriptJob(std::vector<Step> steps, std::vector<std::string> *results)
        : TGatewayCommunication(TJobKind::SystemConfig, JobNotification::WM_SYSTEM_CONFIG_DONE,
                                QStringLiteral("ScriptJob")),
          m_steps(std::move(steps)),
          m_results(results)
    {
    }

    std::vector<TConfirmPair> AwaitedPairs() const override
    {
        return {{SystemOptions, PrefixReadCfm},
                {SystemOptions, PrefixWriteCfm},
                {SystemOptions, SystemInformationReadCfm}};
    }

    static Step readPrefix(int timeoutMs = ConfirmTimeoutMs)
    {
        return [timeoutMs](ScriptJob &job) {
            job.setConfirmTimeout(timeoutMs);
            const TSharedEvent confirm
                = job.Exchange(job.family().OutgoingLinePrefixReadReq(), PrefixReadCfm);
            return confirm->As<TOutgoingLinePrefixReadCfm>()->Prefix.str();
        };
    }

    static Step writePrefix(const std::string &prefix)
    {
        return [prefix](ScriptJob &job) {
            job.setConfirmTimeout(ConfirmTimeoutMs);
            const TSharedEvent confirm
                = job.Exchange(job.family().OutgoingLinePrefixWriteReq(prefix), PrefixWriteCfm);
            return std::string(confirm->As<TOutgoingLinePrefixWriteCfm>()->Failed ? "refused" : "written");
        };
    }

    // Does nothing for a while, so an answer can come in between two steps.
    static Step pause(int milliseconds)
    {
        return [milliseconds](ScriptJob &job) {
            std::unique_lock lock(job.m_lock);
            job.WaitLocked(lock, std::chrono::milliseconds(milliseconds), [] { return false; });
            return std::string("paused");
        };
    }

    // The per-shelf series: "1 2 3 ..." as the shelves came.
    static Step readSystemInformation(int shelves)
    {
        return [shelves](ScriptJob &job) {
            job.setConfirmTimeout(ConfirmTimeoutMs);
            std::string got;
            TSharedEvent confirm
                = job.ExchangeSeries(job.family().SystemInformationReadReq(), SystemInformationReadCfm);
            for (int i = 0;; ++i) {
                got += (got.empty() ? "" : " ")
                    + std::to_string(confirm->As<TSystemInformationReadCfm>()->Shelf);
                if (i + 1 == shelves)
                    break;
                confirm = job.NextConfirm();
            }
            job.ClearExpectation();
            return got;
        };
    }

protected:
    int Execute() override
    {
        for (const Step &step : m_steps) {
            try {
                m_results->push_back(step(*this));
            } catch (const EJobStepFailed &) {
                m_results->push_back("failed");
            }
        }
        Post(JobNotification::Success);
        return 0;
    }

private:
    const TSystemOptionsEventGateway &family() const
    {
        return Gateway().family<TSystemOptionsEventGateway>();
    }

    std::vector<Step> m_steps;
    std::vector<std::string> *m_results;
};

class JobAnswerFaultsTest : public SimSessionTest
{
protected:
    // Runs the job to its end; false when it does not end in time.
    bool run(std::vector<ScriptJob::Step> steps, int timeoutMs = 10000)
    {
        bool ended = false;
        const QMetaObject::Connection watch
            = QObject::connect(session->Jobs(), &TJobHost::jobEnded, session.get(),
                               [&](int kind) { ended = ended || kind == int(TJobKind::SystemConfig); });
        const bool started = session->Jobs()->Start(std::make_unique<ScriptJob>(std::move(steps), &results))
            == TJobHost::StartResult::Started;
        const bool done = started && waitFor([&] { return ended; }, timeoutMs);
        QObject::disconnect(watch);
        return done;
    }

    std::vector<std::string> results;
};

} // namespace

// The first read is answered after the wait for it is over. Its confirm
// comes in while the job pauses; neither the next step, which waits for
// another confirm, nor the read after it takes the stale one.
TEST_F(JobAnswerFaultsTest, LateConfirmIsNotTakenByALaterWait)
{
    struct Case
    {
        const char *name;
        int waitMs;
        QString fault;
        int pauseMs;
    };
    const Case cases[] = {
        {"shortened wait", 300, QStringLiteral("24:21:late=1000:1"), 1200},
        // The tool's own wait against the simulator's default delay.
        {"real wait", TGatewayCommunication::ConfirmTimeoutMs, QStringLiteral("24:21:late:1"), 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        results.clear();
        sent.clear();
        received.clear();
        ASSERT_TRUE(connectAndLogIn({"--answer-fault", c.fault}));
        ASSERT_TRUE(run({ScriptJob::readPrefix(c.waitMs), ScriptJob::pause(c.pauseMs),
                         ScriptJob::writePrefix("9"), ScriptJob::readPrefix()},
                        c.waitMs + c.pauseMs + 5000));
        EXPECT_EQ(results, (std::vector<std::string> {"failed", "paused", "written", "9"}));
        // The late confirm did arrive, before the one the last read took.
        EXPECT_EQ(countOf(received, SystemOptions, PrefixReadCfm), 2);
        // Nothing was sent again after the failed step.
        EXPECT_EQ(countOf(sent, SystemOptions, 0x21), 2);
        session.reset();
        sim.stop();
    }
}

// The first read is answered twice, back to back. The second copy comes in
// while the job pauses after taking the first; it answers neither the write
// after the pause nor the read after that.
TEST_F(JobAnswerFaultsTest, DoubledConfirmDoesNotAnswerALaterRequest)
{
    ASSERT_TRUE(connectAndLogIn({"--answer-fault", "24:21:twice:1"}));
    ASSERT_TRUE(run({ScriptJob::readPrefix(), ScriptJob::pause(300), ScriptJob::writePrefix("5"),
                     ScriptJob::readPrefix()}));
    EXPECT_EQ(results, (std::vector<std::string> {"0", "paused", "written", "5"}));
    EXPECT_EQ(countOf(received, SystemOptions, PrefixReadCfm), 3);
}

// Eight shelves answer in one write: every confirm of the series is taken.
TEST_F(JobAnswerFaultsTest, BurstSeriesIsFullyReceived)
{
    QTemporaryDir dir;
    const QString config = dir.filePath("sim.ini");
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[installation]\nshelves=8\n");
    file.close();
    ASSERT_TRUE(connectAndLogIn({"--config", config, "--answer-fault", "24:32:burst"}));
    ASSERT_TRUE(run({ScriptJob::readSystemInformation(8), ScriptJob::readPrefix()}));
    EXPECT_EQ(results, (std::vector<std::string> {"1 2 3 4 5 6 7 8", "0"}));
}

#include "JobAnswerFaultsTest.moc"
