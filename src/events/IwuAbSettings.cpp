/*
 * Reads and writes the 16-bit little-endian fields of the raw AB settings bytes. The three signed
 * fields are sign-extended on read, and every write is range-checked.
 */
#include "IwuAbSettings.h"

#include "events/RequestError.h"
#include "foundation/Translation.h"

#include <cstdint>
#include <limits>

int TIwuAbSettings::Value(TAbField field) const
{
    const std::size_t offset = OffsetOf(field);
    const auto raw = std::uint16_t(Bytes[offset] | Bytes[offset + 1] << 8);
    // GainTx sits at 3 + 2 × 15 = 33. Bytes 0xFA, 0xFF give 0xFFFA, which reads as -6.
    return IsSigned(field) ? int(std::int16_t(raw)) : int(raw);
}

void TIwuAbSettings::SetValue(TAbField field, int value)
{
    // The range follows the field's signedness, so -1 is refused for an unsigned field but
    // accepted for GainTx.
    const bool fits = IsSigned(field) ? value >= std::numeric_limits<std::int16_t>::min()
            && value <= std::numeric_limits<std::int16_t>::max()
                                      : value >= 0 && value <= std::numeric_limits<std::uint16_t>::max();
    if (!fits)
        throw ERequestError(Tr("The value %1 does not fit the analogue setting.").arg(value).toStdString());
    const auto raw = std::uint16_t(value);
    const std::size_t offset = OffsetOf(field);
    Bytes[offset] = std::uint8_t(raw & 0xFF);
    Bytes[offset + 1] = std::uint8_t(raw >> 8);
}
