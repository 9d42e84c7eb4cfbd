/*
 * Reads the server's configuration into one snapshot on the job thread in a fixed order, then
 * writes it as a report file. Each group of reads goes through read(), which counts and reports
 * progress and sets the group's read flag only when RunSequence returns true for its body. Reads
 * answered by several confirms use ExchangeSeries, NextConfirm and ClearExpectation; single reads
 * use Exchange with a filter that passes only the answer for the key asked. The order matters: the
 * hardware read's shelf count bounds the software and supply reads, and the RFP list drives every
 * per-RFP read.
 */
#include "jobs/SystemConfig.h"

#include "data/SystemConfigReport.h"
#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "foundation/Translation.h"
#include "jobs/JobNotification.h"
#include "jobs/StatisticConversion.h"

#include <algorithm>

namespace {

using Filter = TGatewayCommunication::TConfirmFilter;

// Only the answer for this key: a late confirm of a read that timed out is
// never stored as the next one's.
template<class Confirm, class Key> Filter Matching(Key key)
{
    // Any event that is not a Confirm passes; a Confirm passes only when the key accepts it.
    return [key](const TDecodedEvent &event) {
        const Confirm *confirm = event.As<Confirm>();
        return !confirm || key(*confirm);
    };
}

Filter ForRfpStatistic(std::uint16_t rfp)
{
    return Matching<TRFPStatisticCfm>([rfp](const TRFPStatisticCfm &c) { return c.Head.Rfp == rfp; });
}

template<class Confirm> Filter ForRfp(std::uint16_t rfp)
{
    return Matching<Confirm>([rfp](const Confirm &c) { return c.Rfp == rfp; });
}

// A position without a card is answered with shelf 0.
Filter ForSettings(int shelf, int card)
{
    return Matching<TIwuAbSettingCfm>([=](const TIwuAbSettingCfm &c) {
        // A shelf-0 answer is taken for any position asked, so a position without a card still
        // ends its exchange.
        return c.Settings.Shelf() == 0 || (c.Settings.Shelf() == shelf && c.Settings.Card() == card);
    });
}

Filter ForGain(int shelf, int card)
{
    return Matching<TIwuCardGainCfm>(
        [=](const TIwuCardGainCfm &c) { return c.Shelf == 0 || (c.Shelf == shelf && c.Card == card); });
}

// A user record names PPID 0 when the server has no user there.
Filter ForUser(std::uint16_t ppid)
{
    return Matching<TReadUserDataCfm>(
        [ppid](const TReadUserDataCfm &c) { return c.Ppid == 0 || c.Ppid == ppid; });
}

template<class Confirm> Filter ForPpid(std::uint16_t ppid)
{
    return Matching<Confirm>([ppid](const Confirm &c) { return c.Ppid == ppid; });
}

} // namespace

TSystemConfig::TSystemConfig(std::uint16_t lastPpid, std::uint16_t firstPpid, const QString &reportFileName)
    : TGatewayCommunication(Kind, JobNotification::WM_SYSTEM_CONFIG_DONE, QStringLiteral("System Config")),
      m_build(TBuildInfo::Current())
{
    // The arguments come as last PPID, then first PPID.
    m_snapshot.ReportFileName = reportFileName;
    m_snapshot.FirstPpid = firstPpid;
    m_snapshot.LastPpid = lastPpid;
    // A first PPID of 0 means no PPID reads; only otherwise do those reads count toward the
    // progress total.
    if (firstPpid != 0)
        m_reads += PpidReads;
}

