#pragma once

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "link/EventNdu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// A received record holding exactly these NDU bytes (event code onward).
inline TEventNdu NduFrom(const Bytes &bytes)
{
    TEventNdu ndu;
    std::copy(bytes.begin(), bytes.end(), ndu.Bytes.begin());
    return ndu;
}

// The NDU bytes a record puts on the link.
inline Bytes NduBytes(const TEventNdu &ndu)
{
    return Bytes(ndu.Bytes.begin(), ndu.Bytes.begin() + TEventNdu::HeaderSize + ndu.DataLength());
}

// Bytes one after the other.
inline Bytes operator+(Bytes a, const Bytes &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A text with its 0 byte.
inline Bytes Text(const std::string &text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// The NDU of a message: codes, length field, data.
inline Bytes NduOf(std::uint8_t event, std::uint8_t subEvent, const Bytes &data)
{
    Bytes ndu {event, subEvent, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    return ndu + data;
}

// The message decoded from its data by the dispatcher; a failure to decode
// is reported and gives an empty message.
template<class Message> Message Decoded(const Bytes &data)
{
    const TDecodedEventPtr event = TEventMessagesGateway().DecodeNdu(
        NduFrom(NduOf(EventCodeOf<Message>, Message::SubEventCode, data)));
    EXPECT_FALSE(event->Error) << event->ErrorText.toStdString();
    const Message *message = event->As<Message>();
    EXPECT_NE(message, nullptr);
    return message ? *message : Message {};
}
