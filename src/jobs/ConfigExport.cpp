/*
 * Reads the server's configuration through request/confirm exchanges and gathers it into one
 * document: writable values go in Settings, facts that are only reported go in ReadOnly, and
 * failed reads go in ReadErrors. Execute reads the system size first, then system options,
 * shelves, IP, RFPs, cards, SIP, texts and users, in that order. Each named step runs through
 * part, which reports progress and turns a failed step into a read error so that the next step
 * still runs. Later steps depend on earlier ones through shared members: m_shelfCount and
 * m_cardsFitted come from the shelf hardware read, the RFP list feeds cable delays and RFP
 * settings, and m_users bounds the user loop.
 */
#include "jobs/ConfigExport.h"

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "events/SharedEventDataGateway.h"
#include "foundation/BuildInfo.h"
#include "jobs/ConfigFields.h"
#include "jobs/JobNotification.h"

#include <QJsonArray>

#include <algorithm>

namespace {

using Filter = TGatewayCommunication::TConfirmFilter;

// Builds a confirm filter. It returns true for any event that is not a Confirm, and for a Confirm
// only when key holds. For example, a shelf 2 card 3 IP confirm fails the key while the job waits
// for shelf 1 card 3.
template<class Confirm, class Key> Filter Matching(Key key)
{
    return [key](const TDecodedEvent &event) {
        const Confirm *confirm = event.As<Confirm>();
        return !confirm || key(*confirm);
    };
}

// Accepts any bounded text field that offers toQString, so one helper covers every fixed-size text
// type in the confirms.
QString Text(const auto &bounded)
{
    return bounded.toQString();
}

// Builds a unit key such as "rfp/17" from a kind and one number.
QString Unit(const char *kind, int a)
{
    return QStringLiteral("%1/%2").arg(QLatin1String(kind)).arg(a);
}

// Builds a two-level unit key, for example "card/2/5" for shelf 2, card 5.
QString Unit(const char *kind, int a, int b)
{
    return QStringLiteral("%1/%2/%3").arg(QLatin1String(kind)).arg(a).arg(b);
}

} // namespace

// Ties the job to its kind, to the WM_CONFIG_EXPORT notification and to a display name.
TConfigExport::TConfigExport()
    : TGatewayCommunication(Kind, JobNotification::WM_CONFIG_EXPORT, QStringLiteral("Config Export"))
{
}

// Holds one (event code, sub event code) pair for each confirm type that the read steps below
// exchange for, 28 in all.
std::vector<TConfirmPair> TConfigExport::AwaitedPairs() const
{
    return {
        {EventCodeOf<TGetSystemSizeCfm>, TGetSystemSizeCfm::SubEventCode},
        {EventCodeOf<TSubscrAllowReadCfm>, TSubscrAllowReadCfm::SubEventCode},
        {EventCodeOf<TOutgoingLinePrefixReadCfm>, TOutgoingLinePrefixReadCfm::SubEventCode},
        {EventCodeOf<TRingingModeReadCfm>, TRingingModeReadCfm::SubEventCode},
        {EventCodeOf<TNTPReadWriteCfm>, TNTPReadWriteCfm::SubEventCode},
        {EventCodeOf<TDateAndTimeReadCfm>, TDateAndTimeReadCfm::SubEventCode},
        {EventCodeOf<TCallConfigurationReadCfm>, TCallConfigurationReadCfm::SubEventCode},
        {EventCodeOf<TCallBlockRWCfm>, TCallBlockRWCfm::SubEventCode},
        {EventCodeOf<TVoiceEncrypSecurityReadCfm>, TVoiceEncrypSecurityReadCfm::SubEventCode},
        {EventCodeOf<TMSFBetweenPPCfm>, TMSFBetweenPPCfm::SubEventCode},
        {EventCodeOf<TFeatureCodesReadWriteCfm>, TFeatureCodesReadWriteCfm::SubEventCode},
        {EventCodeOf<TReadHwConfigCfm>, TReadHwConfigCfm::SubEventCode},
        {EventCodeOf<TSystemInformationReadCfm>, TSystemInformationReadCfm::SubEventCode},
        {EventCodeOf<TReadInviromentInfoCfm>, TReadInviromentInfoCfm::SubEventCode},
        {EventCodeOf<TIPConfigReadCfm>, TIPConfigReadCfm::SubEventCode},
        {EventCodeOf<TReadRfpPcsCfm>, TReadRfpPcsCfm::SubEventCode},
        {EventCodeOf<TCableDelayReadCfm>, TCableDelayReadCfm::SubEventCode},
        {EventCodeOf<TRFPFreqBandReadCfm>, TRFPFreqBandReadCfm::SubEventCode},
        {EventCodeOf<TRFPTimeslotReadCfm>, TRFPTimeslotReadCfm::SubEventCode},
        {EventCodeOf<TSystemGainCfm>, TSystemGainCfm::SubEventCode},
        {EventCodeOf<TIwuAbSettingCfm>, TIwuAbSettingCfm::SubEventCode},
        {EventCodeOf<TIwuCardGainCfm>, TIwuCardGainCfm::SubEventCode},
        {EventCodeOf<TSipReadServerSettingCfm>, TSipReadServerSettingCfm::SubEventCode},
        {EventCodeOf<TPhoneBookConfigurationReadWriteCfm>, TPhoneBookConfigurationReadWriteCfm::SubEventCode},
        {EventCodeOf<TCompanyInfoCfm>, TCompanyInfoCfm::SubEventCode},
        {EventCodeOf<TEmailInfoCfm>, TEmailInfoCfm::SubEventCode},
        {EventCodeOf<TReadUserDataCfm>, TReadUserDataCfm::SubEventCode},
        {EventCodeOf<TUserGainCfm>, TUserGainCfm::SubEventCode}};
}

