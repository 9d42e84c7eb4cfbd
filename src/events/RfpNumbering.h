#pragma once

#include <cstddef>
#include <cstdint>

// RFP numbers run from 0 to MaxRfp; the shelf and slot of an RFP follow from
// its number. Messages carry the number in 16 bits, so a received number can
// lie above MaxRfp: tables indexed by RFP number check InRange first.
namespace RfpNumbering {

constexpr std::uint16_t MaxRfp = 511;
constexpr std::size_t RfpCount = MaxRfp + 1;

constexpr bool InRange(std::uint16_t rfp)
{
    return rfp <= MaxRfp;
}
constexpr int ShelfOf(std::uint16_t rfp)
{
    return rfp / 64 + 1;
}
constexpr int SlotOf(std::uint16_t rfp)
{
    return ((rfp >> 3) & 7) + 1;
}

} // namespace RfpNumbering
