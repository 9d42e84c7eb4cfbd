/*
 * Tests the RFP configuration read and write jobs against scripted confirms. The read job asks for
 * the RFP list, which may come in several parts ended by a last-part flag, then the cable delays,
 * then a band read and a slot read for each listed RFP in list order. The write job sends a band
 * write and a slot write for each RFP of the list it is given. Requests are named by
 * DescribeRfpRequest, and replies come from a table keyed by those names with computed defaults,
 * so a test changes one reply by replacing its entry.
 */
#include "ScriptedServer.h"

#include "jobs/JobNotification.h"
#include "jobs/RfpConfig.h"
#include "jobs/RfpWriteConfig.h"

#include <map>

namespace {

using namespace JobNotification;

constexpr std::uint8_t SystemOptions = 0x24;
constexpr std::uint8_t RfpManagement = 0x30;

int RfpOf(const TEventNdu &request)
{
    // The RFP number is the first two data bytes, low byte first: bytes 0x2C, 0x01 give 300.
    return request.Data()[0] | request.Data()[1] << 8;
}

std::string DescribeRfpRequest(const TEventNdu &request)
{
    if (request.Event() == SystemOptions && request.SubEvent() == 0x48)
        return "list";
    if (request.Event() == SystemOptions && request.SubEvent() == 0x36)
        return "delays";
    if (request.Event() != RfpManagement)
        return "other";
    const std::string rfp = " " + std::to_string(RfpOf(request));
    switch (request.SubEvent()) {
    case 0x32:
        return "band" + rfp;
    case 0x38:
        return "slot" + rfp;
    case 0x30:
        // Writes carry the value after the two-byte RFP number, so "write band 1=4" is band 4
        // written to RFP 1; reads name only the RFP.
        return "write band" + rfp + "=" + std::to_string(request.Data()[2]);
    case 0x36:
        return "write slot" + rfp + "=" + std::to_string(request.Data()[2]);
    default:
        return "other";
    }
}

// A part of the RFP list: last-part flag, then per RFP its number, PCS and
// part number texts.
TEventNdu ListPart(bool last, std::initializer_list<int> rfps)
{
    Bytes bytes;
    bytes.u8(last ? 1 : 0);
    for (int rfp : rfps)
        bytes.u16(rfp).text("PCS:0" + std::to_string(rfp)).text("PN:" + std::to_string(1000 + rfp));
    return bytes.ndu(SystemOptions, 0x49);
}

// Each entry is an RFP number and its delay, both two bytes; the job drops entries for RFPs not in
// the list.
TEventNdu DelayPart(bool last, std::initializer_list<std::pair<int, int>> delays)
{
    Bytes bytes;
    bytes.u8(last ? 1 : 0);
    for (const auto &[rfp, delay] : delays)
        bytes.u16(rfp).u16(delay);
    return bytes.ndu(SystemOptions, 0x37);
}

TEventNdu ReadAnswer(std::uint8_t subEvent, int rfp, int status, int value)
{
    // Confirm layout: RFP number, status, value. A non-zero status leaves the value unstored, as
    // RFP 9's band shows.
    return Bytes().u16(rfp).u8(status).u8(value).ndu(RfpManagement, subEvent);
}

class RfpConfigTest : public ScriptedJobTest<TRfpConfig>
{
protected:
    std::string describe(const TEventNdu &request) const override { return DescribeRfpRequest(request); }

    std::vector<TEventNdu> answer(const TEventNdu &request) override
    {
        const std::string what = describe(request);
        const auto scripted = answers.find(what);
        if (scripted != answers.end())
            return scripted->second;
        const int rfp = RfpOf(request);
        // Band: the RFP number modulo 5; slot: odd RFPs odd.
        if (what.rfind("band", 0) == 0)
            return {ReadAnswer(0x33, rfp, 0, rfp % 5)};
        if (what.rfind("slot", 0) == 0)
            return {ReadAnswer(0x39, rfp, 0, rfp % 2)};
        return {};
    }

