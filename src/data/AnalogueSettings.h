#pragma once

#include "events/GainSettingMessages.h"
#include "events/IwuAbSettings.h"

#include <array>
#include <cstdint>

// The AB line settings and card gains of every IWU card position: 8 shelves
// of 8 cards, each kept as the server sent it. A position whose AB settings
// name shelf 0 holds no IWU card (or was never read).
struct TAnalogueSettings
{
    static constexpr int Shelves = 8;
    static constexpr int Cards = 8;

    struct Card
    {
        TIwuAbSettings Settings;
        TIwuCardGain Gain;

        bool IsPresent() const { return Settings.Shelf() != 0; }
        bool operator==(const Card &) const = default;
    };

    // Shelf and card from 1; throws std::out_of_range beyond them.
    Card &at(int shelf, int card) { return m_cards.at(std::size_t(shelf - 1)).at(std::size_t(card - 1)); }
    const Card &at(int shelf, int card) const
    {
        return m_cards.at(std::size_t(shelf - 1)).at(std::size_t(card - 1));
    }

    bool operator==(const TAnalogueSettings &) const = default;

private:
    std::array<std::array<Card, Cards>, Shelves> m_cards {};
};
