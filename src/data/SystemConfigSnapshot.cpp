/*
 * Files hardware, software and supply confirms into the snapshot's per-shelf arrays by their
 * 1-based shelf number, and measures how long the read took.
 */
#include "data/SystemConfigSnapshot.h"

namespace {

template<class Record, std::size_t N> bool StoreByShelf(std::array<Record, N> &records, const Record &record)
{
    // Shelf numbers start at 1, so with N of 8, shelf 8 lands at index 7 and shelf 0 or 9 is
    // refused.
    if (record.Shelf < 1 || record.Shelf > N)
        return false;
    // A later record for the same shelf replaces the earlier one.
    records[record.Shelf - 1] = record;
    return true;
}

} // namespace

bool TSystemConfigSnapshot::StoreHardware(const TReadHwConfigCfm &record)
{
    return StoreByShelf(ShelfHardware, record);
}

bool TSystemConfigSnapshot::StoreSoftware(const TSystemInformationReadCfm &record)
{
    return StoreByShelf(ShelfSoftware, record);
}

bool TSystemConfigSnapshot::StoreSupply(const TReadInviromentInfoCfm &record)
{
    return StoreByShelf(ShelfSupply, record);
}

qint64 TSystemConfigSnapshot::ElapsedSeconds() const
{
    if (!StartTime.isValid() || !EndTime.isValid())
        return 0;
    // Whole days count too: a long user read must not show as minutes.
    const qint64 seconds = StartTime.secsTo(EndTime);
    return seconds < 0 ? 0 : seconds;
}