    std::map<std::string, std::vector<TEventNdu>> answers {
        // Two parts; the first part's confirm must not end the list.
        {"list", {ListPart(false, {0, 9}), ListPart(true, {17})}},
        // RFP 99 is not listed: its delay is dropped.
        {"delays", {DelayPart(false, {{0, 12}, {99, 5}}), DelayPart(true, {{17, 30}})}},
        // RFP 9 is not present.
        {"band 9", {ReadAnswer(0x33, 9, 1, 4)}},
        // RFP 17's slot cannot be read: busy.
        {"slot 17", {ReadAnswer(0x39, 17, 4, 1)}},
    };
};

TEST_F(RfpConfigTest, ReadsListDelaysBandsAndSlots)
{
    run(std::make_unique<TRfpConfig>());
    // After the list and delays, RFPs are read in list order (0, 9, 17), each band before its
    // slot.
    EXPECT_EQ(sent(),
              (std::vector<std::string> {"list", "delays", "band 0", "slot 0", "band 9", "slot 9", "band 17",
                                         "slot 17"}));
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_RFP_CONFIG, Success, 0}}));
    EXPECT_TRUE(result.Succeeded);
    // One progress report per RFP; the last counts 3 of 3.
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress.back(), (TRfpConfigProgress {3, 3}));

    const TRfpInfo &list = outcome.List;
    ASSERT_EQ(list.Count(), 3u);
    const TRfpInfoDetails &first = list.at(0);
    EXPECT_EQ(first.RfpNumber, 0);
    EXPECT_EQ(first.Pcs, "00");
    EXPECT_EQ(first.PartNumber, "1000");
    EXPECT_EQ(first.CableDelay, 12);
    EXPECT_FALSE(first.Error);

    // A band that could not be read keeps its status and no value.
    const TRfpInfoDetails &absent = list.at(1);
    EXPECT_EQ(absent.RfpNumber, 9);
    EXPECT_EQ(absent.FreqBandStatus, 1);
    EXPECT_EQ(absent.FreqBand, 0);
    // The error flag follows the latest read: the slot read after it worked.
    EXPECT_FALSE(absent.Error);
    EXPECT_EQ(absent.TimeSlot, 1);
    EXPECT_EQ(absent.CableDelay, 0);

    const TRfpInfoDetails &last = list.at(2);
    EXPECT_EQ(last.FreqBand, 2);
    EXPECT_TRUE(last.Error);
    // Status 4 sets Error and leaves the slot at 0.
    EXPECT_EQ(last.TimeSlotStatus, 4);
    EXPECT_EQ(last.TimeSlot, 0);
    // RFP 17's delay comes from the second delay part.
    EXPECT_EQ(last.CableDelay, 30);
}

TEST_F(RfpConfigTest, AnEmptyListSendsNothingMore)
{
    // A single last part with no RFPs ends the list, and with nothing to read even the delay
    // request is not sent.
    answers["list"] = {ListPart(true, {})};
    run(std::make_unique<TRfpConfig>());
    EXPECT_EQ(sent(), (std::vector<std::string> {"list"}));
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_RFP_CONFIG, Success, 0}}));
    EXPECT_EQ(outcome.List.Count(), 0u);
}

