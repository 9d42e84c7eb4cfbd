#pragma once

#include "events/BaseEvent.h"
#include "events/CommandModeEventGateway.h"
#include "events/ControlEventGateway.h"
#include "events/DecodedEvent.h"
#include "events/GainSettingEventGateway.h"
#include "events/InstallationInfoEventGateway.h"
#include "events/IwuCardConfigurationEventGateway.h"
#include "events/MessageSecrets.h"
#include "events/MsfEventGateway.h"
#include "events/RfpManagementEventGateway.h"
#include "events/SipSettingsEventGateway.h"
#include "events/StatisticEventGateway.h"
#include "events/SystemOptionsEventGateway.h"
#include "events/TraceEventGateway.h"
#include "events/UserDataEventGateway.h"

#include <cstdint>
#include <span>
#include <tuple>
#include <vector>

// Routes every received event NDU to its family by the event code, and holds
// the family objects whose request builders the tool uses. Stateless per
// call: the user-interface thread and job threads may decode at once.
class TEventMessagesGateway : public TBaseEvent
{
public:
    // Receivers set this variant in every received record before decoding.
    static constexpr std::uint8_t ProtocolVariant = TEventNdu::Eccfp;
    // The "Event not found." record's text is cut to this length.
    static constexpr qsizetype MaxEventNotFoundText = 50;

    using Families
        = std::tuple<TControlEventGateway, TMsfEventGateway, TUserDataEventGateway,
                     TSystemOptionsEventGateway, TStatisticEventGateway, TRfpManagementEventGateway,
                     TCommandModeEventGateway, TTraceEventGateway, TInstallationInfoEventGateway,
                     TIwuCardConfigurationEventGateway, TGainSettingEventGateway, TSipSettingsEventGateway>;

    bool IsFamilyEvent(std::uint8_t event) const override;

    // A record for NDU bytes the link delivered (event code onward), ready
    // for DecodeNdu; bytes beyond the record's capacity are dropped.
    static TEventNduPtr NewReceivedNdu(std::span<const std::uint8_t> ndu);

    // A new decoded record owned by the caller; ndu is only read. An unknown
    // event code gives the "Event not found." record.
    TDecodedEventPtr DecodeNdu(const TEventNdu &ndu) const;
    // The error record of received NDU bytes (event code onward) shorter than
    // their header or their own length field; nothing when they are whole.
    // Such an NDU is not decoded: its missing bytes would read as zeros.
    static TDecodedEventPtr CutShortRecord(std::span<const std::uint8_t> ndu);

    template<class Family> const Family &family() const { return std::get<Family>(m_families); }

    // The secret byte ranges of an NDU (event code onward) as offsets in the
    // NDU, whichever side sent it; empty when it carries no secret. An NDU
    // cut short gives the ranges of the bytes it has, so this serves as the
    // TNduSecretRanges of the link's TLineSecretMasker.
    static std::vector<TByteRange> SecretRanges(std::span<const std::uint8_t> ndu);

private:
    Families m_families;
};

// Owner of the aggregate; created and freed with the connection.
class TCcfpEventMessages
{
public:
    TEventMessagesGateway &gateway() { return m_gateway; }
    const TEventMessagesGateway &gateway() const { return m_gateway; }

private:
    TEventMessagesGateway m_gateway;
};
