/*
 * Job that carries out a plan of configuration writes, one unit at a time. Each unit is named like
 * "card/1/3", with its kind before the first slash. Execute passes each unit to a writer chosen by
 * kind; the writer checks the JSON values, builds a request and mostly exchanges it for a confirm
 * picked by a Matching filter. A value refused by this code or by the server becomes a refusal and
 * the job goes on, while a failed exchange ends the job. Units written, refusals and notes collect
 * in m_outcome, which is set again after every unit.
 */
#include "jobs/ConfigApply.h"

#include "events/EventMessagesGateway.h"
#include "events/MessageFamily.h"
#include "events/RequestError.h"
#include "events/SharedEventDataGateway.h"
#include "foundation/Translation.h"
#include "jobs/ConfigFields.h"
#include "jobs/JobNotification.h"

#include <QJsonObject>

namespace {

// A write the server (or the tool, before sending) would not take.
class ERefused : public std::runtime_error
{
public:
    // The translated reason goes through toStdString here, and Execute turns what() back with
    // fromStdString.
    explicit ERefused(const QString &reason) : std::runtime_error(reason.toStdString()) { }
};

using Filter = TGatewayCommunication::TConfirmFilter;

template<class Confirm, class Key> Filter Matching(Key key)
{
    // Events that are not a Confirm pass; for a Confirm, the key alone decides.
    return [key](const TDecodedEvent &event) {
        const Confirm *confirm = event.As<Confirm>();
        return !confirm || key(*confirm);
    };
}

// The unit's numbers after its kind: "card/1/3" gives 1 and 3.
std::vector<int> Numbers(const QString &unit)
{
    // Part 0, the kind, is skipped. Any later part that is not an integer refuses the unit, so
    // "card/x/3" never reaches a request. A bare kind gives an empty list, which the callers' size
    // checks refuse.
    std::vector<int> numbers;
    const QStringList parts = unit.split(QLatin1Char('/'));
    for (qsizetype i = 1; i < parts.size(); ++i) {
        bool ok = false;
        const int number = parts[i].toInt(&ok);
        if (!ok)
            throw ERefused(Tr("the name %1 names no setting").arg(unit));
        numbers.push_back(number);
    }
    return numbers;
}

int Integer(const QJsonObject &values, const char *field, int min, int max)
{
    const QJsonValue value = values.value(QLatin1String(field));
    // A missing field, a non-number, a number whose double differs from its int conversion (such
    // as 3.5), or one outside min..max all refuse with the same message.
    if (!value.isDouble() || value.toDouble() != double(value.toInt()) || value.toInt() < min
        || value.toInt() > max)
        throw ERefused(
            Tr("%1 must be a whole number from %2 to %3").arg(QLatin1String(field)).arg(min).arg(max));
    return value.toInt();
}

bool Boolean(const QJsonObject &values, const char *field)
{
    const QJsonValue value = values.value(QLatin1String(field));
    if (!value.isBool())
        throw ERefused(Tr("%1 must be true or false").arg(QLatin1String(field)));
    return value.toBool();
}

// Latin-1 as the server stores it; never cut, which would store another
// value without anyone noticing.
std::string Text(const QJsonObject &values, const QString &field, std::size_t capacity)
{
    const QJsonValue value = values.value(field);
    if (!value.isString())
        throw ERefused(Tr("%1 must be a text").arg(field));
    const QByteArray latin = value.toString().toLatin1();
    // The length is checked on the Latin-1 bytes, one per character, so "ä" counts as one.
    if (std::size_t(latin.size()) > capacity)
        throw ERefused(Tr("%1 is longer than %2 characters").arg(field).arg(capacity));
    return latin.toStdString();
}

std::string Text(const QJsonObject &values, const char *field, std::size_t capacity)
{
    return Text(values, QLatin1String(field), capacity);
}

template<std::size_t N>
void SetText(TBoundedString<N> &target, const QJsonObject &values, const char *field, unsigned bit,
             std::uint32_t &mask)
{
    // Only a field present in the file sets its bit; writeUser stores the collected bits as the
    // record's FieldMask.
    if (!values.contains(QLatin1String(field)))
        return;
    target = Text(values, field, N);
    mask |= UserField::Mask(bit);
}

} // namespace

