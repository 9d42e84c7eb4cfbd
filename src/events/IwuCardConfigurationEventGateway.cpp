/*
 * Builds the IWU card configuration request NDUs under the family's event code. A read sends shelf
 * and card, and a write sends back the whole 61-byte settings record. A default request sends
 * shelf, card, 0xFF and DefaultReqTail.
 */
#include "IwuCardConfigurationEventGateway.h"

namespace {
// The fourth byte of the default request.
constexpr std::uint8_t DefaultReqTail = 0x00;
} // namespace

TEventNduPtr TIwuCardConfigurationEventGateway::IwuAbSettingReadReq(std::uint8_t shelf,
                                                                    std::uint8_t card) const
{
    const std::uint8_t data[] = {shelf, card};
    return NewNduWithData(EventCode, IwuAbSettingReadReqCode, 0, data);
}

TEventNduPtr TIwuCardConfigurationEventGateway::IwuAbSettingWriteReq(const TIwuAbSettings &settings) const
{
    // This is a copy, so the caller's record keeps the carried byte the server sent.
    auto data = settings.Bytes;
    data[TIwuAbSettings::CarriedByteOffset] = TIwuAbSettings::WrittenCarriedByte;
    return NewNduWithData(EventCode, IwuAbSettingWriteReqCode, 0, data);
}

TEventNduPtr TIwuCardConfigurationEventGateway::IwuAbSettingDefaultReq(std::uint8_t shelf,
                                                                       std::uint8_t card) const
{
    const std::uint8_t data[] = {shelf, card, TIwuAbSettings::WrittenCarriedByte, DefaultReqTail};
    return NewNduWithData(EventCode, IwuAbSettingDefaultReqCode, 0, data);
}
