/*
 * Turns status, band and time-slot codes into text through small fixed tables. The Name functions
 * return the untranslated marker strings, and the Text functions translate them. Codes past the
 * end of a table fall back to a generic error text. The member text functions choose between the
 * value and the reason its read failed.
 */
#include "data/RfpInfoDetails.h"

#include "foundation/Translation.h"

#include <array>

const char *TRfpInfoDetails::StatusName(std::uint8_t status)
{
    // Index 0 is StatusValid and names no error; codes 1 to 4 have their own texts, and any higher
    // code gives the plain "Error".
    static constexpr std::array<const char *, 5> Names {
        "",
        TrNoop("Error: RFP is not present"),
        TrNoop("Error: Operation not allowed"),
        TrNoop("Error: RFP number is not inside the allowed range"),
        TrNoop("Error: Busy"),
    };
    return status < Names.size() ? Names[status] : TrNoop("Error");
}

const char *TRfpInfoDetails::FreqBandName(std::uint8_t band)
{
    static constexpr std::array<const char *, 5> Names {
        TrNoop("Europe"), TrNoop("China"), TrNoop("South America"), TrNoop("Taiwan"), TrNoop("USA")};
    // Band codes 0 to 4 are named, and 5 and above fall back to the unknown-region text.
    return band < Names.size() ? Names[band] : TrNoop("Error: Unknown region");
}

const char *TRfpInfoDetails::TimeSlotName(std::uint8_t slot)
{
    static constexpr std::array<const char *, 3> Names {TrNoop("Even"), TrNoop("Odd"), TrNoop("Follow RFP")};
    return slot < Names.size() ? Names[slot] : TrNoop("Error: Unknown slot");
}

QString TRfpInfoDetails::StatusText(std::uint8_t status)
{
    // A valid status gives an empty string rather than a translation of the empty name.
    return status == StatusValid ? QString() : Tr(StatusName(status));
}

QString TRfpInfoDetails::FreqBandText(std::uint8_t band)
{
    return Tr(FreqBandName(band));
}

QString TRfpInfoDetails::TimeSlotText(std::uint8_t slot)
{
    return Tr(TimeSlotName(slot));
}

QString TRfpInfoDetails::regionText() const
{
    // The band code is shown only when its read succeeded; otherwise the status explains why not.
    return FreqBandStatus == StatusValid ? FreqBandText(FreqBand) : StatusText(FreqBandStatus);
}

QString TRfpInfoDetails::timeSlotText() const
{
    return TimeSlotStatus == StatusValid ? TimeSlotText(TimeSlot) : StatusText(TimeSlotStatus);
}

QString TRfpInfoDetails::cableDelayText() const
{
    // The number replaces "%d" after translation; for example, 12 gives "12 ticks".
    return Tr("%d ticks").replace(QLatin1String("%d"), QString::number(CableDelay));
}
