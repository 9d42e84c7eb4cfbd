/*
 * Declares the system options confirms as plain structs: each carries its SubEventCode, an
 * ErrorText, its decoded fields and a Decode that fills them from a TNduReader, with defaulted
 * equality over all fields. Short decoders are inline here; the others are in
 * SystemOptionsMessages.cpp. TSystemOptionsMessages lists these confirms together with the
 * transfer confirms, and the gateway instantiates TEventFamily with that list. The gateway also
 * uses PhoneBookText and PhoneBookTextCount to lay out its phone book configuration and to mark
 * the bind password as secret.
 */
#pragma once

#include "events/BoundedString.h"
#include "events/MessageList.h"
#include "events/NduReader.h"
#include "events/SystemOptionsTransferMessages.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <vector>

// Messages of the system options family (event code 0x24) that the tool
// decodes. A status byte is 0 for success; flags described as "exactly 1"
// are true only for the value 1. Each decoder fails (error record) when the
// data end before a field it needs.

struct TOutgoingLinePrefixReadCfm
{
    // Every confirm code in this file is one above a request code of the gateway; here the read
    // request is 0x21.
    static constexpr std::uint8_t SubEventCode = 0x22;
    static constexpr const char *ErrorText = "Exception in OutgoingLinePrefixReadCfm!";

    // Capacity 4, the gateway's MaxPrefixLength, so any prefix the gateway accepts fits when read
    // back.
    TBoundedString<4> Prefix;

    void Decode(TNduReader &reader) { Prefix = reader.boundedText(); }
    bool operator==(const TOutgoingLinePrefixReadCfm &) const = default;
};

// A confirm carrying one status byte; Failed is set when it is not 0.
struct TStatusCfm
{
    // Derived confirms add only SubEventCode and ErrorText; they decode and compare through these
    // members.
    bool Failed = false;

    void Decode(TNduReader &reader) { Failed = reader.byte() != 0; }
    bool operator==(const TStatusCfm &) const = default;
};

struct TOutgoingLinePrefixWriteCfm : TStatusCfm
{
    static constexpr std::uint8_t SubEventCode = 0x24;
    static constexpr const char *ErrorText = "Exception in OutgoingLinePrefixWriteCfm!";
};

struct TRingingModeReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x26;
    static constexpr const char *ErrorText = "Exception in RingingModeReadCfm!";
    enum : std::uint8_t { ExchangeRinging = 0x45, SystemRinging = 0x53 };

    // Raw mode byte; values other than the two enumerators are kept as they arrive.
    std::uint8_t Mode = 0;
    // In units of 10 ms.
    std::uint8_t MinRingTime = 0;

    void Decode(TNduReader &reader)
    {
        Mode = reader.byte();
        // A byte of 50 means 500 ms; the largest, 255, means 2550 ms.
        MinRingTime = reader.byte();
    }
    bool operator==(const TRingingModeReadCfm &) const = default;
};

struct TRingingModeWriteCfm : TStatusCfm
{
    static constexpr std::uint8_t SubEventCode = 0x28;
    static constexpr const char *ErrorText = "Exception in RingingModeWriteCfm!";
};

// Answers both the NTP read and the NTP write request.
struct TNTPReadWriteCfm
{
    // One above the read request 0x2A; the write request 0x29 shares this code.
    static constexpr std::uint8_t SubEventCode = 0x2B;
    static constexpr const char *ErrorText = "Exception in NTPReadWriteCfm!";

    bool Failed = false;
    bool UseNtp = false;
    std::uint8_t TimeZoneIndex = 0;
    // Capacity 65, the gateway's MaxNtpTextLength, for both texts.
    TBoundedString<65> Server;
    TBoundedString<65> PosixTimeZone;

    void Decode(TNduReader &reader);
    bool operator==(const TNTPReadWriteCfm &) const = default;
};

struct TDateAndTimeReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x2E;
    static constexpr const char *ErrorText = "Exception in DateAndTimeReadCfm!";

    // Filled by converting the wire text with SharedEventDataGateway::DateTimeStrToDateTime.
    QDateTime DateTime;

    void Decode(TNduReader &reader);
    bool operator==(const TDateAndTimeReadCfm &) const = default;
};

