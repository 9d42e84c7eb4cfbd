/*
 * Tests the user-read job TUser against a fake server that answers the size request with a
 * settable user count, answers reads and gain reads from canned replies, and reports every
 * unlisted PPID as free. The fixture records progress reports, the finish result and outcome. Each
 * test checks the requests sent, the notifications and what ended up in the registration table.
 * The cases cover a normal read, zero users, silence at each stage, a stray confirm for another
 * PPID, and more users than the table holds.
 */
#include "JobTestSupport.h"
#include "TestTimings.h"

#include "data/RegistrationData.h"
#include "jobs/JobNotification.h"
#include "jobs/JobReports.h"
#include "jobs/User.h"

#include <map>
#include <set>

namespace {

using namespace JobNotification;

constexpr std::uint8_t SystemOptions = 0x24;
constexpr std::uint8_t UserData = 0x22;
constexpr std::uint8_t GainSetting = 0x36;

// The system size confirm: one shelf and the user count, low byte first.
TEventNdu SystemSizeCfm(std::uint16_t users)
{
    return MakeNdu(SystemOptions, 0x91, {1, std::uint8_t(users & 0xFF), std::uint8_t(users >> 8)});
}

// PPID 1: DECT to DECT; mask bits 0, 1, 2, 6.
const TEventNdu DectUser = MakeNdu(
    UserData, 0x2F, {0x01, 0x00, 0x00, 0x47, 0x00, 0x00, 0x00, '0', '0', '0', '0', '7', ' ', '0', '0', '0',
                     '0',  '0',  '0',  '1',  0,    '2',  '0',  '1', 0,   'R', 'e', 'c', 0,   'D', 0});
// PPID 2: no such user (error code 1), nothing else.
const TEventNdu NoUser = MakeNdu(UserData, 0x2F, {0x02, 0x00, 0x01});
// PPID 3: analogue on shelf 2, card 3, port 5; mask bits 0, 1, 6, 8, 9, 10.
const TEventNdu AnalogueUser
    = MakeNdu(UserData, 0x2F,
              {0x03, 0x00, 0x00, 0x43, 0x07, 0x00, 0x00, '0', '0', '0', '0', '7', ' ', '0', '0', '0', '0',
               '0',  '0',  '3',  0,    '2',  '0',  '3',  0,   'A', 0,   '5', 0,   '3', 0,   '2', 0});
const TEventNdu Gain1 = MakeNdu(GainSetting, 0x2A, {0x01, 0x00, 0xFD, 0x02}); // Tx -3, Rx 2
const TEventNdu Gain3 = MakeNdu(GainSetting, 0x2A, {0x03, 0x00, 0x00, 0xF4}); // Tx 0, Rx -12

// The PPID a request names: read by key (bytes 8, 9) or gain read (0, 1).
int PpidOf(const TEventNdu &request)
{
    // User-data reads carry the PPID in bytes 8 and 9 and gain reads in bytes 0 and 1, low byte
    // first; bytes 0x03, 0x00 give 3.
    const std::size_t at = request.Event() == UserData ? 8 : 0;
    return request.Data()[at] | request.Data()[at + 1] << 8;
}

// What a request is, for comparing what the job sent: "size", "read 3", "gain 3".
std::string Describe(const TEventNdu &request)
{
    // The result is the key into both answers and silent; an unrecognised request becomes "other".
    if (request.Event() == SystemOptions && request.SubEvent() == 0x90)
        return "size";
    if (request.Event() == UserData && request.SubEvent() == 0x2E)
        return "read " + std::to_string(PpidOf(request));
    if (request.Event() == GainSetting && request.SubEvent() == 0x28)
        return "gain " + std::to_string(PpidOf(request));
    return "other";
}

class UserTest : public JobHostTest
{
protected:
    void SetUp() override
    {
        JobHostTest::SetUp();
        // Runs for each request the job sends. A silent key gets no reply, so the job's confirm
        // timeout has to end it; "size" gets userCount; a listed key gets its replies in order.
        link.onSend = [this](const TEventNdu &request, int) {
            const std::string what = Describe(request);
            if (silent.count(what))
                return;
            std::vector<TEventNdu> replies;
            if (what == "size") {
                replies.push_back(SystemSizeCfm(userCount));
            } else {
                const auto found = answers.find(what);
                if (found != answers.end())
                    replies = found->second;
                else if (request.Event() == UserData) // every other PPID is free
                    replies.push_back(MakeNdu(UserData, 0x2F, {request.Data()[8], request.Data()[9], 0x01}));
            }
            for (const TEventNdu &reply : replies)
                offerLater(reply);
        };
        OnJobProgress<TUser>(host.get(), host.get(),
                             [this](const TUserReadProgress &p) { progress.push_back(p); });
        OnJobFinished<TUser>(host.get(), host.get(), [this](const TJobResult &r, const TUserReadOutcome &o) {
            result = r;
            outcome = o;
            finished = true;
        });
    }

