/*
 * Derives a software-generation tag per RFP number from the listed part number and PCS, and keeps
 * the tags in an array indexed by RFP number. TagOf gives 4 for the generation-4 part number with
 * a PCS of at least FirstUpdatableRfp4Pcs, 5 for the generation-5 part number, and NotUpdatable
 * otherwise. Set fills the array from a list or one RFP, and Tag and RfpsOf read it back.
 */
#include "data/RfpGenerationTags.h"

#include <cctype>
#include <limits>

namespace {

// The whole text (spaces around it aside) as a decimal number; -1 otherwise.
long long WholeNumber(std::string_view text)
{
    // Trims leading and trailing whitespace before the digit check.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    // At most 18 digits, so value * 10 + 9 cannot overflow long long. Any non-digit gives -1,
    // which matches no part number.
    if (text.empty() || text.size() > 18)
        return -1;
    long long value = 0;
    for (const char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

long long TRfpGenerationTags::PcsNumber(std::string_view pcs)
{
    // Once value reaches limit, further digits are dropped instead of overflowing. Other
    // characters are skipped, so "12a" reads as 12, which is at least 10 and passes the
    // generation-4 check.
    constexpr long long limit = std::numeric_limits<long long>::max() / 10 - 9;
    long long value = 0;
    for (const char c : pcs) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            continue;
        if (value < limit)
            value = value * 10 + (c - '0');
    }
    return value;
}

std::uint8_t TRfpGenerationTags::TagOf(std::string_view partNumber, std::string_view pcs)
{
    switch (WholeNumber(partNumber)) {
    case Rfp4PartNumber:
        return PcsNumber(pcs) >= FirstUpdatableRfp4Pcs ? 4 : NotUpdatable;
    case Rfp5PartNumber:
        return 5;
    default:
        return NotUpdatable;
    }
}

void TRfpGenerationTags::Set(const TRfpInfoDetails &details)
{
    // RFP numbers at or beyond the array size are dropped, leaving their tag unchanged.
    if (details.RfpNumber < m_tags.size())
        m_tags[details.RfpNumber] = TagOf(details);
}

void TRfpGenerationTags::Set(const TRfpInfo &rfps)
{
    for (std::size_t i = 0; i < rfps.Count(); ++i)
        Set(rfps.at(i));
}

std::uint8_t TRfpGenerationTags::Tag(std::uint16_t rfpNumber) const
{
    return rfpNumber < m_tags.size() ? m_tags[rfpNumber] : NotUpdatable;
}

std::vector<std::uint16_t> TRfpGenerationTags::RfpsOf(std::uint8_t generation) const
{
    std::vector<std::uint16_t> rfps;
    for (std::size_t rfp = 0; rfp < m_tags.size(); ++rfp)
        if (generation != NotUpdatable && m_tags[rfp] == generation)
            rfps.push_back(std::uint16_t(rfp));
    return rfps;
}
