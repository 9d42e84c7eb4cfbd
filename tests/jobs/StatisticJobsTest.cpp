/*
 * Tests the RFP statistic reader and the PP statistic job against a scripted server whose confirms
 * are built with Bytes. The numbers in each confirm are derived from the requested key, so the
 * tests can check which answer landed in which table entry. Each test checks the order of requests
 * through their descriptions, the notifications, the table contents, the progress entries and the
 * outcome counts, including range limits and the abort on a missing confirm.
 */
#include "ScriptedServer.h"

#include "jobs/JobNotification.h"
#include "jobs/PpStatistic.h"
#include "jobs/RfpStatisticReader.h"

#include <map>

namespace {

using namespace JobNotification;

constexpr std::uint8_t Statistic = 0x28;
const std::string ResetTime = "2026-01-01 00:00:00";
const std::string Now = "2026-02-03 04:05:06";

int KeyOf(const TEventNdu &request)
{
    // The key is the first two data bytes, little-endian: data 0x03 0x00 gives 3.
    return request.Data()[0] | request.Data()[1] << 8;
}

std::string DescribeStatisticRequest(const TEventNdu &request)
{
    // The descriptions "rfp n", "ext n" and "pp n" let the tests compare request sequences as
    // strings. Any other request is "other".
    if (request.Event() != Statistic)
        return "other";
    const std::string key = " " + std::to_string(KeyOf(request));
    switch (request.SubEvent()) {
    case 0x20:
        return "rfp" + key;
    case 0x30:
        return "ext" + key;
    case 0x22:
        return "pp" + key;
    default:
        return "other";
    }
}

// The statistics of an RFP: total calls 100 + number, one handover entry to
// RFP 1.
TEventNdu RfpStatistic(int rfp, int link)
{
    Bytes bytes;
    // Both times are padded to 20 bytes. The byte after the RFP number is the link, which is 0 for
    // an RFP in linkDown.
    bytes.text(ResetTime, 20).text(Now, 20).u16(rfp).u8(link).u8(2);
    // Total calls are 100 + number, so RFP 4 reads as 104.
    bytes.u32(100 + rfp).u32(3).u32(4).u32(5).u32(6).u32(7);
    // One handover entry to RFP 1 with 8 and 9, read back as THandoverEntry {1, 8, 9}.
    bytes.u16(1).u32(8).u32(9);
    return bytes.ndu(Statistic, 0x21);
}

// Dropped calls 50 + number, busy periods 1 to 7, no handover entries.
TEventNdu ExtendedStatistic(int rfp)
{
    Bytes bytes;
    // Dropped calls are 50 + number: RFP 4 gives 54.
    bytes.text(ResetTime, 20).text(Now, 20).u16(rfp).u8(1).u8(2).u32(50 + rfp);
    for (int period = 1; period <= 7; ++period)
        bytes.u32(std::uint32_t(period));
    // The second of these, 11, is read as HandoversCancelledTo.
    bytes.u32(10).u32(11);
    return bytes.ndu(Statistic, 0x31);
}

TEventNdu PpStatisticAnswer(int ppid, const std::string &localNumber)
{
    Bytes bytes;
    // Name is "Name n". The local number may be empty, which the PP job treats as nothing to
    // store.
    bytes.text(ResetTime, 20).text(Now, 20).u16(ppid).text(localNumber).text("Name " + std::to_string(ppid));
    // Of these counters, 20 is read as OutgoingCalls and 2 as DroppedIncoming.
    bytes.u32(10).u32(20).u32(3).u32(1).u32(2).u32(0);
    return bytes.ndu(Statistic, 0x23);
}

class RfpStatisticReaderTest : public ScriptedJobTest<TRfpStatisticReader>
{
protected:
    std::string describe(const TEventNdu &request) const override
    {
        return DescribeStatisticRequest(request);
    }

    std::vector<TEventNdu> answer(const TEventNdu &request) override
    {
        const int rfp = KeyOf(request);
        if (request.SubEvent() == 0x20)
            return {RfpStatistic(rfp, linkDown.count(rfp) ? 0 : 1)};
        // Any request other than the basic one is answered with the extended statistic.
        return {ExtendedStatistic(rfp)};
    }

    std::unique_ptr<TRfpStatisticReader> job(bool onlyConnected, int first, int last)
    {
        auto job = std::make_unique<TRfpStatisticReader>(onlyConnected, table);
        // SetFirst runs before SetLast, so when first is past last, last wins, as the next test
        // shows.
        job->SetFirst(std::uint16_t(first));
        job->SetLast(std::uint16_t(last));
        return job;
    }

