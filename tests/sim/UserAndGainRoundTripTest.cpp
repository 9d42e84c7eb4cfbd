// Every user data and gain setting request built by the tool, answered by
// the simulator's handlers and decoded by the tool, in-process.
#include "GainSettingHandlers.h"
#include "InstallationModel.h"
#include "SimServer.h"
#include "UserDataHandlers.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using TUsers = TUserDataEventGateway;
using TKey = TUsers::TUserKey;
using namespace UserField;

// Each test builds requests with the tool's gateways and feeds them to a SimServer in the same
// process, with the user data and gain handlers registered. Every NDU the server emits is
// collected in sent and decoded with the tool's decoder.
class UserAndGainRoundTrip : public ::testing::Test
{
protected:
    UserAndGainRoundTrip()
    {
        // Two shelves make room for Analogue's shelf 2. The empty database makes the first created
        // user get PPID 1, which the tests check.
        model.shelfCount = 2;
        model.userDatabase.clear();
        // Backup parts are made as large as a backup record allows. The restore loop in
        // BackupThenRestoreGivesTheSameUsers uses the same size.
        model.backupPartSize = TUserDataBackupRecInd::MaxPart;
        userData.registerOn(server);
        gains.registerOn(server);
        // roundTrip decodes sent right after receiveNdu returns. It therefore sees only answers
        // emitted during that call.
        QObject::connect(&server, &SimServer::nduOut, [this](const QByteArray &ndu) { sent.append(ndu); });
    }

    // Sends the request and decodes every answer; each must decode cleanly.
    std::vector<TDecodedEventPtr> roundTrip(TEventNduPtr request)
    {
        // Only the answers to this request are decoded.
        sent.clear();
        const auto *bytes = reinterpret_cast<const char *>(request->Bytes.data());
        // Only the header and data bytes are passed, not the whole fixed Bytes buffer.
        server.receiveNdu(QByteArray(bytes, qsizetype(TEventNdu::HeaderSize + request->DataLength())));
        std::vector<TDecodedEventPtr> decoded;
        for (const QByteArray &ndu : sent) {
            TEventNdu record;
            std::copy(ndu.begin(), ndu.end(), record.Bytes.begin());
            decoded.push_back(TEventMessagesGateway().DecodeNdu(record));
            EXPECT_FALSE(decoded.back()->Error) << decoded.back()->ErrorText.toStdString();
        }
        return decoded;
    }

    // When there is not exactly one answer of type Message, a failure is recorded and a default
    // Message is returned. The EXPECT_EQ that follows then fails too, without dereferencing a
    // missing answer.
    template<class Message> Message one(TEventNduPtr request)
    {
        auto decoded = roundTrip(std::move(request));
        if (decoded.size() != 1 || !decoded.front()->As<Message>()) {
            ADD_FAILURE() << "no single " << Message::ErrorText;
            return {};
        }
        return *decoded.front()->As<Message>();
    }

    // The FieldMask marks which fields the request carries. Card 3 and shelf 2 are fixed, so the
    // line position read back is {2, 3, lid}.
    static TUserRecord Analogue(const char *ipei, const char *number, std::uint8_t lid)
    {
        TUserRecord user;
        user.FieldMask = Mask(Ipei) | Mask(LocalNumber) | Mask(Name) | Mask(LineType) | Mask(Lid) | Mask(Card)
            | Mask(Shelf) | Mask(ServiceStatus);
        user.Ipei = ipei;
        user.LocalNumber = number;
        user.Name = "Line";
        user.LineType = 'A';
        user.Lid = lid;
        user.Card = 3;
        user.Shelf = 2;
        user.ServiceStatus = "allow";
        return user;
    }

    // Lid, Card and Shelf are not in the mask, so the line position read back is empty.
    static TUserRecord Sip()
    {
        TUserRecord user;
        user.FieldMask = Mask(Ipei) | Mask(LocalNumber) | Mask(LineType) | Mask(AuthenticationUser)
            | Mask(AuthenticationPassword) | Mask(SipUserName) | Mask(CfuNumber);
        user.Ipei = "00077 0000009";
        user.LocalNumber = "209";
        user.LineType = 'S';
        user.AuthenticationUser = "209";
        user.AuthenticationPassword = "secret";
        user.SipUserName = "desk";
        user.CfuNumber = "0171";
        return user;
    }

