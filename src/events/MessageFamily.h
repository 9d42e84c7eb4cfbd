#pragma once

#include "events/EventMessagesGateway.h"
#include "events/MessageList.h"

#include <cstdint>
#include <tuple>
#include <type_traits>

namespace MessageFamilyDetail {

template<class Message, class List> struct Lists;
template<class Message, class... M>
struct Lists<Message, TMessageList<M...>> : std::bool_constant<(std::is_same_v<Message, M> || ...)>
{
};

template<class Message, class Families> struct Find;
template<class Message, class... F> struct Find<Message, std::tuple<F...>>
{
    static constexpr int Count = (int(Lists<Message, typename F::MessageTable>::value) + ...);
    static_assert(Count == 1, "a message belongs to exactly one family");
    static constexpr std::uint8_t EventCode
        = ((Lists<Message, typename F::MessageTable>::value ? F::EventCode : 0) | ...);
};

} // namespace MessageFamilyDetail

// The event code of the family that decodes Message, found at compile time
// in the families' decoder tables, so the code is written only once.
template<class Message>
inline constexpr std::uint8_t EventCodeOf
    = MessageFamilyDetail::Find<Message, TEventMessagesGateway::Families>::EventCode;
