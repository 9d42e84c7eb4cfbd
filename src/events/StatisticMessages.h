#pragma once

#include "events/BoundedString.h"
#include "events/MessageList.h"
#include "events/NduReader.h"
#include "events/RfpNumbering.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Messages of the statistic family (event code 0x28) that the tool decodes.
// Counters are unsigned 32-bit. Date-and-time texts ("yyyy-MM-dd hh:mm:ss")
// are cut to 19 characters, local numbers and names to 24. Lists carry
// every entry the data hold; the receivers decide how many they keep.

using TStatisticTime = TBoundedString<19>;
using TStatisticText = TBoundedString<24>;

// Handovers between this RFP and another one.
struct TRfpHandoverEntry
{
    static constexpr std::size_t Length = 10;

    std::uint16_t Rfp = 0;
    std::uint32_t Completed = 0;
    std::uint32_t Cancelled = 0;

    bool operator==(const TRfpHandoverEntry &) const = default;
};

// The first 44 bytes of both RFP statistic confirms. Each time text fills
// its 20-byte field exactly (19 characters and the 0), else the confirm
// fails. An RFP number above RfpNumbering::MaxRfp decodes, but names no RFP:
// RfpInRange tells the tables not to store it.
struct TRfpStatisticHead
{
    static constexpr std::size_t Length = 44;

    TStatisticTime ResetTime;
    TStatisticTime CurrentTime;
    std::uint16_t Rfp = 0;
    // 1: the RFP's link is up.
    std::uint8_t Link = 0;
    std::uint8_t ActiveCalls = 0;

    bool RfpInRange() const { return RfpNumbering::InRange(Rfp); }
    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TRfpStatisticHead &) const = default;
};

struct TRFPStatisticCfm
{
    static constexpr std::uint8_t SubEventCode = 0x21;
    static constexpr const char *ErrorText = "Exception in RFPStatisticCfm";
    static constexpr std::size_t FixedLength = 68;

    TRfpStatisticHead Head;
    std::uint32_t TotalCalls = 0;
    std::uint32_t TimesBusy = 0;
    std::uint32_t SyncErrors = 0;
    std::uint32_t TimesReset = 0;
    // From this RFP.
    std::uint32_t HandoversCompleted = 0;
    std::uint32_t HandoversCancelled = 0;
    // From this RFP to each other one.
    std::vector<TRfpHandoverEntry> Handovers;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TRFPStatisticCfm &) const = default;
};

struct TExtendRFPStatisticCfm
{
    static constexpr std::uint8_t SubEventCode = 0x31;
    static constexpr const char *ErrorText = "Exception in ExtendRFPStatisticCfm";
    static constexpr std::size_t FixedLength = 84;
    // Busy periods by duration: 0-3 s, 4-8 s, 9-15 s, 16-45 s, 46-120 s,
    // 121-300 s, over 300 s.
    static constexpr std::size_t BusyPeriodClasses = 7;

    TRfpStatisticHead Head;
    std::uint32_t DroppedCalls = 0;
    std::array<std::uint32_t, BusyPeriodClasses> BusyPeriods {};
    // To this RFP.
    std::uint32_t HandoversCompleted = 0;
    std::uint32_t HandoversCancelled = 0;
    std::vector<TRfpHandoverEntry> Handovers;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TExtendRFPStatisticCfm &) const = default;
};

// The two time texts sit in fixed 20-byte fields whatever their length; the
// PPID follows at offset 40.
struct TPPStatisticCfm
{
    static constexpr std::uint8_t SubEventCode = 0x23;
    static constexpr const char *ErrorText = "Exception in PPStatisticCfm";

    TStatisticTime ResetTime;
    TStatisticTime CurrentTime;
    std::uint16_t Ppid = 0;
    // Empty for a PPID without a user.
    TStatisticText LocalNumber;
    TStatisticText Name;
    std::uint32_t IncomingCalls = 0;
    std::uint32_t OutgoingCalls = 0;
    std::uint32_t HandoversCompleted = 0;
    std::uint32_t HandoversCancelled = 0;
    std::uint32_t DroppedIncoming = 0;
    std::uint32_t DroppedOutgoing = 0;

    // In percent; 0 where nothing was cancelled or dropped, or nothing was
    // counted to divide by.
    double CancelledHandoverRate() const;
    double DroppedCallRate() const;
    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TPPStatisticCfm &) const = default;
};

struct TSystemStatisticCfm
{
    static constexpr std::uint8_t SubEventCode = 0x25;
    static constexpr const char *ErrorText = "Exception in SystemStatisticCfm";
    static constexpr std::size_t DataLength = 152;