// Skips the step once the job is cancelled. Done is raised before body runs, so progress counts
// steps started rather than steps finished. Only EJobStepFailed is caught, and any other exception
// leaves the whole export. On failure the expectation is cleared before the next step, as the
// series readers do after their last confirm, and the error is recorded as "name: reason".
void TConfigExport::part(const QString &name, const std::function<void()> &body)
{
    if (IsCancelled())
        return;
    ReportProgress(TConfigExportProgress {++m_done, m_total, name});
    try {
        body();
    } catch (const EJobStepFailed &failure) {
        ClearExpectation();
        m_document.ReadErrors << QStringLiteral("%1: %2").arg(name, QString::fromStdString(failure.what()));
    }
}

int TConfigExport::Execute()
{
    m_document.ToolVersion = TBuildInfo::Current().ProductVersion;
    m_document.Exported = QDateTime::currentDateTimeUtc();
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    // This must run first, because m_users bounds readUsers. m_total grows by one for each user
    // that readUsers will report progress for. For example, a reported size of 40 adds 40 steps,
    // capped at MaxUsers.
    part(QStringLiteral("system size"), [&] {
        m_users = Exchange(options.GetSystemSizeReq(), TGetSystemSizeCfm::SubEventCode)
                      ->As<TGetSystemSizeCfm>()
                      ->Users;
        m_total += std::min<int>(m_users, MaxUsers);
    });
    readSystem();
    readShelves();
    readIp();
    readRfps();
    readCards();
    readSip();
    readTexts();
    readUsers();

    TConfigExportOutcome outcome;
    // The outcome gets a const copy of the document as it stands now, so later changes to
    // m_document do not reach it.
    outcome.Document = std::make_shared<const TConfigDocument>(m_document);
    SetOutcome(outcome);
    // The outcome, holding whatever was read, is set before the cancel check. A cancelled export
    // therefore still leaves its partial document, and it only skips the success post.
    if (IsCancelled())
        throw EJobStepFailed("cancelled");
    Post(JobNotification::Success);
    return 0;
}

