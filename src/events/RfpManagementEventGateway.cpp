/*
 * Builds the request NDUs of the RFP management family. Each method puts its data bytes into a
 * buffer and passes them to NewNduWithData, together with the family's event code and the
 * request's sub-event code. The single-RFP requests share two helpers that put the RFP number
 * first. The software update request instead starts with a generation byte and an all-RFPs flag.
 */
#include "RfpManagementEventGateway.h"

#include "events/ByteBufferHandling.h"
#include "foundation/Translation.h"

namespace {

// The RFP number as two bytes, low byte first: RFP 300 (0x012C) gives 2C 01.
TBuf RfpData(std::uint16_t rfp)
{
    TBuf data;
    ByteBufferHandling::AddWord(data, rfp, ByteBufferHandling::LsbFirst);
    return data;
}

// The RFP number followed by one value byte, three bytes in all; used by the band and timeslot
// writes.
TBuf RfpValueData(std::uint16_t rfp, std::uint8_t value)
{
    TBuf data = RfpData(rfp);
    ByteBufferHandling::AddByte(data, value);
    return data;
}

} // namespace

TEventNduPtr TRfpManagementEventGateway::RFPFreqBandWriteReq(std::uint16_t rfp, std::uint8_t band) const
{
    return NewNduWithData(EventCode, RFPFreqBandWriteReqCode, 0, RfpValueData(rfp, band));
}

TEventNduPtr TRfpManagementEventGateway::RFPFreqBandReadReq(std::uint16_t rfp) const
{
    return NewNduWithData(EventCode, RFPFreqBandReadReqCode, 0, RfpData(rfp));
}

TEventNduPtr TRfpManagementEventGateway::RFPResetReq(std::uint16_t rfp) const
{
    return NewNduWithData(EventCode, RFPResetReqCode, 0, RfpData(rfp));
}

TEventNduPtr TRfpManagementEventGateway::RFPTimeslotWriteReq(std::uint16_t rfp, std::uint8_t timeslot) const
{
    return NewNduWithData(EventCode, RFPTimeslotWriteReqCode, 0, RfpValueData(rfp, timeslot));
}

TEventNduPtr TRfpManagementEventGateway::RFPTimeslotReadReq(std::uint16_t rfp) const
{
    return NewNduWithData(EventCode, RFPTimeslotReadReqCode, 0, RfpData(rfp));
}

TEventNduPtr TRfpManagementEventGateway::UpdateRfpSwReq(const TRfpUpdate &update) const
{
    TBuf data;
    ByteBufferHandling::AddByte(data, update.Generation);
    ByteBufferHandling::AddByte(data, update.AllRfps ? 1 : 0);
    // Only a named list sends RFP numbers. An empty list is not refused here and goes out as the
    // two leading bytes alone. Example: generation 5 with the single RFP 300 gives 05 00 2C 01.
    if (!update.AllRfps) {
        if (update.Rfps.size() > TRfpUpdate::MaxRfps)
            throw ERequestError(Tr("An update names %1 RFPs; at most %2 are possible.")
                                    .arg(update.Rfps.size())
                                    .arg(TRfpUpdate::MaxRfps)
                                    .toStdString());
        for (const std::uint16_t rfp : update.Rfps)
            ByteBufferHandling::AddWord(data, rfp, ByteBufferHandling::LsbFirst);
    }
    return NewNduWithData(EventCode, UpdateRfpSwReqCode, 0, data);
}

TEventNduPtr TRfpManagementEventGateway::EmbeddedRfpSwDesReq(std::uint8_t generation) const
{
    const TBuf data {generation};
    return NewNduWithData(EventCode, EmbeddedRfpSwDesReqCode, 0, data);
}
