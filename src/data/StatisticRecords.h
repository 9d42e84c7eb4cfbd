#pragma once

#include "data/HandoverList.h"
#include "events/BoundedString.h"

#include <array>
#include <cstdint>

// The statistic records the tables keep, field by field as the server's
// statistic confirms carry them. The jobs copy a decoded confirm into these,
// so the tables do not depend on the decoders.

// A date and time as the server formats it ("2026-12-13 08:30:00").
using TStatisticTime = TBoundedString<19>;

// What the RFP statistic read returns for one RFP.
struct TRfpStatisticRecord
{
    TStatisticTime ResetTime;
    TStatisticTime CurrentTime;
    std::uint16_t RfpNumber = 0;
    // Not 0: the RFP's link is up.
    std::uint8_t LinkUp = 0;
    std::uint8_t ActiveCalls = 0;
    std::uint32_t TotalCalls = 0;
    std::uint32_t TimesBusy = 0;
    std::uint32_t SyncErrors = 0;
    std::uint32_t TimesReset = 0;
    std::uint32_t HandoversCompletedFrom = 0;
    std::uint32_t HandoversCancelledFrom = 0;
    // Handovers from this RFP to others.
    THandoverList Handovers;

    bool operator==(const TRfpStatisticRecord &) const = default;
};

// What the extended RFP statistic read returns for one RFP.
struct TExtendRfpStatisticRecord
{
    // Busy periods by duration: 0-3 s, 4-8 s, 9-15 s, 16-45 s, 46-120 s,
    // 121-300 s, more than 300 s.
    static constexpr std::size_t BusyPeriodCount = 7;

    TStatisticTime ResetTime;
    TStatisticTime CurrentTime;
    std::uint16_t RfpNumber = 0;
    std::uint8_t LinkUp = 0;
    std::uint8_t ActiveCalls = 0;
    std::uint32_t DroppedCalls = 0;
    std::array<std::uint32_t, BusyPeriodCount> BusyPeriods {};
    std::uint32_t HandoversCompletedTo = 0;
    std::uint32_t HandoversCancelledTo = 0;
    // Handovers from other RFPs to this one.
    THandoverList Handovers;

    bool operator==(const TExtendRfpStatisticRecord &) const = default;
};

// What the PP statistic read returns for one handset.
struct TPpStatisticRecord
{
    TStatisticTime ResetTime;
    TStatisticTime CurrentTime;
    std::uint16_t Ppid = 0;
    TBoundedString<24> LocalNumber;
    TBoundedString<24> Name;
    std::uint32_t IncomingCalls = 0;
    std::uint32_t OutgoingCalls = 0;
    std::uint32_t HandoversCompleted = 0;
    std::uint32_t HandoversCancelled = 0;
    // Abnormally released calls.
    std::uint32_t DroppedIncoming = 0;
    std::uint32_t DroppedOutgoing = 0;

    bool operator==(const TPpStatisticRecord &) const = default;
};