// Each setting is its own part, so a silent or refusing server loses only that setting and the
// reads after it still run.
void TConfigExport::readSystem()
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    auto &settings = m_document.Settings;
    part(QStringLiteral("date and time"), [&] {
        // The server time goes into ServerTime, outside Settings. Chaining As on the temporary
        // event is valid because the temporary lives until the end of the full expression.
        m_document.ServerTime = Exchange(options.DateAndTimeReadReq(), TDateAndTimeReadCfm::SubEventCode)
                                    ->As<TDateAndTimeReadCfm>()
                                    ->DateTime;
    });
    part(QStringLiteral("system/subscription"), [&] {
        const auto mode = Exchange(options.SubscrAllowReadReq(), TSubscrAllowReadCfm::SubEventCode)
                              ->As<TSubscrAllowReadCfm>()
                              ->Mode;
        // The raw mode byte is stored under its name from ConfigFields::SubscriptionName, not as a
        // number.
        settings[QStringLiteral("system/subscription")]
            = {{"mode", ConfigFields::SubscriptionName(char(mode))}};
    });
    part(QStringLiteral("system/prefix"), [&] {
        settings[QStringLiteral("system/prefix")]
            = {{"prefix",
                Text(Exchange(options.OutgoingLinePrefixReadReq(), TOutgoingLinePrefixReadCfm::SubEventCode)
                         ->As<TOutgoingLinePrefixReadCfm>()
                         ->Prefix)}};
    });
    part(QStringLiteral("system/ringing"), [&] {
        // The event is held in a named TSharedEvent so the pointer from As stays valid while
        // several of its fields are read in later statements.
        const TSharedEvent ringingEvent
            = Exchange(options.RingingModeReadReq(), TRingingModeReadCfm::SubEventCode);
        const auto *ringing = ringingEvent->As<TRingingModeReadCfm>();
        settings[QStringLiteral("system/ringing")]
            = {{"mode", QString(QLatin1Char(char(ringing->Mode)))}, {"minRingTime", ringing->MinRingTime}};
    });
    part(QStringLiteral("system/ntp"), [&] {
        const TSharedEvent ntpEvent = Exchange(options.NTPReadReq(), TNTPReadWriteCfm::SubEventCode);
        const auto *ntp = ntpEvent->As<TNTPReadWriteCfm>();
        // A Failed confirm stores nothing and becomes a "refused" read error, so no empty NTP
        // values enter the document.
        if (ntp->Failed)
            throw EJobStepFailed("refused");
        settings[QStringLiteral("system/ntp")] = {{"useNtp", ntp->UseNtp},
                                                  {"timeZoneIndex", ntp->TimeZoneIndex},
                                                  {"server", Text(ntp->Server)},
                                                  {"posixTimeZone", Text(ntp->PosixTimeZone)}};
    });
    part(QStringLiteral("system/callConfiguration"), [&] {
        const TSharedEvent callEvent
            = Exchange(options.CallConfigurationReadReq(), TCallConfigurationReadCfm::SubEventCode);
        const auto *call = callEvent->As<TCallConfigurationReadCfm>();
        settings[QStringLiteral("system/callConfiguration")]
            = {{"clip", call->Clip}, {"localSwitchingFlags", call->LocalSwitchingFlags}};
    });
    part(QStringLiteral("system/callBlock"), [&] {
        const auto state
            = Exchange(options.CallBlockRWReq(), TCallBlockRWCfm::SubEventCode)->As<TCallBlockRWCfm>()->State;
        // The state is stored only as a boolean: any state other than CallsBlocked is saved as
        // false.
        settings[QStringLiteral("system/callBlock")] = {{"blocked", state == TCallBlockRWCfm::CallsBlocked}};
    });
    part(QStringLiteral("system/voiceEncryption"), [&] {
        const TSharedEvent voiceEvent
            = Exchange(options.VoiceEncrypSecurityReadReq(), TVoiceEncrypSecurityReadCfm::SubEventCode);
        const auto *voice = voiceEvent->As<TVoiceEncrypSecurityReadCfm>();
        settings[QStringLiteral("system/voiceEncryption")] = {
            {"encryptionLevel", voice->EncryptionLevel}, {"authenticationFlags", voice->AuthenticationFlags}};
    });
    part(QStringLiteral("system/ppToPpMessaging"), [&] {
        // The request is sent with MsfStatus and reads the current state of PP-to-PP messaging.
        const TSharedEvent msfEvent = Exchange(options.MSFBetweenPPReq(TSystemOptionsEventGateway::MsfStatus),
                                               TMSFBetweenPPCfm::SubEventCode);
        const auto *msf = msfEvent->As<TMSFBetweenPPCfm>();
        // An Unknown state counts as a failed read, so no guessed enabled value is saved.
        if (msf->Failed || msf->State == TMSFBetweenPPCfm::Unknown)
            throw EJobStepFailed("state unknown");
        settings[QStringLiteral("system/ppToPpMessaging")]
            = {{"enabled", msf->State == TMSFBetweenPPCfm::Enabled}};
    });
    part(QStringLiteral("system/featureCodes"), [&] {
        const TSharedEvent codesEvent
            = Exchange(options.FeatureCodesReadReq(), TFeatureCodesReadWriteCfm::SubEventCode);
        const auto *codes = codesEvent->As<TFeatureCodesReadWriteCfm>();
        if (codes->Failed)
            throw EJobStepFailed("refused");
        settings[QStringLiteral("system/featureCodes")] = {{"enabled", codes->Enabled},
                                                           {"enableCode", Text(codes->EnableCode)},
                                                           {"disableCode", Text(codes->DisableCode)}};
    });
}

