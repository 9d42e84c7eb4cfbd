#pragma once

#include "link/LineSecretMasker.h"

#include <cstdint>
#include <span>
#include <vector>

// Which bytes of a message are secret (passwords), so monitors, traces and
// logs can mask them without knowing message layouts. The link's masker
// takes the same ranges.
using TByteRange = TNduByteRange;

// Gives the secret ranges of a message's data (offsets from the first data
// byte); the data may be cut short or malformed.
using TSecretRangesFn = std::vector<TByteRange> (*)(std::span<const std::uint8_t> data);

// One entry of a family's table of messages that carry secrets.
struct TSecretField
{
    std::uint8_t SubEvent = 0;
    TSecretRangesFn Ranges = nullptr;
};

namespace MessageSecrets {

// The characters of count NUL-terminated texts, starting with text number
// first of the run of texts that begins at data offset from.
std::vector<TByteRange> TextFieldRanges(std::span<const std::uint8_t> data, std::size_t from, unsigned first,
                                        unsigned count);

template<std::size_t From, unsigned First, unsigned Count>
std::vector<TByteRange> SecretTexts(std::span<const std::uint8_t> data)
{
    return TextFieldRanges(data, From, First, Count);
}

// Looks the message up in the secret table and moves the ranges from data
// offsets to offsets in the whole NDU (event code onward). The length field
// of such a message comes first: its value would tell the secrets' lengths.
std::vector<TByteRange> NduRanges(std::span<const TSecretField> table, std::span<const std::uint8_t> ndu);

} // namespace MessageSecrets
