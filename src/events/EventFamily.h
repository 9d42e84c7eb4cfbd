#pragma once

#include "events/DecodedEvent.h"
#include "events/EccfpBaseEvent.h"
#include "events/EventsLog.h"
#include "events/MessageList.h"
#include "events/MessageSecrets.h"
#include "events/NduReader.h"

#include <exception>
#include <span>

namespace EventDecoding {

// Runs one message's decoder; nothing it throws leaves this function.
template<class Message, class Record> void DecodeInto(const TEventNdu &ndu, Record &event)
{
    try {
        TNduReader reader(ndu);
        event.Payload.template emplace<Message>().Decode(reader);
        event.Error = false;
        event.ErrorText.clear();
    } catch (const std::exception &error) {
        qCDebug(lcEvents) << Message::ErrorText << error.what();
        event.SetError(QString::fromLatin1(Message::ErrorText));
    } catch (...) {
        event.SetError(QString::fromLatin1(Message::ErrorText));
    }
}

// Selects the decoder by the sub-event code; an unknown code gives the
// "SubEvent not found." record.
template<class Record, class... Messages>
std::unique_ptr<Record> Decode(const TEventNdu &ndu, TMessageList<Messages...>)
{
    auto event = std::make_unique<Record>();
    event->Event = ndu.Event();
    event->SubEvent = ndu.SubEvent();
    const bool known
        = ((ndu.SubEvent() == Messages::SubEventCode && (DecodeInto<Messages>(ndu, *event), true)) || ...);
    if (!known) {
        event->SetError(SubEventNotFoundText(ndu.Event(), ndu.SubEvent()));
        event->NoDecoder = true;
    }
    return event;
}

} // namespace EventDecoding

// One ECCFP event family: its event code and its decoder table. A family adds
// a message by listing it in Messages; its request builders are members of
// the derived class, and messages with secrets are listed in the derived
// class's SecretFields array.
// Record is the decoded record type; tests give their own.
template<std::uint8_t Code, class Messages, class Record = TDecodedEvent>
class TEventFamily : public TEccfpBaseEvent
{
public:
    static constexpr std::uint8_t EventCode = Code;
    using MessageTable = Messages;
    static constexpr std::span<const TSecretField> SecretFields {};

    bool IsFamilyEvent(std::uint8_t event) const override { return event == Code; }

    // A new decoded record owned by the caller, or nothing when the event
    // code is not this family's.
    std::unique_ptr<Record> DecodeNdu(const TEventNdu &ndu) const
    {
        if (ndu.Event() != Code)
            return nullptr;
        return EventDecoding::Decode<Record>(ndu, Messages {});
    }
};
