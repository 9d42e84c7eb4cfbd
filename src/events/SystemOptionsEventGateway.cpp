/*
 * Builds the request NDUs of the system options family through the two Request overloads, one with
 * no data and one with a byte payload. Texts are length-checked and written with a 0 byte.
 * Passwords get the same check, but their error leaves the password out. Transfer parts are capped
 * at MaxTransferPart before they are copied. Multi-byte numbers are added least significant byte
 * first, and the date and time go out as BCD bytes. Each check runs before Request is called, so
 * refused input throws and no NDU is created.
 */
#include "SystemOptionsEventGateway.h"

#include "events/ByteBufferHandling.h"
#include "foundation/NumberConverting.h"
#include "foundation/Translation.h"

#include <numeric>
#include <stdexcept>

namespace {

using ByteBufferHandling::LsbFirst;

// The text and its 0 byte; a text longer than its field is refused.
void AddText(TBuf &buffer, const std::string &text, std::size_t maxLength)
{
    // A text exactly maxLength bytes long passes, so the field takes at most maxLength + 1 bytes
    // with its 0. The refused text is shown in the error as Latin-1.
    if (text.size() > maxLength)
        throw ERequestError(Tr("The text \"%1\" is longer than %2 characters.")
                                .arg(QString::fromLatin1(text))
                                .arg(maxLength)
                                .toStdString());
    ByteBufferHandling::AddString(buffer, text, true);
}

// Passwords are not repeated in the error text.
void AddPassword(TBuf &buffer, const std::string &password, std::size_t maxLength)
{
    if (password.size() > maxLength)
        throw ERequestError(Tr("The password is longer than %1 characters.").arg(maxLength).toStdString());
    ByteBufferHandling::AddString(buffer, password, true);
}

void CheckPartSize(std::span<const std::uint8_t> part, std::size_t maxLength)
{
    // Only the size is checked. An empty part passes.
    if (part.size() > maxLength)
        throw ERequestError(Tr("A transfer part holds at most %1 bytes.").arg(maxLength).toStdString());
}

} // namespace

TEventNduPtr TSystemOptionsEventGateway::Request(std::uint8_t subEvent)
{
    // Both overloads use the family's EventCode with 0 as the third argument, and every request
    // below goes through one of them.
    return NewNdu(EventCode, subEvent, 0);
}

TEventNduPtr TSystemOptionsEventGateway::Request(std::uint8_t subEvent, std::span<const std::uint8_t> data)
{
    return NewNduWithData(EventCode, subEvent, 0, data);
}

