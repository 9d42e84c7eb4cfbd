// Every MSF and trace request built by the tool, answered by the
// simulator's handsets and trace, and decoded by the tool, in-process.
#include "InstallationModel.h"
#include "MsfHandlers.h"
#include "SimServer.h"
#include "TraceHandlers.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using TMsf = TMsfEventGateway;
using TTrace = TTraceEventGateway;

// Uses the same wiring as the handler test, but the gateway builds the requests and decodes every
// answer, so the tool's encoding and decoding of each message are checked against the simulator.
class MsfAndTraceRoundTrip : public ::testing::Test
{
protected:
    MsfAndTraceRoundTrip()
    {
        msf.registerOn(server);
        trace->registerOn(server);
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    // Sends the request and decodes every answer; each must decode cleanly.
    std::vector<TDecodedEventPtr> roundTrip(TEventNduPtr request)
    {
        sent.clear();
        // Only the header and DataLength data bytes are sent, not the rest of the request buffer.
        const auto *bytes = reinterpret_cast<const char *>(request->Bytes.data());
        server.receiveNdu(QByteArray(bytes, qsizetype(TEventNdu::HeaderSize + request->DataLength())));
        std::vector<TDecodedEventPtr> decoded;
        for (const QByteArray &ndu : sent) {
            TEventNdu record;
            // Each answer is copied to the front of the record's fixed byte buffer, so it must be
            // no longer than that buffer.
            std::copy(ndu.begin(), ndu.end(), record.Bytes.begin());
            decoded.push_back(gateway.DecodeNdu(record));
            // A decode error is reported but not fatal, so the remaining answers are still decoded
            // and returned.
            EXPECT_FALSE(decoded.back()->Error) << decoded.back()->ErrorText.toStdString();
        }
        return decoded;
    }

    // Unless there is exactly one answer of the wanted type, it records a failure and returns a
    // default-constructed Message. The caller's checks then fail on default values instead of
    // dereferencing nothing.
    template<class Message> Message one(TEventNduPtr request)
    {
        auto decoded = roundTrip(std::move(request));
        if (decoded.size() != 1 || !decoded.front()->As<Message>()) {
            ADD_FAILURE() << "no single " << Message::ErrorText;
            return {};
        }
        return *decoded.front()->As<Message>();
    }

    const TMsf &msfRequests() const { return gateway.family<TMsf>(); }
    const TTrace &traceRequests() const { return gateway.family<TTrace>(); }

    InstallationModel model;
    SimServer server;
    MsfHandlers msf {server, model};
    TraceHandlers *trace = new TraceHandlers(server, model);
    TEventMessagesGateway gateway;
    QByteArrayList sent;
};

// A text call to 201 yields three answers in order: connect confirm, keypad '1' and the OK key.
TEST_F(MsfAndTraceRoundTrip, SetupConnectReleaseAndKeys)
{
    TMsf::TSetup setup;
    setup.SetupSpec1 = TMsf::TextCall;
    setup.Dn = "201";
    setup.DisplayText = std::string(48, 'x');
    setup.CallBackNumber = "112";
    setup.DateTime = TMsf::DateTimeBlock(QDateTime(QDate(2009, 12, 24), QTime(13, 5, 9)));
    const auto call = roundTrip(msfRequests().MSFSetupReq(setup));
    ASSERT_EQ(call.size(), 3u);
    ASSERT_NE(call[0]->As<TMSFConCfm>(), nullptr);
    EXPECT_EQ(call[0]->As<TMSFConCfm>()->Dn, "201");
    ASSERT_NE(call[2]->As<TMSFKeyPadInd>(), nullptr);
    EXPECT_EQ(call[2]->As<TMSFKeyPadInd>()->KeyCode, TMSFKeyPadInd::OkKey);

    // Spec 0 to 206 is released with the out-of-range reason, and the display request to 201 gets
    // no answer.
    setup.SetupSpec1 = 0;
    setup.Dn = "206";
    EXPECT_EQ(one<TMSFRelInd>(msfRequests().MSFSetupReq(setup)).Reason, MsfHandlers::OutOfRange);
    EXPECT_TRUE(roundTrip(msfRequests().MSFDispReq({0, "201", "Hi", ""})).empty());
    EXPECT_EQ(one<TMSFConCfm>(msfRequests().MSFConRes("202")).Dn, "202");
    const auto released = one<TMSFRelInd>(msfRequests().MSFRelReq("202"));
    EXPECT_EQ(released.Dn, "202");
    EXPECT_EQ(released.Reason, MsfHandlers::NormalRelease);
}

TEST_F(MsfAndTraceRoundTrip, BroadcastPromptsAndMenus)
{
    const auto all
        = one<TMSFClmsFixedCfm>(msfRequests().MSFClmsFixedReq({TMsf::AllHandsets, "", 3, 0x80, "Hi"}));
    EXPECT_EQ(all.ResultCode, TMSFClmsFixedCfm::Sent);
    const auto unknown
        = one<TMSFClmsFixedCfm>(msfRequests().MSFClmsFixedReq({TMsf::OneHandset, "999", 1, 0x87, "Hi"}));
    EXPECT_EQ(unknown.ResultCode, TMSFClmsFixedCfm::UserUnknown);
    EXPECT_EQ(unknown.ReceiverId, "999");

    // The prompt allows 8 characters, so 201's reply 1234 comes back whole.
    const auto reply = one<TAsciiStrCfm>(msfRequests().AsciiStrReq({"201", 1, 1, 8, "PIN?"}));
    EXPECT_EQ(reply.Status, TAsciiStrCfm::Replied);
    EXPECT_EQ(reply.Reply, "1234");

    // The empty middle line still counts as a line, so choice 2 answers with key '2'.
    model.findHandset("201")->menuChoice = 2;
    const auto choice = one<TMSFKeyPadInd>(msfRequests().MenuSelectReq("201", {"Coffee", "", "Tea"}));
    EXPECT_EQ(choice.KeyCode, '2');
}

TEST_F(MsfAndTraceRoundTrip, SmsAndExtensionHardware)
{
    TMsf::TSmsSetup sms;
    sms.ReceiverType = TMsf::HandsetGroup;
    sms.ReceiverId = "1";
    sms.AreaReceiverId = 255;
    sms.MessageId = 0xBEEF;
    sms.ActionCode = 0x02;
    sms.ResponseEnablerMask = 0x02;
    sms.DisplayText = std::string(52, 'a');
    // Group 1 holds 201 and 202, and action 0x02 matches mask 0x02, so both send a response.
    const auto responses = roundTrip(msfRequests().SmsSetupReq(sms));
    ASSERT_EQ(responses.size(), 2u);
    for (const auto &event : responses) {
        const auto *response = event->As<TSmsResponseInd>();
        ASSERT_NE(response, nullptr);
        EXPECT_EQ(response->MessageId, 0xBEEF);
        EXPECT_EQ(response->Action, 0x81);
        EXPECT_EQ(response->Neighbours[2].Rpn, TSmsResponseInd::NoRpn);
        EXPECT_EQ(response->OptionalDataLength, 0);
    }
    EXPECT_EQ(responses[1]->As<TSmsResponseInd>()->EnhancedStatus1, 0x8F);

    // The write is answered with hardware element 2 and action 1.
    TMsf::TExtensionHardware write {TMsf::OneHandset, "202", 0, 0, 4, 1, {30, 9}};
    const auto written = one<TExtHwInd>(msfRequests().ExtenHwReq(write));
    EXPECT_EQ(written.HardwareElement, 2);
    EXPECT_EQ(written.Action, 0x01);
    // Setting Action to 2 and clearing ActionData turns the same request into a read of the 30 and
    // 9 just written.
    write.Action = 2;
    write.ActionData.clear();
    const auto read = one<TExtHwInd>(msfRequests().ExtenHwReq(write));
    EXPECT_EQ(read.Action, 0x02);
    ASSERT_EQ(read.OptionalDataLength, 2);
    EXPECT_EQ(read.OptionalData[0], 30);
    EXPECT_EQ(read.OptionalData[1], 9);
}

TEST_F(MsfAndTraceRoundTrip, TraceRequests)
{
    EXPECT_EQ(one<TTraceMessageLevelWriteCfm>(traceRequests().TraceMessageLevelWriteReq(3)).Status, 0);
    EXPECT_EQ(one<TTraceMessageLevelReadCfm>(traceRequests().TraceMessageLevelReadReq()).Level, 3);

    TTrace::TTraceFilter filter;
    filter.Level = 2;
    // The mask sets the PPID, RFP and local number bits, so those three values go into the
    // request.
    filter.Mask = TTrace::Bit(TTrace::PpidBit) | TTrace::Bit(TTrace::RfpNumberBit)
        | TTrace::Bit(TTrace::LocalNumberBit);
    filter.Ppid = 1;
    filter.RfpNumber = 5;
    filter.LocalNumber = "201";
    EXPECT_EQ(one<TTraceFilterCfm>(traceRequests().TraceFilterReq(filter)).Status, TTraceFilterCfm::Accepted);
    EXPECT_EQ(trace->level(), 2);
    EXPECT_EQ(trace->filter().ppid, 1);
    EXPECT_EQ(trace->filter().rfp, 5);
    // RFP 511 lies beyond the installation and is refused with InvalidRfpNumber.
    filter.RfpNumber = 511;
    EXPECT_EQ(one<TTraceFilterCfm>(traceRequests().TraceFilterReq(filter)).Status,
              TTraceFilterCfm::InvalidRfpNumber);
    EXPECT_TRUE(one<TClearAllFiltersCfm>(traceRequests().ClearAllFiltersReq()).Cleared);

    const auto listen = one<TTraceVoiceQualityCfm>(traceRequests().ListenInReq(
        {TTrace::HandsetLine, TTrace::AutoSetupOnly, "201", TTrace::AnalogueLine, TTrace::DoNothing, "203"}));
    EXPECT_EQ(listen.Status, 0);
    EXPECT_EQ(listen.Dn, "201");

    // The trace stream and the handsets' own reports decode as well.
    sent.clear();
    // sendTrace and msf.command emit without any request; command takes the text that follows pp
    // on a command line.
    trace->sendTrace();
    msf.command("201 locate");
    msf.command("202 detach");
    ASSERT_EQ(sent.size(), 3);
    std::vector<TDecodedEventPtr> decoded;
    for (const QByteArray &ndu : sent) {
        TEventNdu record;
        std::copy(ndu.begin(), ndu.end(), record.Bytes.begin());
        decoded.push_back(gateway.DecodeNdu(record));
        ASSERT_FALSE(decoded.back()->Error) << decoded.back()->ErrorText.toStdString();
    }
    ASSERT_NE(decoded[0]->As<TTraceMessageInd>(), nullptr);
    EXPECT_TRUE(decoded[0]->As<TTraceMessageInd>()->Text.view().starts_with("L2 "));
    EXPECT_EQ(decoded[1]->As<TPPLocationInd>()->Ipei, "00077 0000001");
    EXPECT_EQ(decoded[2]->As<TPPDetachInd>()->Dn, "202");
}

} // namespace
