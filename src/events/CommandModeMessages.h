#pragma once

#include "events/BoundedString.h"
#include "events/MessageList.h"
#include "events/NduReader.h"

#include <algorithm>
#include <cstdint>

// Messages of the Command mode family (event code 0x31) that the tool decodes.

// Text from the server's command interpreter: the data up to the first 0 byte
// (or all of it), cut to 2048 characters.
struct TTxtString
{
    static constexpr std::uint8_t SubEventCode = 0x20;
    static constexpr const char *ErrorText = "Exception in TxtString!";

    TBoundedString<2048> Text;

    void Decode(TNduReader &reader)
    {
        const auto data = reader.rest();
        const auto end = std::find(data.begin(), data.end(), std::uint8_t(0));
        Text.assign({reinterpret_cast<const char *>(data.data()), std::size_t(end - data.begin())});
    }
    bool operator==(const TTxtString &) const = default;
};

using TCommandModeMessages = TMessageList<TTxtString>;
