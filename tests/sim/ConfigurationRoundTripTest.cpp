// Every IWU card configuration, installation info and SIP settings request
// built by the tool, answered by the simulator's handlers and decoded by the
// tool, in-process.
#include "EventLoopTest.h"
#include "InstallationInfoHandlers.h"
#include "InstallationModel.h"
#include "IwuCardHandlers.h"
#include "SimServer.h"
#include "SipSettingsHandlers.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The held SIP read confirms run a timer, which needs the application object.
class ConfigurationRoundTrip : public EventLoopTest
{
protected:
    // Two shelves give four fitted IWU cards. The handlers share the model, so tests can check it
    // or change it directly.
    ConfigurationRoundTrip()
    {
        model.shelfCount = 2;
        iwu.registerOn(server);
        info.registerOn(server);
        sip.registerOn(server);
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    // Sends the request and decodes every answer; each must decode cleanly.
    std::vector<TDecodedEventPtr> roundTrip(TEventNduPtr request)
    {
        // Only the header and the request's own data length are passed on, not the whole Bytes
        // buffer.
        sent.clear();
        const auto *bytes = reinterpret_cast<const char *>(request->Bytes.data());
        server.receiveNdu(QByteArray(bytes, qsizetype(TEventNdu::HeaderSize + request->DataLength())));
        std::vector<TDecodedEventPtr> decoded;
        // Each emitted NDU is copied into a fresh TEventNdu and decoded by a new gateway; a
        // decoding error fails the test with its text.
        for (const QByteArray &ndu : sent) {
            TEventNdu record;
            std::copy(ndu.begin(), ndu.end(), record.Bytes.begin());
            decoded.push_back(TEventMessagesGateway().DecodeNdu(record));
            EXPECT_FALSE(decoded.back()->Error) << decoded.back()->ErrorText.toStdString();
        }
        return decoded;
    }

    // Expects exactly one answer of type Message. Otherwise it records a failure and returns a
    // default-constructed Message, so the test can go on.
    template<class Message> Message one(TEventNduPtr request)
    {
        auto decoded = roundTrip(std::move(request));
        if (decoded.size() != 1 || !decoded.front()->As<Message>()) {
            ADD_FAILURE() << "no single " << Message::ErrorText;
            return {};
        }
        return *decoded.front()->As<Message>();
    }

    // The family gateways are references into gateway, which is declared first so it is
    // initialised before them.
    const TEventMessagesGateway gateway;
    const TIwuCardConfigurationEventGateway &iwuGateway = gateway.family<TIwuCardConfigurationEventGateway>();
    const TInstallationInfoEventGateway &infoGateway = gateway.family<TInstallationInfoEventGateway>();
    const TSipSettingsEventGateway &sipGateway = gateway.family<TSipSettingsEventGateway>();
    InstallationModel model;
    SimServer server;
    IwuCardHandlers iwu {server, model};
    InstallationInfoHandlers info {server, model};
    SipSettingsHandlers sip {server, model};
    QList<QByteArray> sent;
};

} // namespace

TEST_F(ConfigurationRoundTrip, AbSettingsOfAllSixtyFourPositions)
{
    // All 8 x 8 positions are asked, including those beyond the two fitted shelves.
    int fitted = 0;
    for (std::uint8_t shelf = 1; shelf <= 8; ++shelf) {
        for (std::uint8_t card = 1; card <= 8; ++card) {
            const TIwuAbSettings settings
                = one<TIwuAbSettingCfm>(iwuGateway.IwuAbSettingReadReq(shelf, card)).Settings;
            // An unfitted position comes back as the all-zero record, which decodes with shelf 0.
            if (settings.Shelf() == 0) {
                EXPECT_FALSE(model.hasIwuCard(shelf, card)) << int(shelf) << "/" << int(card);
                continue;
            }
            ++fitted;
            EXPECT_EQ(settings.Shelf(), shelf);
            EXPECT_EQ(settings.Card(), card);
            // -3 and -2 are the record defaults for the DTMF level offset and gain Tx.
            EXPECT_EQ(settings.Value(TAbField::DtmfTxLevelOffset), -3);
            EXPECT_EQ(settings.Value(TAbField::GainTx), -2);
        }
    }
    // Two IWU cards on each of the two shelves.
    EXPECT_EQ(fitted, 4);
}

TEST_F(ConfigurationRoundTrip, AbSettingsWrittenAreReadBackAndReset)
{
    TIwuAbSettings settings = one<TIwuAbSettingCfm>(iwuGateway.IwuAbSettingReadReq(2, 3)).Settings;
    settings.SetValue(TAbField::GainRx, -7);
    // 65000 checks a value near the top of a 16-bit field.
    settings.SetValue(TAbField::CptDetectTolerance, 65000);
    const TIwuAbSettings confirmed
        = one<TIwuAbSettingCfm>(iwuGateway.IwuAbSettingWriteReq(settings)).Settings;
    // The server keeps its own carried byte; the tool wrote 0xFF there.
    EXPECT_EQ(confirmed, settings);
    EXPECT_EQ(one<TIwuAbSettingCfm>(iwuGateway.IwuAbSettingReadReq(2, 3)).Settings.Value(TAbField::GainRx),
              -7);

    using TGateway = TIwuCardConfigurationEventGateway;
    // The default request for all cards gets no answer. The following read shows gain Rx back at
    // its default of 3.
    EXPECT_TRUE(roundTrip(iwuGateway.IwuAbSettingDefaultReq(TGateway::AllCards, TGateway::AllCards)).empty());
    EXPECT_EQ(one<TIwuAbSettingCfm>(iwuGateway.IwuAbSettingReadReq(2, 3)).Settings.Value(TAbField::GainRx),
              3);
}

