/*
 * Drives the analogue configuration job against a scripted server with cards fitted only at
 * positions 1/2 and 2/3. The fixture names each request the job sends with DescribeIwuRequest, so
 * tests compare the sent sequence as strings and name in silent the request whose confirm goes
 * missing. answer plays the server for reads and writes of the AB record and the gain.
 * readSettings runs a read first, so the write tests start from a table the job itself filled, and
 * sentSince separates a later run's requests from those of that read.
 */
#include "ScriptedServer.h"

#include "jobs/AnalogueConfig.h"
#include "jobs/JobNotification.h"

#include <map>

namespace {

using namespace JobNotification;

constexpr std::uint8_t IwuCard = 0x35;
constexpr std::uint8_t GainSetting = 0x36;
// Bytes 29-30 of an AB settings record.
constexpr std::size_t BandOffset = 29;

// Data bytes 0 and 1 give the shelf/card suffix, so "gain 1/2" names the gain read of shelf 1,
// card 2; any pair outside the four becomes "other".
std::string DescribeIwuRequest(const TEventNdu &request)
{
    const std::string position
        = " " + std::to_string(request.Data()[0]) + "/" + std::to_string(request.Data()[1]);
    if (request.Event() == IwuCard && request.SubEvent() == 0x20)
        return "ab" + position;
    if (request.Event() == IwuCard && request.SubEvent() == 0x21)
        return "write ab" + position;
    if (request.Event() == GainSetting && request.SubEvent() == 0x24)
        return "gain" + position;
    if (request.Event() == GainSetting && request.SubEvent() == 0x25)
        return "write gain" + position;
    return "other";
}

// The AB settings of a fitted card: every byte after the position numbered
// from 0x10, the carried byte 0x11, the frequency band 3.
std::vector<std::uint8_t> CardRecord(int shelf, int card)
{
    // The record is 61 bytes long. Byte 3 holds 0x13, byte 4 holds 0x14 and so on, so a shifted or
    // truncated copy shows up in a byte compare.
    std::vector<std::uint8_t> record(61);
    for (std::size_t at = 3; at < record.size(); ++at)
        record[at] = std::uint8_t(0x10 + at);
    record[0] = std::uint8_t(shelf);
    record[1] = std::uint8_t(card);
    record[2] = 0x11;
    record[BandOffset] = 3;
    record[BandOffset + 1] = 0;
    return record;
}

class AnalogueConfigTest : public ScriptedJobTest<TAnalogueConfig>
{
protected:
    std::string describe(const TEventNdu &request) const override { return DescribeIwuRequest(request); }

    // Cards fitted at 1/2 and 2/3; every other position answers with zeros.
    // A write is answered with what was written, the carried byte 0x22.
    std::vector<TEventNdu> answer(const TEventNdu &request) override
    {
        const int shelf = request.Data()[0];
        const int card = request.Data()[1];
        const bool fitted = (shelf == 1 && card == 2) || (shelf == 2 && card == 3);
        // Unfitted positions get an all-zero reply of the same length, which the read test expects
        // to leave the card absent.
        switch (request.SubEvent()) {
        case 0x20:
            return {Bytes()
                        .raw(fitted ? CardRecord(shelf, card) : std::vector<std::uint8_t>(61))
                        .ndu(IwuCard, 0x22)};
        case 0x24:
            // The 0xFD in the fourth byte reads back as a TxGain of -3, and the 4 after it as the
            // RxGain.
            return {fitted ? Bytes().u8(shelf).u8(card).u8(0).u8(0xFD).u8(4).ndu(GainSetting, 0x26)
                           : Bytes().raw(std::vector<std::uint8_t>(5)).ndu(GainSetting, 0x26)};
        case 0x21: {
            std::vector<std::uint8_t> echo = DataOf(request);
            // Setting byte 2 to 0x22 lets the write test tell the stored confirm from the record
            // sent, whose byte 2 is 0xFF.
            echo[2] = 0x22;
            return {Bytes().raw(echo).ndu(IwuCard, 0x22)};
        }
        case 0x25:
            return {Bytes().raw(DataOf(request)).ndu(GainSetting, 0x26)};
        // Any other sub-event gets no reply.
        default:
            return {};
        }
    }

    TAnalogueSettings readSettings()
    {
        run(std::make_unique<TAnalogueConfig>());
        EXPECT_TRUE(result.Succeeded);
        notifications.clear();
        progress.clear();
        return outcome.Settings;
    }