std::vector<TConfirmPair> TSystemConfig::AwaitedPairs() const
{
    return {{EventCodeOf<TSubscrAllowReadCfm>, TSubscrAllowReadCfm::SubEventCode},
            {EventCodeOf<TOutgoingLinePrefixReadCfm>, TOutgoingLinePrefixReadCfm::SubEventCode},
            {EventCodeOf<TDateAndTimeReadCfm>, TDateAndTimeReadCfm::SubEventCode},
            {EventCodeOf<TReadHwConfigCfm>, TReadHwConfigCfm::SubEventCode},
            {EventCodeOf<TSystemInformationReadCfm>, TSystemInformationReadCfm::SubEventCode},
            {EventCodeOf<TReadInviromentInfoCfm>, TReadInviromentInfoCfm::SubEventCode},
            {EventCodeOf<TCableDelayReadCfm>, TCableDelayReadCfm::SubEventCode},
            {EventCodeOf<TReadRfpPcsCfm>, TReadRfpPcsCfm::SubEventCode},
            {EventCodeOf<TRFPStatisticCfm>, TRFPStatisticCfm::SubEventCode},
            {EventCodeOf<TRFPFreqBandReadCfm>, TRFPFreqBandReadCfm::SubEventCode},
            {EventCodeOf<TRFPTimeslotReadCfm>, TRFPTimeslotReadCfm::SubEventCode},
            {EventCodeOf<TSystemStatisticCfm>, TSystemStatisticCfm::SubEventCode},
            {EventCodeOf<TAbnormalReleaseCfm>, TAbnormalReleaseCfm::SubEventCode},
            {EventCodeOf<TActiveCallsStatisticCfm>, TActiveCallsStatisticCfm::SubEventCode},
            {EventCodeOf<TCompanyInfoCfm>, TCompanyInfoCfm::SubEventCode},
            {EventCodeOf<TEmailInfoCfm>, TEmailInfoCfm::SubEventCode},
            {EventCodeOf<TIwuAbSettingCfm>, TIwuAbSettingCfm::SubEventCode},
            {EventCodeOf<TSystemGainCfm>, TSystemGainCfm::SubEventCode},
            {EventCodeOf<TIwuCardGainCfm>, TIwuCardGainCfm::SubEventCode},
            {EventCodeOf<TReadUserDataCfm>, TReadUserDataCfm::SubEventCode},
            {EventCodeOf<TPPStatisticCfm>, TPPStatisticCfm::SubEventCode},
            {EventCodeOf<TUserGainCfm>, TUserGainCfm::SubEventCode}};
}

void TSystemConfig::SetReportFormat(const TBuildInfo &build, const QLocale &locale)
{
    m_build = build;
    m_locale = locale;
}

void TSystemConfig::read(std::uint32_t flags, const std::function<void()> &body)
{
    // A cancelled job hurries to its end.
    if (IsCancelled())
        return;
    // The counter advances before the body runs, so the first group reports 1 of m_reads even if
    // it then fails.
    ReportProgress(TSystemConfigProgress {++m_read, m_reads});
    // Flags 0 sets nothing here: the band and slot reads pass 0 and set their shared flag
    // themselves.
    if (RunSequence(body))
        m_snapshot.SetRead(flags);
}

