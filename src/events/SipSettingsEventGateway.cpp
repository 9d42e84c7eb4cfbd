#include "SipSettingsEventGateway.h"

#include "events/ByteBufferHandling.h"
#include "foundation/Translation.h"

#include <algorithm>

namespace {

constexpr std::size_t Terminators = 2;
constexpr std::size_t StatusSize = 1;

// The value text after the key text starting at from, when the key is the
// password key.
std::vector<TByteRange> PasswordValueAfterKey(std::span<const std::uint8_t> data, std::size_t from)
{
    if (from > data.size())
        return {};
    const auto keyBegin = data.begin() + std::ptrdiff_t(from);
    const auto keyEnd = std::find(keyBegin, data.end(), std::uint8_t(0));
    const std::string key(keyBegin, keyEnd);
    if (keyEnd == data.end() || key != SharedEventDataGateway::SipKeyToStr(SipAuthPassword))
        return {};
    return MessageSecrets::TextFieldRanges(data, std::size_t(keyEnd - data.begin()) + 1, 0, 1);
}

} // namespace

std::vector<TByteRange> TSipSettingsEventGateway::PasswordValueRanges(std::span<const std::uint8_t> data)
{
    return PasswordValueAfterKey(data, 0);
}

std::vector<TByteRange> TSipSettingsEventGateway::ReadPasswordValueRanges(std::span<const std::uint8_t> data)
{
    // A value follows only a status of 0; whatever follows otherwise is
    // masked as well, since it may still be the password.
    return PasswordValueAfterKey(data, StatusSize);
}

std::size_t TSipSettingsEventGateway::MaxValueLength(TSipKey key)
{
    return MaxWriteData - Terminators - SharedEventDataGateway::SipKeyToStr(key).size();
}

TEventNduPtr TSipSettingsEventGateway::SipReadServerSettingReq(TSipKey key) const
{
    TBuf data;
    ByteBufferHandling::AddString(data, SharedEventDataGateway::SipKeyToStr(key), true);
    return NewNduWithData(EventCode, SipReadServerSettingReqCode, 0, data);
}

TEventNduPtr TSipSettingsEventGateway::SipWriteServerSettingReq(TSipKey key, const std::string &value) const
{
    const std::string keyText = SharedEventDataGateway::SipKeyToStr(key);
    const std::size_t maxLength = MaxValueLength(key);
    if (value.size() > maxLength) {
        // The value is not repeated: it may be a password.
        throw ERequestError(Tr("The value of \"%1\" is %2 characters long; at most %3 are possible.")
                                .arg(QString::fromLatin1(keyText))
                                .arg(value.size())
                                .arg(maxLength)
                                .toStdString());
    }
    TBuf data;
    ByteBufferHandling::AddString(data, keyText, true);
    ByteBufferHandling::AddString(data, value, true);
    return NewNduWithData(EventCode, SipWriteServerSettingReqCode, 0, data);
}
