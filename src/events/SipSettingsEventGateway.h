#pragma once

#include "events/EventFamily.h"
#include "events/SipSettingsMessages.h"

#include <span>
#include <string>
#include <vector>

// The SIP settings family, event code 0x37: one text value per key, read and
// written one key at a time; the key travels as its key text.
class TSipSettingsEventGateway : public TEventFamily<0x37, TSipSettingsMessages>
{
public:
    enum SubEvent : std::uint8_t {
        SipWriteServerSettingReqCode = 0x20,
        SipReadServerSettingReqCode = 0x22,
    };

    // Key text, value text and their two 0 bytes together.
    static constexpr std::size_t MaxWriteData = 201;

    // The value of the password key, written or read back.
    static std::vector<TByteRange> PasswordValueRanges(std::span<const std::uint8_t> data);
    static std::vector<TByteRange> ReadPasswordValueRanges(std::span<const std::uint8_t> data);

    static constexpr TSecretField SecretFields[] = {
        {SipWriteServerSettingReqCode, &PasswordValueRanges},
        {TSipReadServerSettingCfm::SubEventCode, &ReadPasswordValueRanges},
    };

    // The longest value the write request carries for the key.
    static std::size_t MaxValueLength(TSipKey key);

    // Throws EConvertError for a key above SipCallWaiting.
    TEventNduPtr SipReadServerSettingReq(TSipKey key) const;
    // Throws ERequestError when the value is longer than MaxValueLength:
    // a cut value would be stored without anyone noticing.
    TEventNduPtr SipWriteServerSettingReq(TSipKey key, const std::string &value) const;
};