// The first hardware confirm tells how many shelves answer each shelf read.
void TConfigExport::readShelves()
{
    // The hardware read runs first among the shelf reads. It fills m_shelfCount and m_cardsFitted,
    // which the software and supply reads and readIp depend on.
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    auto &readOnly = m_document.ReadOnly;
    part(QStringLiteral("shelf hardware"), [&] {
        TSharedEvent event = ExchangeSeries(options.ReadHwConfigReq(), TReadHwConfigCfm::SubEventCode);
        // The count comes from the first confirm and is capped at 8, matching the 1..8 shelf range
        // checked below.
        m_shelfCount = std::min<int>(event->As<TReadHwConfigCfm>()->ShelfCount, 8);
        // NextConfirm is called only between answers, so no extra confirm is awaited after the
        // last one. For example, with a count of 3 the loop takes the first event and two more.
        // With a count of 0 the loop never runs.
        for (int answered = 0; answered < m_shelfCount;) {
            const auto *hw = event->As<TReadHwConfigCfm>();
            // A confirm whose shelf is outside 1..8 still counts as answered but stores nothing.
            if (hw->Shelf >= 1 && hw->Shelf <= 8) {
                QJsonObject &shelf = readOnly[Unit("shelf", hw->Shelf)];
                shelf.insert("systemModel", hw->SystemModel);
                shelf.insert("backplanePcs", Text(hw->BackplanePcs));
                shelf.insert("cpuPcs", Text(hw->CpuPcs));
                for (std::size_t card = 0; card < hw->Cards.size(); ++card) {
                    const QString type = Text(hw->Cards[card].Type);
                    // A card position with a blank or all-space type is marked not fitted, and it
                    // gets no type or PCS fields.
                    m_cardsFitted[hw->Shelf - 1][card] = !type.trimmed().isEmpty();
                    if (type.trimmed().isEmpty())
                        continue;
                    shelf.insert(QStringLiteral("card%1Type").arg(card + 1), type);
                    shelf.insert(QStringLiteral("card%1HardwarePcs").arg(card + 1),
                                 Text(hw->Cards[card].HardwarePcs));
                }
            }
            if (++answered < m_shelfCount)
                event = NextConfirm();
        }
        ClearExpectation();
    });
    // The software and supply reads reuse the hardware loop's pattern. Each expects exactly as
    // many confirms as the hardware read reported shelves.
    const auto series = [&](TEventNduPtr request, std::uint8_t confirm,
                            const std::function<void(const TDecodedEvent &)> &store) {
        // A count of 0 means the shelf hardware gave nothing to go by, so the step fails instead
        // of waiting for confirms.
        if (m_shelfCount == 0)
            throw EJobStepFailed("shelf count unknown");
        TSharedEvent event = ExchangeSeries(std::move(request), confirm);
        for (int answered = 0;;) {
            store(*event);
            if (++answered >= m_shelfCount)
                break;
            event = NextConfirm();
        }
        ClearExpectation();
    };
    part(QStringLiteral("shelf software"), [&] {
        series(options.SystemInformationReadReq(), TSystemInformationReadCfm::SubEventCode,
               [&](const TDecodedEvent &e) {
                   const auto *sw = e.As<TSystemInformationReadCfm>();
                   if (sw->Shelf < 1 || sw->Shelf > 8)
                       return;
                   // The names follow the index order of Present and Texts. A text the confirm
                   // marks absent is left out of the shelf object.
                   static constexpr std::array<const char *, TSystemInformationReadCfm::TextCount> names {
                       "softwarePartNumber", "softwarePcs", "systemAri", "nativeAri", "programDate"};
                   QJsonObject &shelf = readOnly[Unit("shelf", sw->Shelf)];
                   for (std::size_t i = 0; i < names.size(); ++i)
                       if (sw->Present[i])
                           shelf.insert(QLatin1String(names[i]), Text(sw->Texts[i]));
               });
    });
    part(QStringLiteral("shelf supply"), [&] {
        series(options.ReadInviromentInfoReq(), TReadInviromentInfoCfm::SubEventCode,
               [&](const TDecodedEvent &e) {
                   const auto *supply = e.As<TReadInviromentInfoCfm>();
                   if (supply->Shelf < 1 || supply->Shelf > 8)
                       return;
                   QJsonObject &shelf = readOnly[Unit("shelf", supply->Shelf)];
                   shelf.insert("temperatureMilliCelsius", supply->Temperature);
                   shelf.insert("powerMain", supply->PowerOn[TReadInviromentInfoCfm::Main]);
                   shelf.insert("powerMainBackup", supply->PowerOn[TReadInviromentInfoCfm::MainBackup]);
                   shelf.insert("powerExtra", supply->PowerOn[TReadInviromentInfoCfm::Extra]);
                   shelf.insert("powerExtraBackup", supply->PowerOn[TReadInviromentInfoCfm::ExtraBackup]);
               });
    });
}