TConfigApply::TConfigApply(std::vector<TConfigWrite> plan)
    : TGatewayCommunication(Kind, JobNotification::WM_CONFIG_APPLY, QStringLiteral("Config Apply")),
      m_plan(std::move(plan))
{
}

std::vector<TConfirmPair> TConfigApply::AwaitedPairs() const
{
    return {
        {EventCodeOf<TOutgoingLinePrefixWriteCfm>, TOutgoingLinePrefixWriteCfm::SubEventCode},
        {EventCodeOf<TRingingModeWriteCfm>, TRingingModeWriteCfm::SubEventCode},
        {EventCodeOf<TNTPReadWriteCfm>, TNTPReadWriteCfm::SubEventCode},
        {EventCodeOf<TCallConfigurationWriteCfm>, TCallConfigurationWriteCfm::SubEventCode},
        {EventCodeOf<TCallBlockRWCfm>, TCallBlockRWCfm::SubEventCode},
        {EventCodeOf<TVoiceEncrypSecurityWriteCfm>, TVoiceEncrypSecurityWriteCfm::SubEventCode},
        {EventCodeOf<TMSFBetweenPPCfm>, TMSFBetweenPPCfm::SubEventCode},
        {EventCodeOf<TFeatureCodesReadWriteCfm>, TFeatureCodesReadWriteCfm::SubEventCode},
        {EventCodeOf<TPhoneBookConfigurationReadWriteCfm>, TPhoneBookConfigurationReadWriteCfm::SubEventCode},
        {EventCodeOf<TIPConfigSetCfm>, TIPConfigSetCfm::SubEventCode},
        {EventCodeOf<TIwuAbSettingCfm>, TIwuAbSettingCfm::SubEventCode},
        {EventCodeOf<TIwuCardGainCfm>, TIwuCardGainCfm::SubEventCode},
        {EventCodeOf<TRFPFreqBandWriteCfm>, TRFPFreqBandWriteCfm::SubEventCode},
        {EventCodeOf<TRFPTimeslotWriteCfm>, TRFPTimeslotWriteCfm::SubEventCode},
        {EventCodeOf<TSipWriteServerSettingCfm>, TSipWriteServerSettingCfm::SubEventCode},
        {EventCodeOf<TCreateUserDataCfm>, TCreateUserDataCfm::SubEventCode},
        {EventCodeOf<TChangeUserDataCfm>, TChangeUserDataCfm::SubEventCode},
        {EventCodeOf<TRemoveUserDataCfm>, TRemoveUserDataCfm::SubEventCode},
        {EventCodeOf<TUserGainCfm>, TUserGainCfm::SubEventCode}};
}

int TConfigApply::Execute()
{
    // done is counted before the write, so progress reads 1 of 3 as the first unit starts.
    const int total = int(m_plan.size());
    int done = 0;
    for (const TConfigWrite &unit : m_plan) {
        // Cancellation is checked only between units; after the loop it becomes a failed step, and
        // Success is not posted.
        if (IsCancelled())
            break;
        ReportProgress(TConfigApplyProgress {++done, total, unit.Unit});
        try {
            // Refusals and values a request cannot carry are recorded and the loop goes on. A
            // failed exchange records the unit, sets the outcome and rethrows, so later units are
            // not tried.
            write(unit);
            ++m_outcome.Written;
        } catch (const ERefused &refusal) {
            m_outcome.Refusals.push_back({unit.Unit, QString::fromStdString(refusal.what())});
        } catch (const EHalvoException &error) {
            // A value the request cannot carry: refused before sending.
            m_outcome.Refusals.push_back({unit.Unit, QString::fromStdString(error.what())});
        } catch (const EJobStepFailed &failure) {
            m_outcome.Refusals.push_back({unit.Unit, QString::fromStdString(failure.what())});
            SetOutcome(m_outcome);
            throw;
        }
        // Set after each unit, not only at the end, so the outcome holds every unit done so far.
        SetOutcome(m_outcome);
    }
    SetOutcome(m_outcome);
    if (IsCancelled())
        throw EJobStepFailed("cancelled");
    Post(JobNotification::Success);
    return 0;
}

