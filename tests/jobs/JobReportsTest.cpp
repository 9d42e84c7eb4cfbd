/*
 * Checks that typed report hooks deliver a job's own progress and outcome types, in order, to the
 * callbacks registered for that job class only. It also checks that a job that throws finishes
 * with the exception text as its reason and a default-constructed outcome. CountingJob declares
 * Progress and Outcome as TCount and TTotals, the types the callbacks below receive.
 */
#include "JobTestSupport.h"

#include "jobs/GatewayCommunication.h"
#include "jobs/JobNotification.h"
#include "jobs/JobReports.h"
#include "jobs/StartupTest.h"

#include <QStringList>

#include <stdexcept>

namespace {

struct TCount
{
    int Done = 0;
};
struct TTotals
{
    int Read = 0;
    QString Last;
};

// A job of its own report types: counts to three, then reports its totals,
// or fails half-way.
class CountingJob : public TGatewayCommunication
{
public:
    static constexpr TJobKind Kind = TJobKind::User;
    using Progress = TCount;
    using Outcome = TTotals;

    explicit CountingJob(bool failHalfWay)
        : TGatewayCommunication(Kind, JobNotification::WM_USER_READ, QStringLiteral("Counting")),
          m_failHalfWay(failHalfWay)
    {
    }

protected:
    int Execute() override
    {
        for (int done = 1; done <= 3; ++done) {
            // Failing at the second step means only progress 1 is reported before the throw, and
            // SetOutcome is never reached.
            if (m_failHalfWay && done == 2)
                throw std::runtime_error("the table is full");
            ReportProgress(TCount {done});
            Post(JobNotification::EntryStored, done);
        }
        SetOutcome(TTotals {3, QStringLiteral("third")});
        Post(JobNotification::Success);
        return 0;
    }

private:
    const bool m_failHalfWay;
};

class JobReportsTest : public JobHostTest
{
protected:
    QObject receiver;
    QStringList seen;
};

TEST_F(JobReportsTest, ReceiversGetTheJobsOwnTypesInOrder)
{
    OnJobProgress<CountingJob>(host.get(), &receiver, [this](const TCount &count) {
        seen << QString("progress %1").arg(count.Done);
    });
    OnJobFinished<CountingJob>(
        host.get(), &receiver, [this](const TJobResult &result, const TTotals &totals) {
            // Succeeded prints as 1, which gives the expected "finished 1 3 third".
            seen << QString("finished %1 %2 %3").arg(result.Succeeded).arg(totals.Read).arg(totals.Last);
        });
    // Reports of another class do not reach them.
    OnJobFinished<TStartupTest>(host.get(), &receiver,
                                [this](const TJobResult &, TStartupTest::Status) { seen << "startup test"; });

    host->Start(std::make_unique<CountingJob>(false));

    ASSERT_TRUE(waitFor([this] { return seen.size() == 4; })) << qPrintable(seen.join('|'));
    EXPECT_EQ(seen, QStringList({"progress 1", "progress 2", "progress 3", "finished 1 3 third"}));
}

TEST_F(JobReportsTest, AFailedJobFinishesWithItsReasonAndNoOutcome)
{
    std::optional<TJobResult> finished;
    // Seeded with non-default values, so the checks below show the finished report overwrote them
    // with an empty TTotals.
    TTotals totals {-1, "unset"};
    OnJobFinished<CountingJob>(host.get(), &receiver, [&](const TJobResult &result, const TTotals &outcome) {
        finished = result;
        totals = outcome;
    });

    host->Start(std::make_unique<CountingJob>(true));

    ASSERT_TRUE(waitFor([&] { return finished.has_value(); }));
    EXPECT_FALSE(finished->Succeeded);
    EXPECT_EQ(finished->Reason, "the table is full");
    EXPECT_EQ(totals.Read, 0);
    EXPECT_TRUE(totals.Last.isEmpty());
}

} // namespace
