#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <type_traits>
#include <variant>

class TNduReader;

// A received message the tool decodes: its sub-event code, the text of its
// error record, and a Decode that reads the data into the message's fields
// (throwing on any failure). The payload structs compare with a defaulted ==.
template<class M>
concept EventMessage
    = std::is_default_constructible_v<M> && std::equality_comparable<M> && requires(M message,
                                                                                    TNduReader &reader)
{
    {
        M::SubEventCode
        } -> std::convertible_to<std::uint8_t>;
    {
        M::ErrorText
        } -> std::convertible_to<const char *>;
    message.Decode(reader);
};

// The decoder table of one family: the messages it decodes.
template<EventMessage... Messages> struct TMessageList
{
    static constexpr std::size_t Count = sizeof...(Messages);

    // Two decoders for one sub-event code would make dispatch ambiguous.
    static constexpr bool HasUniqueSubEvents()
    {
        const std::array<int, sizeof...(Messages)> codes {int(Messages::SubEventCode)...};
        for (std::size_t i = 0; i < codes.size(); ++i)
            for (std::size_t j = i + 1; j < codes.size(); ++j)
                if (codes[i] == codes[j])
                    return false;
        return true;
    }
    static_assert(HasUniqueSubEvents(), "two messages of one family share a sub-event code");
};

namespace MessageListDetail {

template<class... Lists> struct Join;

template<class... A> struct Join<TMessageList<A...>>
{
    using Variant = std::variant<std::monostate, A...>;
};

template<class... A, class... B, class... Rest>
struct Join<TMessageList<A...>, TMessageList<B...>, Rest...> : Join<TMessageList<A..., B...>, Rest...>
{
};

} // namespace MessageListDetail

// One variant over the messages of all families; monostate until decoded.
template<class... Lists> using TPayloadVariant = typename MessageListDetail::Join<Lists...>::Variant;