    const TUsers users;
    const TGainSettingEventGateway gainSetting;
    InstallationModel model;
    SimServer server;
    // The handlers take server and model by reference. Members are built in declaration order, so
    // those two must stay declared above them.
    UserDataHandlers userData {server, model};
    GainSettingHandlers gains {server, model};
    QList<QByteArray> sent;
};

TEST_F(UserAndGainRoundTrip, CreateReadChangeRemove)
{
    // The first user gets PPID 1 and the second gets 2, both with error code 0.
    EXPECT_EQ(one<TCreateUserDataCfm>(users.CreateUserDataReq(Analogue("00077 0000001", "201", 14))),
              (TCreateUserDataCfm {1, 0}));
    EXPECT_EQ(one<TCreateUserDataCfm>(users.CreateUserDataReq(Sip())), (TCreateUserDataCfm {2, 0}));
    // The same port twice: "Invalid LID.".
    EXPECT_EQ(one<TCreateUserDataCfm>(users.CreateUserDataReq(Analogue("00077 0000003", "203", 14))),
              (TCreateUserDataCfm {0, 2}));

    const auto analogue = one<TReadUserDataCfm>(users.ReadUserDataReq(TKey::ByPpid(1), UserReadFields));
    EXPECT_EQ(analogue.ErrorCode, 0);
    EXPECT_EQ(analogue.Name, "Line");
    EXPECT_EQ(analogue.ServiceStatus, "allow");
    // This is shelf 2 and card 3 from Analogue, with LID 14 as passed in.
    EXPECT_EQ(analogue.LinePosition(), (TLinePosition {2, 3, 14}));

    const auto sip
        = one<TReadUserDataCfm>(users.ReadUserDataReq(TKey::ByIpei("00077 0000009"), UserReadFields));
    EXPECT_EQ(sip.Ppid, 2);
    EXPECT_EQ(sip.LineType, 'S');
    EXPECT_EQ(sip.AuthenticationPassword, "secret");
    EXPECT_EQ(sip.CfuNumber, "0171");
    EXPECT_FALSE(sip.LinePosition());
    // A local number that no user has gives error code 4.
    EXPECT_EQ(
        one<TReadUserDataCfm>(users.ReadUserDataReq(TKey::ByLocalNumber("999"), UserReadFields)).ErrorCode,
        4);

    // The user keeps its IPEI and PPID 1, which selects the record, while its number becomes 211
    // and its LID becomes 3.
    TUserRecord moved = Analogue("00077 0000001", "211", 3);
    moved.Ppid = 1;
    EXPECT_EQ(one<TChangeUserDataCfm>(users.ChangeUserDataReq(moved)), (TChangeUserDataCfm {1, 0}));
    const auto changed
        = one<TReadUserDataCfm>(users.ReadUserDataReq(TKey::ByLocalNumber("211"), UserReadFields));
    EXPECT_EQ(changed.LinePosition(), (TLinePosition {2, 3, 3}));

    // LID 3 now belongs to PPID 1, so removing it deletes that user. Removing by PPID 1 afterwards
    // must fail. The SIP user is removed in the same way by number, then fails by IPEI.
    const auto removed = one<TRemoveUserDataCfm>(users.RemoveUserDataReq(TKey::ByLid(3)));
    EXPECT_FALSE(removed.Failed);
    EXPECT_EQ(removed.Lid, 3);
    EXPECT_TRUE(one<TRemoveUserDataCfm>(users.RemoveUserDataReq(TKey::ByPpid(1))).Failed);
    EXPECT_FALSE(one<TRemoveUserDataCfm>(users.RemoveUserDataReq(TKey::ByLocalNumber("209"))).Failed);
    EXPECT_TRUE(one<TRemoveUserDataCfm>(users.RemoveUserDataReq(TKey::ByIpei("00077 0000009"))).Failed);
    EXPECT_TRUE(model.userDatabase.users().empty());
}

