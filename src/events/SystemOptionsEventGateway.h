#pragma once

#include "events/EventFamily.h"
#include "events/RequestError.h"
#include "events/SystemOptionsMessages.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <span>
#include <string>

// The system options family, event code 0x24: system-wide settings and
// information, and the code loading, file loading and log transfers.
// Builders refuse texts longer than their field (ERequestError) rather than
// cut them: a cut password or address would be set without anyone noticing.
class TSystemOptionsEventGateway : public TEventFamily<0x24, TSystemOptionsMessages>
{
public:
    enum SubEvent : std::uint8_t {
        SubscrAllowWriteReqCode = 0x20,
        OutgoingLinePrefixReadReqCode = 0x21,
        OutgoingLinePrefixWriteReqCode = 0x23,
        RingingModeReadReqCode = 0x25,
        RingingModeWriteReqCode = 0x27,
        NTPWriteReqCode = 0x29,
        NTPReadReqCode = 0x2A,
        CodeLoadStartReqCode = 0x2C,
        DateAndTimeReadReqCode = 0x2D,
        DateAndTimeWriteReqCode = 0x2F,
        SystemRestartReqCode = 0x31,
        SystemInformationReadReqCode = 0x32,
        CableDelayReadReqCode = 0x36,
        ChangePassWordReqCode = 0x3A,
        SubscrAllowReadReqCode = 0x3E,
        ReadRfpPcsReqCode = 0x48,
        CallBlockRWReqCode = 0x4C,
        SendEmailReqCode = 0x50,
        FeatureCodesWriteReqCode = 0x52,
        FeatureCodesReadReqCode = 0x53,
        PhoneBookConfigurationWriteReqCode = 0x55,
        PhoneBookConfigurationReadReqCode = 0x56,
        CodeRecordReqCode = 0x63,
        BurnFlashReqCode = 0x68,
        ReadHwConfigReqCode = 0x82,
        ReadInviromentInfoReqCode = 0x84,
        IPConfigSetReqCode = 0x86,
        IPConfigReadReqCode = 0x88,
        GetSystemSizeReqCode = 0x90,
        VoiceEncrypSecurityReadReqCode = 0x92,
        VoiceEncrypSecurityWriteReqCode = 0x94,
        MSFBetweenPPReqCode = 0x96,
        CallConfigurationReadReqCode = 0x98,
        CallConfigurationWriteReqCode = 0x9A,
        IPStatusReqCode = 0x9C,
        GetSystemLogsReqCode = 0xA0,
        GetSystemLogFileResCode = 0xA5,
        LoadFileStartReqCode = 0xA7,
        LoadFileReqCode = 0xA8,
    };

    static constexpr std::size_t MaxPrefixLength = 4;
    static constexpr std::size_t MaxPasswordLength = 15;
    static constexpr std::size_t MaxNtpTextLength = 65;
    static constexpr std::size_t MaxFeatureCodeLength = 32;
    static constexpr std::size_t MaxPhoneBookTextLength = 64;
    static constexpr std::size_t MaxAddressLength = 15;
    static constexpr std::size_t MaxDnsTextLength = 50;
    // Code records and file parts.
    static constexpr std::size_t MaxTransferPart = 1000;

    enum MsfSelector : std::uint8_t { MsfEnable = 0, MsfDisable = 1, MsfStatus = 2 };

    // Secret texts: the three passwords of the password change, and the
    // LDAP bind password of the phone book configuration both ways.
    static constexpr TSecretField SecretFields[] = {
        {ChangePassWordReqCode, &MessageSecrets::SecretTexts<0, 0, 3>},
        {PhoneBookConfigurationWriteReqCode,
         &MessageSecrets::SecretTexts<0, std::size_t(PhoneBookText::LdapBindPassword), 1>},
        {TPhoneBookConfigurationReadWriteCfm::SubEventCode,
         &MessageSecrets::SecretTexts<1, std::size_t(PhoneBookText::LdapBindPassword), 1>},
    };

    struct TNtpSettings
    {
        bool UseNtp = false;
        std::uint8_t TimeZoneIndex = 0;
        std::string Server;
        std::string PosixTimeZone;
    };

    struct TPasswordChange
    {
        std::string NewPassword;
        std::string NewPasswordRepeated;
        std::string OldPassword;
    };

    struct TFeatureCodes
    {
        bool Enabled = false;
        std::string EnableCode;
        std::string DisableCode;
    };

    // In wire order (PhoneBookText).
    using TPhoneBookConfiguration = std::array<std::string, PhoneBookTextCount>;