void TConfigApply::write(const TConfigWrite &write)
{
    // Units of the kinds phonebook, company and email share writeTexts; an unknown kind is refused
    // rather than skipped.
    const QString kind = TConfigDocument::KindOf(write.Unit);
    if (kind == QLatin1String("system"))
        writeSystem(write);
    else if (kind == QLatin1String("ip"))
        writeIp(write);
    else if (kind == QLatin1String("card"))
        writeCard(write);
    else if (kind == QLatin1String("cardGain"))
        writeCardGain(write);
    else if (kind == QLatin1String("rfp"))
        writeRfp(write);
    else if (kind == QLatin1String("sip"))
        writeSip(write);
    else if (kind == QLatin1String("user"))
        writeUser(write);
    else if (kind == QLatin1String("phonebook") || kind == QLatin1String("company")
             || kind == QLatin1String("email"))
        writeTexts(write);
    else
        throw ERefused(Tr("not a setting this tool writes"));
}

void TConfigApply::writeSystem(const TConfigWrite &write)
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    const QJsonObject &v = write.Values;
    const QString &unit = write.Unit;
    // Turns a confirm's failure flag into a refusal with one common message.
    const auto refusedIf = [](bool failed) {
        if (failed)
            throw ERefused(Tr("the server refused the value"));
    };
    if (unit == QLatin1String("system/subscription")) {
        const char mode = ConfigFields::SubscriptionMode(v.value(QLatin1String("mode")).toString());
        // A 0 from SubscriptionMode means the text named no known mode.
        if (mode == 0)
            throw ERefused(Tr("mode must be allowed, disallowed or allowedWithWildcard"));
        // The server does not confirm this write; the read-back tells.
        SendNdu(options.SubscrAllowWriteReq(std::uint8_t(mode)));
    } else if (unit == QLatin1String("system/prefix")) {
        refusedIf(Exchange(options.OutgoingLinePrefixWriteReq(
                               Text(v, "prefix", TSystemOptionsEventGateway::MaxPrefixLength)),
                           TOutgoingLinePrefixWriteCfm::SubEventCode)
                      ->As<TOutgoingLinePrefixWriteCfm>()
                      ->Failed);
    } else if (unit == QLatin1String("system/ringing")) {
        // A capacity of 1 refuses longer texts and the size check refuses the empty one, so
        // exactly one letter is sent.
        const std::string mode = Text(v, "mode", 1);
        if (mode.size() != 1)
            throw ERefused(Tr("mode must be one letter"));
        refusedIf(Exchange(options.RingingModeWriteReq(std::uint8_t(mode[0]),
                                                       std::uint8_t(Integer(v, "minRingTime", 0, 255))),
                           TRingingModeWriteCfm::SubEventCode)
                      ->As<TRingingModeWriteCfm>()
                      ->Failed);
    } else if (unit == QLatin1String("system/ntp")) {
        // All four NTP fields are required; a missing one refuses the unit before anything is
        // sent.
        TSystemOptionsEventGateway::TNtpSettings ntp;
        ntp.UseNtp = Boolean(v, "useNtp");
        ntp.TimeZoneIndex = std::uint8_t(Integer(v, "timeZoneIndex", 0, 255));
        ntp.Server = Text(v, "server", TSystemOptionsEventGateway::MaxNtpTextLength);
        ntp.PosixTimeZone = Text(v, "posixTimeZone", TSystemOptionsEventGateway::MaxNtpTextLength);
        refusedIf(Exchange(options.NTPWriteReq(ntp), TNTPReadWriteCfm::SubEventCode)
                      ->As<TNTPReadWriteCfm>()
                      ->Failed);
    } else if (unit == QLatin1String("system/callConfiguration")) {
        refusedIf(Exchange(options.CallConfigurationWriteReq(
                               Boolean(v, "clip"), std::uint8_t(Integer(v, "localSwitchingFlags", 0, 255))),
                           TCallConfigurationWriteCfm::SubEventCode)
                      ->As<TCallConfigurationWriteCfm>()
                      ->Failed);
    } else if (unit == QLatin1String("system/callBlock")) {
        // This confirm has no failure flag, so the write counts as refused when the state it
        // reports differs from the one sent.
        const std::uint8_t state
            = Boolean(v, "blocked") ? TCallBlockRWCfm::CallsBlocked : TCallBlockRWCfm::CallsAllowed;
        refusedIf(Exchange(options.CallBlockRWReq(state), TCallBlockRWCfm::SubEventCode)
                      ->As<TCallBlockRWCfm>()
                      ->State
                  != state);
    } else if (unit == QLatin1String("system/voiceEncryption")) {
        const auto result = Exchange(options.VoiceEncrypSecurityWriteReq(
                                         std::uint8_t(Integer(v, "encryptionLevel", 0, 255)),
                                         std::uint8_t(Integer(v, "authenticationFlags", 0, 255))),
                                     TVoiceEncrypSecurityWriteCfm::SubEventCode)
                                ->As<TVoiceEncrypSecurityWriteCfm>()
                                ->Result;
        // Only Accepted passes. The known error results get their own message, and any other
        // number is shown as it came.
        switch (result) {
        case TVoiceEncrypSecurityWriteCfm::Accepted:
            break;
        case TVoiceEncrypSecurityWriteCfm::IllegalAuthenticationLevel:
            throw ERefused(Tr("illegal authentication level"));
        case TVoiceEncrypSecurityWriteCfm::IllegalEncryptionLevel:
            throw ERefused(Tr("illegal encryption level"));
        case TVoiceEncrypSecurityWriteCfm::EncryptionNotSupported:
            throw ERefused(Tr("encryption not supported"));
        default:
            throw ERefused(Tr("the server answered %1").arg(result));
        }
    } else if (unit == QLatin1String("system/ppToPpMessaging")) {
        const auto selector = Boolean(v, "enabled") ? TSystemOptionsEventGateway::MsfEnable
                                                    : TSystemOptionsEventGateway::MsfDisable;
        refusedIf(Exchange(options.MSFBetweenPPReq(selector), TMSFBetweenPPCfm::SubEventCode)
                      ->As<TMSFBetweenPPCfm>()
                      ->Failed);
    } else if (unit == QLatin1String("system/featureCodes")) {
        // All three feature-code fields are required.
        TSystemOptionsEventGateway::TFeatureCodes codes;
        codes.Enabled = Boolean(v, "enabled");
        codes.EnableCode = Text(v, "enableCode", TSystemOptionsEventGateway::MaxFeatureCodeLength);
        codes.DisableCode = Text(v, "disableCode", TSystemOptionsEventGateway::MaxFeatureCodeLength);
        refusedIf(Exchange(options.FeatureCodesWriteReq(codes), TFeatureCodesReadWriteCfm::SubEventCode)
                      ->As<TFeatureCodesReadWriteCfm>()
                      ->Failed);
    } else {
        // A system unit with any other name is refused.
        throw ERefused(Tr("not a setting this tool writes"));
    }
}

