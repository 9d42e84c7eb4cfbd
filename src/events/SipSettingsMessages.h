#pragma once

#include "events/BoundedString.h"
#include "events/MessageList.h"
#include "events/NduReader.h"
#include "events/SharedEventDataGateway.h"

#include <cstdint>

// Messages of the SIP settings family (event code 0x37) that the tool decodes.
// A status is 0 for success; any other value means the server does not know
// the key.

struct TSipWriteServerSettingCfm
{
    static constexpr std::uint8_t SubEventCode = 0x21;
    static constexpr const char *ErrorText = "Exception in SipWriteServerSettingCfm!";

    std::uint8_t Status = 0;

    void Decode(TNduReader &reader) { Status = reader.byte(); }
    bool operator==(const TSipWriteServerSettingCfm &) const = default;
};

// Names its key, so confirms arriving in any order reach the right key. A
// key text that is not one of the known keys is an error record.
struct TSipReadServerSettingCfm
{
    static constexpr std::uint8_t SubEventCode = 0x23;
    static constexpr const char *ErrorText = "Exception in SipReadServerSettingCfm!";
    static constexpr std::size_t ValueCapacity = 200;

    std::uint8_t Status = 0;
    TSipKey Key = SipAuthPassword;
    // Empty unless the status is 0.
    TBoundedString<ValueCapacity> Value;

    void Decode(TNduReader &reader)
    {
        Status = reader.byte();
        Key = SharedEventDataGateway::StrToSipKey(reader.boundedText());
        if (Status == 0)
            Value = reader.boundedText();
    }
    bool operator==(const TSipReadServerSettingCfm &) const = default;
};

using TSipSettingsMessages = TMessageList<TSipWriteServerSettingCfm, TSipReadServerSettingCfm>;