struct TDateAndTimeWriteCfm
{
    static constexpr std::uint8_t SubEventCode = 0x30;
    static constexpr const char *ErrorText = "Exception in DateAndTimeWriteCfm!";

    bool Success = false;

    // Here 0 sets Success, the reverse sense of the Failed flags, so callers test opposite values.
    void Decode(TNduReader &reader) { Success = reader.byte() == 0; }
    bool operator==(const TDateAndTimeWriteCfm &) const = default;
};

// One confirm per shelf; a text is on the wire only when its mask bit is set.
struct TSystemInformationReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x33;
    static constexpr const char *ErrorText = "Exception in SystemInformationReadCfm !";
    // Indexes both Present and Texts; MaskBits must list the bit of each entry in this order, and
    // TextCount sizes all three arrays.
    enum Text : std::size_t { PartNumber, Pcs, SystemAri, NativeAri, ProgramDate, TextCount };
    // The mask bit of each text, in wire order.
    static constexpr std::array<unsigned, TextCount> MaskBits {0, 1, 5, 6, 9};

    std::uint8_t Shelf = 0;
    // False for a text whose mask bit was clear; its Texts entry is then not read and keeps its
    // earlier value.
    std::array<bool, TextCount> Present {};
    std::array<TBoundedString<30>, TextCount> Texts;

    void Decode(TNduReader &reader);
    bool operator==(const TSystemInformationReadCfm &) const = default;
};

// Segmented: the receiver appends the entries of each confirm until one
// carries the last-segment flag. Every entry the data carry is kept.
struct TCableDelayReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x37;
    static constexpr const char *ErrorText = "Exception in CableDelayReadCfm!";
    // The size of the table the receivers expect.
    static constexpr std::size_t ExpectedEntries = 512;

    struct Entry
    {
        // Both fields are 16-bit words, so each entry takes four bytes on the wire.
        std::uint16_t Rfp = 0;
        // In ticks.
        std::uint16_t Delay = 0;
        bool operator==(const Entry &) const = default;
    };

    bool LastSegment = false;
    std::vector<Entry> Entries;

    void Decode(TNduReader &reader);
    bool operator==(const TCableDelayReadCfm &) const = default;
};

struct TChangePassWordCfm
{
    static constexpr std::uint8_t SubEventCode = 0x3B;
    static constexpr const char *ErrorText = "Exception in ChangePassWordCfm!";

    bool Accepted = false;

    // Unlike the status confirms, any nonzero byte sets Accepted, so only 0 reads as not accepted.
    void Decode(TNduReader &reader) { Accepted = reader.byte() != 0; }
    bool operator==(const TChangePassWordCfm &) const = default;
};

struct TSubscrAllowReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x3F;
    static constexpr const char *ErrorText = "Exception in SubscrAllowReadCfm!";
    // Mode keeps the raw byte, so an unknown value is not mapped to any of these.
    enum : std::uint8_t { Allowed = 0x41, Disallowed = 0x44, AllowedWithWildcard = 0x57 };

    std::uint8_t Mode = 0;

    void Decode(TNduReader &reader) { Mode = reader.byte(); }
    bool operator==(const TSubscrAllowReadCfm &) const = default;
};

// Segmented like the cable delays.
struct TReadRfpPcsCfm
{
    static constexpr std::uint8_t SubEventCode = 0x49;
    static constexpr const char *ErrorText = "Exception in ReadRfpPcsCfm!";
    static constexpr std::size_t ExpectedEntries = 50;

    struct Entry
    {
        std::uint16_t Rfp = 0;
        // Stored without the "PCS:" label, PartNumber without "PN:"; 19 characters each.
        TBoundedString<19> Pcs;
        TBoundedString<19> PartNumber;
        bool operator==(const Entry &) const = default;
    };

    bool LastSegment = false;
    std::vector<Entry> Entries;

    void Decode(TNduReader &reader);
    bool operator==(const TReadRfpPcsCfm &) const = default;
};