void TConfigApply::writeIp(const TConfigWrite &write)
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    const std::vector<int> at = Numbers(write.Unit);
    // The unit is ip/shelf/card, with shelf and card each 1 to 8. Every address and DNS field is
    // required, and Text refuses a missing one before sending.
    if (at.size() != 2 || at[0] < 1 || at[0] > 8 || at[1] < 1 || at[1] > 8)
        throw ERefused(Tr("shelf and card must be 1 to 8"));
    const QJsonObject &v = write.Values;
    TSystemOptionsEventGateway::TIpConfiguration ip;
    ip.Shelf = std::uint8_t(at[0]);
    ip.Card = std::uint8_t(at[1]);
    ip.IpAddress = Text(v, "ipAddress", TSystemOptionsEventGateway::MaxAddressLength);
    ip.Gateway = Text(v, "gateway", TSystemOptionsEventGateway::MaxAddressLength);
    ip.SubnetMask = Text(v, "subnetMask", TSystemOptionsEventGateway::MaxAddressLength);
    ip.IpMode = Text(v, "ipMode", TSystemOptionsEventGateway::MaxDnsTextLength);
    ip.DnsMode = Text(v, "dnsMode", TSystemOptionsEventGateway::MaxDnsTextLength);
    ip.DnsDomain = Text(v, "dnsDomain", TSystemOptionsEventGateway::MaxDnsTextLength);
    ip.PreferredDns = Text(v, "preferredDns", TSystemOptionsEventGateway::MaxDnsTextLength);
    ip.AlternateDns = Text(v, "alternateDns", TSystemOptionsEventGateway::MaxDnsTextLength);
    const int shelf = at[0];
    const int card = at[1];
    // Only the confirm naming this shelf and card matches; unlike the card filters, a confirm
    // naming shelf 0 is not taken.
    const auto status = Exchange(options.IPConfigSetReq(ip), TIPConfigSetCfm::SubEventCode,
                                 Matching<TIPConfigSetCfm>([=](const TIPConfigSetCfm &c) {
                                     return c.Shelf == shelf && c.Card == card;
                                 }))
                            ->As<TIPConfigSetCfm>()
                            ->Status;
    switch (status) {
    case IpStatusSuccess:
        return;
    case IpStatusWrongFormat:
        throw ERefused(Tr("wrong format"));
    case IpStatusNotAllowed:
        throw ERefused(Tr("not allowed"));
    case IpStatusNoData:
        throw ERefused(Tr("no IP interface on this card"));
    default:
        throw ERefused(Tr("the server answered %1").arg(status));
    }
}

