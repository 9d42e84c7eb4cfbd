#pragma once

#include "events/BoundedString.h"
#include "events/MessageList.h"
#include "events/NduReader.h"
#include "events/RfpNumbering.h"

#include <QString>

#include <array>
#include <cstdint>

// Messages of the RFP management family (event code 0x30) that the tool
// decodes. A status byte is an RFP management status (0 success, 1 not
// present, 2 not allowed, 3 out of range, 4 busy; RfpManagementStatusToStr);
// a non-zero status is an answer, not a decoding failure. Each decoder fails
// (error record) when the data end before a field it needs.

// Frequency band (region) of an RFP.
enum RfpFrequencyBand : std::uint8_t {
    RfpBandEurope = 0,
    RfpBandChina = 1,
    RfpBandSouthAmerica = 2,
    RfpBandTaiwan = 3,
    RfpBandUsa = 4
};

// Time slot in air of an RFP.
enum RfpTimeslot : std::uint8_t { RfpTimeslotEven = 0, RfpTimeslotOdd = 1, RfpTimeslotFollowRfp = 2 };

// RFP generation (software type).
enum RfpGeneration : std::uint8_t { RfpGeneration4 = 4, RfpGeneration5 = 5 };

// Memory contents the tool only keeps.
struct TRfpMemoryDump
{
    static constexpr std::size_t DataLength = 133;

    std::array<std::uint8_t, DataLength> Bytes {};

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TRfpMemoryDump &) const = default;
};

struct TRFPReadNVMCfm : TRfpMemoryDump
{
    static constexpr std::uint8_t SubEventCode = 0x21;
    static constexpr const char *ErrorText = "Exception in RFPReadNVMCfm!";
};

struct TRFPReadRAMCfm : TRfpMemoryDump
{
    static constexpr std::uint8_t SubEventCode = 0x25;
    static constexpr const char *ErrorText = "Exception in RFPReadRAMCfm!";
};

// A memory write answered with a 32-bit and a 16-bit value, kept unchanged.
struct TRfpMemoryWriteAnswer
{
    static constexpr std::size_t DataLength = 6;

    std::uint32_t Value = 0;
    std::uint16_t Extra = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TRfpMemoryWriteAnswer &) const = default;
};

struct TRFPWriteNVMCfm : TRfpMemoryWriteAnswer
{
    static constexpr std::uint8_t SubEventCode = 0x23;
    static constexpr const char *ErrorText = "Exception in RFPWriteNVMCfm!";
};

struct TRFPWriteRAMCfm : TRfpMemoryWriteAnswer
{
    static constexpr std::uint8_t SubEventCode = 0x27;
    static constexpr const char *ErrorText = "Exception in RFPWriteRAMCfm!";
};

// RFP number, then status.
struct TRfpWriteAnswer
{
    std::uint16_t Rfp = 0;
    std::uint8_t Status = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TRfpWriteAnswer &) const = default;
};

struct TRFPFreqBandWriteCfm : TRfpWriteAnswer
{
    static constexpr std::uint8_t SubEventCode = 0x31;
    static constexpr const char *ErrorText = "Exception in RFPFreqBandWriteCfm!";
};

struct TRFPTimeslotWriteCfm : TRfpWriteAnswer
{
    static constexpr std::uint8_t SubEventCode = 0x37;
    static constexpr const char *ErrorText = "Exception in RFPTimeslotWriteCfm!";
};

// RFP number, status, then the value read (meaningful when the status is 0).
struct TRfpReadAnswer
{
    std::uint16_t Rfp = 0;
    std::uint8_t Status = 0;
    std::uint8_t Value = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TRfpReadAnswer &) const = default;
};

// Value: RfpFrequencyBand.
struct TRFPFreqBandReadCfm : TRfpReadAnswer
{
    static constexpr std::uint8_t SubEventCode = 0x33;
    static constexpr const char *ErrorText = "Exception in RFPFreqBandReadCfm!";
};

// Value: RfpTimeslot.
struct TRFPTimeslotReadCfm : TRfpReadAnswer
{
    static constexpr std::uint8_t SubEventCode = 0x39;
    static constexpr const char *ErrorText = "Exception in RFPTimeslotReadCfm!";
};

// The only confirm of the family whose status comes before the RFP number.
struct TRFPResetCfm
{
    static constexpr std::uint8_t SubEventCode = 0x35;
    static constexpr const char *ErrorText = "Exception in RFPResetCfm!";

    std::uint8_t Status = 0;
    std::uint16_t Rfp = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TRFPResetCfm &) const = default;
};

struct TRFPHwPcsReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x3D;
    static constexpr const char *ErrorText = "Exception in RFPHwPcsReadCfm!";

    std::uint16_t Rfp = 0;
    std::uint8_t Status = 0;
    TBoundedString<50> Pcs;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TRFPHwPcsReadCfm &) const = default;
};

// Update status of an RFP software update.
enum RfpUpdateStatus : std::uint8_t {
    RfpUpdateProgress = 0,
    RfpUpdateInProgress = 1,
    RfpUpdateWrongGeneration = 2,
    RfpUpdateEmptyList = 3,
    RfpUpdateNotPossible = 4,
    RfpUpdateStxMissing = 5,
    RfpUpdateAckMissing = 6,
    RfpUpdateNoModemMode = 7,
    RfpUpdateNoDriverResponse = 8,
    RfpUpdateMonitorOrCrcError = 9,
    RfpUpdateRfpDead = 10,
    RfpUpdateSucceeded = 11
};

// What the update dialog shows for an update status; empty for a progress
// report and for values it does not know.
QString RfpUpdateStatusToStr(std::uint8_t status);

struct TUpdateRfpSwProgressInd
{
    static constexpr std::uint8_t SubEventCode = 0x45;
    static constexpr const char *ErrorText = "Exception in UpdateRfpSwProgressInd!";
    // The RFP number of the indication that ends the whole update.
    static constexpr std::uint16_t EndOfUpdate = 0xFFFF;

    std::uint8_t UpdateStatus = 0;
    std::uint16_t Rfp = 0;
    std::uint8_t Percent = 0;

    bool EndsUpdate() const { return Rfp == EndOfUpdate; }
    bool IsError() const { return UpdateStatus != RfpUpdateProgress && UpdateStatus != RfpUpdateSucceeded; }
    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TUpdateRfpSwProgressInd &) const = default;
};

struct TEmbeddedRfpSwDesCfm
{
    static constexpr std::uint8_t SubEventCode = 0x47;
    static constexpr const char *ErrorText = "Exception in EmbeddedRfpSwDesCfm!";

    std::uint8_t Generation = 0;
    TBoundedString<100> Description;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TEmbeddedRfpSwDesCfm &) const = default;
};

using TRfpManagementMessages
    = TMessageList<TRFPReadNVMCfm, TRFPWriteNVMCfm, TRFPReadRAMCfm, TRFPWriteRAMCfm, TRFPFreqBandWriteCfm,
                   TRFPFreqBandReadCfm, TRFPResetCfm, TRFPTimeslotWriteCfm, TRFPTimeslotReadCfm,
                   TRFPHwPcsReadCfm, TUpdateRfpSwProgressInd, TEmbeddedRfpSwDesCfm>;
