#pragma once

#include <array>
#include <cstdint>
#include <span>

// Handovers between one RFP and another, as a statistic record lists them.
struct THandoverEntry
{
    std::uint16_t RfpNumber = 0;
    std::uint32_t Completed = 0;
    std::uint32_t Cancelled = 0;

    bool operator==(const THandoverEntry &) const = default;
};

// The handover entries a statistic record keeps: at most Capacity, stored
// inline. Entries beyond the capacity are dropped, so a long list from the
// server never overruns the record.
class THandoverList
{
public:
    static constexpr std::size_t Capacity = 10;

    std::size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    // Throws std::out_of_range for an index at or beyond size().
    const THandoverEntry &at(std::size_t index) const;
    std::span<const THandoverEntry> entries() const { return {m_entries.data(), m_count}; }

    // False, and nothing kept, when the list is full.
    bool append(const THandoverEntry &entry);
    // Keeps the first Capacity entries; returns how many were dropped.
    std::size_t assign(std::span<const THandoverEntry> entries);
    void clear() { *this = THandoverList(); }

    bool operator==(const THandoverList &other) const;

private:
    std::array<THandoverEntry, Capacity> m_entries {};
    std::uint8_t m_count = 0;
};
