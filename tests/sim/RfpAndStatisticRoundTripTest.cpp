// Every RFP management and statistic request built by the tool, answered by
// the simulator's handlers and decoded by the tool, in-process.
#include "InstallationModel.h"
#include "RfpManagementHandlers.h"
#include "SimServer.h"
#include "StatisticHandlers.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Wires both handler families to one simulated server over a shared installation model, and keeps
// every NDU the server emits, so each test sees exactly the bytes the tool would receive.
class RfpAndStatisticRoundTrip : public ::testing::Test
{
protected:
    RfpAndStatisticRoundTrip()
    {
        rfpHandlers.registerOn(server);
        statisticHandlers.registerOn(server);
        // roundTrip reads this list straight after receiveNdu returns, so only answers emitted
        // during that call are seen.
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    // Sends the request and decodes every answer; each must decode cleanly
    // unless told otherwise.
    std::vector<TDecodedEventPtr> roundTrip(TEventNduPtr request, bool clean = true)
    {
        // Emptied first so the list holds only the answers to this request.
        sent.clear();
        const auto *bytes = reinterpret_cast<const char *>(request->Bytes.data());
        // Only the header plus the request's declared data length goes to the server, not the
        // whole byte buffer.
        server.receiveNdu(QByteArray(bytes, qsizetype(TEventNdu::HeaderSize + request->DataLength())));
        std::vector<TDecodedEventPtr> decoded;
        for (const QByteArray &ndu : sent) {
            TEventNdu record;
            // Each answer is copied into a fresh record, starting at its first byte, before it is
            // decoded.
            std::copy(ndu.begin(), ndu.end(), record.Bytes.begin());
            decoded.push_back(TEventMessagesGateway().DecodeNdu(record));
            // Pass clean as false when an answer is expected to fail decoding, as in the refused
            // media-resource case, so that the decoder's error is not itself a test failure.
            if (clean) {
                EXPECT_FALSE(decoded.back()->Error) << decoded.back()->ErrorText.toStdString();
            }
        }
        return decoded;
    }

    // Expects exactly one answer that decodes as Message. Otherwise it records a non-fatal failure
    // and returns a default-constructed Message, so the caller's checks run on defaults instead of
    // crashing. Message::ErrorText only names the type in the failure text.
    template<class Message> Message one(TEventNduPtr request)
    {
        auto decoded = roundTrip(std::move(request));
        if (decoded.size() != 1 || !decoded.front()->As<Message>()) {
            ADD_FAILURE() << "no single " << Message::ErrorText;
            return {};
        }
        return *decoded.front()->As<Message>();
    }

    // Keeps every answer that decodes as Message, in arrival order, and records a failure for each
    // one that does not, without stopping.
    template<class Message> std::vector<Message> all(TEventNduPtr request)
    {
        std::vector<Message> messages;
        for (const auto &event : roundTrip(std::move(request))) {
            if (const Message *message = event->As<Message>())
                messages.push_back(*message);
            else
                ADD_FAILURE() << "not a " << Message::ErrorText;
        }
        return messages;
    }

    // rfp and statistic are per-family views into gateway. They are declared after it, so it
    // already exists when they bind.
    const TEventMessagesGateway gateway;
    const TRfpManagementEventGateway &rfp = gateway.family<TRfpManagementEventGateway>();
    const TStatisticEventGateway &statistic = gateway.family<TStatisticEventGateway>();
    // The model is shared by the handlers and the tests: tests read it for expected values and
    // change its statistics to steer later answers. It is declared before server and handlers, so
    // both exist when the handlers are built from them.
    InstallationModel model;
    SimServer server;
    RfpManagementHandlers rfpHandlers {server, model};
    StatisticHandlers statisticHandlers {server, model};
    QList<QByteArray> sent;
};

} // namespace