struct TCallBlockRWCfm
{
    static constexpr std::uint8_t SubEventCode = 0x4D;
    static constexpr const char *ErrorText = "Exception in CallBlockRWCfm!";
    // State holds the raw byte; values other than 0 and 1 are kept unchanged.
    enum : std::uint8_t { CallsAllowed = 0, CallsBlocked = 1 };

    std::uint8_t State = 0;

    void Decode(TNduReader &reader) { State = reader.byte(); }
    bool operator==(const TCallBlockRWCfm &) const = default;
};

struct TSendEmailCfm
{
    static constexpr std::uint8_t SubEventCode = 0x51;
    static constexpr const char *ErrorText = "Exception in SendEmailCfm!";
    // Result keeps the raw byte, so callers compare it with these values.
    enum : std::uint8_t { Sent = 0, ValidationFailed = 1, AlreadyInProcess = 2, CompanyNotConfigured = 3 };

    std::uint8_t Result = 0;

    void Decode(TNduReader &reader) { Result = reader.byte(); }
    bool operator==(const TSendEmailCfm &) const = default;
};

// Answers both the feature codes read and write request.
struct TFeatureCodesReadWriteCfm
{
    static constexpr std::uint8_t SubEventCode = 0x54;
    static constexpr const char *ErrorText = "Exception in FeatureCodesReadWriteCfm!";

    bool Failed = false;
    bool Enabled = false;
    // Capacity 32, the gateway's MaxFeatureCodeLength.
    TBoundedString<32> EnableCode;
    TBoundedString<32> DisableCode;

    void Decode(TNduReader &reader);
    bool operator==(const TFeatureCodesReadWriteCfm &) const = default;
};

// The phone book texts in wire order.
enum class PhoneBookText : std::size_t {
    Mode,
    CsvCharacterSet,
    CsvNumberFields,
    LdapUri,
    LdapBindUser,
    // Index 5; the gateway's SecretFields marks this index as secret in the write request and in
    // this confirm, so moving it changes which text is treated as secret.
    LdapBindPassword,
    LdapBase,
    LdapFilter,
    LdapAttributes,
    LdapNumberAttributes,
    LdapAttributeNames,
    LdapPrefixes,
    LdapInterval,
    // Count is 13 and sizes both the confirm's Texts and the gateway's TPhoneBookConfiguration, so
    // adding a text changes how many texts the decoder reads.
    Count
};
constexpr std::size_t PhoneBookTextCount = std::size_t(PhoneBookText::Count);

// Answers both the phone book configuration read and write request.
struct TPhoneBookConfigurationReadWriteCfm
{
    static constexpr std::uint8_t SubEventCode = 0x57;
    static constexpr const char *ErrorText = "Exception in PhoneBookConfigurationReadWriteCfm!";

    bool Failed = false;
    // Capacity 64, the gateway's MaxPhoneBookTextLength.
    std::array<TBoundedString<64>, PhoneBookTextCount> Texts;

    // Access by name, e.g. text(PhoneBookText::LdapUri) is Texts[3].
    const TBoundedString<64> &text(PhoneBookText which) const { return Texts[std::size_t(which)]; }
    void Decode(TNduReader &reader);
    bool operator==(const TPhoneBookConfigurationReadWriteCfm &) const = default;
};

// One confirm per shelf; the first tells how many shelves answer.
struct TReadHwConfigCfm
{
    static constexpr std::uint8_t SubEventCode = 0x83;
    static constexpr const char *ErrorText = "Exception in ReadHwConfigCfm!";
    // The decoder always reads eight card entries, two texts each, after the CPU text.
    static constexpr std::size_t CardSlots = 8;

    struct Card
    {
        TBoundedString<12> Type;
        TBoundedString<12> HardwarePcs;
        bool operator==(const Card &) const = default;
    };

    std::uint8_t Shelf = 0;
    std::uint8_t ShelfCount = 0;
    std::uint8_t SystemModel = 0;
    // The backplane and CPU texts come before the card slots on the wire.
    TBoundedString<12> BackplanePcs;
    TBoundedString<12> CpuPcs;
    std::array<Card, CardSlots> Cards;