    enum Counter : std::size_t {
        VoiceIncomingNow,
        VoiceIncomingMax,
        VoiceIncomingTotal,
        VoiceIncomingAbnormal,
        VoiceOutgoingNow,
        VoiceOutgoingMax,
        VoiceOutgoingTotal,
        VoiceOutgoingAbnormal,
        ServiceIncomingNow,
        ServiceIncomingMax,
        ServiceIncomingTotal,
        ServiceOutgoingNow,
        ServiceOutgoingMax,
        ServiceOutgoingTotal,
        LongBroadcastNow,
        LongBroadcastMax,
        LongBroadcastTotal,
        SubscriptionNow,
        SubscriptionMax,
        SubscriptionTotal,
        SubscriptionTerminateNow,
        SubscriptionTerminateMax,
        SubscriptionTerminateTotal,
        LocationRegistrationNow,
        LocationRegistrationMax,
        LocationRegistrationTotal,
        HandoversCompleted,
        HandoversCancelled,
        CounterCount
    };

    TStatisticTime ResetTime;
    TStatisticTime CurrentTime;
    std::array<std::uint32_t, CounterCount> Counters {};

    std::uint32_t counter(Counter which) const { return Counters[which]; }
    // In percent; 0 where nothing was dropped or cancelled, or nothing was
    // counted to divide by.
    double DroppedCallRate() const;
    double CancelledHandoverRate() const;
    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TSystemStatisticCfm &) const = default;
};

// One segment of the answer: every segment starts with the server's current
// time and the last-segment flag, exactly 1 on the last one.
struct TAbnormalReleaseCfm
{
    static constexpr std::uint8_t SubEventCode = 0x27;
    static constexpr const char *ErrorText = "Exception in AbnormalReleaseCfm";

    struct Entry
    {
        TStatisticTime Time;
        TStatisticText LocalNumber;
        TStatisticText Name;
        std::uint16_t Ppid = 0;
        std::uint16_t Rfp = 0;
        // The low byte of the entry's last 16-bit field.
        std::uint8_t Reason = 0;
        bool operator==(const Entry &) const = default;
    };

    TStatisticTime CurrentTime;
    bool LastSegment = false;
    std::vector<Entry> Entries;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TAbnormalReleaseCfm &) const = default;
};

// Segmented as the abnormal releases.
struct TActiveCallsStatisticCfm
{
    static constexpr std::uint8_t SubEventCode = 0x29;
    static constexpr const char *ErrorText = "Exception in ActiveCallsStatisticCfm";
    // Directions and interfaces of a call.
    static constexpr char Incoming = 'I';
    static constexpr char Outgoing = 'O';
    static constexpr char Analogue = 'A';
    static constexpr char DectToDect = 'D';
    static constexpr char Sip = 'S';

    struct Entry
    {
        TStatisticTime Established;
        // In seconds.
        std::uint16_t Duration = 0;
        // The one character of the text; 0 for an empty text.
        char Direction = 0;
        char Interface = 0;
        TStatisticText LocalNumber;
        TStatisticText Name;
        bool operator==(const Entry &) const = default;
    };

    TStatisticTime CurrentTime;
    bool LastSegment = false;
    std::vector<Entry> Entries;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TActiveCallsStatisticCfm &) const = default;
};

struct TResetStatisticsCfm
{
    static constexpr std::uint8_t SubEventCode = 0x2B;
    static constexpr const char *ErrorText = "Exception in ResetStatisticsCfm";

    TStatisticTime ResetTime;

    void Decode(TNduReader &reader) { ResetTime = reader.boundedText(); }
    QString Describe() const;
    bool operator==(const TResetStatisticsCfm &) const = default;
};

// Media resources; more than MaxResources fails the confirm.
struct TMRStatisticCfm
{
    static constexpr std::uint8_t SubEventCode = 0x33;
    static constexpr const char *ErrorText = "Exception in MRStatisticCfm";
    static constexpr std::size_t MaxResources = 32;

    struct Entry
    {
        static constexpr std::size_t Length = 10;

        std::uint8_t Shelf = 0;
        std::uint8_t Slot = 0;
        std::uint16_t ActiveCalls = 0;
        std::uint16_t MaxActiveCalls = 0;
        std::uint32_t TotalCalls = 0;
        bool operator==(const Entry &) const = default;
    };

    std::vector<Entry> Resources;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TMRStatisticCfm &) const = default;
};

using TStatisticMessages
    = TMessageList<TRFPStatisticCfm, TPPStatisticCfm, TSystemStatisticCfm, TAbnormalReleaseCfm,
                   TActiveCallsStatisticCfm, TResetStatisticsCfm, TExtendRFPStatisticCfm, TMRStatisticCfm>;
