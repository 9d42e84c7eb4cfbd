// Every system options request built by the tool, answered by the
// simulator's handlers and decoded by the tool, in-process.
#include "InstallationModel.h"
#include "SimServer.h"
#include "SystemOptionsHandlers.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using TGateway = TSystemOptionsEventGateway;

class SystemOptionsRoundTrip : public ::testing::Test
{
protected:
    // The password is the one a change request must quote and the segment size splits the
    // segmented series; handlers register before any request, and every NDU the server emits is
    // gathered in sent.
    SystemOptionsRoundTrip()
    {
        model.shelfCount = 3;
        model.password = "1234";
        model.segmentSize = 7;
        handlers.registerOn(server);
        // The helpers read sent as soon as receiveNdu returns, so they count on the answers being
        // emitted within that call.
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    // Sends the request and decodes every answer.
    std::vector<TDecodedEventPtr> answers(TEventNduPtr request)
    {
        sent.clear();
        const auto *bytes = reinterpret_cast<const char *>(request->Bytes.data());
        // Only the header and the DataLength payload bytes are sent, not the whole fixed record
        // buffer.
        server.receiveNdu(QByteArray(bytes, qsizetype(TEventNdu::HeaderSize + request->DataLength())));
        std::vector<TDecodedEventPtr> decoded;
        for (const QByteArray &ndu : sent) {
            TEventNdu record;
            // Each answer fills the front of a fresh record and is decoded by a new gateway,
            // giving one event per NDU in emission order.
            std::copy(ndu.begin(), ndu.end(), record.Bytes.begin());
            decoded.push_back(TEventMessagesGateway().DecodeNdu(record));
        }
        return decoded;
    }

    // As answers; each must decode cleanly.
    std::vector<TDecodedEventPtr> roundTrip(TEventNduPtr request)
    {
        auto decoded = answers(std::move(request));
        // A decode error fails the test with its text, yet the events are still returned for
        // further checks.
        for (const auto &event : decoded)
            EXPECT_FALSE(event->Error) << event->ErrorText.toStdString();
        return decoded;
    }

    // Expects exactly one answer of type Message and returns a copy of it; otherwise a failure is
    // recorded and a value-initialized Message comes back so the test body keeps running.
    template<class Message> Message one(TEventNduPtr request)
    {
        auto decoded = roundTrip(std::move(request));
        EXPECT_EQ(decoded.size(), 1u);
        if (decoded.size() != 1 || !decoded.front()->As<Message>()) {
            ADD_FAILURE() << "no single " << Message::ErrorText;
            return {};
        }
        return *decoded.front()->As<Message>();
    }

    const TGateway g;
    InstallationModel model;
    SimServer server;
    // Declared after server and model because members are built in declaration order and the
    // handlers take both.
    SystemOptionsHandlers handlers {server, model};
    QList<QByteArray> sent;
};

TEST_F(SystemOptionsRoundTrip, SettingsWrittenAreReadBack)
{
    // The subscription write gets no answer; only the read shows the stored mode.
    EXPECT_TRUE(roundTrip(g.SubscrAllowWriteReq('A')).empty());
    EXPECT_EQ(one<TSubscrAllowReadCfm>(g.SubscrAllowReadReq()).Mode, TSubscrAllowReadCfm::Allowed);

    EXPECT_FALSE(one<TOutgoingLinePrefixWriteCfm>(g.OutgoingLinePrefixWriteReq("00")).Failed);
    EXPECT_EQ(one<TOutgoingLinePrefixReadCfm>(g.OutgoingLinePrefixReadReq()).Prefix, "00");

    EXPECT_FALSE(one<TRingingModeWriteCfm>(g.RingingModeWriteReq('E', 40)).Failed);
    EXPECT_EQ(one<TRingingModeReadCfm>(g.RingingModeReadReq()), (TRingingModeReadCfm {'E', 40}));

    // The NTP confirm to the write carries the stored settings, so the later read must equal it
    // field for field.
    const auto written = one<TNTPReadWriteCfm>(g.NTPWriteReq({true, 39, "10.0.0.5", "EST5EDT"}));
    EXPECT_FALSE(written.Failed);
    EXPECT_EQ(one<TNTPReadWriteCfm>(g.NTPReadReq()), written);
    EXPECT_TRUE(written.UseNtp);
    EXPECT_EQ(written.PosixTimeZone, "EST5EDT");

    const QDateTime set(QDate(2031, 7, 4), QTime(8, 30, 0));
    EXPECT_TRUE(one<TDateAndTimeWriteCfm>(g.DateAndTimeWriteReq(set)).Success);
    // The simulated clock keeps running after the write, so up to two seconds of difference are
    // allowed.
    EXPECT_LE(std::abs(one<TDateAndTimeReadCfm>(g.DateAndTimeReadReq()).DateTime.secsTo(set)), 2);

    // Only the request whose third text matches the fixture's password "1234" is accepted.
    EXPECT_FALSE(one<TChangePassWordCfm>(g.ChangePassWordReq({"abcd", "abcd", "wrong"})).Accepted);
    EXPECT_TRUE(one<TChangePassWordCfm>(g.ChangePassWordReq({"abcd", "abcd", "1234"})).Accepted);

    EXPECT_EQ(one<TCallBlockRWCfm>(g.CallBlockRWReq(1)).State, TCallBlockRWCfm::CallsBlocked);
    EXPECT_EQ(one<TCallBlockRWCfm>(g.CallBlockRWReq()).State, TCallBlockRWCfm::CallsBlocked);
    EXPECT_EQ(one<TSendEmailCfm>(g.SendEmailReq()).Result, TSendEmailCfm::Sent);

    const auto codes = one<TFeatureCodesReadWriteCfm>(g.FeatureCodesWriteReq({true, "*72", "*73"}));
    EXPECT_EQ(codes,
              (TFeatureCodesReadWriteCfm {false, true, std::string_view("*72"), std::string_view("*73")}));
    EXPECT_EQ(one<TFeatureCodesReadWriteCfm>(g.FeatureCodesReadReq()), codes);

    // All phone book texts are "x" except the first, which the confirm reports as the Mode text.
    TGateway::TPhoneBookConfiguration book;
    book.fill("x");
    book[0] = "ldap";
    const auto phoneBook = one<TPhoneBookConfigurationReadWriteCfm>(g.PhoneBookConfigurationWriteReq(book));
    EXPECT_FALSE(phoneBook.Failed);
    EXPECT_EQ(phoneBook.text(PhoneBookText::Mode), "ldap");
    EXPECT_EQ(one<TPhoneBookConfigurationReadWriteCfm>(g.PhoneBookConfigurationReadReq()), phoneBook);

    EXPECT_EQ(one<TVoiceEncrypSecurityWriteCfm>(g.VoiceEncrypSecurityWriteReq(1, 0x18)).Result,
              TVoiceEncrypSecurityWriteCfm::Accepted);
    EXPECT_EQ(one<TVoiceEncrypSecurityReadCfm>(g.VoiceEncrypSecurityReadReq()),
              (TVoiceEncrypSecurityReadCfm {1, 0x18}));

    // Enable and disable answer with the new state; MsfStatus only reports it, so it sees the
    // earlier enable.
    EXPECT_EQ(one<TMSFBetweenPPCfm>(g.MSFBetweenPPReq(TGateway::MsfEnable)).State, TMSFBetweenPPCfm::Enabled);
    EXPECT_EQ(one<TMSFBetweenPPCfm>(g.MSFBetweenPPReq(TGateway::MsfStatus)).State, TMSFBetweenPPCfm::Enabled);
    EXPECT_EQ(one<TMSFBetweenPPCfm>(g.MSFBetweenPPReq(TGateway::MsfDisable)).State,
              TMSFBetweenPPCfm::Disabled);

    EXPECT_FALSE(one<TCallConfigurationWriteCfm>(g.CallConfigurationWriteReq(false, 0x22)).Failed);
    EXPECT_EQ(one<TCallConfigurationReadCfm>(g.CallConfigurationReadReq()),
              (TCallConfigurationReadCfm {false, 0x22}));

    // The modes go out as texts and come back as numbers: IpMode 1 and DnsMode 0 are expected.
    const TGateway::TIpConfiguration ip {1,      2,        "10.9.8.7", "10.9.8.1",  "255.255.0.0",
                                         "DHCP", "STATIC", "site",     "10.9.0.53", "10.9.0.54"};
    EXPECT_EQ(one<TIPConfigSetCfm>(g.IPConfigSetReq(ip)), (TIPConfigSetCfm {1, 2, IpStatusSuccess}));
    const auto read = one<TIPConfigReadCfm>(g.IPConfigReadReq(1, 2));
    EXPECT_EQ(read.IpAddress, "10.9.8.7");
    EXPECT_EQ(read.IpMode, 1);
    EXPECT_EQ(read.DnsMode, 0);
    EXPECT_EQ(read.AlternateDns, "10.9.0.54");
    // The MAC address is not in the written configuration; the read answer fills it in.
    EXPECT_FALSE(read.MacAddress.empty());
    EXPECT_FALSE(one<TIPStatusCfm>(g.IPStatusReq(1, 2)).Failed);
    // The same status request for (8, 8) is answered as Failed.
    EXPECT_TRUE(one<TIPStatusCfm>(g.IPStatusReq(8, 8)).Failed);
}

TEST_F(SystemOptionsRoundTrip, PerShelfAndSegmentedSeries)
{
    const auto size = one<TGetSystemSizeCfm>(g.GetSystemSizeReq());
    EXPECT_EQ(size.Shelves, 3);

    // One confirm per shelf, numbered 1 to 3, each repeating the shelf count.
    const auto hw = roundTrip(g.ReadHwConfigReq());
    ASSERT_EQ(hw.size(), 3u);
    for (std::size_t i = 0; i < hw.size(); ++i) {
        ASSERT_TRUE(hw[i]->As<TReadHwConfigCfm>());
        EXPECT_EQ(hw[i]->As<TReadHwConfigCfm>()->Shelf, i + 1);
        EXPECT_EQ(hw[i]->As<TReadHwConfigCfm>()->ShelfCount, 3);
    }
    // Also one answer per shelf; the last carries the model's software part number.
    const auto info = roundTrip(g.SystemInformationReadReq());
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[2]->As<TSystemInformationReadCfm>()->Texts[TSystemInformationReadCfm::PartNumber],
              model.softwarePartNumber.toStdString());
    const auto environment = roundTrip(g.ReadInviromentInfoReq());
    ASSERT_EQ(environment.size(), 3u);
    EXPECT_TRUE(environment[0]->As<TReadInviromentInfoCfm>()->PowerOn[0]);