int TSystemConfig::Execute()
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    const auto &statistics = Gateway().family<TStatisticEventGateway>();
    const auto &installation = Gateway().family<TInstallationInfoEventGateway>();
    const auto &gains = Gateway().family<TGainSettingEventGateway>();
    TSystemConfigSnapshot &s = m_snapshot;

    s.StartTime = QDateTime::currentDateTime();
    read(TSystemConfigSnapshot::SubscriptionRead, [&] {
        s.SubscriptionState = char(Exchange(options.SubscrAllowReadReq(), TSubscrAllowReadCfm::SubEventCode)
                                       ->As<TSubscrAllowReadCfm>()
                                       ->Mode);
    });
    read(TSystemConfigSnapshot::PrefixRead, [&] {
        s.OutgoingLinePrefix
            = Exchange(options.OutgoingLinePrefixReadReq(), TOutgoingLinePrefixReadCfm::SubEventCode)
                  ->As<TOutgoingLinePrefixReadCfm>()
                  ->Prefix.toQString();
    });
    read(TSystemConfigSnapshot::DateTimeRead, [&] {
        s.SystemDateTime = Exchange(options.DateAndTimeReadReq(), TDateAndTimeReadCfm::SubEventCode)
                               ->As<TDateAndTimeReadCfm>()
                               ->DateTime;
    });
    // Shelves come before every read that needs their count.
    readShelves();
    read(TSystemConfigSnapshot::CableDelaysRead, [&] {
        readSegments<TCableDelayReadCfm>(options.CableDelayReadReq(), s.CableDelays,
                                         TSystemConfigSnapshot::MaxRfps);
    });
    // The list is read before readRfps, whose reads refuse to run without its flag.
    read(TSystemConfigSnapshot::RfpListRead, [&] {
        readSegments<TReadRfpPcsCfm>(options.ReadRfpPcsReq(), s.RfpList, TSystemConfigSnapshot::MaxRfps);
    });
    readRfps();
    read(TSystemConfigSnapshot::SystemStatisticsRead, [&] {
        s.SystemStatistics = *Exchange(statistics.SystemStatisticReq(), TSystemStatisticCfm::SubEventCode)
                                  ->As<TSystemStatisticCfm>();
    });
    read(TSystemConfigSnapshot::AbnormalReleasesRead, [&] {
        readSegments<TAbnormalReleaseCfm>(statistics.AbnormalReleaseReq(), s.AbnormalReleases,
                                          TSystemConfigSnapshot::MaxCallRecords);
    });
    read(TSystemConfigSnapshot::ActiveCallsRead, [&] {
        readSegments<TActiveCallsStatisticCfm>(statistics.ActiveCallsStatisticReq(), s.ActiveCalls,
                                               TSystemConfigSnapshot::MaxCallRecords);
    });
    read(TSystemConfigSnapshot::CompanyRead, [&] {
        s.Company = *Exchange(installation.CompanyInfoReadReq(), TCompanyInfoCfm::SubEventCode)
                         ->As<TCompanyInfoCfm>();
    });
    read(TSystemConfigSnapshot::EmailRead, [&] {
        s.Email
            = *Exchange(installation.EmailInfoReadReq(), TEmailInfoCfm::SubEventCode)->As<TEmailInfoCfm>();
    });
    read(TSystemConfigSnapshot::AbSettingsRead, [&] { readPositions(false); });
    read(TSystemConfigSnapshot::SystemGainRead, [&] {
        s.SystemGain
            = *Exchange(gains.SystemGainReadReq(), TSystemGainCfm::SubEventCode)->As<TSystemGainCfm>();
    });
    read(TSystemConfigSnapshot::CardGainsRead, [&] { readPositions(true); });
    // The same test as in the constructor, so the progress total matches the groups actually read.
    if (s.FirstPpid != 0)
        readPpids();
    // Set before the outcome is built, so ElapsedSeconds spans every read.
    s.EndTime = QDateTime::currentDateTime();

    TSystemConfigOutcome outcome;
    outcome.ReadFlags = s.ReadFlags;
    outcome.ElapsedSeconds = s.ElapsedSeconds();
    // The outcome gets its own read-only copy of the snapshot, so later changes to m_snapshot do
    // not reach it.
    outcome.Snapshot = std::make_shared<const TSystemConfigSnapshot>(s);
    // A cancelled read would write a report of nothing but failures.
    if (IsCancelled()) {
        // Set before throwing, so the flags and the snapshot copy still come with the failure.
        SetOutcome(outcome);
        throw EJobStepFailed("cancelled");
    }
    const TSystemConfigReport report(s, m_build, m_locale);
    QString error;
    // On failure Save fills error, and the job ends with a message naming the file and that error.
    outcome.Written = report.Save(s.ReportFileName, &error);
    if (!outcome.Written) {
        outcome.Error = Tr("Could not write %1: %2").arg(s.ReportFileName, error);
        SetOutcome(outcome);
        throw EJobStepFailed(outcome.Error.toStdString());
    }
    SetOutcome(outcome);
    Post(JobNotification::Success);
    return 0;
}

// The first hardware confirm tells how many shelves answer each of the
// three shelf reads; the software and supply reads need that count.
void TSystemConfig::readShelves()
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    TSystemConfigSnapshot &s = m_snapshot;
    read(TSystemConfigSnapshot::ShelfHardwareRead, [&] {
        // One request, several confirms: the first is taken here, the rest by NextConfirm until
        // ShelfCount of them have arrived.
        TSharedEvent event = ExchangeSeries(options.ReadHwConfigReq(), TReadHwConfigCfm::SubEventCode);
        const TReadHwConfigCfm *first = event->As<TReadHwConfigCfm>();
        if (first->ShelfCount > TSystemConfigSnapshot::MaxShelves)
            qCWarning(lcJobs) << "The server reports" << first->ShelfCount << "shelves; the report shows"
                              << TSystemConfigSnapshot::MaxShelves;
        // Example: when the first confirm reports more shelves than MaxShelves, only MaxShelves
        // confirms are taken before ClearExpectation. A reported count of 0 still stores the first
        // confirm and ends the loop after it.
        s.ShelfCount = std::min<std::uint8_t>(first->ShelfCount, TSystemConfigSnapshot::MaxShelves);
        for (int answered = 0;;) {
            // A record StoreHardware refuses is only logged; its confirm still counts toward the
            // shelf count.
            if (!s.StoreHardware(*event->As<TReadHwConfigCfm>()))
                qCWarning(lcJobs) << "Ignored hardware record of shelf"
                                  << event->As<TReadHwConfigCfm>()->Shelf;
            if (++answered >= s.ShelfCount)
                break;
            event = NextConfirm();
        }
        // Called only after the loop, so the series stays awaited until the last counted shelf has
        // answered.
        ClearExpectation();
    });
    read(TSystemConfigSnapshot::ShelfSoftwareRead,
         [&] { readShelfSeries(options.SystemInformationReadReq(), &TSystemConfigSnapshot::StoreSoftware); });
    read(TSystemConfigSnapshot::ShelfSupplyRead,
         [&] { readShelfSeries(options.ReadInviromentInfoReq(), &TSystemConfigSnapshot::StoreSupply); });
}

