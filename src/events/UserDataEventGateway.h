#pragma once

#include "events/EventFamily.h"
#include "events/RequestError.h"
#include "events/UserDataMessages.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The user data family, event code 0x22: single users by PPID, IPEI, local
// number or LID, and the backup and restore of the whole user database.
// Builders refuse (ERequestError) what the fields cannot carry rather than
// cut it: a cut IPEI or number would address another user.
class TUserDataEventGateway : public TEventFamily<0x22, TUserDataMessages>
{
public:
    enum SubEvent : std::uint8_t {
        CreateUserDataReqCode = 0x2C,
        ReadUserDataReqCode = 0x2E,
        ChangeUserDataReqCode = 0x30,
        RemoveUserDataReqCode = 0x32,
        UserDataBackupReqCode = 0x36,
        UserDataRestoreReqCode = 0x37,
        UserDataBackupRecIndCode = TUserDataBackupRecInd::SubEventCode,
        UserDataBackupRecResCode = TUserDataBackupRecRes::SubEventCode,
    };

    // The fields create and change carry: 0 to 6, 8 to 10 and 12 to 16. A
    // change never carries the IPEI (bit 0).
    static constexpr std::uint32_t CreateFields = 0x0001F77F;
    static constexpr std::uint32_t ChangeFields = CreateFields & ~UserField::Mask(UserField::Ipei);

    // The authentication password (bit 14) in the create and change requests
    // and in the confirms that carry user fields.
    static std::vector<TByteRange> CreateSecrets(std::span<const std::uint8_t> data);
    static std::vector<TByteRange> ChangeSecrets(std::span<const std::uint8_t> data);
    static std::vector<TByteRange> ConfirmSecrets(std::span<const std::uint8_t> data);

    static constexpr TSecretField SecretFields[] = {
        {CreateUserDataReqCode, &CreateSecrets},
        {TCreateUserDataCfm::SubEventCode, &ConfirmSecrets},
        {TReadUserDataCfm::SubEventCode, &ConfirmSecrets},
        {ChangeUserDataReqCode, &ChangeSecrets},
    };

    // A user addressed by one key: the bit of the key selector and its value.
    struct TUserKey
    {
        unsigned Bit = UserField::Ppid;
        std::uint16_t Ppid = 0;
        // IPEI or local number.
        std::string Text;
        std::uint8_t Lid = 0;

        static TUserKey ByPpid(std::uint16_t ppid) { return {UserField::Ppid, ppid, {}, 0}; }
        static TUserKey ByIpei(std::string ipei) { return {UserField::Ipei, 0, std::move(ipei), 0}; }
        static TUserKey ByLocalNumber(std::string number)
        {
            return {UserField::LocalNumber, 0, std::move(number), 0};
        }
        // Remove only.
        static TUserKey ByLid(std::uint8_t lid) { return {UserField::Lid, 0, {}, lid}; }
    };

    // The checksum of a backup part: its bytes summed modulo 256.
    static std::uint8_t BackupChecksum(std::span<const std::uint8_t> bytes);

    // Writes the fields of the bits set in the record's mask among
    // CreateFields. The line numbers go only with line type 'A' (bit 6) and
    // in their ranges: port 0 to 15, card and shelf 1 to 8.
    TEventNduPtr CreateUserDataReq(const TUserRecord &user) const;
    // As CreateUserDataReq for the record's PPID, among ChangeFields.
    TEventNduPtr ChangeUserDataReq(const TUserRecord &user) const;
    // Keys by IPEI, local number or PPID; a LID key is a programming error
    // (std::logic_error).
    TEventNduPtr ReadUserDataReq(const TUserKey &key, std::uint32_t fields) const;
    // Any of the four keys.
    TEventNduPtr RemoveUserDataReq(const TUserKey &key) const;
    TEventNduPtr UserDataBackupReq() const;
    TEventNduPtr UserDataRestoreReq() const;
    // At most TUserDataBackupRecInd::MaxPart image bytes; none ends a transfer.
    TEventNduPtr UserDataBackupRecInd(std::uint8_t checksum, std::span<const std::uint8_t> image) const;
    TEventNduPtr UserDataBackupRecRes(std::uint8_t status) const;

private:
    static TEventNduPtr Request(std::uint8_t subEvent, std::span<const std::uint8_t> data = {});
};
