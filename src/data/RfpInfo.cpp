/*
 * Keeps the configured RFPs in the order they were added. Lookups by RFP number scan the list
 * linearly, and access by index is bounds-checked and throws.
 */
#include "data/RfpInfo.h"

#include "foundation/Translation.h"

#include <algorithm>
#include <stdexcept>

// The translated message's "%d" is replaced with the number in decimal.
ERfpNotListed::ERfpNotListed(std::uint16_t rfpNumber)
    : EHalvoException(Tr("RFP number %d (dec) could not be located in application data list.")
                          .replace(QLatin1String("%d"), QString::number(rfpNumber))
                          .toStdString())
{
}

bool TRfpInfo::Contains(std::uint16_t rfpNumber) const
{
    return std::ranges::any_of(m_details,
                               [rfpNumber](const TRfpInfoDetails &d) { return d.RfpNumber == rfpNumber; });
}

std::size_t TRfpInfo::IndexOf(std::uint16_t rfpNumber) const
{
    // An empty list throws a different exception from an RFP that is simply missing.
    if (m_details.empty())
        throw std::logic_error("RFP list searched before it was filled");
    // The first entry with that number wins if a number appears more than once.
    const auto found = std::ranges::find(m_details, rfpNumber, &TRfpInfoDetails::RfpNumber);
    if (found == m_details.end())
        throw ERfpNotListed(rfpNumber);
    return std::size_t(found - m_details.begin());
}

const TRfpInfoDetails &TRfpInfo::at(std::size_t index) const
{
    if (index >= m_details.size())
        throw std::out_of_range("RFP list index out of range");
    return m_details[index];
}

void TRfpInfo::Set(std::size_t index, const TRfpInfoDetails &details)
{
    if (index >= m_details.size())
        throw std::out_of_range("RFP list index out of range");
    m_details[index] = details;
}
