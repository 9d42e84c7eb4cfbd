#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

// Root of the event family classes and of their aggregate.
class TBaseEvent
{
public:
    virtual ~TBaseEvent() = default;

    // Whether the event code belongs to this family.
    virtual bool IsFamilyEvent(std::uint8_t event) const = 0;

protected:
    TBaseEvent() = default;
    TBaseEvent(const TBaseEvent &) = default;
    TBaseEvent &operator=(const TBaseEvent &) = default;
};

// Texts of the error records for codes nobody decodes (translated), such as
// "Event: 24, SubEvent: FF -> SubEvent not found.".
QString EventNotFoundText(std::uint8_t event, std::uint8_t subEvent);
QString SubEventNotFoundText(std::uint8_t event, std::uint8_t subEvent);
// "Event: 20, SubEvent: 23 -> NDU cut short (4 of 5 bytes)."
QString CutShortText(std::uint8_t event, std::uint8_t subEvent, std::size_t received, std::size_t announced);
