/*
 * Builds the translated error texts for events that cannot be decoded; each begins with the same
 * event and sub-event prefix.
 */
#include "BaseEvent.h"

#include "foundation/Translation.h"

namespace {

QString CodesText(std::uint8_t event, std::uint8_t subEvent)
{
    // Codes print as uppercase hex without padding, so event 0x0A reads "A".
    return Tr("Event: %1, SubEvent: %2 -> ")
        .arg(QString::number(event, 16).toUpper(), QString::number(subEvent, 16).toUpper());
}

} // namespace

QString EventNotFoundText(std::uint8_t event, std::uint8_t subEvent)
{
    return CodesText(event, subEvent) + Tr("Event not found.");
}

QString SubEventNotFoundText(std::uint8_t event, std::uint8_t subEvent)
{
    return CodesText(event, subEvent) + Tr("SubEvent not found.");
}

QString CutShortText(std::uint8_t event, std::uint8_t subEvent, std::size_t received, std::size_t announced)
{
    return CodesText(event, subEvent)
        + Tr("NDU cut short (%1 of %2 bytes).").arg(qulonglong(received)).arg(qulonglong(announced));
}