// The settings as the card holds them now, with the file's changes: what
// the file does not name goes back unchanged.
void TConfigApply::writeCard(const TConfigWrite &write)
{
    const auto &iwu = Gateway().family<TIwuCardConfigurationEventGateway>();
    const std::vector<int> at = Numbers(write.Unit);
    if (at.size() != 2 || at[0] < 1 || at[0] > 8 || at[1] < 1 || at[1] > 8)
        throw ERefused(Tr("shelf and card must be 1 to 8"));
    const int shelf = at[0];
    const int card = at[1];
    const auto forCard = Matching<TIwuAbSettingCfm>([=](const TIwuAbSettingCfm &c) {
        return c.Settings.Shelf() == 0 || (c.Settings.Shelf() == shelf && c.Settings.Card() == card);
    });
    TIwuAbSettings settings = Exchange(iwu.IwuAbSettingReadReq(std::uint8_t(shelf), std::uint8_t(card)),
                                       TIwuAbSettingCfm::SubEventCode, forCard)
                                  ->As<TIwuAbSettingCfm>()
                                  ->Settings;
    // A read answered with shelf 0 means the position holds no card, so nothing is written.
    if (settings.Shelf() == 0)
        throw ERefused(Tr("no IWU card at this position"));
    // The index into AbFields is cast to TAbField, so both lists must keep the same order. Signed
    // fields take -32768 to 32767, the others 0 to 65535.
    for (std::size_t field = 0; field < ConfigFields::AbFields.size(); ++field) {
        const char *name = ConfigFields::AbFields[field];
        if (!write.Values.contains(QLatin1String(name)))
            continue;
        const bool isSigned = TIwuAbSettings::IsSigned(TAbField(field));
        settings.SetValue(TAbField(field),
                          Integer(write.Values, name, isSigned ? -32768 : 0, isSigned ? 32767 : 65535));
    }
    const TIwuAbSettings answer
        = Exchange(iwu.IwuAbSettingWriteReq(settings), TIwuAbSettingCfm::SubEventCode, forCard)
              ->As<TIwuAbSettingCfm>()
              ->Settings;
    // A write answered with shelf 0 counts as refused.
    if (answer.Shelf() == 0)
        throw ERefused(Tr("the server refused the settings"));
}

