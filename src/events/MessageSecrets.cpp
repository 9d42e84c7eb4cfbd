#include "MessageSecrets.h"

#include "link/EventNdu.h"

#include <algorithm>

namespace MessageSecrets {

std::vector<TByteRange> TextFieldRanges(std::span<const std::uint8_t> data, std::size_t from, unsigned first,
                                        unsigned count)
{
    std::vector<TByteRange> ranges;
    std::size_t position = from;
    for (unsigned index = 0; index < first + count && position < data.size(); ++index) {
        const auto begin = data.begin() + std::ptrdiff_t(position);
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
    if (ndu.size() < TEventNdu::HeaderSize)
        return {};
    const auto field = std::find_if(table.begin(), table.end(),
                                    [&](const TSecretField &entry) { return entry.SubEvent == ndu[1]; });
    if (field == table.end())
        return {};
    const std::size_t announced = ndu[2] | (ndu[3] << 8);
    const auto data
        = ndu.subspan(TEventNdu::HeaderSize, std::min(announced, ndu.size() - TEventNdu::HeaderSize));
    auto ranges = field->Ranges(data);
    for (auto &range : ranges)
        range.Offset += TEventNdu::HeaderSize;
    return ranges;
}

} // namespace MessageSecrets
