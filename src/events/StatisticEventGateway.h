#pragma once

#include "events/EventFamily.h"
#include "events/StatisticMessages.h"

#include <cstdint>

// The statistic family, event code 0x28: system, RFP and handset (PP)
// counters, the abnormally released and the active calls, media resource
// usage, and the reset of the statistics. The two call lists come in
// segments until one is marked last.
class TStatisticEventGateway : public TEventFamily<0x28, TStatisticMessages>
{
public:
    enum SubEvent : std::uint8_t {
        RFPStatisticReqCode = 0x20,
        PPStatisticReqCode = 0x22,
        SystemStatisticReqCode = 0x24,
        AbnormalReleaseReqCode = 0x26,
        ActiveCallsStatisticReqCode = 0x28,
        ResetStatisticsReqCode = 0x2A,
        ExtendRFPStatisticReqCode = 0x30,
        MRStatisticReqCode = 0x32,
    };

    TEventNduPtr RFPStatisticReq(std::uint16_t rfp) const;
    TEventNduPtr ExtendRFPStatisticReq(std::uint16_t rfp) const;
    TEventNduPtr PPStatisticReq(std::uint16_t ppid) const;
    TEventNduPtr SystemStatisticReq() const;
    TEventNduPtr AbnormalReleaseReq() const;
    TEventNduPtr ActiveCallsStatisticReq() const;
    TEventNduPtr ResetStatisticsReq() const;
    TEventNduPtr MRStatisticReq() const;
};