void TConfigApply::writeCardGain(const TConfigWrite &write)
{
    const auto &gains = Gateway().family<TGainSettingEventGateway>();
    const std::vector<int> at = Numbers(write.Unit);
    if (at.size() != 2 || at[0] < 1 || at[0] > 8 || at[1] < 1 || at[1] > 8)
        throw ERefused(Tr("shelf and card must be 1 to 8"));
    const int shelf = at[0];
    const int card = at[1];
    const auto forCard = Matching<TIwuCardGainCfm>(
        [=](const TIwuCardGainCfm &c) { return c.Shelf == 0 || (c.Shelf == shelf && c.Card == card); });
    TIwuCardGain gain;
    gain.Shelf = std::uint8_t(shelf);
    gain.Card = std::uint8_t(card);
    // Both gains are required, from -128 to 127, unlike the partial fields of writeCard.
    gain.TxGain = std::int8_t(Integer(write.Values, "txGain", -128, 127));
    gain.RxGain = std::int8_t(Integer(write.Values, "rxGain", -128, 127));
    // The confirm carries the gains the card keeps.
    const TSharedEvent answerEvent
        = Exchange(gains.IwuCardGainWriteReq(gain), TIwuCardGainCfm::SubEventCode, forCard);
    const auto *answer = answerEvent->As<TIwuCardGainCfm>();
    // If the echoed gains differ from those sent, for example Tx 20 sent and 12 echoed, the unit
    // is refused with the values the card keeps.
    if (answer->TxGain != gain.TxGain || answer->RxGain != gain.RxGain)
        throw ERefused(Tr("the card keeps Tx %1 dB, Rx %2 dB").arg(answer->TxGain).arg(answer->RxGain));
}

void TConfigApply::writeRfp(const TConfigWrite &write)
{
    const auto &rfps = Gateway().family<TRfpManagementEventGateway>();
    const std::vector<int> at = Numbers(write.Unit);
    // An RFP unit carries exactly one number, 0 to 511.
    if (at.size() != 1 || at[0] < 0 || at[0] > 511)
        throw ERefused(Tr("RFP numbers run from 0 to 511"));
    const auto rfp = std::uint16_t(at[0]);
    QStringList refusals;
    // Only the fields listed in write.Fields are sent, each as a request of its own. Both are
    // tried before refusing, and their messages are joined with "; ".
    if (write.Fields.contains(QLatin1String("band"))) {
        const auto status
            = Exchange(rfps.RFPFreqBandWriteReq(rfp, std::uint8_t(Integer(write.Values, "band", 0, 255))),
                       TRFPFreqBandWriteCfm::SubEventCode,
                       Matching<TRFPFreqBandWriteCfm>([rfp](const auto &c) { return c.Rfp == rfp; }))
                  ->As<TRFPFreqBandWriteCfm>()
                  ->Status;
        // Status 0 is success; any other status becomes a message from RfpManagementStatusToStr.
        if (status != 0)
            refusals
                << Tr("frequency band: %1").arg(SharedEventDataGateway::RfpManagementStatusToStr(status));
    }
    if (write.Fields.contains(QLatin1String("slot"))) {
        const auto status
            = Exchange(rfps.RFPTimeslotWriteReq(rfp, std::uint8_t(Integer(write.Values, "slot", 0, 255))),
                       TRFPTimeslotWriteCfm::SubEventCode,
                       Matching<TRFPTimeslotWriteCfm>([rfp](const auto &c) { return c.Rfp == rfp; }))
                  ->As<TRFPTimeslotWriteCfm>()
                  ->Status;
        if (status != 0)
            refusals << Tr("time slot: %1").arg(SharedEventDataGateway::RfpManagementStatusToStr(status));
    }
    if (!refusals.isEmpty())
        throw ERefused(refusals.join(QLatin1String("; ")));
}

void TConfigApply::writeSip(const TConfigWrite &write)
{
    const auto &sip = Gateway().family<TSipSettingsEventGateway>();
    // The key is the text after the first slash, and the longest value allowed depends on that
    // key.
    const TSipKey key
        = SharedEventDataGateway::StrToSipKey(write.Unit.section(QLatin1Char('/'), 1).toStdString());
    const std::string value = Text(write.Values, "value", TSipSettingsEventGateway::MaxValueLength(key));
    const auto status
        = Exchange(sip.SipWriteServerSettingReq(key, value), TSipWriteServerSettingCfm::SubEventCode)
              ->As<TSipWriteServerSettingCfm>()
              ->Status;
    // Any non-zero status is reported as an unknown key.
    if (status != 0)
        throw ERefused(Tr("the server does not know this key"));
}

