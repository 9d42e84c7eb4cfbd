#include "data/RfpInfoDetails.h"

#include "foundation/Translation.h"

#include <array>

QString TRfpInfoDetails::StatusText(std::uint8_t status)
{
    static constexpr std::array<const char *, 5> Texts {
        "",
        "Error: RFP is not present",
        "Error: Operation not allowed",
        "Error: RFP number is not inside the allowed range",
        "Error: Busy",
    };
    if (status == StatusValid)
        return {};
    return Tr(status < Texts.size() ? Texts[status] : "Error");
}

QString TRfpInfoDetails::FreqBandText(std::uint8_t band)
{
    static constexpr std::array<const char *, 5> Texts {"Europe", "China", "South America", "Taiwan", "USA"};
    return Tr(band < Texts.size() ? Texts[band] : "Error: Unknown region");
}

QString TRfpInfoDetails::TimeSlotText(std::uint8_t slot)
{
    static constexpr std::array<const char *, 3> Texts {"Even", "Odd", "Follow RFP"};
    return Tr(slot < Texts.size() ? Texts[slot] : "Error: Unknown slot");
}

QString TRfpInfoDetails::regionText() const
{
    return FreqBandStatus == StatusValid ? FreqBandText(FreqBand) : StatusText(FreqBandStatus);
}

QString TRfpInfoDetails::timeSlotText() const
{
    return TimeSlotStatus == StatusValid ? TimeSlotText(TimeSlot) : StatusText(TimeSlotStatus);
}

QString TRfpInfoDetails::cableDelayText() const
{
    return Tr("%d ticks").replace(QLatin1String("%d"), QString::number(CableDelay));
}
