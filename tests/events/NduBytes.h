#pragma once

#include "link/EventNdu.h"

#include <algorithm>
#include <cstdint>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A received record holding exactly these NDU bytes (event code onward).
inline TEventNdu NduFrom(const Bytes &bytes)
{
    TEventNdu ndu;
    std::copy(bytes.begin(), bytes.end(), ndu.Bytes.begin());
    return ndu;
}

// The NDU bytes a record puts on the link.
inline Bytes NduBytes(const TEventNdu &ndu)
{
    return Bytes(ndu.Bytes.begin(), ndu.Bytes.begin() + TEventNdu::HeaderSize + ndu.DataLength());
}
