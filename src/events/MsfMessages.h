#pragma once

#include "events/BoundedString.h"
#include "events/MessageList.h"
#include "events/NduReader.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>

// Messages of the MSF family (event code 0x21) that the tool decodes: the
// handsets' answers and reports. Texts are cut to their capacity.

constexpr std::size_t MsfDnCapacity = 12;
using TMsfDn = TBoundedString<MsfDnCapacity>;

// A handset sets up an MSF call with a function number.
struct TMSFSetupInd
{
    static constexpr std::uint8_t SubEventCode = 0x24;
    static constexpr const char *ErrorText = "Exception in MSFSetupInd";

    TMsfDn Dn;
    TBoundedString<4> FunctionNumber;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TMSFSetupInd &) const = default;
};

struct TMSFKeyPadInd
{
    static constexpr std::uint8_t SubEventCode = 0x25;
    static constexpr const char *ErrorText = "Exception in MSFKeyPadInd";
    static constexpr std::uint8_t OkKey = 0x11;
    // Codes from here on are the character typed.
    static constexpr std::uint8_t FirstCharacter = 0x20;

    TMsfDn Dn;
    std::uint8_t KeyCode = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TMSFKeyPadInd &) const = default;
};

struct TMSFRelInd
{
    static constexpr std::uint8_t SubEventCode = 0x26;
    static constexpr const char *ErrorText = "Exception in MSFRelInd";

    TMsfDn Dn;
    // SharedEventDataGateway::MsfReleaseReasonToStr
    std::uint8_t Reason = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TMSFRelInd &) const = default;
};

struct TMSFConCfm
{
    static constexpr std::uint8_t SubEventCode = 0x27;
    static constexpr const char *ErrorText = "Exception in MSFConCfm";

    TMsfDn Dn;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TMSFConCfm &) const = default;
};

// A message a handset sends towards another number. The six leading bytes
// and the trailing text are kept as received; nothing interprets them.
struct TMSFOutgMessageInd
{
    static constexpr std::uint8_t SubEventCode = 0x2F;
    static constexpr const char *ErrorText = "Exception in MSFOutgMessageInd";
    static constexpr std::size_t LeadingLength = 6;

    std::array<std::uint8_t, LeadingLength> Leading {};
    TMsfDn OriginatingDn;
    TBoundedString<36> Destination;
    TBoundedString<72> Text;
    TBoundedString<24> TrailingText;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TMSFOutgMessageInd &) const = default;
};

// The answer to a broadcast (MSFClmsFixedReq).
struct TMSFClmsFixedCfm
{
    static constexpr std::uint8_t SubEventCode = 0x32;
    static constexpr const char *ErrorText = "Exception in MSFClmsFixedCfm";

    enum Result : std::uint8_t { Sent = 0, Busy = 1, FormatError = 2, UserUnknown = 3, GroupOutOfRange = 4 };

    std::uint8_t ResultCode = 0;
    TMsfDn ReceiverId;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TMSFClmsFixedCfm &) const = default;
};

// A handset's status report. Status bytes beyond the capacity are dropped;
// the count is wide enough for a full array.
struct TPPStatusInd
{
    static constexpr std::uint8_t SubEventCode = 0x38;
    static constexpr const char *ErrorText = "Exception in PPStatusInd";
    static constexpr std::size_t StatusCapacity = 256;
    static constexpr std::uint8_t ChargerType = 0x0B;
    static constexpr std::uint8_t AlarmKeyType = 0x0C;

    TMsfDn Dn;
    std::uint8_t StatusType = 0;
    std::array<std::uint8_t, StatusCapacity> StatusBytes {};
    std::uint16_t StatusByteCount = 0;

    std::span<const std::uint8_t> Status() const { return {StatusBytes.data(), StatusByteCount}; }
    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TPPStatusInd &) const = default;
};

// The answer to a string prompt (AsciiStrReq).
struct TAsciiStrCfm
{
    static constexpr std::uint8_t SubEventCode = 0x41;
    static constexpr const char *ErrorText = "Exception in AsciiStrCfm";
    // 1 to 4: hook, internal hook, menu or R key; others are error codes.
    static constexpr std::uint8_t Replied = 0;

    TMsfDn Dn;
    std::uint8_t Status = 0;
    // Empty unless the status is Replied.
    TBoundedString<100> Reply;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TAsciiStrCfm &) const = default;
};

// A handset's response to an SMS (SmsSetupReq). Optional data announced
// beyond the received data make an error record: nothing is read past them.
struct TSmsResponseInd
{
    static constexpr std::uint8_t SubEventCode = 0x51;
    static constexpr const char *ErrorText = "Exception in SmsResponseInd";
    static constexpr std::size_t NeighbourCount = 4;
    static constexpr std::size_t OptionalCapacity = 255;
    // A neighbour pair is shown only when its RPN is not this and its RSSI
    // is not 0.
    static constexpr std::uint8_t NoRpn = 255;

    struct TNeighbour
    {
        std::uint8_t Rpn = 0;
        std::uint8_t Rssi = 0;
        bool operator==(const TNeighbour &) const = default;
    };

    TBoundedString<24> Dn;
    std::uint16_t BaseStation = 0;
    std::uint16_t MessageId = 0;
    // SharedEventDataGateway::SmsStatusToStr
    std::uint8_t Action = 0;
    // PpStatus1ToStr, PpStatus2ToStr
    std::uint8_t EnhancedStatus1 = 0;
    std::uint8_t EnhancedStatus2 = 0;
    std::uint8_t CurrentRpn = 0;
    std::uint8_t CurrentRssi = 0;
    std::array<TNeighbour, NeighbourCount> Neighbours {};
    std::uint8_t OptionalDataDescriptor = 0;
    std::uint8_t OptionalDataLength = 0;
    std::array<std::uint8_t, OptionalCapacity> OptionalData {};

    std::span<const std::uint8_t> Optional() const { return {OptionalData.data(), OptionalDataLength}; }
    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TSmsResponseInd &) const = default;
};

// A handset's report on its extension hardware (ExtenHwReq or a sensor
// event). Optional data beyond the capacity are dropped.
struct TExtHwInd
{
    static constexpr std::uint8_t SubEventCode = 0x53;
    static constexpr const char *ErrorText = "Exception in ExtHwInd";
    static constexpr std::size_t OptionalCapacity = 255;

    TBoundedString<24> Dn;
    // SharedEventDataGateway::SensorTypeToStr
    std::uint8_t HardwareElement = 0;
    // SharedEventDataGateway::ExtHwTypeToStr
    std::uint8_t Action = 0;
    std::uint16_t OptionalDataLength = 0;
    std::array<std::uint8_t, OptionalCapacity> OptionalData {};

    std::span<const std::uint8_t> Optional() const { return {OptionalData.data(), OptionalDataLength}; }
    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TExtHwInd &) const = default;
};

using TMsfMessages = TMessageList<TMSFSetupInd, TMSFKeyPadInd, TMSFRelInd, TMSFConCfm, TMSFOutgMessageInd,
                                  TMSFClmsFixedCfm, TPPStatusInd, TAsciiStrCfm, TSmsResponseInd, TExtHwInd>;