void TConfigApply::writeTexts(const TConfigWrite &write)
{
    const auto &options = Gateway().family<TSystemOptionsEventGateway>();
    const auto &installation = Gateway().family<TInstallationInfoEventGateway>();
    const QJsonObject &v = write.Values;
    if (write.Unit == QLatin1String("phonebook")) {
        TSystemOptionsEventGateway::TPhoneBookConfiguration book;
        // Every phone-book field is required, taken by position from the names in PhoneBookFields.
        for (std::size_t i = 0; i < book.size(); ++i)
            book[i] = Text(v, ConfigFields::PhoneBookFields[i],
                           TSystemOptionsEventGateway::MaxPhoneBookTextLength);
        if (Exchange(options.PhoneBookConfigurationWriteReq(book),
                     TPhoneBookConfigurationReadWriteCfm::SubEventCode)
                ->As<TPhoneBookConfigurationReadWriteCfm>()
                ->Failed)
            throw ERefused(Tr("the server refused the value"));
    } else if (write.Unit == QLatin1String("company")) {
        // Every company text is required. A Text refusal stops the write before SendNdu, which
        // waits for no confirm.
        TInstallationInfoEventGateway::TCompanyInfo company;
        for (std::size_t i = 0; i < company.size(); ++i)
            company[i]
                = Text(v, ConfigFields::CompanyFields[i], TInstallationInfoEventGateway::MaxTextLength);
        // Not confirmed by the server; the read-back tells.
        SendNdu(installation.CompanyInfoWriteReq(company));
    } else if (write.Unit == QLatin1String("email")) {
        TInstallationInfoEventGateway::TEmailInfo email;
        // The interval and the SMTP port are range-checked before the texts are read; the email
        // write is likewise sent without a confirm.
        email.Interval = std::uint8_t(Integer(v, "interval", 0, TInstallationInfoEventGateway::MaxInterval));
        email.SmtpPort = std::uint16_t(Integer(v, "smtpPort", 0, 65535));
        for (std::size_t i = 0; i < email.Texts.size(); ++i)
            email.Texts[i]
                = Text(v, ConfigFields::EmailFields[i], TInstallationInfoEventGateway::MaxTextLength);
        SendNdu(installation.EmailInfoWriteReq(email));
    }
}

