#pragma once

#include <array>
#include <cstdint>
#include <memory>

// One NDU as the link hands it to its users. Exactly one owner at a time:
// ownership travels with the NDU to whoever receives it.
struct TNduBuffer
{
    static constexpr std::size_t MaxLength = 2104;

    std::array<std::uint8_t, MaxLength> Data {};
    // Valid bytes in Data, 1 to MaxLength.
    std::uint16_t Length = 0;
};

using TNduBufferPtr = std::unique_ptr<TNduBuffer>;