    // 16 base stations in segments of 7: the receiver appends until the flag.
    std::vector<TReadRfpPcsCfm::Entry> pcs;
    // With segmentSize 7 from the fixture, 16 entries arrive as 7, 7 and 2, and only the third
    // answer carries the flag.
    const auto pcsAnswers = roundTrip(g.ReadRfpPcsReq());
    ASSERT_EQ(pcsAnswers.size(), 3u);
    for (const auto &answer : pcsAnswers) {
        const auto *segment = answer->As<TReadRfpPcsCfm>();
        ASSERT_TRUE(segment);
        // Comparing addresses works because the loop binds each element by reference.
        EXPECT_EQ(segment->LastSegment, &answer == &pcsAnswers.back());
        pcs.insert(pcs.end(), segment->Entries.begin(), segment->Entries.end());
    }
    ASSERT_EQ(pcs.size(), 16u);
    // Base station numbers start at 0, so the sixteenth is 15.
    EXPECT_EQ(pcs[15].Rfp, 15);
    // The "PCS:" and "PN:" the server writes are gone.
    EXPECT_EQ(pcs[15].Pcs, model.rfps[15].pcs.mid(4).toStdString());
    EXPECT_EQ(pcs[15].PartNumber, model.rfps[15].partNumber.mid(3).toStdString());

