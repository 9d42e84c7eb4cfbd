/*
 * Job that walks every shelf and card position in order, either reading each position's AB line
 * settings and card gain from the server or writing them back, each step a request answered by a
 * confirm. Filters built by ForPosition pick the confirm meant for the position. Execute counts
 * the positions that hold a card or were written and reports progress after each one. It stores
 * the outcome both on success and before rethrowing a failed step, so the settings gathered so far
 * remain available.
 */
#include "jobs/AnalogueConfig.h"

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "jobs/JobNotification.h"

namespace {

// The answer for this position, or one naming none (a card not fitted).
template<class Confirm, class Position>
TGatewayCommunication::TConfirmFilter ForPosition(int shelf, int card, Position position)
{
    // Events of another type pass the filter. A confirm passes when it names this position, or
    // shelf 0, which is the answer for a position without a card.
    return [=](const TDecodedEvent &event) {
        const Confirm *confirm = event.As<Confirm>();
        if (!confirm)
            return true;
        const auto [confirmShelf, confirmCard] = position(*confirm);
        return confirmShelf == 0 || (confirmShelf == shelf && confirmCard == card);
    };
}

TGatewayCommunication::TConfirmFilter ForSettings(int shelf, int card)
{
    return ForPosition<TIwuAbSettingCfm>(shelf, card, [](const TIwuAbSettingCfm &confirm) {
        return std::pair<int, int>(confirm.Settings.Shelf(), confirm.Settings.Card());
    });
}

TGatewayCommunication::TConfirmFilter ForGain(int shelf, int card)
{
    return ForPosition<TIwuCardGainCfm>(shelf, card, [](const TIwuCardGainCfm &confirm) {
        return std::pair<int, int>(confirm.Shelf, confirm.Card);
    });
}

} // namespace

TAnalogueConfig::TAnalogueConfig()
    : TGatewayCommunication(Kind, JobNotification::WM_ANALOGUE_CONFIG, QStringLiteral("Analogue Settings"))
{
}

std::vector<TConfirmPair> TAnalogueConfig::AwaitedPairs() const
{
    return {{EventCodeOf<TIwuAbSettingCfm>, TIwuAbSettingCfm::SubEventCode},
            {EventCodeOf<TIwuCardGainCfm>, TIwuCardGainCfm::SubEventCode}};
}

void TAnalogueConfig::SetSettings(const TAnalogueSettings &settings)
{
    m_settings = settings;
    m_mode = Mode::Write;
}

int TAnalogueConfig::Execute()
{
    TAnalogueOutcome outcome;
    try {
        // The walk goes shelf by shelf and card by card, so a failing step leaves every earlier
        // position done and no later one touched.
        for (int shelf = 1; shelf <= TAnalogueSettings::Shelves; ++shelf) {
            for (int card = 1; card <= TAnalogueSettings::Cards; ++card) {
                bool present;
                if (m_mode == Mode::Read) {
                    read(shelf, card);
                    // In read mode, presence is whatever IsPresent reports for the record just
                    // read.
                    present = m_settings.at(shelf, card).IsPresent();
                } else {
                    present = write(shelf, card);
                }
                outcome.Cards += present ? 1 : 0;
                ReportProgress(TAnalogueProgress {shelf, card, present});
            }
        }
    } catch (const EJobStepFailed &) {
        outcome.Settings = m_settings;
        SetOutcome(outcome);
        throw;
    }
    outcome.Settings = m_settings;
    SetOutcome(outcome);
    Post(JobNotification::Success);
    return 0;
}

void TAnalogueConfig::read(int shelf, int card)
{
    const auto &iwu = Gateway().family<TIwuCardConfigurationEventGateway>();
    const auto &gains = Gateway().family<TGainSettingEventGateway>();
    TAnalogueSettings::Card &target = m_settings.at(shelf, card);
    // The confirmed record replaces the stored one, including the shelf-0 record of an empty
    // position.
    target.Settings = Exchange(iwu.IwuAbSettingReadReq(std::uint8_t(shelf), std::uint8_t(card)),
                               TIwuAbSettingCfm::SubEventCode, ForSettings(shelf, card))
                          ->As<TIwuAbSettingCfm>()
                          ->Settings;
    target.Gain = *Exchange(gains.IwuCardGainReadReq(std::uint8_t(shelf), std::uint8_t(card)),
                            TIwuCardGainCfm::SubEventCode, ForGain(shelf, card))
                       ->As<TIwuCardGainCfm>();
}

bool TAnalogueConfig::write(int shelf, int card)
{
    TAnalogueSettings::Card &target = m_settings.at(shelf, card);
    // Positions not read as holding a card send nothing and count as not written.
    if (!target.IsPresent())
        return false;
    const auto &iwu = Gateway().family<TIwuCardConfigurationEventGateway>();
    const auto &gains = Gateway().family<TGainSettingEventGateway>();
    // The position decides where the record goes, whatever it holds.
    target.Settings.Bytes[TIwuAbSettings::ShelfOffset] = std::uint8_t(shelf);
    target.Settings.Bytes[TIwuAbSettings::CardOffset] = std::uint8_t(card);
    target.Settings.SetValue(TAbField::FrequencyBand, 0);
    target.Gain.Shelf = std::uint8_t(shelf);
    target.Gain.Card = std::uint8_t(card);
    // The echoed settings and gain replace the local copy, so GetSettings afterwards returns what
    // the server confirmed rather than what was sent.
    target.Settings = Exchange(iwu.IwuAbSettingWriteReq(target.Settings), TIwuAbSettingCfm::SubEventCode,
                               ForSettings(shelf, card))
                          ->As<TIwuAbSettingCfm>()
                          ->Settings;
    target.Gain = *Exchange(gains.IwuCardGainWriteReq(target.Gain), TIwuCardGainCfm::SubEventCode,
                            ForGain(shelf, card))
                       ->As<TIwuCardGainCfm>();
    return true;
}