TEST_F(RfpConfigTest, AMissingConfirmStopsTheReadKeepingTheList)
{
    struct Case
    {
        std::set<std::string> silent;
        std::map<std::string, std::vector<TEventNdu>> answers;
        std::vector<std::string> sent;
    };
    // The job waits for a last part, so a list that never ends stops it just like a silent list. A
    // silent slot 9 stops it before RFP 17 is read.
    const Case cases[] = {
        {{"list"}, {}, {"list"}},
        // The list's last part never comes.
        {{}, {{"list", {ListPart(false, {0})}}}, {"list"}},
        {{"slot 9"}, {}, {"list", "delays", "band 0", "slot 0", "band 9", "slot 9"}},
    };
    // Each case starts from the fixture's table plus its own overrides, since the previous case
    // changed the table.
    const auto usual = answers;
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.sent));
        silent = c.silent;
        answers = usual;
        for (const auto &[what, replies] : c.answers)
            answers[what] = replies;
        notifications.clear();
        // Sends accumulate on the link across runs, so only those after this count are compared.
        const int before = link.sentCount();
        run(std::make_unique<TRfpConfig>());
        std::vector<std::string> now = sent();
        now.erase(now.begin(), now.begin() + before);
        EXPECT_EQ(now, c.sent);
        EXPECT_EQ(notifications, (std::vector<Notification> {{WM_RFP_CONFIG, Failure, 0}}));
        EXPECT_FALSE(result.Succeeded);
    }
    // What was read before the silence stays.
    EXPECT_EQ(outcome.List.Count(), 3u);
    EXPECT_EQ(outcome.List.at(0).FreqBand, 0);
}

TEST_F(RfpConfigTest, AnAnswerForAnRfpNotListedEndsTheRead)
{
    // This band confirm names RFP 300, which is not in the list, so the read ends there. The
    // reason gives the number in decimal.
    answers["band 0"] = {ReadAnswer(0x33, 300, 0, 1)};
    run(std::make_unique<TRfpConfig>());
    EXPECT_EQ(sent(), (std::vector<std::string> {"list", "delays", "band 0"}));
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_RFP_CONFIG, Failure, 0}}));
    EXPECT_EQ(result.Reason, "RFP number 300 (dec) could not be located in application data list.");
}

class RfpWriteConfigTest : public ScriptedJobTest<TRfpWriteConfig>
{
protected:
    std::string describe(const TEventNdu &request) const override { return DescribeRfpRequest(request); }

    std::vector<TEventNdu> answer(const TEventNdu &request) override
    {
        const int rfp = RfpOf(request);
        // A band write (0x30) is confirmed on 0x31; any other request, here a slot write, on 0x37.
        const std::uint8_t confirm = request.SubEvent() == 0x30 ? 0x31 : 0x37;
        // The key is the description cut to its first ten characters, "write band" or "write
        // slot", plus the RFP: "write band 2=1" becomes "write band 2". Requests with no key are
        // confirmed with status 0.
        const auto status = refusals.find(describe(request).substr(0, 10) + " " + std::to_string(rfp));
        return {
            Bytes().u16(rfp).u8(status == refusals.end() ? 0 : status->second).ndu(RfpManagement, confirm)};
    }

    static TRfpInfoDetails Rfp(int number, int band, int slot)
    {
        // Both read statuses keep their defaults, under which both values are written, as RFP 1 in
        // the next test shows.
        TRfpInfoDetails details;
        details.RfpNumber = std::uint16_t(number);
        details.FreqBand = std::uint8_t(band);
        details.TimeSlot = std::uint8_t(slot);
        return details;
    }

    std::unique_ptr<TRfpWriteConfig> job(std::initializer_list<TRfpInfoDetails> rfps)
    {
        TRfpInfo list;
        for (const TRfpInfoDetails &details : rfps)
            list.Add(details);
        auto job = std::make_unique<TRfpWriteConfig>();
        job->CopyListFrom(list);
        return job;
    }

    // "write band 7" -> status.
    std::map<std::string, int> refusals;
};

