#pragma once

#include "events/IwuAbSettings.h"
#include "events/MessageList.h"
#include "events/NduReader.h"

#include <algorithm>

// Messages of the IWU card configuration family (event code 0x35) that the tool decodes.

// Answers both the AB settings read and write. A confirm shorter than the
// record is an error record: its missing bytes would otherwise be kept as
// settings and written back to the card.
struct TIwuAbSettingCfm
{
    static constexpr std::uint8_t SubEventCode = 0x22;
    static constexpr const char *ErrorText = "Exception in IwuAbSettingCfm";

    TIwuAbSettings Settings;

    void Decode(TNduReader &reader)
    {
        const auto record = reader.bytes(TIwuAbSettings::Size);
        std::copy(record.begin(), record.end(), Settings.Bytes.begin());
    }
    bool operator==(const TIwuAbSettingCfm &) const = default;
};

using TIwuCardConfigurationMessages = TMessageList<TIwuAbSettingCfm>;