// Every fitted card is asked; the cards without an IP interface answer
// without data.
void TConfigExport::readIp()
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    part(QStringLiteral("ip"), [&] {
        // Only positions marked fitted by the shelf hardware are asked. If any single IP read
        // fails, the whole "ip" part ends there and the remaining positions are not asked.
        for (int shelf = 1; shelf <= m_shelfCount; ++shelf) {
            for (int card = 1; card <= 8; ++card) {
                if (!m_cardsFitted[shelf - 1][card - 1])
                    continue;
                // The filter ties each confirm to the shelf and card just asked, so an answer for
                // another position is not taken as this one.
                const TSharedEvent ipEvent
                    = Exchange(options.IPConfigReadReq(std::uint8_t(shelf), std::uint8_t(card)),
                               TIPConfigReadCfm::SubEventCode,
                               Matching<TIPConfigReadCfm>([=](const TIPConfigReadCfm &c) {
                                   return c.Shelf == shelf && c.Card == card;
                               }));
                const auto *ip = ipEvent->As<TIPConfigReadCfm>();
                if (ip->Status != IpStatusSuccess)
                    continue;
                m_document.Settings[Unit("ip", shelf, card)]
                    = {{"ipAddress", Text(ip->IpAddress)},
                       {"gateway", Text(ip->Gateway)},
                       {"subnetMask", Text(ip->SubnetMask)},
                       {"ipMode", QString::fromStdString(SharedEventDataGateway::IpModeToStr(ip->IpMode))},
                       {"dnsMode", QString::fromStdString(SharedEventDataGateway::DnsModeToStr(ip->DnsMode))},
                       {"dnsDomain", Text(ip->DnsDomain)},
                       {"preferredDns", Text(ip->PreferredDns)},
                       {"alternateDns", Text(ip->AlternateDns)}};
                // The MAC address is kept apart from the writable IP fields, under the same unit
                // key in ReadOnly.
                m_document.ReadOnly[Unit("ip", shelf, card)] = {{"macAddress", Text(ip->MacAddress)}};
            }
        }
    });
}