template<class Confirm>
void TSystemConfig::readShelfSeries(TEventNduPtr request,
                                    bool (TSystemConfigSnapshot::*store)(const Confirm &))
{
    // Without the hardware read nobody knows how many confirms end it.
    if (m_snapshot.ShelfCount == 0)
        throw EJobStepFailed("shelf count unknown");
    // The same series pattern as the hardware read, each confirm handed to the store member passed
    // in.
    TSharedEvent event = ExchangeSeries(std::move(request), Confirm::SubEventCode);
    for (int answered = 0;;) {
        if (!(m_snapshot.*store)(*event->As<Confirm>()))
            qCWarning(lcJobs) << "Ignored a shelf record of shelf" << event->As<Confirm>()->Shelf;
        if (++answered >= m_snapshot.ShelfCount)
            break;
        event = NextConfirm();
    }
    ClearExpectation();
}

template<class Confirm, class Entry>
void TSystemConfig::readSegments(TEventNduPtr request, std::vector<Entry> &list, std::size_t capacity)
{
    std::size_t dropped = 0;
    // A series ended by the LastSegment mark of a confirm rather than by a count.
    TSharedEvent event = ExchangeSeries(std::move(request), Confirm::SubEventCode);
    for (;;) {
        const Confirm *part = event->template As<Confirm>();
        for (const auto &entry : part->Entries)
            dropped += TSystemConfigSnapshot::Append(list, entry, capacity) ? 0 : 1;
        if (part->LastSegment)
            break;
        event = NextConfirm();
    }
    ClearExpectation();
    // The loss is logged once per read, with its count and the capacity.
    if (dropped > 0)
        qCWarning(lcJobs) << objectName() << "dropped" << dropped << "entries beyond" << capacity;
}

void TSystemConfig::readRfps()
{
    const auto &statistics = Gateway().family<TStatisticEventGateway>();
    const auto &rfps = Gateway().family<TRfpManagementEventGateway>();
    TSystemConfigSnapshot &s = m_snapshot;
    // Without the list nothing tells which RFPs there are: these reads did
    // not happen, rather than found none.
    const auto requireList = [&s] {
        // Throwing keeps the group's flag clear, so the report shows the reads as not done rather
        // than as empty.
        if (!s.Has(TSystemConfigSnapshot::RfpListRead))
            throw EJobStepFailed("RFP list unknown");
    };
    read(TSystemConfigSnapshot::RfpStatisticsRead, [&] {
        requireList();
        // An empty list sends nothing; the group then completes with no entries.
        for (const auto &entry : s.RfpList) {
            // Each exchange is filtered to its RFP, so a late statistic of the previous RFP is
            // never stored as this one's.
            const TSharedEvent event = Exchange(statistics.RFPStatisticReq(entry.Rfp),
                                                TRFPStatisticCfm::SubEventCode, ForRfpStatistic(entry.Rfp));
            TSystemConfigSnapshot::Append(s.RfpStatistics,
                                          StatisticConversion::ToRecord(*event->As<TRFPStatisticCfm>()),
                                          TSystemConfigSnapshot::MaxRfps);
        }
    });
    // Bands and slots share one flag: it tells both were read.
    bool bandsRead = false;
    read(0, [&] {
        requireList();
        for (const auto &entry : s.RfpList)
            TSystemConfigSnapshot::Append(s.FrequencyBands,
                                          TRfpReadAnswer(*Exchange(rfps.RFPFreqBandReadReq(entry.Rfp),
                                                                   TRFPFreqBandReadCfm::SubEventCode,
                                                                   ForRfp<TRFPFreqBandReadCfm>(entry.Rfp))
                                                              ->As<TRFPFreqBandReadCfm>()),
                                          TSystemConfigSnapshot::MaxRfps);
        // Reached only when every band exchange succeeded, so a failed or skipped band read keeps
        // the settings flag clear even if every slot read succeeds.
        bandsRead = true;
    });
    read(0, [&] {
        requireList();
        for (const auto &entry : s.RfpList)
            TSystemConfigSnapshot::Append(s.TimeSlots,
                                          TRfpReadAnswer(*Exchange(rfps.RFPTimeslotReadReq(entry.Rfp),
                                                                   TRFPTimeslotReadCfm::SubEventCode,
                                                                   ForRfp<TRFPTimeslotReadCfm>(entry.Rfp))
                                                              ->As<TRFPTimeslotReadCfm>()),
                                          TSystemConfigSnapshot::MaxRfps);
        // Example: bands fail at the third RFP while all slots succeed; FrequencyBands then holds
        // two entries and RfpSettingsRead stays clear.
        if (bandsRead)
            s.SetRead(TSystemConfigSnapshot::RfpSettingsRead);
    });
}

