/*
 * Creates the request NDUs shared by the ECCFP families. Each carries the event and sub-event
 * codes, the mode switch and the ECCFP protocol variant, with optional data after them.
 */
#include "EccfpBaseEvent.h"

#include "foundation/Translation.h"

#include <algorithm>

TEventNduPtr TEccfpBaseEvent::NewNdu(std::uint8_t event, std::uint8_t subEvent, std::uint8_t modeSwitch)
{
    auto ndu = std::make_unique<TEventNdu>();
    ndu->ModeSwitch = modeSwitch;
    ndu->ProtocolVariant = ProtocolVariant;
    ndu->Bytes[0] = event;
    ndu->Bytes[1] = subEvent;
    ndu->SetDataLength(0);
    return ndu;
}

TEventNduPtr TEccfpBaseEvent::NewNduWithData(std::uint8_t event, std::uint8_t subEvent,
                                             std::uint8_t modeSwitch, std::span<const std::uint8_t> data)
{
    // Checked before the NDU is created, so an oversized request throws and nothing is built.
    if (data.size() > TEventNdu::MaxData)
        throw ERequestError(Tr("The request does not fit in one NDU.").toStdString());
    auto ndu = NewNdu(event, subEvent, modeSwitch);
    // Empty data keeps the zero length that NewNdu set.
    if (!data.empty()) {
        ndu->SetDataLength(std::uint16_t(data.size()));
        std::copy(data.begin(), data.end(), ndu->Data());
    }
    return ndu;
}