TEST_F(RfpWriteConfigTest, WritesOnlyValuesThatWereReadOrSet)
{
    // A non-zero read status means that value is not written: RFP 8 writes only its slot, and RFP
    // 9 writes nothing and counts as skipped.
    TRfpInfoDetails unreadBand = Rfp(8, 3, 1);
    unreadBand.FreqBandStatus = 1;
    TRfpInfoDetails unreadBoth = Rfp(9, 0, 0);
    unreadBoth.FreqBandStatus = 4;
    unreadBoth.TimeSlotStatus = 4;
    run(job({Rfp(1, 4, 0), unreadBand, unreadBoth, Rfp(300, 2, 2)}));
    EXPECT_EQ(sent(),
              (std::vector<std::string> {"write band 1=4", "write slot 1=0", "write slot 8=1",
                                         "write band 300=2", "write slot 300=2"}));
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_RFP_WRITE_CONFIG, Success, 0}}));
    // Written counts the RFPs with at least one write sent: 1, 8 and 300.
    EXPECT_EQ(outcome.Written, 3);
    EXPECT_EQ(outcome.Skipped, 1);
    EXPECT_TRUE(outcome.Refused.empty());
    ASSERT_EQ(progress.size(), 4u);
    // Progress is reported for every RFP, the skipped one included, ending at 4 of 4 for RFP 300.
    EXPECT_EQ(progress.back(), (TRfpWriteProgress {4, 4, 300}));
}

TEST_F(RfpWriteConfigTest, ARefusalIsReportedAndTheOthersAreStillWritten)
{
    refusals = {{"write band 2", 2}, {"write slot 3", 4}};
    run(job({Rfp(1, 0, 0), Rfp(2, 1, 1), Rfp(3, 0, 1), Rfp(4, 0, 0)}));
    // Four RFPs with two writes each give 8 sends: a refusal does not stop the RFP's other write
    // or the RFPs after it.
    EXPECT_EQ(sent().size(), 8u);
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_RFP_WRITE_CONFIG, Failure, 0}}));
    EXPECT_FALSE(result.Succeeded);
    EXPECT_EQ(outcome.Refused, (std::vector<std::uint16_t> {2, 3}));
    // Only RFPs 1 and 4 had no refusal, so two are counted as written.
    EXPECT_EQ(outcome.Written, 2);
    EXPECT_EQ(outcome.Refusals,
              (QStringList {"RFP 2: frequency band: Error: Operation not allowed",
                            "RFP 3: time slot: Error: Busy"}));
    EXPECT_TRUE(result.Reason.contains("RFP 2: frequency band")) << result.Reason.toStdString();
    EXPECT_TRUE(result.Reason.contains("RFP 3: time slot")) << result.Reason.toStdString();
}

TEST_F(RfpWriteConfigTest, AMissingConfirmStopsTheWrite)
{
    silent = {"write slot 2=1"};
    run(job({Rfp(1, 0, 0), Rfp(2, 1, 1), Rfp(3, 0, 1)}));
    EXPECT_EQ(
        sent(),
        (std::vector<std::string> {"write band 1=0", "write slot 1=0", "write band 2=1", "write slot 2=1"}));
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_RFP_WRITE_CONFIG, Failure, 0}}));
    // Silence on RFP 2's slot write stops the job before RFP 3. RFP 2 is not counted, since its
    // slot write went unconfirmed.
    EXPECT_EQ(outcome.Written, 1);
}

// A late answer for an RFP written before is not taken for the next one.
TEST_F(RfpWriteConfigTest, AnAnswerNamingAnotherRfpIsNotTaken)
{
    silent = {"write band 2=1"};
    // This hook takes over answering for the test. Index counts from 0, so send 2 is RFP 2's band
    // write, after RFP 1's band and slot writes.
    link.onSend = [this](const TEventNdu &request, int index) {
        if (index == 2) // the band write of RFP 2 gets RFP 1's answer
            offerLater(Bytes().u16(1).u8(0).ndu(RfpManagement, 0x31));
        else
            for (const TEventNdu &reply : answer(request))
                offerLater(reply);
    };
    run(job({Rfp(1, 0, 0), Rfp(2, 1, 1)}));
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_RFP_WRITE_CONFIG, Failure, 0}}));
    // No confirm naming RFP 2 arrives, so RFP 2's slot write, which would be a fourth send, never
    // goes out.
    EXPECT_EQ(link.sentCount(), 3);
}

} // namespace
