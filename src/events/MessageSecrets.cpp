/*
 * Finds which bytes of a message hold secret texts: TextFieldRanges walks NUL-terminated texts,
 * and NduRanges picks a message's range function from a table by its sub-event byte and shifts the
 * data ranges it returns to offsets in the whole NDU.
 */
#include "MessageSecrets.h"

#include "link/EventNdu.h"

#include <algorithm>

namespace MessageSecrets {

namespace {
constexpr std::size_t LengthFieldOffset = 2;
constexpr std::size_t LengthFieldSize = 2;
} // namespace

std::vector<TByteRange> TextFieldRanges(std::span<const std::uint8_t> data, std::size_t from, unsigned first,
                                        unsigned count)
{
    std::vector<TByteRange> ranges;
    std::size_t position = from;
    for (unsigned index = 0; index < first + count && position < data.size(); ++index) {
        const auto begin = data.begin() + std::ptrdiff_t(position);
        // Example: "ab\0\0xyz\0" with from 0, first 1 and count 2 gives only {4, 3}, because text
        // 0 comes before first and text 1 is empty. A text with no terminator runs to the end of
        // the data.
        const auto end = std::find(begin, data.end(), std::uint8_t(0));
        const auto length = std::size_t(end - begin);
        if (index >= first && length > 0)
            ranges.push_back({position, length});
        position += length + 1;
    }
    return ranges;
}

std::vector<TByteRange> NduRanges(std::span<const TSecretField> table, std::span<const std::uint8_t> ndu)
{
    if (ndu.size() < LengthFieldOffset)
        return {};
    const auto field = std::find_if(table.begin(), table.end(),
                                    [&](const TSecretField &entry) { return entry.SubEvent == ndu[1]; });
    if (field == table.end())
        return {};
    // Known from the codes alone, before the length bytes themselves.
    std::vector<TByteRange> ranges {{LengthFieldOffset, LengthFieldSize}};
    if (ndu.size() < TEventNdu::HeaderSize)
        return ranges;
    // The length is read low byte first. The data are cut to it or to what arrived, whichever is
    // shorter.
    const std::size_t announced = ndu[2] | (ndu[3] << 8);
    const auto data
        = ndu.subspan(TEventNdu::HeaderSize, std::min(announced, ndu.size() - TEventNdu::HeaderSize));
    for (TByteRange range : field->Ranges(data)) {
        range.Offset += TEventNdu::HeaderSize;
        ranges.push_back(range);
    }
    return ranges;
}

} // namespace MessageSecrets
