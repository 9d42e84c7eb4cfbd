#pragma once

#include "data/RfpInfoDetails.h"
#include "foundation/HalvoException.h"

#include <cstdint>
#include <vector>

// A confirm named an RFP the list does not hold.
class ERfpNotListed : public EHalvoException
{
public:
    explicit ERfpNotListed(std::uint16_t rfpNumber);
};

// The configured RFPs in the order the server listed them. Each job owns
// its own list; the main window copies lists on its own thread.
class TRfpInfo
{
public:
    void Clear() { m_details.clear(); }
    void Add(const TRfpInfoDetails &details) { m_details.push_back(details); }
    std::size_t Count() const { return m_details.size(); }
    bool Contains(std::uint16_t rfpNumber) const;
    // The 0-based index of the RFP. Throws ERfpNotListed when it is not
    // listed, std::logic_error on an empty list (nothing was read yet).
    std::size_t IndexOf(std::uint16_t rfpNumber) const;
    // These throw std::out_of_range for an index at or beyond Count().
    void Get(std::size_t index, TRfpInfoDetails &details) const { details = at(index); }
    const TRfpInfoDetails &at(std::size_t index) const;
    void Set(std::size_t index, const TRfpInfoDetails &details);

    bool operator==(const TRfpInfo &) const = default;

private:
    std::vector<TRfpInfoDetails> m_details;
};