void TConfigExport::readRfps()
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    const auto &rfps = Gateway().family<TRfpManagementEventGateway>();
    // The list collects RFP numbers for the two later steps. listRead marks whether the list was
    // read completely.
    std::vector<std::uint16_t> list;
    bool listRead = false;
    part(QStringLiteral("rfp list"), [&] {
        TSharedEvent event = ExchangeSeries(options.ReadRfpPcsReq(), TReadRfpPcsCfm::SubEventCode);
        for (;;) {
            const auto *segment = event->As<TReadRfpPcsCfm>();
            for (const auto &entry : segment->Entries) {
                // Numbers above 511 are skipped, and the list stops growing at 512 entries.
                // Further segments are still consumed up to LastSegment.
                if (entry.Rfp > 511 || list.size() >= 512)
                    continue;
                list.push_back(entry.Rfp);
                QJsonObject &unit = m_document.ReadOnly[Unit("rfp", entry.Rfp)];
                unit.insert("pcs", Text(entry.Pcs));
                unit.insert("partNumber", Text(entry.PartNumber));
            }
            if (segment->LastSegment)
                break;
            event = NextConfirm();
        }
        ClearExpectation();
        // This is set only after the last segment, so a list cut short by a failure blocks the RFP
        // settings step.
        listRead = true;
    });
    part(QStringLiteral("cable delays"), [&] {
        TSharedEvent event = ExchangeSeries(options.CableDelayReadReq(), TCableDelayReadCfm::SubEventCode);
        for (;;) {
            const auto *segment = event->As<TCableDelayReadCfm>();
            // Delays are stored only for RFPs already in the list. This step runs even when the
            // list is incomplete, and then it keeps only the RFPs that did arrive.
            for (const auto &entry : segment->Entries)
                if (std::find(list.begin(), list.end(), entry.Rfp) != list.end())
                    m_document.ReadOnly[Unit("rfp", entry.Rfp)].insert("cableDelay", entry.Delay);
            if (segment->LastSegment)
                break;
            event = NextConfirm();
        }
        ClearExpectation();
    });
    // Only values the server gave are kept: a band it could not tell is
    // never written back as 0.
    part(QStringLiteral("rfp settings"), [&] {
        // This needs the complete list. Otherwise the step becomes a read error instead of writing
        // settings for a partial set of RFPs.
        if (!listRead)
            throw EJobStepFailed("RFP list unknown");
        for (const std::uint16_t rfp : list) {
            QJsonObject unit;
            const TSharedEvent bandEvent
                = Exchange(rfps.RFPFreqBandReadReq(rfp), TRFPFreqBandReadCfm::SubEventCode,
                           Matching<TRFPFreqBandReadCfm>([rfp](const auto &c) { return c.Rfp == rfp; }));
            const auto *band = bandEvent->As<TRFPFreqBandReadCfm>();
            // A nonzero status leaves the band out. Likewise, a nonzero slot status below leaves
            // the slot out.
            if (band->Status == 0)
                unit.insert("band", band->Value);
            const TSharedEvent slotEvent
                = Exchange(rfps.RFPTimeslotReadReq(rfp), TRFPTimeslotReadCfm::SubEventCode,
                           Matching<TRFPTimeslotReadCfm>([rfp](const auto &c) { return c.Rfp == rfp; }));
            const auto *slot = slotEvent->As<TRFPTimeslotReadCfm>();
            if (slot->Status == 0)
                unit.insert("slot", slot->Value);
            // An RFP that gave neither band nor slot gets no Settings entry at all.
            if (!unit.isEmpty())
                m_document.Settings[Unit("rfp", rfp)] = unit;
        }
    });
}

// Every card position; a position without a card answers with shelf 0.
void TConfigExport::readCards()
{
    const auto &iwu = Gateway().family<TIwuCardConfigurationEventGateway>();
    const auto &gains = Gateway().family<TGainSettingEventGateway>();
    // The system gain goes to ReadOnly, while the per-card gains below go to Settings.
    part(QStringLiteral("systemGain"), [&] {
        const TSharedEvent gainEvent = Exchange(gains.SystemGainReadReq(), TSystemGainCfm::SubEventCode);
        const auto *gain = gainEvent->As<TSystemGainCfm>();
        m_document.ReadOnly[QStringLiteral("systemGain")]
            = {{"txGain", gain->TxGain}, {"rxGain", gain->RxGain}};
    });
    part(QStringLiteral("analogue settings"), [&] {
        // All 64 positions are asked, whether or not shelf hardware marked them fitted. The first
        // failed exchange ends the whole part for the positions still left.
        for (int shelf = 1; shelf <= 8; ++shelf) {
            for (int card = 1; card <= 8; ++card) {
                const auto s = std::uint8_t(shelf);
                const auto c = std::uint8_t(card);
                const TIwuAbSettings settings
                    = Exchange(iwu.IwuAbSettingReadReq(s, c), TIwuAbSettingCfm::SubEventCode,
                               Matching<TIwuAbSettingCfm>([=](const TIwuAbSettingCfm &cfm) {
                                   // The filter also accepts a confirm with shelf 0, which is the
                                   // empty-position answer, so an empty position does not leave
                                   // the job waiting for a match.
                                   return cfm.Settings.Shelf() == 0
                                       || (cfm.Settings.Shelf() == shelf && cfm.Settings.Card() == card);
                               }))
                          ->As<TIwuAbSettingCfm>()
                          ->Settings;
                if (settings.Shelf() == 0)
                    continue;
                QJsonObject unit;
                // Field i of AbFields is named by the table and valued through TAbField(i), so the
                // table order must follow the TAbField order.
                for (std::size_t field = 0; field < ConfigFields::AbFields.size(); ++field)
                    unit.insert(QLatin1String(ConfigFields::AbFields[field]),
                                settings.Value(TAbField(field)));
                m_document.Settings[Unit("card", shelf, card)] = unit;
                const TSharedEvent gainEvent
                    = Exchange(gains.IwuCardGainReadReq(s, c), TIwuCardGainCfm::SubEventCode,
                               Matching<TIwuCardGainCfm>([=](const TIwuCardGainCfm &cfm) {
                                   return cfm.Shelf == 0 || (cfm.Shelf == shelf && cfm.Card == card);
                               }));
                const auto *gain = gainEvent->As<TIwuCardGainCfm>();
                // A gain answer with shelf 0 stores nothing for this position. The analogue
                // settings already stored for it are kept.
                if (gain->Shelf != 0)
                    m_document.Settings[Unit("cardGain", shelf, card)]
                        = {{"txGain", gain->TxGain}, {"rxGain", gain->RxGain}};
            }
        }
    });
}

