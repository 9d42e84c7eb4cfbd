#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>

// The core's one way to pass bytes for reading: a view that knows its own
// length. Whoever owns the bytes keeps them alive for the call.
using TByteView = std::span<const std::uint8_t>;

inline TByteView AsByteView(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}
