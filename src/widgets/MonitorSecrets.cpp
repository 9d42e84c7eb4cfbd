/*
 * Supplies the monitors' maskers with a function that turns the event gateway's secret byte ranges
 * for an NDU into the masker's own range type.
 */
#include "MonitorSecrets.h"

#include "events/EventMessagesGateway.h"

namespace MonitorSecrets {

TNduSecretRanges EventSecretRanges()
{
    return [](std::span<const std::uint8_t> ndu) {
        std::vector<TNduByteRange> ranges;
        // Only offset and length are carried over from each range.
        for (const TByteRange &range : TEventMessagesGateway::SecretRanges(ndu))
            ranges.push_back({range.Offset, range.Length});
        return ranges;
    };
}

} // namespace MonitorSecrets
