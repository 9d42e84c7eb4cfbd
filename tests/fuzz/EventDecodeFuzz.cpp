// Feeds arbitrary NDUs (cut short, over-long, random length fields) to the
// event dispatcher and every decoder behind it. A decoder must never crash,
// throw or read past the data its NDU announces: the same NDU in two records
// whose bytes behind the data differ must decode to the same record.
// Exactly one family claims each event code the dispatcher decodes; the
// input's first byte also picks a family whose code replaces the event
// code, so every family's decoders see as many inputs as the rest.
#include "events/EventMessagesGateway.h"
#include "events/IpAddressConversion.h"
#include "events/SharedEventDataGateway.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <tuple>

namespace {

TEventNdu RecordFor(const std::uint8_t *data, std::size_t size, std::uint8_t fill)
{
    TEventNdu ndu;
    ndu.Bytes.fill(fill);
    std::copy(data, data + size, ndu.Bytes.begin());
    return ndu;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// The text conversions decoders use on server texts fail only with
// EConvertError.
template<class Function> void Convert(Function function)
{
    try {
        function();
    } catch (const EConvertError &) {
    }
}

// Every family's DecodeNdu on its own: only the family of the code decodes
// it, and the dispatcher's record is that family's.
void CheckFamilies(const TEventMessagesGateway &gateway, const TEventNdu &ndu,
                   const TDecodedEvent &dispatched)
{
    int claimed = 0;
    std::apply(
        [&](const auto &...family) {
            (
                [&] {
                    const auto record = family.DecodeNdu(ndu);
                    Check(bool(record) == family.IsFamilyEvent(ndu.Event()));
                    if (record) {
                        ++claimed;
                        Check(record->Error == dispatched.Error && record->ErrorText == dispatched.ErrorText);
                    }
                }(),
                ...);
        },
        TEventMessagesGateway::Families {});
    Check(claimed == (gateway.IsFamilyEvent(ndu.Event()) ? 1 : 0));
}

template<class... Family> constexpr auto FamilyCodes(std::tuple<Family...> *)
{
    return std::array<std::uint8_t, sizeof...(Family)> {Family::EventCode...};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    size = std::min(size, TEventNdu::MaxNduBytes);
    const TEventMessagesGateway gateway;
    // The bytes the NDU announces but the input lacks (a short header reads
    // as zeros) are the same in both records; only what lies behind the
    // announced data differs.
    TEventNdu zeros = RecordFor(data, size, 0x00);
    TEventNdu pattern = RecordFor(data, size, 0xA5);
    const std::size_t announced = TEventNdu::HeaderSize + zeros.DataLength();
    std::fill(pattern.Bytes.begin() + std::ptrdiff_t(size),
              pattern.Bytes.begin() + std::ptrdiff_t(std::clamp(announced, size, TEventNdu::MaxNduBytes)),
              0x00);

    const auto first = gateway.DecodeNdu(zeros);
    const auto second = gateway.DecodeNdu(pattern);
    Check(first && second);
    Check(*first == *second);
    Check(first->Event == zeros.Event() && first->SubEvent == zeros.SubEvent());
    Check(first->Error == !first->ErrorText.isEmpty());
    Check(first->ErrorText.size() <= TDecodedEvent::MaxErrorText);
    CheckFamilies(gateway, zeros, *first);

    static constexpr auto Codes = FamilyCodes(static_cast<TEventMessagesGateway::Families *>(nullptr));
    if (size > 0) {
        TEventNdu routed = zeros;
        routed.Bytes[0] = Codes[data[0] % Codes.size()];
        const auto record = gateway.DecodeNdu(routed);
        Check(record && record->Event == routed.Event());
        Check(record->ErrorText.size() <= TDecodedEvent::MaxErrorText);
        CheckFamilies(gateway, routed, *record);
    }

    // A secret lies in the announced data, never past the NDU. The length
    // field of a message that carries one is secret too (it would tell the
    // secret's length); it is named from the codes alone, so a monitor masks
    // it even before its bytes arrive.
    constexpr TByteRange LengthField {2, 2};
    for (const TByteRange &range : TEventMessagesGateway::SecretRanges({data, size})) {
        const bool lengthField = range.Offset == LengthField.Offset && range.Length == LengthField.Length;
        Check(lengthField || (range.Offset >= TEventNdu::HeaderSize && range.Offset + range.Length <= size));
    }

    const std::string text(reinterpret_cast<const char *>(data), size);
    Convert([&] { SharedEventDataGateway::StrToSipKey(text); });
    Convert([&] { SharedEventDataGateway::DateTimeStrToDateTime(text); });
    Convert([&] { IpAddressConversion::StrToIpAddress(text); });
    return 0;
}
