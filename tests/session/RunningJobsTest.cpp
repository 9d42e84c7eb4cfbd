/*
 * Checks TRunningJobs, an item model with one row per job. Describe turns a job kind and its
 * progress value into a text and a percentage. Started, Waiting, Progressed, Ended and Clear add,
 * update and remove rows. Cancel emits cancelRequested with the kind of the job in a row.
 */
#include "session/RunningJobs.h"

#include "jobs/ConfigExport.h"
#include "jobs/FlashLoader.h"
#include "jobs/RfpConfig.h"
#include "jobs/StartupTest.h"
#include "jobs/SystemConfig.h"
#include "jobs/User.h"
#include "jobs/UserDataBackup.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Reads through the default display role, as a view would.
QString Cell(const TRunningJobs &jobs, int row, int column)
{
    return jobs.index(row, column).data().toString();
}

TEST(RunningJobsTest, ProgressValuesBecomeATextAndAPercentage)
{
    struct Case
    {
        const char *name;
        TJobKind kind;
        QVariant progress;
        int percent;
        QString text;
    };
    // Percent is -1 where no share can be given: a zero total, a backup that only counts bytes, or
    // a test awaiting an answer. Otherwise it is done over total, so 3 of 12 gives 25.
    const Case cases[] = {
        {"base stations read", TJobKind::RfpConfig, QVariant::fromValue(TRfpConfigProgress {3, 12}), 25,
         "3 of 12"},
        {"nothing to read yet", TJobKind::RfpConfig, QVariant::fromValue(TRfpConfigProgress {0, 0}), -1,
         "0 of 0"},
        {"firmware", TJobKind::FlashLoader, QVariant::fromValue(TFlashLoadProgress {500, 2000}), 25,
         "500 of 2000 bytes"},
        {"report", TJobKind::SystemConfig, QVariant::fromValue(TSystemConfigProgress {9, 9}), 100, "9 of 9"},
        {"users", TJobKind::User, QVariant::fromValue(TUserReadProgress {100, 200, true}), 50,
         "PPID 100 of 200"},
        {"restore sends a percentage", TJobKind::UserDataBackup,
         QVariant::fromValue(TUserDataBackup::Progress {TUserDataBackup::Mode::Restore, 40}), 40,
         "40 % sent"},
        {"backup only counts bytes", TJobKind::UserDataBackup,
         QVariant::fromValue(TUserDataBackup::Progress {TUserDataBackup::Mode::Backup, 4096}), -1,
         "4096 bytes received"},
        {"configuration export names its part", TJobKind::ConfigExport,
         QVariant::fromValue(TConfigExportProgress {5, 20, "SIP settings"}), 25, "SIP settings"},
        {"the test cannot say", TJobKind::StartupTest, QVariant::fromValue(TStartupTest::NoAnswer), -1,
         "Waiting for the server's answer"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TRunningJobs::Row row = TRunningJobs::Describe(c.kind, c.progress);
        EXPECT_EQ(row.Percent, c.percent);
        EXPECT_EQ(row.Text, c.text);
    }
}

TEST(RunningJobsTest, RowsFollowTheJobsFromStartToEnd)
{
    TRunningJobs jobs;
    // Fatal mode aborts on the first model notification that breaks the item model rules, so every
    // call below is checked too.
    QAbstractItemModelTester tester(&jobs, QAbstractItemModelTester::FailureReportingMode::Fatal);

    jobs.Started(int(TJobKind::RfpConfig));
    jobs.Waiting(int(TJobKind::SystemConfig));
    ASSERT_EQ(jobs.rowCount(), 2);
    EXPECT_EQ(Cell(jobs, 0, TRunningJobs::JobColumn), "Reading base stations");
    EXPECT_EQ(Cell(jobs, 1, TRunningJobs::JobColumn), "Configuration report");
    EXPECT_EQ(Cell(jobs, 1, TRunningJobs::ProgressColumn), "Waiting");

    jobs.Progressed(int(TJobKind::RfpConfig), QVariant::fromValue(TRfpConfigProgress {1, 4}));
    EXPECT_EQ(Cell(jobs, 0, TRunningJobs::ProgressColumn), "1 of 4");
    EXPECT_EQ(jobs.index(0, 1).data(TRunningJobs::PercentRole).toInt(), 25);
    // A report of a job the list does not hold adds nothing.
    jobs.Progressed(int(TJobKind::User), QVariant::fromValue(TUserReadProgress {1, 2, false}));
    EXPECT_EQ(jobs.rowCount(), 2);

    // The waiting job starts once the other is gone; it keeps its row.
    jobs.Ended(int(TJobKind::RfpConfig));
    // Starting the waiting kind reuses its row and clears the Waiting text.
    jobs.Started(int(TJobKind::SystemConfig));
    ASSERT_EQ(jobs.rowCount(), 1);
    EXPECT_EQ(jobs.index(0, 0).data(TRunningJobs::KindRole).toInt(), int(TJobKind::SystemConfig));
    EXPECT_FALSE(jobs.Rows().front().Waiting);
    EXPECT_TRUE(Cell(jobs, 0, TRunningJobs::ProgressColumn).isEmpty());

    // The link went: every job with it.
    jobs.Started(int(TJobKind::User));
    jobs.Clear();
    EXPECT_EQ(jobs.rowCount(), 0);
}

TEST(RunningJobsTest, CancelAsksForTheJobOfTheRowButNotForTheCommunicationTest)
{
    TRunningJobs jobs;
    QSignalSpy asked(&jobs, &TRunningJobs::cancelRequested);
    jobs.Started(int(TJobKind::StartupTest));
    jobs.Started(int(TJobKind::PpStatistic));

    // Row 0 is the communication test, which cannot be cancelled here, and rows 7 and -1 do not
    // exist.
    jobs.Cancel(0);
    jobs.Cancel(7);
    jobs.Cancel(-1);
    EXPECT_EQ(asked.count(), 0);
    jobs.Cancel(1);
    ASSERT_EQ(asked.count(), 1);
    // The first signal's first argument is row 1's job kind.
    EXPECT_EQ(asked.front().front().value<TJobKind>(), TJobKind::PpStatistic);
}

} // namespace
