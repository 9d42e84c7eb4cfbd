/*
 * Bounds-checked access and filling for the fixed inline handover array; m_count marks how many
 * leading slots are in use.
 */
#include "data/HandoverList.h"

#include <algorithm>
#include <stdexcept>

const THandoverEntry &THandoverList::at(std::size_t index) const
{
    if (index >= m_count)
        throw std::out_of_range("handover entry index out of range");
    return m_entries[index];
}

bool THandoverList::append(const THandoverEntry &entry)
{
    if (m_count == Capacity)
        return false;
    m_entries[m_count++] = entry;
    return true;
}

std::size_t THandoverList::assign(std::span<const THandoverEntry> entries)
{
    clear();
    const std::size_t kept = std::min(entries.size(), Capacity);
    std::copy_n(entries.begin(), kept, m_entries.begin());
    m_count = std::uint8_t(kept);
    // Example: 13 entries keep the first 10 and return 3. m_count fits its 8-bit type because
    // Capacity is 10.
    return entries.size() - kept;
}

bool THandoverList::operator==(const THandoverList &other) const
{
    return std::ranges::equal(entries(), other.entries());
}
