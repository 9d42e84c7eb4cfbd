#pragma once

#include "events/SystemOptionsMessages.h"

#include <QMetaType>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>

// What the installation summary read of the server: its size and, by shelf
// number (1 to 8), each shelf's hardware, software and supply record. A
// record naming a shelf outside 1 to 8 is not stored.
struct TInstallationSummaryData
{
    static constexpr int MaxShelves = 8;
    static constexpr int CardsPerShelf = int(TReadHwConfigCfm::CardSlots);
    // The shelf/card type table's states.
    enum CardType : std::uint8_t { OtherCard = 0, Ab08Card = 1, Ab16Card = 2 };

    // From the system size, at most MaxShelves.
    std::uint8_t ShelfCount = 0;
    std::uint16_t UserCount = 0;
    std::array<std::optional<TReadHwConfigCfm>, MaxShelves> Hardware;
    std::array<std::optional<TSystemInformationReadCfm>, MaxShelves> Software;
    std::array<std::optional<TReadInviromentInfoCfm>, MaxShelves> Supply;

    static bool IsShelf(int shelf) { return shelf >= 1 && shelf <= MaxShelves; }
    // Stored under the shelf the record names; false (and nothing stored)
    // for a shelf outside 1 to 8.
    bool Store(const TReadHwConfigCfm &record);
    bool Store(const TSystemInformationReadCfm &record);
    bool Store(const TReadInviromentInfoCfm &record);

    // Null when the shelf has no record (or is out of range).
    const TReadHwConfigCfm *HardwareOf(int shelf) const;
    const TSystemInformationReadCfm *SoftwareOf(int shelf) const;
    const TReadInviromentInfoCfm *SupplyOf(int shelf) const;

    // A text of a shelf's software record; empty when not reported.
    QString SoftwareText(int shelf, TSystemInformationReadCfm::Text text) const;
    // The flash software PCS of shelf 1: the version text the features
    // follow.
    QString SoftwarePcs() const { return SoftwareText(1, TSystemInformationReadCfm::Pcs); }
    QString SystemAri() const { return SoftwareText(1, TSystemInformationReadCfm::SystemAri); }
    // The card's type text; empty for no record.
    QString CardTypeText(int shelf, int card) const;
    // 1 for "AB08", 2 for "AB16", 0 for anything else.
    CardType CardTypeOf(int shelf, int card) const;

    // The supply record's temperature (thousandths of a degree Celsius).
    static double Celsius(std::int32_t thousandths) { return thousandths / 1000.0; }
    // Rounded to the nearest degree.
    static int Fahrenheit(std::int32_t thousandths);
};

Q_DECLARE_METATYPE(TInstallationSummaryData)
