#pragma once

#include "data/AnalogueSettings.h"
#include "data/StatisticRecords.h"
#include "events/GainSettingMessages.h"
#include "events/InstallationInfoMessages.h"
#include "events/RfpManagementMessages.h"
#include "events/StatisticMessages.h"
#include "events/SystemOptionsMessages.h"
#include "events/UserDataMessages.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Everything the system configuration read found, as the report writer
// takes it. Each read sets its flag only when it completed; a list keeps
// what arrived up to its capacity, and the appends drop the rest.
struct TSystemConfigSnapshot
{
    enum ReadFlag : std::uint32_t {
        SubscriptionRead = 0x1,
        PrefixRead = 0x2,
        DateTimeRead = 0x4,
        ShelfHardwareRead = 0x8,
        ShelfSoftwareRead = 0x10,
        ShelfSupplyRead = 0x20,
        CableDelaysRead = 0x40,
        RfpListRead = 0x80,
        RfpStatisticsRead = 0x100,
        SystemStatisticsRead = 0x200,
        AbnormalReleasesRead = 0x400,
        ActiveCallsRead = 0x800,
        CompanyRead = 0x1000,
        EmailRead = 0x2000,
        AbSettingsRead = 0x4000,
        SystemGainRead = 0x8000,
        CardGainsRead = 0x10000,
        // Frequency bands and time slots share it.
        RfpSettingsRead = 0x20000,
        UsersRead = 0x80000,
        PpStatisticsRead = 0x100000,
        UserGainsRead = 0x200000,
    };

    static constexpr int MaxShelves = 8;
    static constexpr std::size_t MaxRfps = 512;
    static constexpr std::size_t MaxCallRecords = 65535;
    static constexpr std::size_t MaxUsers = 4096;
    static constexpr std::uint16_t MinPpid = 1;
    static constexpr std::uint16_t MaxPpid = 4095;

    // An RFP number with the status and value of a band or slot read.
    using TRfpSetting = TRfpReadAnswer;

    std::uint32_t ReadFlags = 0;
    // 'A' allowed, 'D' disallowed, 'W' allowed with wildcard.
    char SubscriptionState = 0;
    QString OutgoingLinePrefix;
    QDateTime SystemDateTime;

    // From the first hardware confirm, at most MaxShelves.
    std::uint8_t ShelfCount = 0;
    // By shelf number, index 0 for shelf 1; a shelf never answered keeps
    // an empty record.
    std::array<TReadHwConfigCfm, MaxShelves> ShelfHardware {};
    std::array<TSystemInformationReadCfm, MaxShelves> ShelfSoftware {};
    std::array<TReadInviromentInfoCfm, MaxShelves> ShelfSupply {};

    std::vector<TCableDelayReadCfm::Entry> CableDelays;
    std::vector<TReadRfpPcsCfm::Entry> RfpList;
    std::vector<TRfpStatisticRecord> RfpStatistics;
    std::vector<TRfpSetting> FrequencyBands;
    std::vector<TRfpSetting> TimeSlots;
    TSystemStatisticCfm SystemStatistics;
    std::vector<TAbnormalReleaseCfm::Entry> AbnormalReleases;
    std::vector<TActiveCallsStatisticCfm::Entry> ActiveCalls;
    TCompanyInfoCfm Company;
    TEmailInfoCfm Email;
    // AB settings and card gains of every position.
    TAnalogueSettings Analogue;
    TSystemGainCfm SystemGain;

    // One entry per PPID asked, in PPID order, whether or not it has a user.
    std::vector<TUserRecord> Users;
    std::vector<TPpStatisticRecord> PpStatistics;
    std::vector<TUserGain> UserGains;

    QString ReportFileName;
    QDateTime StartTime;
    QDateTime EndTime;
    // 0 as the first PPID: no users are read.
    std::uint16_t FirstPpid = 0;
    std::uint16_t LastPpid = 0;

    bool Has(std::uint32_t flags) const { return (ReadFlags & flags) == flags; }
    void SetRead(std::uint32_t flags) { ReadFlags |= flags; }

    // False, and nothing kept, once the list holds capacity entries.
    template<class Entry>
    static bool Append(std::vector<Entry> &list, const Entry &entry, std::size_t capacity)
    {
        if (list.size() >= capacity)
            return false;
        list.push_back(entry);
        return true;
    }

    // Shelf numbers 1 to MaxShelves only; false for any other.
    bool StoreHardware(const TReadHwConfigCfm &record);
    bool StoreSoftware(const TSystemInformationReadCfm &record);
    bool StoreSupply(const TReadInviromentInfoCfm &record);

    // Seconds from the start to the end of the read; 0 when either is
    // unknown or the clock went back.
    qint64 ElapsedSeconds() const;
};