TEST_F(UserAndGainRoundTrip, BackupThenRestoreGivesTheSameUsers)
{
    // Enough users for several parts of 1001 bytes.
    for (int i = 1; i <= 40; ++i) {
        TUserRecord user = Sip();
        // The IPEI number is padded to seven digits, so i = 5 gives "00077 0000005". Local numbers
        // run from 1001 to 1040, so each key is unique.
        user.Ipei = QStringLiteral("00077 %1").arg(i, 7, 10, QChar('0')).toStdString();
        user.LocalNumber = std::to_string(1000 + i);
        user.AuthenticationUser = std::string(50, 'u');
        user.SipUserName = std::string(50, 's');
        ASSERT_EQ(one<TCreateUserDataCfm>(users.CreateUserDataReq(user)).ErrorCode, 0);
    }
    const QByteArray original = model.userDatabase.image();

    std::vector<std::uint8_t> image;
    std::uint8_t sum = 0;
    int parts = 0;
    // Each indication carries one part, and answering Accepted asks for the next. A part with
    // Count() 0 ends the backup.
    auto part = one<TUserDataBackupRecInd>(users.UserDataBackupReq());
    while (part.Count() > 0) {
        EXPECT_EQ(part.Checksum, TUsers::BackupChecksum(part.Image));
        image.insert(image.end(), part.Image.begin(), part.Image.end());
        // The sum wraps at 256; for example, 200 + 100 gives 44. The closing part must carry this
        // total.
        sum = std::uint8_t(sum + part.Checksum);
        ++parts;
        part = one<TUserDataBackupRecInd>(users.UserDataBackupRecRes(TUserDataBackupRecRes::Accepted));
    }
    EXPECT_EQ(part.Checksum, sum);
    EXPECT_GE(parts, 3);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size())), original);

    // The database is emptied so that the final comparison shows the restore rebuilt it.
    model.userDatabase.clear();
    EXPECT_EQ(one<TUserDataBackupRecRes>(users.UserDataRestoreReq()).Status, TUserDataBackupRecRes::Accepted);
    // The image is cut into MaxPart blocks with a shorter last block. With a part size of 1001, a
    // 2500-byte image goes as 1001, 1001 and 498.
    for (std::size_t sent = 0; sent < image.size(); sent += TUserDataBackupRecInd::MaxPart) {
        const std::span<const std::uint8_t> block
            = std::span(image).subspan(sent, std::min(TUserDataBackupRecInd::MaxPart, image.size() - sent));
        EXPECT_EQ(one<TUserDataBackupRecRes>(users.UserDataBackupRecInd(TUsers::BackupChecksum(block), block))
                      .Status,
                  TUserDataBackupRecRes::Accepted);
    }
    // A block with no bytes closes the restore; its checksum is taken over the whole image.
    EXPECT_EQ(
        one<TUserDataBackupRecRes>(users.UserDataBackupRecInd(TUsers::BackupChecksum(image), {})).Status,
        TUserDataBackupRecRes::Accepted);
    EXPECT_EQ(model.userDatabase.image(), original);
}

TEST_F(UserAndGainRoundTrip, GainsWrittenAreReadBack)
{
    // The model is set directly, so the read shows the simulator reports what it holds.
    model.systemTxGain = -4;
    EXPECT_EQ(one<TSystemGainCfm>(gainSetting.SystemGainReadReq()), (TSystemGainCfm {-4, 0}));

    // The read supplies Shelf, Card and Further, which are written back unchanged with new gains
    // of -12 and 5. A second read shows these values were stored.
    const auto card = one<TIwuCardGainCfm>(gainSetting.IwuCardGainReadReq(2, 3));
    EXPECT_EQ(
        one<TIwuCardGainCfm>(gainSetting.IwuCardGainWriteReq({card.Shelf, card.Card, card.Further, -12, 5})),
        (TIwuCardGainCfm {2, 3, 0, -12, 5}));
    EXPECT_EQ(one<TIwuCardGainCfm>(gainSetting.IwuCardGainReadReq(2, 3)),
              (TIwuCardGainCfm {2, 3, 0, -12, 5}));

    // A user gain needs an existing user, and the empty database makes this one PPID 1.
    ASSERT_EQ(one<TCreateUserDataCfm>(users.CreateUserDataReq(Sip())).Ppid, 1);
    EXPECT_EQ(one<TUserGainCfm>(gainSetting.UserGainWriteReq({1, 6, -6})), (TUserGain {1, 6, -6}));
    EXPECT_EQ(one<TUserGainCfm>(gainSetting.UserGainReadReq(1)), (TUserGain {1, 6, -6}));
}

} // namespace
