/*
 * Builds the request NDUs of the statistic family. The RFP, extended RFP and handset (PP) requests
 * carry one 16-bit number as their data. The system, abnormal release, active calls, reset and
 * media resource requests carry no data, only the family's EventCode and their own sub-event code.
 */
#include "StatisticEventGateway.h"

#include "events/ByteBufferHandling.h"

namespace {

// Adds the number as a two-byte word, least significant byte first. For example, RFP 300 (0x012C)
// is sent as 0x2C, 0x01.
TBuf WordData(std::uint16_t value)
{
    TBuf data;
    ByteBufferHandling::AddWord(data, value, ByteBufferHandling::LsbFirst);
    return data;
}

} // namespace

TEventNduPtr TStatisticEventGateway::RFPStatisticReq(std::uint16_t rfp) const
{
    return NewNduWithData(EventCode, RFPStatisticReqCode, 0, WordData(rfp));
}

TEventNduPtr TStatisticEventGateway::ExtendRFPStatisticReq(std::uint16_t rfp) const
{
    return NewNduWithData(EventCode, ExtendRFPStatisticReqCode, 0, WordData(rfp));
}

TEventNduPtr TStatisticEventGateway::PPStatisticReq(std::uint16_t ppid) const
{
    return NewNduWithData(EventCode, PPStatisticReqCode, 0, WordData(ppid));
}

TEventNduPtr TStatisticEventGateway::SystemStatisticReq() const
{
    return NewNdu(EventCode, SystemStatisticReqCode, 0);
}

TEventNduPtr TStatisticEventGateway::AbnormalReleaseReq() const
{
    return NewNdu(EventCode, AbnormalReleaseReqCode, 0);
}

TEventNduPtr TStatisticEventGateway::ActiveCallsStatisticReq() const
{
    return NewNdu(EventCode, ActiveCallsStatisticReqCode, 0);
}

TEventNduPtr TStatisticEventGateway::ResetStatisticsReq() const
{
    return NewNdu(EventCode, ResetStatisticsReqCode, 0);
}

TEventNduPtr TStatisticEventGateway::MRStatisticReq() const
{
    return NewNdu(EventCode, MRStatisticReqCode, 0);
}