    void run()
    {
        // A fresh job each call, writing into the fixture's table. A failed ASSERT here returns
        // from run only, not from the calling test.
        auto job = std::make_unique<TUser>(table);
        job->setConfirmTimeout(TestTimings::ConfirmTimeoutMs);
        host->Start(std::move(job));
        ASSERT_TRUE(waitFor([this] { return finished; }, 30000));
    }

    // Covers every request the link has logged across runs, which is why the loop test trims the
    // first sentBefore entries.
    std::vector<std::string> sent() const
    {
        std::vector<std::string> described;
        for (const TEventNdu &request : link.sent())
            described.push_back(Describe(request));
        return described;
    }

    // Set before the job starts; read by the fake server on the job thread.
    std::uint16_t userCount = 3;
    // A vector per key lets one request draw several replies, as the stray-confirm test does.
    std::map<std::string, std::vector<TEventNdu>> answers {
        {"read 1", {DectUser}},     {"gain 1", {Gain1}}, {"read 2", {NoUser}},
        {"read 3", {AnalogueUser}}, {"gain 3", {Gain3}},
    };
    // Requests the fake server leaves unanswered.
    std::set<std::string> silent;

    TRegistrationData table;
    std::vector<TUserReadProgress> progress;
    TJobResult result;
    TUserReadOutcome outcome;
    bool finished = false;
};

TEST_F(UserTest, ReadsEveryPpidWithGainsOfRegisteredUsersOnly)
{
    run();
    // One read per PPID from 1 to userCount, each followed by a gain request only when the user is
    // registered, so PPID 2 gets none.
    EXPECT_EQ(sent(), (std::vector<std::string> {"size", "read 1", "gain 1", "read 2", "read 3", "gain 3"}));
    // By PPID (key bit 23) for the fields 0x0871F77F.
    const TEventNdu read1 = link.sent().at(1);
    // Key 0x00800000 and mask 0x0871F77F, each low byte first, then PPID 1 as 0x01, 0x00.
    EXPECT_EQ(std::vector<std::uint8_t>(read1.Data(), read1.Data() + read1.DataLength()),
              (std::vector<std::uint8_t> {0x00, 0x00, 0x80, 0x00, 0x7F, 0xF7, 0x71, 0x08, 0x01, 0x00}));

    EXPECT_EQ(notifications,
              (std::vector<Notification> {{WM_USER_READ, EntryStored, 1},
                                          {WM_USER_READ, EntryStored, 2},
                                          {WM_USER_READ, EntryStored, 3},
                                          {WM_USER_READ, Success, 0}}));
    // One report per PPID read; progress[1] is PPID 2, and LastPpid is the server's count, 3.
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[1].Ppid, 2);
    EXPECT_EQ(progress[1].LastPpid, 3);
    EXPECT_FALSE(progress[1].Registered);
    EXPECT_TRUE(progress[2].Registered);
    EXPECT_TRUE(result.Succeeded);
    EXPECT_EQ(outcome.ServerUsers, 3);
    // PpidsRead counts unregistered PPIDs too, while Registered counts only 1 and 3.
    EXPECT_EQ(outcome.PpidsRead, 3);
    EXPECT_EQ(outcome.Registered, 2);
    EXPECT_FALSE(outcome.Truncated());