void TConfigApply::writeUser(const TConfigWrite &write)
{
    const auto &users = Gateway().family<TUserDataEventGateway>();
    const auto &gains = Gateway().family<TGainSettingEventGateway>();
    const std::vector<int> at = Numbers(write.Unit);
    // The unit's number must be 1 to 4095 for every action, Create included.
    if (at.size() != 1 || at[0] < 1 || at[0] > 4095)
        throw ERefused(Tr("PPIDs run from 1 to 4095"));
    auto ppid = std::uint16_t(at[0]);
    const QJsonObject &v = write.Values;
    using Action = TConfigWrite::Action;

    // Remove needs no values; the user is addressed by PPID alone.
    if (write.Kind == Action::Remove) {
        const TSharedEvent answerEvent
            = Exchange(users.RemoveUserDataReq(TUserDataEventGateway::TUserKey::ByPpid(ppid)),
                       TRemoveUserDataCfm::SubEventCode);
        const auto *answer = answerEvent->As<TRemoveUserDataCfm>();
        if (answer->Failed)
            throw ERefused(Tr("the server did not remove the user"));
        return;
    }

    TUserRecord user;
    user.Ppid = ppid;
    // mask collects one bit for each field taken from the file.
    std::uint32_t mask = 0;
    SetText(user.Ipei, v, "ipei", UserField::Ipei, mask);
    SetText(user.LocalNumber, v, "localNumber", UserField::LocalNumber, mask);
    SetText(user.Name, v, "name", UserField::Name, mask);
    SetText(user.StandbyText, v, "standbyText", UserField::StandbyText, mask);
    SetText(user.PresentationText, v, "presentationText", UserField::PresentationText, mask);
    SetText(user.AccessCode, v, "accessCode", UserField::AccessCode, mask);
    SetText(user.ServiceStatus, v, "serviceStatus", UserField::ServiceStatus, mask);
    SetText(user.AuthenticationUser, v, "authenticationUser", UserField::AuthenticationUser, mask);
    SetText(user.AuthenticationPassword, v, "authenticationPassword", UserField::AuthenticationPassword,
            mask);
    SetText(user.SipUserName, v, "sipUserName", UserField::SipUserName, mask);
    SetText(user.CfuNumber, v, "cfuNumber", UserField::CfuNumber, mask);
    if (v.contains(QLatin1String("lineType"))) {
        const std::string type = Text(v, "lineType", 1);
        if (type.size() != 1)
            throw ERefused(Tr("lineType must be A, D or S"));
        user.LineType = type[0];
        mask |= UserField::Mask(UserField::LineType);
        // Only an analogue line takes lid, card and shelf, and then all three are required.
        if (user.LineType == UserLineType::Analogue) {
            user.Lid = std::uint8_t(Integer(v, "lid", 0, TLinePosition::MaxPort));
            user.Card = std::uint8_t(Integer(v, "card", TLinePosition::MinCard, TLinePosition::MaxCard));
            user.Shelf = std::uint8_t(Integer(v, "shelf", TLinePosition::MinShelf, TLinePosition::MaxShelf));
            mask |= UserField::Mask(UserField::Lid) | UserField::Mask(UserField::Card)
                | UserField::Mask(UserField::Shelf);
        }
    }
    user.FieldMask = mask;

    // A change touching only the gains skips the user-data request: Fields {txGain, rxGain} sends
    // only the gain write, while {name, txGain} sends both.
    const bool recordChanged
        = write.Kind == Action::Create
        || std::any_of(write.Fields.begin(), write.Fields.end(), [](const QString &field) {
               return field != QLatin1String("txGain") && field != QLatin1String("rxGain");
           });
    if (write.Kind == Action::Create) {
        const TSharedEvent answerEvent
            = Exchange(users.CreateUserDataReq(user), TCreateUserDataCfm::SubEventCode);
        const auto *answer = answerEvent->As<TCreateUserDataCfm>();
        if (answer->ErrorCode != 0)
            throw ERefused(SharedEventDataGateway::UserDataErrorToStr(answer->ErrorCode));
        // The server picks the PPID of a new user.
        if (answer->Ppid != ppid) {
            // The note records the new number, and the gain write below uses it.
            m_outcome.Notes << Tr("%1: created as PPID %2").arg(write.Unit).arg(answer->Ppid);
            ppid = answer->Ppid;
        }
    } else if (recordChanged) {
        const TSharedEvent answerEvent
            = Exchange(users.ChangeUserDataReq(user), TChangeUserDataCfm::SubEventCode,
                       Matching<TChangeUserDataCfm>(
                           [ppid](const TChangeUserDataCfm &c) { return c.Ppid == 0 || c.Ppid == ppid; }));
        const auto *answer = answerEvent->As<TChangeUserDataCfm>();
        if (answer->ErrorCode != 0)
            throw ERefused(SharedEventDataGateway::UserDataErrorToStr(answer->ErrorCode));
    }
    const bool gainChanged
        = write.Fields.contains(QLatin1String("txGain")) || write.Fields.contains(QLatin1String("rxGain"));
    // Gains are written only when Fields names a gain and the values hold txGain; rxGain must then
    // be present as well.
    if (!gainChanged || !v.contains(QLatin1String("txGain")))
        return;
    TUserGain gain;
    gain.Ppid = ppid;
    gain.TxGain = std::int8_t(Integer(v, "txGain", -128, 127));
    gain.RxGain = std::int8_t(Integer(v, "rxGain", -128, 127));
    const TSharedEvent answerEvent
        = Exchange(gains.UserGainWriteReq(gain), TUserGainCfm::SubEventCode,
                   Matching<TUserGainCfm>([ppid](const TUserGainCfm &c) { return c.Ppid == ppid; }));
    const auto *answer = answerEvent->As<TUserGainCfm>();
    // By this point the user record is already written, so a refusal here leaves the record
    // changed but the gains as the server echoed them.
    if (answer->TxGain != gain.TxGain || answer->RxGain != gain.RxGain)
        throw ERefused(Tr("the user keeps Tx %1 dB, Rx %2 dB").arg(answer->TxGain).arg(answer->RxGain));
}