    std::set<int> linkDown;
    TRfpStatisticData table;
};

TEST_F(RfpStatisticReaderTest, SettingOneEndPastTheOtherDragsItAlong)
{
    struct Case
    {
        const char *name;
        std::function<void(TRfpStatisticReader &)> set;
        int first;
        int last;
    };
    // The end set later wins: the other end is moved onto it.
    const Case cases[] = {
        {"first 10, last 5", [](auto &job) { job.SetFirst(10), job.SetLast(5); }, 5, 5},
        {"last 5, first 10", [](auto &job) { job.SetLast(5), job.SetFirst(10); }, 10, 10},
        {"first 3, last 7", [](auto &job) { job.SetFirst(3), job.SetLast(7); }, 3, 7},
        {"last 7, first 3", [](auto &job) { job.SetLast(7), job.SetFirst(3); }, 3, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRfpStatisticReader reader(false, table);
        c.set(reader);
        EXPECT_EQ(reader.First(), c.first);
        EXPECT_EQ(reader.Last(), c.last);
    }
}

// The table is passed by reference, and building the reader resets stale entries.
TEST_F(RfpStatisticReaderTest, ConstructionClearsTheTable)
{
    TRfpStatisticEntry stale;
    stale.Empty = false;
    stale.Statistic.TotalCalls = 7;
    table.SetEntry(4, stale);
    TRfpStatisticReader reader(false, table);
    EXPECT_TRUE(table.entry(4).Empty);
    EXPECT_EQ(table.entry(4).Statistic.TotalCalls, 0u);
}

TEST_F(RfpStatisticReaderTest, ReadsBothStatisticsOfEveryRfpInRange)
{
    // Without onlyConnected, RFP 3 is read and stored in full even though its link is down.
    linkDown = {3};
    run(job(false, 2, 4));
    EXPECT_EQ(sent(), (std::vector<std::string> {"rfp 2", "ext 2", "rfp 3", "ext 3", "rfp 4", "ext 4"}));
    EXPECT_EQ(notifications,
              (std::vector<Notification> {{WM_RFP_STATISTIC, EntryStored, 2},
                                          {WM_RFP_STATISTIC, EntryStored, 3},
                                          {WM_RFP_STATISTIC, EntryStored, 4},
                                          {WM_RFP_STATISTIC, Success, 0}}));
    EXPECT_EQ(outcome.Stored, 3);
    const TRfpStatisticEntry &entry = table.entry(4);
    EXPECT_FALSE(entry.Empty);
    EXPECT_EQ(entry.Statistic.RfpNumber, 4);
    EXPECT_EQ(entry.Statistic.TotalCalls, 104u);
    EXPECT_EQ(entry.Statistic.ResetTime, ResetTime);
    EXPECT_EQ(entry.Statistic.CurrentTime, Now);
    ASSERT_EQ(entry.Statistic.Handovers.size(), 1u);
    EXPECT_EQ(entry.Statistic.Handovers.at(0), (THandoverEntry {1, 8, 9}));
    EXPECT_EQ(entry.Extended.DroppedCalls, 54u);
    EXPECT_EQ(entry.Extended.BusyPeriods[6], 7u);
    EXPECT_EQ(entry.Extended.HandoversCancelledTo, 11u);
    EXPECT_TRUE(table.entry(5).Empty);
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[2].Rfp, 4);
    EXPECT_EQ(progress[2].Entry, entry);
}

TEST_F(RfpStatisticReaderTest, OnlyConnectedSkipsAnRfpWhoseLinkIsDown)
{
    linkDown = {3};
    run(job(true, 2, 4));
    // With onlyConnected, an RFP whose link is down gets only the basic request. It is counted as
    // NotConnected and not stored.
    EXPECT_EQ(sent(), (std::vector<std::string> {"rfp 2", "ext 2", "rfp 3", "rfp 4", "ext 4"}));
    EXPECT_EQ(notifications,
              (std::vector<Notification> {{WM_RFP_STATISTIC, EntryStored, 2},
                                          {WM_RFP_STATISTIC, EntryStored, 4},
                                          {WM_RFP_STATISTIC, Success, 0}}));
    EXPECT_TRUE(table.entry(3).Empty);
    EXPECT_EQ(table.entry(3).Statistic.TotalCalls, 0u);
    EXPECT_EQ(outcome.Stored, 2);
    EXPECT_EQ(outcome.NotConnected, 1);
}

TEST_F(RfpStatisticReaderTest, AMissingConfirmAbortsKeepingWhatWasStored)
{
    // Silencing "rfp 3" stops after 3 sends (rfp 2, ext 2, rfp 3), and silencing "ext 3" stops
    // after 4. RFP 2, stored before the abort, stays in the table; RFP 4 is never reached.
    for (const std::string quiet : {"rfp 3", "ext 3"}) {
        SCOPED_TRACE(quiet);
        silent = {quiet};
        notifications.clear();
        const int before = link.sentCount();
        run(job(false, 2, 4));
        EXPECT_EQ(link.sentCount() - before, quiet == "rfp 3" ? 3 : 4);
        EXPECT_EQ(
            notifications,
            (std::vector<Notification> {{WM_RFP_STATISTIC, EntryStored, 2}, {WM_RFP_STATISTIC, Failure, 0}}));
        EXPECT_FALSE(table.entry(2).Empty);
        EXPECT_TRUE(table.entry(4).Empty);
    }
}

TEST_F(RfpStatisticReaderTest, NothingBeyondTheTableIsAsked)
{
    // Only 511 is asked, so the range stops at the table's last entry.
    run(job(false, 511, 600));
    EXPECT_EQ(sent(), (std::vector<std::string> {"rfp 511", "ext 511"}));
    EXPECT_FALSE(table.entry(511).Empty);
}

class PpStatisticTest : public ScriptedJobTest<TPpStatistic>
{
protected:
    std::string describe(const TEventNdu &request) const override
    {
        return DescribeStatisticRequest(request);
    }

