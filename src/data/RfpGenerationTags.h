#pragma once

#include "data/RfpInfo.h"
#include "events/RfpNumbering.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// Which RFP software generation each RFP number takes, judged from the part
// number and PCS the server lists for it; 0 for an RFP that cannot be
// updated (or is not listed).
class TRfpGenerationTags
{
public:
    static constexpr std::uint8_t NotUpdatable = 0;
    // Generation 4 hardware takes the update only from this PCS on.
    static constexpr long long FirstUpdatableRfp4Pcs = 10;
    static constexpr long long Rfp4PartNumber = 31840517;
    static constexpr long long Rfp5PartNumber = 31990824;

    static std::uint8_t TagOf(std::string_view partNumber, std::string_view pcs);
    static std::uint8_t TagOf(const TRfpInfoDetails &details)
    {
        return TagOf(details.PartNumber, details.Pcs);
    }
    // The digits of the text read as a decimal number (0 without any), kept
    // from overflowing.
    static long long PcsNumber(std::string_view pcs);

    void Clear() { m_tags.fill(NotUpdatable); }
    // Tags every RFP of the list; numbers above the last RFP are skipped.
    void Set(const TRfpInfo &rfps);
    void Set(const TRfpInfoDetails &details);
    std::uint8_t Tag(std::uint16_t rfpNumber) const;
    // The RFP numbers tagged with the generation, ascending.
    std::vector<std::uint16_t> RfpsOf(std::uint8_t generation) const;

private:
    std::array<std::uint8_t, RfpNumbering::RfpCount> m_tags {};
};
