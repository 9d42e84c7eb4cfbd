#pragma once

#include <QString>

#include <cstdint>
#include <string>

// One configured RFP (base station) as the RFP configuration read finds it.
struct TRfpInfoDetails
{
    // Status of a frequency band or time slot read; texts for the others.
    static constexpr std::uint8_t StatusValid = 0;

    // True when the latest band or slot read for this RFP failed.
    bool Error = false;
    std::uint16_t RfpNumber = 0;
    // Revision code of the RFP's hardware.
    std::string Pcs;
    std::string PartNumber;
    std::uint8_t FreqBandStatus = StatusValid;
    // Region; meaningful when its status is valid.
    std::uint8_t FreqBand = 0;
    std::uint8_t TimeSlotStatus = StatusValid;
    // Time slot in air; meaningful when its status is valid.
    std::uint8_t TimeSlot = 0;
    // In ticks.
    std::uint16_t CableDelay = 0;

    // Where an RFP number sits: shelf from 1, slot (card) 1 to 8, and the
    // RPN the server shows for it.
    static int ShelfOf(std::uint16_t rfpNumber) { return rfpNumber / 64 + 1; }
    static int SlotOf(std::uint16_t rfpNumber) { return ((rfpNumber >> 3) & 7) + 1; }
    static int RpnOf(std::uint16_t rfpNumber) { return rfpNumber & 0xFF; }

    // "Error: RFP is not present", ... for a failed read; empty for 0.
    static QString StatusText(std::uint8_t status);
    // "Europe", ..., "Error: Unknown region".
    static QString FreqBandText(std::uint8_t band);
    // "Even", "Odd", "Follow RFP", "Error: Unknown slot".
    static QString TimeSlotText(std::uint8_t slot);
    // The same texts untranslated, as the report and table files keep them.
    static const char *StatusName(std::uint8_t status);
    static const char *FreqBandName(std::uint8_t band);
    static const char *TimeSlotName(std::uint8_t slot);

    // The region, or why it could not be read.
    QString regionText() const;
    // The time slot, or why it could not be read.
    QString timeSlotText() const;
    // "%d ticks".
    QString cableDelayText() const;

    bool operator==(const TRfpInfoDetails &) const = default;
};