std::uint8_t TSystemOptionsEventGateway::CodeChecksum(std::span<const std::uint8_t> bytes)
{
    // The sum is kept as an unsigned value and its low 8 bits are returned, giving the byte sum
    // modulo 256. Example: 0xF0 + 0x20 = 0x110 gives 0x10. An empty span gives 0. Wrapping of the
    // unsigned sum leaves the low byte unchanged.
    return std::uint8_t(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

TEventNduPtr TSystemOptionsEventGateway::SubscrAllowWriteReq(std::uint8_t mode) const
{
    // A one-byte payload. The array reaches the span overload of Request.
    const std::uint8_t data[] = {mode};
    return Request(SubscrAllowWriteReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::OutgoingLinePrefixReadReq() const
{
    return Request(OutgoingLinePrefixReadReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::OutgoingLinePrefixWriteReq(const std::string &prefix) const
{
    TBuf data;
    // A prefix longer than MaxPrefixLength throws here, before any NDU exists.
    AddText(data, prefix, MaxPrefixLength);
    return Request(OutgoingLinePrefixWriteReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::RingingModeReadReq() const
{
    return Request(RingingModeReadReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::RingingModeWriteReq(std::uint8_t mode,
                                                             std::uint8_t minRingTime) const
{
    const std::uint8_t data[] = {mode, minRingTime};
    return Request(RingingModeWriteReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::NTPWriteReq(const TNtpSettings &settings) const
{
    TBuf data;
    // Layout: the NTP flag as 1 or 0, the time zone index byte, then the server text and the POSIX
    // time zone text, each 0-terminated.
    ByteBufferHandling::AddByte(data, settings.UseNtp ? 1 : 0);
    ByteBufferHandling::AddByte(data, settings.TimeZoneIndex);
    AddText(data, settings.Server, MaxNtpTextLength);
    AddText(data, settings.PosixTimeZone, MaxNtpTextLength);
    return Request(NTPWriteReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::NTPReadReq() const
{
    return Request(NTPReadReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::DateAndTimeReadReq() const
{
    return Request(DateAndTimeReadReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::DateAndTimeWriteReq(const QDateTime &dateTime) const
{
    using NumberConverting::ByteDecToByteBCD;
    const QDate date = dateTime.date();
    const QTime time = dateTime.time();
    const int year = date.year();
    // The year must fit two BCD bytes of two digits each, so only 0 to 9999 is accepted.
    if (year < 0 || year > 9999)
        throw ENumberConvertingError("The year cannot be written as four BCD digits.");
    // Seven BCD bytes in this order: low year digits, high year digits, day, month, hour, minute,
    // second. Day comes before month. Example: year 1234 gives 0x34 then 0x12.
    const std::uint8_t data[] = {
        ByteDecToByteBCD(std::uint8_t(year % 100)),    ByteDecToByteBCD(std::uint8_t(year / 100)),
        ByteDecToByteBCD(std::uint8_t(date.day())),    ByteDecToByteBCD(std::uint8_t(date.month())),
        ByteDecToByteBCD(std::uint8_t(time.hour())),   ByteDecToByteBCD(std::uint8_t(time.minute())),
        ByteDecToByteBCD(std::uint8_t(time.second())),
    };
    return Request(DateAndTimeWriteReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::SystemRestartReq() const
{
    return Request(SystemRestartReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::SystemInformationReadReq() const
{
    return Request(SystemInformationReadReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::CableDelayReadReq() const
{
    return Request(CableDelayReadReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::ChangePassWordReq(const TPasswordChange &change) const
{
    TBuf data;
    // The wire order is new, repeated, old. Each password is checked as it is added, so an
    // overlong one throws and no NDU is built.
    AddPassword(data, change.NewPassword, MaxPasswordLength);
    AddPassword(data, change.NewPasswordRepeated, MaxPasswordLength);
    AddPassword(data, change.OldPassword, MaxPasswordLength);
    return Request(ChangePassWordReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::SubscrAllowReadReq() const
{
    return Request(SubscrAllowReadReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::ReadRfpPcsReq() const
{
    return Request(ReadRfpPcsReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::CallBlockRWReq() const
{
    return Request(CallBlockRWReqCode);
}

// The state byte is sent as the data. The overload without arguments sends the same sub-event code
// with no data.
TEventNduPtr TSystemOptionsEventGateway::CallBlockRWReq(std::uint8_t state) const
{
    const std::uint8_t data[] = {state};
    return Request(CallBlockRWReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::SendEmailReq() const
{
    return Request(SendEmailReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::FeatureCodesWriteReq(const TFeatureCodes &codes) const
{
    TBuf data;
    // Layout: the enabled flag as 1 or 0, then the enable code and the disable code as
    // 0-terminated texts.
    ByteBufferHandling::AddByte(data, codes.Enabled ? 1 : 0);
    AddText(data, codes.EnableCode, MaxFeatureCodeLength);
    AddText(data, codes.DisableCode, MaxFeatureCodeLength);
    return Request(FeatureCodesWriteReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::FeatureCodesReadReq() const
{
    return Request(FeatureCodesReadReqCode);
}

TEventNduPtr
TSystemOptionsEventGateway::PhoneBookConfigurationWriteReq(const TPhoneBookConfiguration &configuration) const
{
    TBuf data;
    // Every text is written in index order. Only the LdapBindPassword index goes through
    // AddPassword, so an overlong bind password is kept out of the error text.
    for (std::size_t i = 0; i < configuration.size(); ++i) {
        if (i == std::size_t(PhoneBookText::LdapBindPassword))
            AddPassword(data, configuration[i], MaxPhoneBookTextLength);
        else
            AddText(data, configuration[i], MaxPhoneBookTextLength);
    }
    return Request(PhoneBookConfigurationWriteReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::PhoneBookConfigurationReadReq() const
{
    return Request(PhoneBookConfigurationReadReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::ReadHwConfigReq() const
{
    return Request(ReadHwConfigReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::ReadInviromentInfoReq() const
{
    return Request(ReadInviromentInfoReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::IPConfigSetReq(const TIpConfiguration &configuration) const
{
    TBuf data;
    // The shelf and card bytes come before eight 0-terminated texts. The three address texts are
    // limited to MaxAddressLength, the mode and DNS texts to MaxDnsTextLength.
    ByteBufferHandling::AddByte(data, configuration.Shelf);
    ByteBufferHandling::AddByte(data, configuration.Card);
    AddText(data, configuration.IpAddress, MaxAddressLength);
    AddText(data, configuration.Gateway, MaxAddressLength);
    AddText(data, configuration.SubnetMask, MaxAddressLength);
    AddText(data, configuration.IpMode, MaxDnsTextLength);
    AddText(data, configuration.DnsMode, MaxDnsTextLength);
    AddText(data, configuration.DnsDomain, MaxDnsTextLength);
    AddText(data, configuration.PreferredDns, MaxDnsTextLength);
    AddText(data, configuration.AlternateDns, MaxDnsTextLength);
    return Request(IPConfigSetReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::IPConfigReadReq(std::uint8_t shelf, std::uint8_t card) const
{
    const std::uint8_t data[] = {shelf, card};
    return Request(IPConfigReadReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::GetSystemSizeReq() const
{
    return Request(GetSystemSizeReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::VoiceEncrypSecurityReadReq() const
{
    return Request(VoiceEncrypSecurityReadReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::VoiceEncrypSecurityWriteReq(std::uint8_t encryptionLevel,
                                                                     std::uint8_t authenticationFlags) const
{
    const std::uint8_t data[] = {encryptionLevel, authenticationFlags};
    return Request(VoiceEncrypSecurityWriteReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::MSFBetweenPPReq(std::uint8_t selector) const
{
    static constexpr const char *Texts[] = {"enable", "disable", "status"};
    // A selector above MsfStatus is refused before it can index Texts. The chosen word is sent as
    // a 0-terminated text.
    if (selector > MsfStatus)
        throw std::logic_error("Assertion failed: MSFBetweenPPReq selector out of range "
                               "(events/SystemOptionsEventGateway)");
    TBuf data;
    ByteBufferHandling::AddString(data, Texts[selector], true);
    return Request(MSFBetweenPPReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::CallConfigurationReadReq() const
{
    return Request(CallConfigurationReadReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::CallConfigurationWriteReq(bool clip,
                                                                   std::uint8_t localSwitchingFlags) const
{
    // clip is sent as 1 or 0. The flags are masked with LocalSwitchingMask, so bits outside it are
    // dropped without an error.
    const std::uint8_t data[]
        = {std::uint8_t(clip ? 1 : 0), std::uint8_t(localSwitchingFlags & LocalSwitchingMask)};
    return Request(CallConfigurationWriteReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::IPStatusReq(std::uint8_t shelf, std::uint8_t card) const
{
    const std::uint8_t data[] = {shelf, card};
    return Request(IPStatusReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::CodeLoadStartReq() const
{
    return Request(CodeLoadStartReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::CodeRecordReq(std::uint8_t checksum,
                                                       std::span<const std::uint8_t> code) const
{
    // Layout: the checksum byte, then the code bytes. The checksum is passed in and is not
    // computed here.
    CheckPartSize(code, MaxTransferPart);
    TBuf data;
    ByteBufferHandling::AddByte(data, checksum);
    ByteBufferHandling::AddBytes(data, code.data(), code.size());
    return Request(CodeRecordReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::BurnFlashReq(std::uint8_t imageChecksum) const
{
    const std::uint8_t data[] = {imageChecksum};
    return Request(BurnFlashReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::LoadFileStartReq(std::uint8_t fileType, std::uint32_t channel) const
{
    TBuf data;
    // fileType is widened to a 16-bit word, so the payload is 2 + 4 = 6 bytes.
    ByteBufferHandling::AddWord(data, fileType, LsbFirst);
    ByteBufferHandling::AddLongWord(data, channel, LsbFirst);
    return Request(LoadFileStartReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::LoadFileReq(std::uint32_t channel, std::uint32_t offset,
                                                     std::uint8_t action,
                                                     std::span<const std::uint8_t> part) const
{
    // A 9-byte header (4-byte channel, 4-byte offset, 1-byte action) comes before the part, which
    // is at most MaxTransferPart bytes.
    CheckPartSize(part, MaxTransferPart);
    TBuf data;
    ByteBufferHandling::AddLongWord(data, channel, LsbFirst);
    ByteBufferHandling::AddLongWord(data, offset, LsbFirst);
    ByteBufferHandling::AddByte(data, action);
    ByteBufferHandling::AddBytes(data, part.data(), part.size());
    return Request(LoadFileReqCode, data);
}

TEventNduPtr TSystemOptionsEventGateway::GetSystemLogsReq() const
{
    return Request(GetSystemLogsReqCode);
}

TEventNduPtr TSystemOptionsEventGateway::GetSystemLogFileRes(std::uint32_t fileNumber, std::uint32_t offset,
                                                             std::uint8_t action) const
{
    TBuf data;
    // The same 9-byte layout as the LoadFileReq header, with no data part after it.
    ByteBufferHandling::AddLongWord(data, fileNumber, LsbFirst);
    ByteBufferHandling::AddLongWord(data, offset, LsbFirst);
    ByteBufferHandling::AddByte(data, action);
    return Request(GetSystemLogFileResCode, data);
}