// Walks every RFP number, present or not. An absent number must answer status 1 on both reads and
// a present one must answer its own status. The timeslot value is checked only on status 0, which
// can only come from a present RFP.
TEST_F(RfpAndStatisticRoundTrip, BandsAndSlotsOfEveryRfpAreReadAndWritten)
{
    for (std::uint16_t number = 0; number <= RfpNumbering::MaxRfp; ++number) {
        const auto band = one<TRFPFreqBandReadCfm>(rfp.RFPFreqBandReadReq(number));
        const auto slot = one<TRFPTimeslotReadCfm>(rfp.RFPTimeslotReadReq(number));
        EXPECT_EQ(band.Rfp, number);
        EXPECT_EQ(slot.Rfp, number);
        const InstallationModel::Rfp *present = model.findRfp(number);
        const std::uint8_t status = present ? present->status : 1;
        EXPECT_EQ(band.Status, status) << number;
        EXPECT_EQ(slot.Status, status) << number;
        if (status == 0) {
            EXPECT_EQ(slot.Value, present->timeslot) << number;
        }
    }
    // Number 512 gets status 3, distinct from the status 1 of an absent RFP.
    EXPECT_EQ(one<TRFPFreqBandReadCfm>(rfp.RFPFreqBandReadReq(512)).Status, 3);

    // Writes on RFP 9 confirm with status 0 and are then read back, so the model must keep the
    // written band and timeslot.
    const auto bandWrite = one<TRFPFreqBandWriteCfm>(rfp.RFPFreqBandWriteReq(9, RfpBandTaiwan));
    EXPECT_EQ(bandWrite, (TRFPFreqBandWriteCfm {{9, 0}}));
    EXPECT_EQ(one<TRFPTimeslotWriteCfm>(rfp.RFPTimeslotWriteReq(9, RfpTimeslotFollowRfp)).Status, 0);
    EXPECT_EQ(one<TRFPFreqBandReadCfm>(rfp.RFPFreqBandReadReq(9)).Value, RfpBandTaiwan);
    EXPECT_EQ(one<TRFPTimeslotReadCfm>(rfp.RFPTimeslotReadReq(9)).Value, RfpTimeslotFollowRfp);
    // A timeslot write on RFP 14 is refused with status 2.
    EXPECT_EQ(one<TRFPTimeslotWriteCfm>(rfp.RFPTimeslotWriteReq(14, RfpTimeslotOdd)).Status, 2);
}

TEST_F(RfpAndStatisticRoundTrip, ResetAndSoftwareUpdate)
{
    // RFP 300 gets status 1 but its number is still echoed; RFP 4 confirms with status 0.
    const auto reset = one<TRFPResetCfm>(rfp.RFPResetReq(300));
    EXPECT_EQ(reset.Status, 1);
    EXPECT_EQ(reset.Rfp, 300);
    EXPECT_EQ(one<TRFPResetCfm>(rfp.RFPResetReq(4)), (TRFPResetCfm {0, 4}));

    // Each generation's description must equal the model's text for that generation, picked by
    // comparing the generation with 4.
    for (const std::uint8_t generation : {RfpGeneration4, RfpGeneration5}) {
        const auto description = one<TEmbeddedRfpSwDesCfm>(rfp.EmbeddedRfpSwDesReq(generation));
        EXPECT_EQ(description.Generation, generation);
        EXPECT_EQ(description.Description.str(),
                  (generation == 4 ? model.rfpSoftware4 : model.rfpSoftware5).toStdString());
    }

    // Only Generation is set, so the other selection fields keep their defaults until they are
    // changed below.
    TRfpManagementEventGateway::TRfpUpdate update;
    update.Generation = RfpGeneration5;
    const auto indications = all<TUpdateRfpSwProgressInd>(rfp.UpdateRfpSwReq(update));
    ASSERT_FALSE(indications.empty());
    // The last indication must be the one that ends the update.
    EXPECT_TRUE(indications.back().EndsUpdate());
    int upgraded = 0;
    for (const auto &ind : indications)
        upgraded += ind.UpdateStatus == RfpUpdateSucceeded;
    // Generation 5: the twelve RFPs not numbered 3 modulo 4, less RFP 14 (no driver answering).
    EXPECT_EQ(upgraded, 11);
    EXPECT_TRUE(std::any_of(indications.begin(), indications.end(),
                            [](const auto &ind) { return ind.Rfp == 14 && ind.IsError(); }));

    // Limited to RFPs 0 and 1, the update yields four indications per listed RFP plus one more: 2
    // × 4 + 1 = 9.
    update.AllRfps = false;
    update.Rfps = {0, 1};
    EXPECT_EQ(all<TUpdateRfpSwProgressInd>(rfp.UpdateRfpSwReq(update)).size(), 2u * 4 + 1);
}