    std::vector<TEventNdu> answer(const TEventNdu &request) override
    {
        const int ppid = KeyOf(request);
        return {PpStatisticAnswer(ppid, withoutNumber.count(ppid) ? "" : std::to_string(200 + ppid))};
    }

    std::set<int> withoutNumber;
    TPpStatisticData table;
};

TEST_F(PpStatisticTest, StoresEveryPpWithALocalNumber)
{
    TPpStatisticEntry stale;
    stale.Empty = false;
    table.SetEntry(9, stale);
    withoutNumber = {2};
    // The arguments are last, then first. PP 2 has no local number and is not stored, and the
    // stale entry 9 is cleared.
    run(std::make_unique<TPpStatistic>(table, 3, 1));
    EXPECT_EQ(sent(), (std::vector<std::string> {"pp 1", "pp 2", "pp 3"}));
    EXPECT_EQ(notifications,
              (std::vector<Notification> {{WM_PP_STATISTIC, EntryStored, 1},
                                          {WM_PP_STATISTIC, EntryStored, 3},
                                          {WM_PP_STATISTIC, Success, 0}}));
    EXPECT_TRUE(table.entry(9).Empty);
    EXPECT_TRUE(table.entry(2).Empty);
    const TPpStatisticEntry &entry = table.entry(3);
    EXPECT_FALSE(entry.Empty);
    EXPECT_EQ(entry.Statistic.LocalNumber, "203");
    EXPECT_EQ(entry.Statistic.Name, "Name 3");
    EXPECT_EQ(entry.Statistic.OutgoingCalls, 20u);
    EXPECT_EQ(entry.Statistic.DroppedIncoming, 2u);
    EXPECT_EQ(entry.Statistic.CurrentTime, Now);
    ASSERT_EQ(progress.size(), 2u);
    EXPECT_EQ(progress[1].Ppid, 3);
    EXPECT_EQ(progress[1].Entry, entry);
    EXPECT_EQ(outcome.Stored, 2);
}

TEST_F(PpStatisticTest, TheRangeIsClampedToTheTable)
{
    struct Case
    {
        int first;
        int last;
        std::vector<std::string> sent;
    };
    // When first is past last nothing is sent, yet the job still succeeds. A first of 0 is raised
    // to 1, and a last of 65535 is cut to 4095.
    const Case cases[] = {
        {5, 4, {}},
        {0, 2, {"pp 1", "pp 2"}},
        {4094, 65535, {"pp 4094", "pp 4095"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        notifications.clear();
        const int before = link.sentCount();
        run(std::make_unique<TPpStatistic>(table, std::uint16_t(c.last), std::uint16_t(c.first)));
        std::vector<std::string> now = sent();
        // sent() returns every request since SetUp, so the requests of earlier cases are dropped
        // using before.
        now.erase(now.begin(), now.begin() + before);
        EXPECT_EQ(now, c.sent);
        ASSERT_FALSE(notifications.empty());
        EXPECT_EQ(notifications.back(), (Notification {WM_PP_STATISTIC, Success, 0}));
    }
    // Each read clears the table first.
    EXPECT_FALSE(table.entry(4095).Empty);
    EXPECT_TRUE(table.entry(1).Empty);
}

TEST_F(PpStatisticTest, AMissingConfirmStopsTheRead)
{
    // The read stops at the unanswered PP 2 and keeps PP 1, which was stored before it.
    silent = {"pp 2"};
    run(std::make_unique<TPpStatistic>(table, 5, 1));
    EXPECT_EQ(sent(), (std::vector<std::string> {"pp 1", "pp 2"}));
    EXPECT_EQ(notifications,
              (std::vector<Notification> {{WM_PP_STATISTIC, EntryStored, 1}, {WM_PP_STATISTIC, Failure, 0}}));
    EXPECT_FALSE(table.entry(1).Empty);
}

} // namespace