// Every card position of every shelf; the first missing confirm ends the
// read.
void TSystemConfig::readPositions(bool gains)
{
    const auto &iwu = Gateway().family<TIwuCardConfigurationEventGateway>();
    const auto &gainSetting = Gateway().family<TGainSettingEventGateway>();
    // Shelves times Cards exchanges, shelves and cards both counted from 1.
    for (int shelf = 1; shelf <= TAnalogueSettings::Shelves; ++shelf) {
        for (int card = 1; card <= TAnalogueSettings::Cards; ++card) {
            // The answer overwrites only the gain or only the settings of the stored card, leaving
            // the other field as it was.
            TAnalogueSettings::Card &target = m_snapshot.Analogue.at(shelf, card);
            const auto s = std::uint8_t(shelf);
            const auto c = std::uint8_t(card);
            // One loop serves both groups; gains picks the request, the confirm, its filter and
            // the field written.
            if (gains)
                target.Gain = *Exchange(gainSetting.IwuCardGainReadReq(s, c), TIwuCardGainCfm::SubEventCode,
                                        ForGain(shelf, card))
                                   ->As<TIwuCardGainCfm>();
            else
                target.Settings = Exchange(iwu.IwuAbSettingReadReq(s, c), TIwuAbSettingCfm::SubEventCode,
                                           ForSettings(shelf, card))
                                      ->As<TIwuAbSettingCfm>()
                                      ->Settings;
        }
    }
}

// All users, then all PP statistics, then all user gains, so the n-th
// entry of each belongs to the same PPID when all three completed.
void TSystemConfig::readPpids()
{
    const auto &users = Gateway().family<TUserDataEventGateway>();
    const auto &statistics = Gateway().family<TStatisticEventGateway>();
    const auto &gains = Gateway().family<TGainSettingEventGateway>();
    TSystemConfigSnapshot &s = m_snapshot;
    // The range is clipped to MinPpid and MaxPpid; if the first then lies above the last, the
    // three groups send nothing.
    const int first = std::max<int>(s.FirstPpid, TSystemConfigSnapshot::MinPpid);
    const int last = std::min<int>(s.LastPpid, TSystemConfigSnapshot::MaxPpid);
    using Key = TUserDataEventGateway::TUserKey;
    read(TSystemConfigSnapshot::UsersRead, [&] {
        for (int number = first; number <= last; ++number) {
            const auto ppid = std::uint16_t(number);
            // Every PPID of the range adds one entry while MaxUsers allows, since the filter takes
            // PPID 0 answers too.
            TSystemConfigSnapshot::Append<TUserRecord>(
                s.Users,
                *Exchange(users.ReadUserDataReq(Key::ByPpid(ppid), UserFields),
                          TReadUserDataCfm::SubEventCode, ForUser(ppid))
                     ->As<TReadUserDataCfm>(),
                TSystemConfigSnapshot::MaxUsers);
        }
    });
    read(TSystemConfigSnapshot::PpStatisticsRead, [&] {
        for (int number = first; number <= last; ++number) {
            const auto ppid = std::uint16_t(number);
            // The event is held in a variable so the confirm stays valid while ToRecord reads it.
            const TSharedEvent event
                = Exchange(statistics.PPStatisticReq(ppid), TPPStatisticCfm::SubEventCode,
                           ForPpid<TPPStatisticCfm>(ppid));
            TSystemConfigSnapshot::Append(s.PpStatistics,
                                          StatisticConversion::ToRecord(*event->As<TPPStatisticCfm>()),
                                          TSystemConfigSnapshot::MaxUsers);
        }
    });
    read(TSystemConfigSnapshot::UserGainsRead, [&] {
        for (int number = first; number <= last; ++number) {
            const auto ppid = std::uint16_t(number);
            // Filtered by PPID like the statistics, so a late gain of the previous PPID is not
            // stored in this one's place.
            TSystemConfigSnapshot::Append<TUserGain>(s.UserGains,
                                                     *Exchange(gains.UserGainReadReq(ppid),
                                                               TUserGainCfm::SubEventCode,
                                                               ForPpid<TUserGainCfm>(ppid))
                                                          ->As<TUserGainCfm>(),
                                                     TSystemConfigSnapshot::MaxUsers);
        }
    });
}