    const TRegistrationEntry dect = table.GetEntry(1);
    EXPECT_EQ(dect.User.Name, "Rec");
    EXPECT_EQ(dect.User.LineType, 'D');
    EXPECT_EQ(dect.Gain.TxGain, -3);
    EXPECT_EQ(dect.Gain.RxGain, 2);
    EXPECT_EQ(dect.SortPosition, -1);
    // Stored so the grid can drop it; its gain was not asked for.
    EXPECT_FALSE(table.GetEntry(2).IsRegistered());
    EXPECT_EQ(table.GetEntry(2).User.Ppid, 2);
    // AnalogueUser's shelf 2, card 3, port 5.
    EXPECT_TRUE(table.IsLineInUse(2, 3, 5));
    EXPECT_EQ(table.GetEntry(3).Gain.RxGain, -12);
    EXPECT_EQ(table.RegisteredPpids(), (std::vector<int> {1, 3}));
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(UserTest, NoUsersSendsOnlyTheSizeRequest)
{
    // With a count of 0 the job ends after the size confirm and sends no reads.
    userCount = 0;
    run();
    EXPECT_EQ(sent(), (std::vector<std::string> {"size"}));
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_USER_READ, Success, 0}}));
    EXPECT_TRUE(result.Succeeded);
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(UserTest, AMissingConfirmEndsTheReadKeepingWhatWasStored)
{
    struct Case
    {
        const char *silent;
        std::vector<std::string> sent;
        std::vector<int> stored;
    };
    // Each case gives the request left unanswered, the requests this run should send, and the
    // PPIDs stored before the failure.
    const Case cases[] = {
        {"size", {"size"}, {}},
        {"read 2", {"size", "read 1", "gain 1", "read 2"}, {1}},
        // The user whose gain does not come is not stored.
        {"gain 3", {"size", "read 1", "gain 1", "read 2", "read 3", "gain 3"}, {1, 2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.silent);
        // The fixture lives across the loop, so per-run state is reset here; the link's log is
        // not, hence sentBefore.
        silent = {c.silent};
        table.Clear();
        notifications.clear();
        finished = false;
        const int sentBefore = link.sentCount();
        run();
        ASSERT_TRUE(waitForJobsToEnd());
        std::vector<std::string> sentNow = sent();
        sentNow.erase(sentNow.begin(), sentNow.begin() + sentBefore);
        EXPECT_EQ(sentNow, c.sent);
        std::vector<Notification> expected;
        for (int ppid : c.stored)
            expected.push_back({WM_USER_READ, EntryStored, ppid});
        expected.push_back({WM_USER_READ, Failure, 0});
        EXPECT_EQ(notifications, expected);
        EXPECT_FALSE(result.Succeeded);
        EXPECT_FALSE(result.Reason.isEmpty());
        // With "gain 3" silent, PPIDs 1 and 2 are stored, so 2, even though read 3 was answered.
        EXPECT_EQ(outcome.PpidsRead, int(c.stored.size()));
        // In every case PPID 3 is either not read or its gain never comes, so neither the entry
        // nor its line is marked.
        EXPECT_FALSE(table.GetEntry(3).IsRegistered());
        EXPECT_FALSE(table.IsLineInUse(2, 3, 5));
    }
}

TEST_F(UserTest, AConfirmForAnotherPpidIsNotStoredUnderThisOne)
{
    // A repeated answer for PPID 1 reaches the job while it waits for 2.
    answers["read 2"] = {DectUser, NoUser};
    // PPID 1's gain arrives first, so an RxGain of -12 rather than 2 shows the job matched on
    // PPID.
    answers["gain 3"] = {Gain1, Gain3};
    run();
    EXPECT_TRUE(result.Succeeded);
    EXPECT_FALSE(table.GetEntry(2).IsRegistered());
    EXPECT_EQ(table.GetEntry(3).Gain.RxGain, -12);
    EXPECT_EQ(table.RegisteredPpids(), (std::vector<int> {1, 3}));
    EXPECT_TRUE(waitForJobsToEnd());
}

TEST_F(UserTest, MoreUsersThanTheTableHoldsReadsUpTo4095AndSaysSo)
{
    // Above 4095, the PPIDs from 4 on get free replies, and the read stops at 4095 with the
    // outcome marked truncated.
    userCount = 5000;
    run();
    EXPECT_TRUE(result.Succeeded);
    EXPECT_EQ(outcome.ServerUsers, 5000);
    EXPECT_EQ(outcome.PpidsRead, 4095);
    EXPECT_TRUE(outcome.Truncated());
    EXPECT_EQ(sent().back(), "read 4095");
    EXPECT_EQ(progress.back().LastPpid, 4095);
    EXPECT_EQ(notifications.back(), (Notification {WM_USER_READ, Success, 0}));
    EXPECT_TRUE(waitForJobsToEnd());
}

} // namespace