    void Decode(TNduReader &reader);
    bool operator==(const TReadHwConfigCfm &) const = default;
};

// One confirm per shelf.
struct TReadInviromentInfoCfm
{
    static constexpr std::uint8_t SubEventCode = 0x85;
    static constexpr const char *ErrorText = "Exception in ReadInviromentInfoCfm!";
    // The four power bytes arrive in this order; SupplyCount sizes PowerOn.
    enum Supply : std::size_t { Main, MainBackup, Extra, ExtraBackup, SupplyCount };

    std::uint8_t Shelf = 0;
    // Thousandths of a degree Celsius; below zero is possible.
    std::int32_t Temperature = 0;
    std::array<bool, SupplyCount> PowerOn {};

    void Decode(TNduReader &reader);
    bool operator==(const TReadInviromentInfoCfm &) const = default;
};

// IP status values of the IP configuration confirms.
enum IpStatus : std::uint8_t {
    // Values the Status byte of the IP confirms may carry; Status itself stays a raw byte.
    IpStatusSuccess = 0,
    IpStatusWrongFormat = 1,
    IpStatusNotAllowed = 2,
    IpStatusOtherError = 3,
    IpStatusNoData = 4
};

struct TIPConfigSetCfm
{
    static constexpr std::uint8_t SubEventCode = 0x87;
    static constexpr const char *ErrorText = "Exception in IPConfigSetCfm!";
    // Shelf, card and status, one byte each; the decoder checks the data against this length
    // before reading.
    static constexpr std::size_t DataLength = 3;

    std::uint8_t Shelf = 0;
    std::uint8_t Card = 0;
    std::uint8_t Status = 0;

    void Decode(TNduReader &reader);
    bool operator==(const TIPConfigSetCfm &) const = default;
};

struct TIPConfigReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x89;
    static constexpr const char *ErrorText = "Exception in IPConfigReadCfm!";

    std::uint8_t Shelf = 0;
    std::uint8_t Card = 0;
    std::uint8_t Status = 0;
    // Capacity 15, the gateway's MaxAddressLength, for all three addresses.
    TBoundedString<15> IpAddress;
    TBoundedString<15> Gateway;
    TBoundedString<15> SubnetMask;
    // StrToIpMode / StrToDnsMode; servers that omit the texts use DHCP and
    // automatic DNS.
    std::uint8_t IpMode = 1;
    std::uint8_t DnsMode = 1;
    // Capacity 50, the gateway's MaxDnsTextLength; MacAddress has no counterpart in the gateway's
    // TIpConfiguration and is only read.
    TBoundedString<50> DnsDomain;
    TBoundedString<50> PreferredDns;
    TBoundedString<50> AlternateDns;
    TBoundedString<50> MacAddress;

    void Decode(TNduReader &reader);
    bool operator==(const TIPConfigReadCfm &) const = default;
};

struct TGetSystemSizeCfm
{
    static constexpr std::uint8_t SubEventCode = 0x91;
    static constexpr const char *ErrorText = "Exception in GetSystemSizeCfm!";

    std::uint8_t Shelves = 0;
    std::uint16_t Users = 0;

    void Decode(TNduReader &reader)
    {
        Shelves = reader.byte();
        // Users is a 16-bit word, so at most 65535.
        Users = reader.word();
    }
    bool operator==(const TGetSystemSizeCfm &) const = default;
};

struct TVoiceEncrypSecurityReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x93;
    static constexpr const char *ErrorText = "Exception in VoiceEncrypSecurityReadCfm!";
    // Encryption level and authentication flags, one byte each.
    static constexpr std::size_t DataLength = 2;

    std::uint8_t EncryptionLevel = 0;
    std::uint8_t AuthenticationFlags = 0;

    void Decode(TNduReader &reader);
    bool operator==(const TVoiceEncrypSecurityReadCfm &) const = default;
};

struct TVoiceEncrypSecurityWriteCfm
{
    static constexpr std::uint8_t SubEventCode = 0x95;
    static constexpr const char *ErrorText = "Exception in VoiceEncrypSecurityWriteCfm!";
    static constexpr std::size_t DataLength = 1;
    enum : std::uint8_t {
        Accepted = 0,
        IllegalAuthenticationLevel = 1,
        IllegalEncryptionLevel = 2,
        EncryptionNotSupported = 3
    };