TEST_F(ConfigurationRoundTrip, CompanyAndEmailWrittenAreReadBack)
{
    TInstallationInfoEventGateway::TCompanyInfo company;
    // Every text is distinct, so a shifted or swapped text would show in the comparison below.
    for (std::size_t i = 0; i < company.size(); ++i)
        company[i] = "text " + std::to_string(i);
    // The name takes 50 characters, the longest length the server accepts; 51 is refused.
    company[std::size_t(CompanyText::Name)] = std::string(50, 'N');
    EXPECT_TRUE(roundTrip(infoGateway.CompanyInfoWriteReq(company)).empty());
    const TCompanyInfoCfm companyRead = one<TCompanyInfoCfm>(infoGateway.CompanyInfoReadReq());
    for (std::size_t i = 0; i < company.size(); ++i)
        EXPECT_EQ(companyRead.Texts[i], company[i]);

    TInstallationInfoEventGateway::TEmailInfo email;
    email.Interval = 30;
    email.SmtpPort = 465;
    // The sixth text is empty, to check that an empty text keeps its place among the others.
    email.Texts = {"smtp.example.com", "user", "reply@x", "to@x", "cc1@x", "", "cc3@x"};
    EXPECT_TRUE(roundTrip(infoGateway.EmailInfoWriteReq(email)).empty());
    const TEmailInfoCfm emailRead = one<TEmailInfoCfm>(infoGateway.EmailInfoReadReq());
    EXPECT_EQ(emailRead.Interval, 30);
    EXPECT_EQ(emailRead.SmtpPort, 465);
    for (std::size_t i = 0; i < email.Texts.size(); ++i)
        EXPECT_EQ(emailRead.Texts[i], email.Texts[i]);

    // The password write has neither an answer nor a read, so it is checked in the model.
    EXPECT_TRUE(roundTrip(infoGateway.SmtpPasswordWriteReq("s3cret")).empty());
    EXPECT_EQ(model.smtpPassword, "s3cret");
}

TEST_F(ConfigurationRoundTrip, EverySipKeyIsReadAndWritten)
{
    // Each key is read at its default and must answer status 0 with the model's value for the same
    // key name.
    for (int key = 0; key < SipKeyCount; ++key) {
        const auto read = one<TSipReadServerSettingCfm>(sipGateway.SipReadServerSettingReq(TSipKey(key)));
        EXPECT_EQ(read.Status, 0) << key;
        EXPECT_EQ(read.Key, key);
        EXPECT_EQ(read.Value, model.sipSettings.value(InstallationModel::sipKeys()[key]).toStdString());
    }

    // A domain exactly MaxValueLength long is accepted and read back whole.
    const std::string domain(TSipSettingsEventGateway::MaxValueLength(SipDefaultDomain), 'd');
    EXPECT_EQ(
        one<TSipWriteServerSettingCfm>(sipGateway.SipWriteServerSettingReq(SipDefaultDomain, domain)).Status,
        0);
    EXPECT_EQ(one<TSipReadServerSettingCfm>(sipGateway.SipReadServerSettingReq(SipDefaultDomain)).Value,
              domain);

    // A key the server does not hold.
    model.sipSettings.remove("sip.callwaiting");
    const auto unknown = one<TSipReadServerSettingCfm>(sipGateway.SipReadServerSettingReq(SipCallWaiting));
    EXPECT_EQ(unknown, (TSipReadServerSettingCfm {1, SipCallWaiting, {}}));
    EXPECT_NE(
        one<TSipWriteServerSettingCfm>(sipGateway.SipWriteServerSettingReq(SipCallWaiting, "true")).Status,
        0);
}

TEST_F(ConfigurationRoundTrip, ReorderedReadConfirmsNameTheirKeys)
{
    // Holding SipKeyCount confirms means nothing is sent until the last key is read. That read
    // releases all of them at once, last asked first.
    model.sipReorderReads = SipKeyCount;
    std::vector<TDecodedEventPtr> confirms;
    for (int key = 0; key < SipKeyCount; ++key) {
        for (auto &event : roundTrip(sipGateway.SipReadServerSettingReq(TSipKey(key))))
            confirms.push_back(std::move(event));
    }
    ASSERT_EQ(confirms.size(), std::size_t(SipKeyCount));
    // The first confirm is for the last key asked and the last confirm is for key 0, so these are
    // the two ends of TSipKey's range.
    EXPECT_EQ(confirms.front()->As<TSipReadServerSettingCfm>()->Key, SipCallWaiting);
    EXPECT_EQ(confirms.back()->As<TSipReadServerSettingCfm>()->Key, SipAuthPassword);
    // Each confirm names its key, so its value can be checked even though the order is reversed.
    for (const auto &event : confirms) {
        const auto *cfm = event->As<TSipReadServerSettingCfm>();
        EXPECT_EQ(cfm->Value, model.sipSettings.value(InstallationModel::sipKeys()[cfm->Key]).toStdString());
    }
}
