#pragma once

#include "events/EventFamily.h"
#include "events/RfpManagementMessages.h"

#include <cstdint>
#include <vector>

// The RFP management family, event code 0x30: frequency band and time slot
// of single RFPs, RFP resets and the software update of RFPs from the
// software the server holds. RFPs are named by their 16-bit RFP number.
class TRfpManagementEventGateway : public TEventFamily<0x30, TRfpManagementMessages>
{
public:
    enum SubEvent : std::uint8_t {
        RFPFreqBandWriteReqCode = 0x30,
        RFPFreqBandReadReqCode = 0x32,
        RFPResetReqCode = 0x34,
        RFPTimeslotWriteReqCode = 0x36,
        RFPTimeslotReadReqCode = 0x38,
        UpdateRfpSwReqCode = 0x44,
        EmbeddedRfpSwDesReqCode = 0x46,
    };

    // Which RFPs a software update is for.
    struct TRfpUpdate
    {
        static constexpr std::size_t MaxRfps = RfpNumbering::RfpCount;

        std::uint8_t Generation = RfpGeneration5;
        // Every RFP of the generation; Rfps is not sent then.
        bool AllRfps = true;
        std::vector<std::uint16_t> Rfps;
    };

    TEventNduPtr RFPFreqBandWriteReq(std::uint16_t rfp, std::uint8_t band) const;
    TEventNduPtr RFPFreqBandReadReq(std::uint16_t rfp) const;
    TEventNduPtr RFPResetReq(std::uint16_t rfp) const;
    TEventNduPtr RFPTimeslotWriteReq(std::uint16_t rfp, std::uint8_t timeslot) const;
    TEventNduPtr RFPTimeslotReadReq(std::uint16_t rfp) const;
    // Throws ERequestError for a list of more than MaxRfps RFPs.
    TEventNduPtr UpdateRfpSwReq(const TRfpUpdate &update) const;
    TEventNduPtr EmbeddedRfpSwDesReq(std::uint8_t generation) const;
};