    // Result keeps the raw byte; values above 3 are kept unchanged.
    std::uint8_t Result = 0;

    void Decode(TNduReader &reader);
    bool operator==(const TVoiceEncrypSecurityWriteCfm &) const = default;
};

struct TMSFBetweenPPCfm
{
    static constexpr std::uint8_t SubEventCode = 0x97;
    static constexpr const char *ErrorText = "Exception in MSFBetweenPPCfm";
    // The status byte plus at least one byte of state text.
    static constexpr std::size_t MinDataLength = 2;
    // Enabled and Disabled share the values of the gateway's MsfEnable and MsfDisable; Unknown is
    // 3, which no selector uses.
    enum : std::uint8_t { Enabled = 0, Disabled = 1, Unknown = 3 };

    bool Failed = false;
    // Unknown until Decode matches a state text.
    std::uint8_t State = Unknown;

    void Decode(TNduReader &reader);
    bool operator==(const TMSFBetweenPPCfm &) const = default;
};

// Local switching levels of the call configuration messages.
enum LocalSwitching : std::uint8_t {
    LocalSwitchingLevel1 = 0x01,
    LocalSwitchingLevel2 = 0x02,
    LocalSwitchingLevel3 = 0x08,
    LocalSwitchingLevel4 = 0x20,
    // The OR of the four levels, 0x01 | 0x02 | 0x08 | 0x20 = 0x2B; the bits 0x04, 0x10, 0x40 and
    // 0x80 are no level.
    LocalSwitchingMask = 0x2B
};

struct TCallConfigurationReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x99;
    static constexpr const char *ErrorText = "Exception in CallConfigurationReadCfm!";

    bool Clip = false;
    // Holds only bits of LocalSwitchingMask after decoding.
    std::uint8_t LocalSwitchingFlags = 0;

    void Decode(TNduReader &reader);
    bool operator==(const TCallConfigurationReadCfm &) const = default;
};

struct TCallConfigurationWriteCfm : TStatusCfm
{
    static constexpr std::uint8_t SubEventCode = 0x9B;
    static constexpr const char *ErrorText = "Exception in CallConfigurationWriteCfm!";
};

// The status text runs to its 0 byte or to the end of the data, and is cut
// to Text's capacity.
struct TIPStatusCfm
{
    static constexpr std::uint8_t SubEventCode = 0x9D;
    static constexpr const char *ErrorText = "Exception in IPStatusCfm!";

    std::uint8_t Shelf = 0;
    std::uint8_t Card = 0;
    bool Failed = false;
    TBoundedString<300> Text;

    void Decode(TNduReader &reader);
    bool operator==(const TIPStatusCfm &) const = default;
};

using TSystemOptionsMessages
    = TMessageList<TOutgoingLinePrefixReadCfm, TOutgoingLinePrefixWriteCfm, TRingingModeReadCfm,
                   TRingingModeWriteCfm, TNTPReadWriteCfm, TDateAndTimeReadCfm, TDateAndTimeWriteCfm,
                   TSystemInformationReadCfm, TCableDelayReadCfm, TChangePassWordCfm, TSubscrAllowReadCfm,
                   TReadRfpPcsCfm, TCallBlockRWCfm, TSendEmailCfm, TFeatureCodesReadWriteCfm,
                   TPhoneBookConfigurationReadWriteCfm, TReadHwConfigCfm, TReadInviromentInfoCfm,
                   TIPConfigSetCfm, TIPConfigReadCfm, TGetSystemSizeCfm, TVoiceEncrypSecurityReadCfm,
                   TVoiceEncrypSecurityWriteCfm, TMSFBetweenPPCfm, TCallConfigurationReadCfm,
                   TCallConfigurationWriteCfm, TIPStatusCfm, TReadyForCodeRecCfm, TGetSystemLogsCfm,
                   TGetSystemLogsInd, TGetSystemLogFileStartInd, TGetSystemLogFileInd, TLoadFileCfm>;