void TConfigExport::readSip()
{
    const auto &sip = Gateway().family<TSipSettingsEventGateway>();
    part(QStringLiteral("sip"), [&] {
        // Every key index below SipKeyCount is read. The filter matches on the key, so an answer
        // for a different key is not taken as this one.
        for (int index = 0; index < SipKeyCount; ++index) {
            const auto key = TSipKey(index);
            const TSharedEvent answerEvent
                = Exchange(sip.SipReadServerSettingReq(key), TSipReadServerSettingCfm::SubEventCode,
                           Matching<TSipReadServerSettingCfm>(
                               [key](const TSipReadServerSettingCfm &c) { return c.Key == key; }));
            const auto *answer = answerEvent->As<TSipReadServerSettingCfm>();
            // A key this server does not know is not its setting.
            if (answer->Status != 0)
                continue;
            // The unit key is "sip/" followed by the key's text name from SipKeyToStr.
            m_document.Settings[QStringLiteral("sip/%1").arg(
                QString::fromStdString(SharedEventDataGateway::SipKeyToStr(key)))]
                = {{"value", Text(answer->Value)}};
        }
    });
}

void TConfigExport::readTexts()
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    const auto &installation = Gateway().family<TInstallationInfoEventGateway>();
    part(QStringLiteral("phonebook"), [&] {
        const TSharedEvent bookEvent = Exchange(options.PhoneBookConfigurationReadReq(),
                                                TPhoneBookConfigurationReadWriteCfm::SubEventCode);
        const auto *book = bookEvent->As<TPhoneBookConfigurationReadWriteCfm>();
        // A refused phonebook read stores nothing and becomes a read error.
        if (book->Failed)
            throw EJobStepFailed("refused");
        QJsonObject unit;
        // Text i is stored under PhoneBookFields[i]. The company and email tables below pair names
        // and texts the same way.
        for (std::size_t i = 0; i < PhoneBookTextCount; ++i)
            unit.insert(QLatin1String(ConfigFields::PhoneBookFields[i]), Text(book->Texts[i]));
        m_document.Settings[QStringLiteral("phonebook")] = unit;
    });
    part(QStringLiteral("company"), [&] {
        const TSharedEvent companyEvent
            = Exchange(installation.CompanyInfoReadReq(), TCompanyInfoCfm::SubEventCode);
        const auto *company = companyEvent->As<TCompanyInfoCfm>();
        QJsonObject unit;
        for (std::size_t i = 0; i < CompanyTextCount; ++i)
            unit.insert(QLatin1String(ConfigFields::CompanyFields[i]), Text(company->Texts[i]));
        m_document.Settings[QStringLiteral("company")] = unit;
    });
    part(QStringLiteral("email"), [&] {
        const TSharedEvent emailEvent
            = Exchange(installation.EmailInfoReadReq(), TEmailInfoCfm::SubEventCode);
        const auto *email = emailEvent->As<TEmailInfoCfm>();
        // The two numeric email fields are set first, and the text fields are then added by table
        // index.
        QJsonObject unit {{"interval", email->Interval}, {"smtpPort", email->SmtpPort}};
        for (std::size_t i = 0; i < EmailTextCount; ++i)
            unit.insert(QLatin1String(ConfigFields::EmailFields[i]), Text(email->Texts[i]));
        m_document.Settings[QStringLiteral("email")] = unit;
    });
}