    struct TIpConfiguration
    {
        std::uint8_t Shelf = 0;
        std::uint8_t Card = 0;
        std::string IpAddress;
        std::string Gateway;
        std::string SubnetMask;
        // "DHCP" or "STATIC".
        std::string IpMode;
        // "AUTOMATIC" or "STATIC".
        std::string DnsMode;
        std::string DnsDomain;
        std::string PreferredDns;
        std::string AlternateDns;
    };

    // The checksum of code records and of the whole firmware image.
    static std::uint8_t CodeChecksum(std::span<const std::uint8_t> bytes);

    TEventNduPtr SubscrAllowWriteReq(std::uint8_t mode) const;
    TEventNduPtr OutgoingLinePrefixReadReq() const;
    TEventNduPtr OutgoingLinePrefixWriteReq(const std::string &prefix) const;
    TEventNduPtr RingingModeReadReq() const;
    // minRingTime in units of 10 ms.
    TEventNduPtr RingingModeWriteReq(std::uint8_t mode, std::uint8_t minRingTime) const;
    TEventNduPtr NTPWriteReq(const TNtpSettings &settings) const;
    TEventNduPtr NTPReadReq() const;
    TEventNduPtr DateAndTimeReadReq() const;
    // Packed BCD; throws ENumberConvertingError for a year of 10000 or more.
    TEventNduPtr DateAndTimeWriteReq(const QDateTime &dateTime) const;
    TEventNduPtr SystemRestartReq() const;
    TEventNduPtr SystemInformationReadReq() const;
    TEventNduPtr CableDelayReadReq() const;
    TEventNduPtr ChangePassWordReq(const TPasswordChange &change) const;
    TEventNduPtr SubscrAllowReadReq() const;
    TEventNduPtr ReadRfpPcsReq() const;
    TEventNduPtr CallBlockRWReq() const;
    TEventNduPtr CallBlockRWReq(std::uint8_t state) const;
    TEventNduPtr SendEmailReq() const;
    TEventNduPtr FeatureCodesWriteReq(const TFeatureCodes &codes) const;
    TEventNduPtr FeatureCodesReadReq() const;
    TEventNduPtr PhoneBookConfigurationWriteReq(const TPhoneBookConfiguration &configuration) const;
    TEventNduPtr PhoneBookConfigurationReadReq() const;
    TEventNduPtr ReadHwConfigReq() const;
    TEventNduPtr ReadInviromentInfoReq() const;
    TEventNduPtr IPConfigSetReq(const TIpConfiguration &configuration) const;
    TEventNduPtr IPConfigReadReq(std::uint8_t shelf, std::uint8_t card) const;
    TEventNduPtr GetSystemSizeReq() const;
    TEventNduPtr VoiceEncrypSecurityReadReq() const;
    TEventNduPtr VoiceEncrypSecurityWriteReq(std::uint8_t encryptionLevel,
                                             std::uint8_t authenticationFlags) const;
    // A selector other than MsfSelector is a programming error (std::logic_error).
    TEventNduPtr MSFBetweenPPReq(std::uint8_t selector) const;
    TEventNduPtr CallConfigurationReadReq() const;
    // Only the four local switching levels go on the wire.
    TEventNduPtr CallConfigurationWriteReq(bool clip, std::uint8_t localSwitchingFlags) const;
    TEventNduPtr IPStatusReq(std::uint8_t shelf, std::uint8_t card) const;

    TEventNduPtr CodeLoadStartReq() const;
    // The checksum, then the code bytes (at most MaxTransferPart).
    TEventNduPtr CodeRecordReq(std::uint8_t checksum, std::span<const std::uint8_t> code) const;
    TEventNduPtr BurnFlashReq(std::uint8_t imageChecksum) const;
    TEventNduPtr LoadFileStartReq(std::uint8_t fileType, std::uint32_t channel) const;
    // At most MaxTransferPart file bytes.
    TEventNduPtr LoadFileReq(std::uint32_t channel, std::uint32_t offset, std::uint8_t action,
                             std::span<const std::uint8_t> data) const;
    TEventNduPtr GetSystemLogsReq() const;
    TEventNduPtr GetSystemLogFileRes(std::uint32_t fileNumber, std::uint32_t offset,
                                     std::uint8_t action) const;

private:
    static TEventNduPtr Request(std::uint8_t subEvent);
    static TEventNduPtr Request(std::uint8_t subEvent, std::span<const std::uint8_t> data);
};
