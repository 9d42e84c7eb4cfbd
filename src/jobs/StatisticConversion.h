#pragma once

#include "data/StatisticRecords.h"
#include "events/StatisticMessages.h"

// The statistics confirms as the tables keep them. A record holds at most
// THandoverList::Capacity handover entries; the further ones are dropped.
namespace StatisticConversion {

TRfpStatisticRecord ToRecord(const TRFPStatisticCfm &confirm);
TExtendRfpStatisticRecord ToRecord(const TExtendRFPStatisticCfm &confirm);
TPpStatisticRecord ToRecord(const TPPStatisticCfm &confirm);

} // namespace StatisticConversion
