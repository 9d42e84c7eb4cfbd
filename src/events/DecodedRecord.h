#pragma once

#include <QString>

#include <cstdint>
#include <variant>

// What decoding one received NDU gives: the codes copied from the NDU, then
// either the decoded message (Error false) or an error text (Error true).
// NoDecoder tells an error record of a known family's sub-event the tool has
// no decoder for (yet) from an NDU that cannot be decoded: the NDU itself may
// be sound, so it still goes to the jobs.
template<class PayloadVariant> struct TDecodedRecord
{
    static constexpr qsizetype MaxErrorText = 100;

    std::uint8_t Event = 0;
    std::uint8_t SubEvent = 0;
    bool Error = true;
    bool NoDecoder = false;
    QString ErrorText;
    // The message's fields; after a failed decode it holds what was read
    // before the failure.
    PayloadVariant Payload;

    template<class Message> const Message *As() const { return std::get_if<Message>(&Payload); }

    void SetError(const QString &text, qsizetype limit = MaxErrorText)
    {
        Error = true;
        ErrorText = text.left(limit);
    }

    bool operator==(const TDecodedRecord &) const = default;
};