// Each user and its gains; the first missing confirm ends the users.
void TConfigExport::readUsers()
{
    const auto &users = Gateway().family<TUserDataEventGateway>();
    const auto &gains = Gateway().family<TGainSettingEventGateway>();
    // Users are not read through part. One try block covers the whole loop, and the same min as in
    // Execute keeps the progress steps in line with m_total.
    const int last = std::min<int>(m_users, MaxUsers);
    try {
        // Cancellation is checked before each user, so a cancel stops the loop between users
        // instead of after all of them.
        for (int number = 1; number <= last && !IsCancelled(); ++number) {
            const auto ppid = std::uint16_t(number);
            // Progress is reported before the exchange, so a failing user still advances Done by
            // one.
            ReportProgress(TConfigExportProgress {++m_done, m_total, QStringLiteral("users")});
            // The filter accepts PPID 0 as well as the PPID asked. The record is copied out of the
            // confirm into a local object, so it does not depend on the temporary event.
            const TUserRecord user
                = *Exchange(users.ReadUserDataReq(TUserDataEventGateway::TUserKey::ByPpid(ppid),
                                                  UserField::UserReadFields),
                            TReadUserDataCfm::SubEventCode,
                            Matching<TReadUserDataCfm>(
                                [ppid](const TReadUserDataCfm &c) { return c.Ppid == 0 || c.Ppid == ppid; }))
                       ->As<TReadUserDataCfm>();
            if (user.ErrorCode != 0)
                continue;
            QJsonObject unit {{"ipei", Text(user.Ipei)},
                              {"localNumber", Text(user.LocalNumber)},
                              {"name", Text(user.Name)},
                              {"standbyText", Text(user.StandbyText)},
                              {"presentationText", Text(user.PresentationText)},
                              {"accessCode", Text(user.AccessCode)},
                              {"lineType", QString(QLatin1Char(user.LineType))},
                              {"serviceStatus", Text(user.ServiceStatus)},
                              {"authenticationUser", Text(user.AuthenticationUser)},
                              {"authenticationPassword", Text(user.AuthenticationPassword)},
                              {"sipUserName", Text(user.SipUserName)},
                              {"cfuNumber", Text(user.CfuNumber)}};
            // Only analogue users get lid, card and shelf. Other line types leave these fields
            // out.
            if (user.LineType == UserLineType::Analogue) {
                unit.insert("lid", user.Lid);
                unit.insert("card", user.Card);
                unit.insert("shelf", user.Shelf);
            }
            // The gain filter matches only this PPID, so a gain confirm for any other PPID is
            // turned away.
            const TSharedEvent gainEvent
                = Exchange(gains.UserGainReadReq(ppid), TUserGainCfm::SubEventCode,
                           Matching<TUserGainCfm>([ppid](const TUserGainCfm &c) { return c.Ppid == ppid; }));
            const auto *gain = gainEvent->As<TUserGainCfm>();
            unit.insert("txGain", gain->TxGain);
            unit.insert("rxGain", gain->RxGain);
            m_document.Settings[Unit("user", ppid)] = unit;
            // Connection, part number, PCS and SIP status are kept in ReadOnly under the same unit
            // key as the user's settings.
            m_document.ReadOnly[Unit("user", ppid)] = {{"pbxConnection", Text(user.PbxConnection)},
                                                       {"ppPartNumber", Text(user.PpPartNumber)},
                                                       {"ppPcs", Text(user.PpPcs)},
                                                       {"sipStatus", Text(user.SipStatus)}};
        }
    } catch (const EJobStepFailed &failure) {
        // A single read error labelled "users" covers the failure. Users already stored before it
        // stay in the document.
        ClearExpectation();
        m_document.ReadErrors << QStringLiteral("users: %1").arg(QString::fromStdString(failure.what()));
    }
}
