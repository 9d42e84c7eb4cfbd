/*
 * Dispatches received event NDUs over a fixed tuple of family objects, in tuple order.
 * NewReceivedNdu copies link bytes into a record. CutShortRecord lets a caller turn a truncated
 * NDU into an error record instead of decoding it. DecodeNdu asks each family in turn until one
 * answers. SecretRanges picks the family by the first byte alone from a default-constructed tuple,
 * so it needs no gateway instance.
 */
#include "EventMessagesGateway.h"

#include <algorithm>
#include <array>

namespace {

// Compares every pair of family event codes at compile time. The pointer parameter only deduces
// the family pack, so a null pointer of the tuple type is enough and no tuple is built.
template<class... Families> constexpr bool HasUniqueEventCodes(std::tuple<Families...> *)
{
    const std::array<int, sizeof...(Families)> codes {int(Families::EventCode)...};
    for (std::size_t i = 0; i < codes.size(); ++i)
        for (std::size_t j = i + 1; j < codes.size(); ++j)
            if (codes[i] == codes[j])
                return false;
    return true;
}
static_assert(HasUniqueEventCodes(static_cast<TEventMessagesGateway::Families *>(nullptr)),
              "two families share an event code");

} // namespace

bool TEventMessagesGateway::IsFamilyEvent(std::uint8_t event) const
{
    return std::apply([event](const auto &...family) { return (family.IsFamilyEvent(event) || ...); },
                      m_families);
}

TEventNduPtr TEventMessagesGateway::NewReceivedNdu(std::span<const std::uint8_t> ndu)
{
    auto record = std::make_unique<TEventNdu>();
    record->ProtocolVariant = ProtocolVariant;
    // copy_n with the smaller size keeps the copy inside Bytes: longer input is cut at
    // MaxNduBytes.
    std::copy_n(ndu.begin(), std::min(ndu.size(), TEventNdu::MaxNduBytes), record->Bytes.begin());
    return record;
}

TDecodedEventPtr TEventMessagesGateway::DecodeNdu(const TEventNdu &ndu) const
{
    TDecodedEventPtr event;
    // The assignment's result converts to bool, so the fold stops at the first family that returns
    // a non-null record. Later families are not asked, and with no answer event stays null.
    std::apply([&](const auto &...family) { (void)((event = family.DecodeNdu(ndu)) || ...); }, m_families);
    if (!event) {
        event = std::make_unique<TDecodedEvent>();
        event->SetError(EventNotFoundText(ndu.Event(), ndu.SubEvent()), MaxEventNotFoundText);
    }
    // These are set on every path, so a family's record and the not-found record both carry the
    // NDU's own codes.
    event->Event = ndu.Event();
    event->SubEvent = ndu.SubEvent();
    return event;
}

TDecodedEventPtr TEventMessagesGateway::CutShortRecord(std::span<const std::uint8_t> ndu)
{
    const std::size_t announced
        = ndu.size() < TEventNdu::HeaderSize ? 0 : std::size_t(ndu[2] | (ndu[3] << 8));
    // Size is tested before subtracting, so the unsigned difference cannot wrap. Example: an
    // announced length of 10 with only 6 bytes after the header fails the test and yields an error
    // record expecting HeaderSize + 10 bytes.
    if (ndu.size() >= TEventNdu::HeaderSize && ndu.size() - TEventNdu::HeaderSize >= announced)
        return nullptr;
    auto event = std::make_unique<TDecodedEvent>();
    event->Event = ndu.empty() ? 0 : ndu[0];
    event->SubEvent = ndu.size() < 2 ? 0 : ndu[1];
    event->SetError(
        CutShortText(event->Event, event->SubEvent, ndu.size(), TEventNdu::HeaderSize + announced));
    return event;
}

std::vector<TByteRange> TEventMessagesGateway::SecretRanges(std::span<const std::uint8_t> ndu)
{
    std::vector<TByteRange> ranges;
    if (ndu.empty())
        return ranges;
    const auto collect = [&]<class Family>(const Family &) {
        if (ndu[0] != Family::EventCode)
            return false;
        ranges = MessageSecrets::NduRanges(Family::SecretFields, ndu);
        return true;
    };
    // The template lambda takes each family's type from the value-constructed tuple to reach its
    // static EventCode and SecretFields. Since event codes are unique, at most one family fills
    // ranges, and its true result ends the fold.
    std::apply([&](const auto &...family) { (void)(collect(family) || ...); }, Families {});
    return ranges;
}