TEST_F(RfpAndStatisticRoundTrip, StatisticsOfEveryRfpAndPpid)
{
    for (std::uint16_t number = 0; number <= RfpNumbering::MaxRfp; ++number) {
        const auto plain = one<TRFPStatisticCfm>(statistic.RFPStatisticReq(number));
        const auto extended = one<TExtendRFPStatisticCfm>(statistic.ExtendRFPStatisticReq(number));
        EXPECT_EQ(plain.Head.Rfp, number);
        // The server's clock may tick between the two reads.
        auto extendedHead = extended.Head;
        // The extended time must not sort before the plain one as text. It is then copied over so
        // that the rest of the heads can be compared whole.
        EXPECT_GE(extendedHead.CurrentTime.str(), plain.Head.CurrentTime.str());
        extendedHead.CurrentTime = plain.Head.CurrentTime;
        EXPECT_EQ(extendedHead, plain.Head);
        // Before any reset, each RFP reports the same fixed reset time.
        EXPECT_EQ(plain.Head.ResetTime, "2026-01-01 00:00:00");
        const InstallationModel::Rfp *present = model.findRfp(number);
        // Link is 1 only for a present RFP whose link is up. A present RFP reports two handover
        // entries and an absent one reports none.
        EXPECT_EQ(plain.Head.Link, present && present->linkUp ? 1 : 0) << number;
        EXPECT_EQ(plain.Handovers.size(), present ? 2u : 0u) << number;
    }
    // Number 600 still decodes, but its head reports the RFP as out of range.
    EXPECT_FALSE(one<TRFPStatisticCfm>(statistic.RFPStatisticReq(600)).Head.RfpInRange());

    int withUser = 0;
    // For PPIDs 1 to 20, a local number appears exactly when the user database holds that PPID,
    // and five of them do.
    for (std::uint16_t ppid = 1; ppid <= 20; ++ppid) {
        const auto pp = one<TPPStatisticCfm>(statistic.PPStatisticReq(ppid));
        EXPECT_EQ(pp.Ppid, ppid);
        const UserDatabase::User *user = model.userDatabase.find(ppid);
        EXPECT_EQ(pp.LocalNumber.empty(), user == nullptr) << ppid;
        withUser += !pp.LocalNumber.empty();
    }
    EXPECT_EQ(withUser, 5);
    EXPECT_EQ(one<TPPStatisticCfm>(statistic.PPStatisticReq(1)).Name, "Reception");

    // With this model the system confirm reports 67 cancelled handovers and a dropped-call rate
    // above zero.
    const auto system = one<TSystemStatisticCfm>(statistic.SystemStatisticReq());
    EXPECT_EQ(system.counter(TSystemStatisticCfm::HandoversCancelled), 67u);
    EXPECT_GT(system.DroppedCallRate(), 0.0);
}

TEST_F(RfpAndStatisticRoundTrip, CallListsMediaResourcesAndReset)
{
    // 45 abnormal releases come back as five confirms whose entries add up to 45. Only the last
    // confirm is marked as the last segment.
    model.statistics.abnormalReleases = 45;
    const auto releases = all<TAbnormalReleaseCfm>(statistic.AbnormalReleaseReq());
    ASSERT_EQ(releases.size(), 5u);
    std::size_t entries = 0;
    for (std::size_t i = 0; i < releases.size(); ++i) {
        EXPECT_EQ(releases[i].LastSegment, i + 1 == releases.size());
        entries += releases[i].Entries.size();
    }
    EXPECT_EQ(entries, 45u);
    EXPECT_EQ(releases[0].Entries[0].LocalNumber, "201");

    // More entries than one confirm's NDU holds are split by size.
    model.statistics.activeCalls = 100;
    // The split goes by what one NDU holds, so several confirms arrive while the entries still
    // total 100. Entries 1 and 2 of the first segment show that direction and interface survive
    // the round trip.
    model.statistics.segmentSize = 1000;
    const auto calls = all<TActiveCallsStatisticCfm>(statistic.ActiveCallsStatisticReq());
    ASSERT_GT(calls.size(), 1u);
    entries = 0;
    for (const auto &segment : calls)
        entries += segment.Entries.size();
    EXPECT_EQ(entries, 100u);
    EXPECT_TRUE(calls.back().LastSegment);
    EXPECT_EQ(calls[0].Entries[1].Direction, TActiveCallsStatisticCfm::Outgoing);
    EXPECT_EQ(calls[0].Entries[2].Interface, TActiveCallsStatisticCfm::Sip);

    // Four media resources decode. 33 makes the confirm fail to decode, so roundTrip runs with
    // clean false and the decoder's error text is checked instead. The count goes back to 4 before
    // the remaining steps.
    EXPECT_EQ(one<TMRStatisticCfm>(statistic.MRStatisticReq()).Resources.size(), 4u);
    model.statistics.mediaResources = 33;
    const auto refused = roundTrip(statistic.MRStatisticReq(), false);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.front()->ErrorText, "Exception in MRStatisticCfm");
    model.statistics.mediaResources = 4;

    // The reset confirm carries a 19-character time text. RFP 2's statistic then reports that text
    // as its reset time, with zero calls and no handovers.
    const auto reset = one<TResetStatisticsCfm>(statistic.ResetStatisticsReq());
    EXPECT_EQ(reset.ResetTime.size(), 19u);
    const auto after = one<TRFPStatisticCfm>(statistic.RFPStatisticReq(2));
    EXPECT_EQ(after.Head.ResetTime, reset.ResetTime);
    EXPECT_EQ(after.TotalCalls, 0u);
    EXPECT_TRUE(after.Handovers.empty());
    EXPECT_EQ(one<TSystemStatisticCfm>(statistic.SystemStatisticReq())
                  .counter(TSystemStatisticCfm::VoiceIncomingTotal),
              0u);
    // After the reset the abnormal-release list is empty, yet one confirm still comes back, marked
    // as the last segment and holding no entries.
    const auto empty = all<TAbnormalReleaseCfm>(statistic.AbnormalReleaseReq());
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_TRUE(empty[0].LastSegment);
    EXPECT_TRUE(empty[0].Entries.empty());
}