    std::vector<TEventNdu> sentSince(int index) const
    {
        const std::vector<TEventNdu> all = link.sent();
        // index must not exceed the number sent so far; passing the count taken before a run skips
        // everything earlier.
        return {all.begin() + index, all.end()};
    }
};

TEST_F(AnalogueConfigTest, ReadsEveryPositionKeepingTheRecordsAsSent)
{
    run(std::make_unique<TAnalogueConfig>());
    const std::vector<std::string> requests = sent();
    // There are 8 shelves by 8 cards, each read as AB then gain, with the card counting fastest:
    // 64 positions times 2 gives 128 requests.
    ASSERT_EQ(requests.size(), 128u);
    EXPECT_EQ(requests[0], "ab 1/1");
    EXPECT_EQ(requests[1], "gain 1/1");
    EXPECT_EQ(requests[2], "ab 1/2");
    EXPECT_EQ(requests[127], "gain 8/8");
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_ANALOGUE_CONFIG, Success, 0}}));
    EXPECT_EQ(outcome.Cards, 2);
    // There is one progress entry per position, so index 1 is 1/2, the fitted card.
    ASSERT_EQ(progress.size(), 64u);
    EXPECT_EQ(progress[1], (TAnalogueProgress {1, 2, true}));
    EXPECT_EQ(progress[2], (TAnalogueProgress {1, 3, false}));

    const TAnalogueSettings::Card &card = outcome.Settings.at(2, 3);
    const std::vector<std::uint8_t> record = CardRecord(2, 3);
    EXPECT_TRUE(std::equal(record.begin(), record.end(), card.Settings.Bytes.begin()));
    EXPECT_EQ(card.Gain.TxGain, -3);
    EXPECT_EQ(card.Gain.RxGain, 4);
    EXPECT_FALSE(outcome.Settings.at(3, 3).IsPresent());
}

TEST_F(AnalogueConfigTest, WritesOnlyFittedCardsAddressedByTheirPosition)
{
    TAnalogueSettings settings = readSettings();
    // A record whose position bytes disagree with where it sits is still
    // written to where it sits.
    settings.at(2, 3).Settings.Bytes[1] = 7;
    settings.at(2, 3).Gain.Card = 0;
    settings.at(2, 3).Gain.TxGain = 5;
    auto job = std::make_unique<TAnalogueConfig>();
    job->SetSettings(settings);
    // Setting a table switches the job to writing.
    EXPECT_EQ(job->mode(), TAnalogueConfig::Mode::Write);
    const int before = link.sentCount();
    run(std::move(job));

    const std::vector<TEventNdu> requests = sentSince(before);
    // Only the two fitted cards are written, each AB record before its gain.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(DescribeIwuRequest(requests[0]), "write ab 1/2");
    EXPECT_EQ(DescribeIwuRequest(requests[1]), "write gain 1/2");
    EXPECT_EQ(DescribeIwuRequest(requests[2]), "write ab 2/3");
    EXPECT_EQ(DescribeIwuRequest(requests[3]), "write gain 2/3");

    // The record as read, with the carried byte 0xFF and the band forced to 0.
    std::vector<std::uint8_t> expected = CardRecord(2, 3);
    expected[2] = 0xFF;
    expected[BandOffset] = 0;
    EXPECT_EQ(DataOf(requests[2]), expected);
    // Gain.Card was set to 0, yet 2/3 goes out. 0xFF is the carried byte, and 4 is the RxGain kept
    // from the read.
    EXPECT_EQ(DataOf(requests[3]), (std::vector<std::uint8_t> {2, 3, 0xFF, 5, 4}));

    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_ANALOGUE_CONFIG, Success, 0}}));
    EXPECT_EQ(outcome.Cards, 2);
    // The records are replaced by the confirms.
    EXPECT_EQ(outcome.Settings.at(2, 3).Settings.Bytes[2], 0x22);
    EXPECT_EQ(outcome.Settings.at(2, 3).Gain.TxGain, 5);
}

TEST_F(AnalogueConfigTest, WritingATableNeverReadSendsNothing)
{
    auto job = std::make_unique<TAnalogueConfig>();
    job->SetSettings(TAnalogueSettings {});
    run(std::move(job));
    EXPECT_EQ(link.sentCount(), 0);
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_ANALOGUE_CONFIG, Success, 0}}));
}

TEST_F(AnalogueConfigTest, AMissingConfirmStopsReadAndWrite)
{
    const TAnalogueSettings settings = readSettings();
    struct Case
    {
        const char *silent;
        bool write;
        int sent;
    };
    // A read stops after the unanswered request: "ab 2/1" follows the 16 requests of shelf 1,
    // giving 17. A write stops the same way, and "write gain 2/3" is the last of its four
    // requests.
    const Case cases[] = {
        {"gain 1/2", false, 4},
        {"ab 2/1", false, 17},
        {"write ab 1/2", true, 1},
        {"write gain 2/3", true, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.silent);
        silent = {c.silent};
        notifications.clear();
        auto job = std::make_unique<TAnalogueConfig>();
        if (c.write)
            job->SetSettings(settings);
        const int before = link.sentCount();
        run(std::move(job));
        EXPECT_EQ(link.sentCount() - before, c.sent);
        EXPECT_EQ(notifications, (std::vector<Notification> {{WM_ANALOGUE_CONFIG, Failure, 0}}));
    }
}

} // namespace