    std::size_t delays = 0;
    for (const auto &answer : roundTrip(g.CableDelayReadReq()))
        delays += answer->As<TCableDelayReadCfm>()->Entries.size();
    EXPECT_EQ(delays, 16u);
}

TEST_F(SystemOptionsRoundTrip, Transfers)
{
    // Code loading: three bytes, the empty end record, then burn.
    const std::vector<std::uint8_t> image {0x10, 0x20, 0xF0};
    // After the start, each code record and the empty one that ends the image are acknowledged
    // with status 0.
    EXPECT_EQ(one<TReadyForCodeRecCfm>(g.CodeLoadStartReq()).Status, TReadyForCodeRecCfm::Ready);
    EXPECT_EQ(one<TReadyForCodeRecCfm>(g.CodeRecordReq(TGateway::CodeChecksum(image), image)).Status, 0);
    EXPECT_EQ(one<TReadyForCodeRecCfm>(g.CodeRecordReq(0, {})).Status, 0);
    // Burning gets no answer; its effect shows in the model as the stored image and one restart.
    EXPECT_TRUE(roundTrip(g.BurnFlashReq(TGateway::CodeChecksum(image))).empty());
    EXPECT_EQ(model.flashImage, QByteArray("\x10\x20\xF0"));
    EXPECT_EQ(model.restarts, 1);
    EXPECT_TRUE(roundTrip(g.SystemRestartReq()).empty());
    EXPECT_EQ(model.restarts, 2);

    // File loading: 2500 bytes of phone book in parts of 1000, 1000 and 500.
    const std::vector<std::uint8_t> csv(2500, ';');
    // An end-of-file part before any start on the channel gets no answer.
    EXPECT_TRUE(roundTrip(g.LoadFileReq(PhoneBookChannel, 0, lrfaEndOfFile, {})).empty());
    EXPECT_EQ(one<TLoadFileCfm>(g.LoadFileStartReq(CsvPhoneBookType, PhoneBookChannel)).Action,
              lrfaFileStartAcknowledged);
    std::uint32_t held = 0;
    // Offsets 0, 1000 and 2000 give parts of min(1000, 2500 - offset) bytes: 1000, 1000 and 500.
    for (std::uint32_t offset = 0; offset < csv.size(); offset += 1000) {
        const auto part = std::span(csv).subspan(offset, std::min<std::size_t>(1000, csv.size() - offset));
        const auto cfm
            = one<TLoadFileCfm>(g.LoadFileReq(PhoneBookChannel, offset, lrfaFilePartFollows, part));
        EXPECT_EQ(cfm.Action, lrfaFilePartAcknowledged);
        // BytesHeld grows with each part, so the last confirm reports all 2500 bytes.
        held = cfm.BytesHeld;
    }
    EXPECT_EQ(held, 2500u);
    EXPECT_EQ(model.phoneBookCsv.size(), 2500);

    // Log collection of two files.
    model.logPartSize = 1000;
    model.logFiles = {{"a.log", QByteArray(1500, 'a')}, {"b.log", "b"}};
    // The log request is answered by three NDUs at once: the started confirm, the collected-size
    // indication and the start of the first file.
    const auto started = roundTrip(g.GetSystemLogsReq());
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0]->As<TGetSystemLogsCfm>()->Status, TGetSystemLogsCfm::CollectingStarted);
    EXPECT_EQ(started[1]->As<TGetSystemLogsInd>()->BytesCollected, 1501u);
    const auto *first = started[2]->As<TGetSystemLogFileStartInd>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FileName, "a.log");

    QByteArray received;
    // Acknowledging file 1's start brings its first part; acknowledging that part at its offset 0
    // brings the next one, at offset 1000.
    auto part = one<TGetSystemLogFileInd>(g.GetSystemLogFileRes(1, 0, lrfaFileStartAcknowledged));
    received.append(reinterpret_cast<const char *>(part.Content.data()), qsizetype(part.Content.size()));
    part = one<TGetSystemLogFileInd>(g.GetSystemLogFileRes(1, part.Offset, lrfaFilePartAcknowledged));
    EXPECT_EQ(part.Offset, 1000u);
    received.append(reinterpret_cast<const char *>(part.Content.data()), qsizetype(part.Content.size()));
    EXPECT_EQ(received, model.logFiles[0].content);
    // Acknowledging a.log's last part, at offset 1000, moves on to the start of b.log.
    EXPECT_EQ(
        one<TGetSystemLogFileStartInd>(g.GetSystemLogFileRes(1, 1000, lrfaFilePartAcknowledged)).FileName,
        "b.log");
    EXPECT_EQ(
        one<TGetSystemLogFileInd>(g.GetSystemLogFileRes(2, 0, lrfaFileStartAcknowledged)).Content.size(), 1u);
    // Acknowledging the only part of the last file ends the collection with a confirm instead of
    // another file.
    EXPECT_EQ(one<TGetSystemLogsCfm>(g.GetSystemLogFileRes(2, 0, lrfaFilePartAcknowledged)).Status,
              TGetSystemLogsCfm::AllLogsRetrieved);
}

TEST_F(SystemOptionsRoundTrip, FaultKnobsGiveErrorRecords)
{
    model.faults.wrongLengths = true;
    // answers is used, not roundTrip, because decode errors are the expected result here; each
    // knob is reset before the next is set.
    const auto wrongLength = answers(g.VoiceEncrypSecurityReadReq());
    ASSERT_EQ(wrongLength.size(), 1u);
    EXPECT_EQ(wrongLength[0]->ErrorText, "Exception in VoiceEncrypSecurityReadCfm!");
    model.faults.wrongLengths = false;
    model.faults.textsWithoutNul = true;
    const auto withoutNul = answers(g.OutgoingLinePrefixReadReq());
    ASSERT_EQ(withoutNul.size(), 1u);
    EXPECT_EQ(withoutNul[0]->ErrorText, "Exception in OutgoingLinePrefixReadCfm!");
}

} // namespace
