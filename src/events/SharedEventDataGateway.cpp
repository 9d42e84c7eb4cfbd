/*
 * Converts wire values that several event families share into texts, and back. Most ...ToStr
 * functions map a byte through a switch to a translated text, and each has its own fallback: an
 * empty text, the number itself or a generic text. PpStatus1ToStr and PpStatus2ToStr instead split
 * a byte into a level field and flag bits. The SIP key, integer and date-time parsers throw
 * EConvertError on input they cannot convert. DateTimeStrToDateTime reads each date and time part
 * through StrToInt, using the fixed field layout.
 */
#include "SharedEventDataGateway.h"

#include "foundation/Translation.h"

#include <array>
#include <charconv>
#include <string_view>

namespace SharedEventDataGateway {

namespace {

// Indexed by TSipKey, so the texts must follow the enum order exactly; SipKeyToStr and StrToSipKey
// both depend on this.
constexpr std::array<std::string_view, SipKeyCount> SipKeyTexts {
    "sip.auth.password",
    "sip.auth.username",
    "sip.defaultdomain",
    "sip.dtmf.duration",
    "sip.dtmf.info",
    "sip.dtmf.rtp",
    "sip.dtmf.rtp_payload_type",
    "sip.localport",
    "sip.maxforwards",
    "sip.media.codecs",
    "sip.media.port",
    "sip.media.ptime",
    "sip.media.symmetric",
    "sip.media.tos",
    "sip.mwi.enable",
    "sip.mwi.expire",
    "sip.mwi.subscribe",
    "sip.onholdtone",
    "sip.pound_dials_overlap",
    "sip.proxy.domain",
    "sip.proxy.domain2",
    "sip.proxy.domain3",
    "sip.proxy.domain4",
    "sip.proxy.port",
    "sip.proxy.port2",
    "sip.proxy.port3",
    "sip.proxy.port4",
    "sip.proxy.priority",
    "sip.proxy.priority2",
    "sip.proxy.priority3",
    "sip.proxy.priority4",
    "sip.proxy.weight",
    "sip.proxy.weight2",
    "sip.proxy.weight3",
    "sip.proxy.weight4",
    "sip.proxy.transport",
    "sip.registration_expire",
    "sip.send_to_current_registrar",
    "sip.separate_endpoint_ports",
    "sip.showstatustext",
    "sip.tos",
    "sip.callwaiting",
};

// Layout of the date-and-time text "year-MM-dd hh:mm:ss", 0-based.
struct DateTimeField
{
    std::size_t Position;
    std::size_t Width;
};
constexpr std::size_t DateTimeLength = 19;
// Offsets into the 19-character text: the year takes positions 0 to 3 and the month 5 and 6. Each
// later field starts one separator character after the previous one ends.
constexpr DateTimeField Year {0, 4}, Month {5, 2}, Day {8, 2}, Hour {11, 2}, Minute {14, 2}, Second {17, 2};

int Field(const std::string &text, DateTimeField field)
{
    // Any field text that is not a whole decimal number makes StrToInt throw, for example a space
    // or letter among the two Month characters at positions 5 and 6.
    return StrToInt(text.substr(field.Position, field.Width));
}

} // namespace

QString MsfReleaseReasonToStr(std::uint8_t reason)
{
    switch (reason) {
    case 0x00:
        return Tr("Normal MSF call release.");
    case 0x02:
        return Tr("PP no answer.");
    case 0x03:
        return Tr("PP out of range.");
    case 0x04:
        return Tr("PP busy.");
    case 0x05:
        return Tr("PP user unknown.");
    case 0x06:
        return Tr("PP unknown release reason.");
    case 0x20:
        return Tr("No answer from RFP driver.");
    case 0x21:
        return Tr("System exception 1.");
    case 0x22:
        return Tr("System exception 2.");
    case 0x23:
        return Tr("System exception 3.");
    case 0x54:
        return Tr("System unknown release reason.");
    case 0x55:
        return Tr("No release reason.");
    default:
        // Unlisted reasons, such as 0x01 or 0x07, still give a text, with the value inserted.
        return Tr("Unknown reason [%1].").arg(reason);
    }
}

QString UserDataErrorToStr(std::uint8_t error)
{
    switch (error) {
    case 0:
        return Tr("No error.");
    case 1:
        return Tr("Invalid entry.");
    case 2:
        return Tr("Invalid LID.");
    case 3:
        return Tr("Invalid IPEI.");
    case 4:
        return Tr("Invalid number.");
    case 5:
        return Tr("Parameter missing.");
    case 6:
        return Tr("Out of memory.");
    case 7:
        return Tr("Invalid input.");
    case 8:
        return Tr("Containing a parameter that is not implemented in the database.");
    default:
        return Tr("Unknown error.");
    }
}

QString SmsStatusToStr(std::uint8_t status)
{
    switch (status) {
    // Only 0x80 to 0x86 and 0x88 have texts; 0x87 and every other value give an empty string.
    case 0x80:
        return Tr("Sms status is normal sms (set state = 00)");
    case 0x81:
        return Tr("Alarm accepted (User is responding; set state = 01)");
    case 0x82:
        return Tr("Alarm accepted by pressing the hook key and using the call back number (set state = 02)");
    case 0x83:
        return Tr("Alarm rejected. (User refuse to respond; set state = 03)");
    case 0x84:
        return Tr("Started on task (User is starting / have started on the assigned task; set state = 04)");
    case 0x85:
        return Tr("Task almost completed (User is ready for a new job in a few moments; state = 05)");
    case 0x86:
        return Tr("Task completed. (User has finish the assign task; state = 06)");
    case 0x88:
        return Tr(
            "Deleted Sms. This action will always be allowed in PP (does not exist in PP; User has deleted "
            "this sms)");
    default:
        return {};
    }
}

QString PpStatus1ToStr(std::uint8_t status)
{
    // The texts are marked with TrNoop so they can be collected for translation; Tr translates
    // each one when it is appended.
    static constexpr const char *BitTexts[] = {
        TrNoop(", Vibrator enabled. (Via PP setup menu)"),
        TrNoop(", Microphone muted. (From PP key pad)"),
        TrNoop(", Hands free active"),
        TrNoop(", Speech active (active voice call)"),
        TrNoop(", In charger"),
    };
    // Bits 0 to 2 hold the battery level, and each of bits 3 to 7 adds the flag text BitTexts[bit
    // - 3]. Example: 0x8B gives battery level 3, then the vibrator text (bit 3) and the charger
    // text (bit 7).
    QString text = Tr("Battery level %1 (0=Empty, 7=Full)").arg(status & 0x07);
    for (unsigned bit = 3; bit <= 7; ++bit)
        if (status & (1u << bit))
            text += Tr(BitTexts[bit - 3]);
    return text;
}

QString PpStatus2ToStr(std::uint8_t status)
{
    // Bits 0 to 2 hold the start volume, and 0x40 and 0x80 add the absent and silent texts; bits 3
    // to 5 are not shown. Example: 0xC5 gives volume 5 with both texts.
    QString text = Tr("Start volume setting %1").arg(status & 0x07);
    if (status & 0x40)
        text += Tr(", Absent Mode (PPStatus 0x20)");
    if (status & 0x80)
        text += Tr(", Silent Mode (set via key pad)");
    return text;
}

QString SensorTypeToStr(std::uint8_t type)
{
    switch (type) {
    case 1:
        return Tr("Tear off  sensor");
    case 2:
        return Tr("Motion sensor");
    case 3:
        return Tr("Temperature sensor");
    default:
        return {};
    }
}

QString ExtHwTypeToStr(std::uint8_t type)
{
    switch (type) {
    case 0x01:
        return Tr("Confirm on write configuration action in ExtenHwReq signal.");
    case 0x02:
        return Tr("Confirm on read configure action in ExtenHwReq signal.");
    case 0x03:
        return Tr("Detected values (response to 0x03).");
    case 0x04:
        return Tr("Confirm on activate the device.");
    case 0x05:
        return Tr("Confirm on deactivate the device.");
    case 0x10:
        return Tr("Limit exceed.");
    case 0x11:
        return Tr("Limit normal.");
    case 0x12:
        return Tr("Timeout.");
    default:
        return {};
    }
}

QString RfpManagementStatusToStr(std::uint8_t status)
{
    switch (status) {
    case 0:
        return Tr("OK (the transaction was successful)");
    case 1:
        return Tr("Not present (RFP not present)");
    case 2:
        return Tr("Not allowed (on some rfp it is not allowed to perform this operation)");
    case 3:
        return Tr("Not possible (RFP is out of allowed range)");
    case 4:
        return Tr("Busy (a request is pending)");
    default:
        return QString::number(status);
    }
}

QString SystemModelToStr(std::uint8_t model)
{
    switch (model) {
    case 1:
        return QStringLiteral("Halvo");
    case 2:
        return QStringLiteral("Halvo S");
    case 3:
        return QStringLiteral("Halvo L");
    case 4:
        return QStringLiteral("Halvo B");
    // 255 gives an empty text, while any other unlisted value, 0 included, gives the generic
    // unknown-model name.
    case 255:
        return {};
    default:
        return QStringLiteral("Halvo UNKNOWN");
    }
}

std::string IpModeToStr(std::uint8_t mode)
{
    // Only 1 is DHCP; every other byte, not just 0, shows as STATIC.
    return mode == 1 ? "DHCP" : "STATIC";
}

std::string DnsModeToStr(std::uint8_t mode)
{
    // The reverse default of IpModeToStr: only 0 is static.
    return mode != 0 ? "AUTOMATIC" : "STATIC";
}

std::uint8_t StrToIpMode(const std::string &text)
{
    // The comparison ignores case, so "dhcp" gives 1; any other text, the empty one included,
    // gives 0.
    return QString::fromLatin1(text).compare(QLatin1String("DHCP"), Qt::CaseInsensitive) == 0 ? 1 : 0;
}

std::uint8_t StrToDnsMode(const std::string &text)
{
    // Only "STATIC", in any case, gives 0; every other text, the empty one included, gives 1
    // (automatic).
    return QString::fromLatin1(text).compare(QLatin1String("STATIC"), Qt::CaseInsensitive) == 0 ? 0 : 1;
}

std::string SipKeyToStr(TSipKey key)
{
    // TSipKey is a plain enum, so a byte cast to it can hold a value past the last key; this check
    // keeps the array index inside SipKeyTexts.
    if (key >= SipKeyCount)
        throw EConvertError("SipKeyToStr - SipKey not in range!");
    return std::string(SipKeyTexts[key]);
}

TSipKey StrToSipKey(const std::string &text)
{
    for (std::size_t key = 0; key < SipKeyTexts.size(); ++key)
        if (SipKeyTexts[key] == text)
            return TSipKey(key);
    throw EConvertError("StrToSipKey - \"" + text + "\" is not a valid value!");
}

int StrToInt(const std::string &text)
{
    int value = 0;
    const char *const end = text.data() + text.size();
    // from_chars accepts no leading whitespace or plus sign and reports an error for a number
    // beyond int, such as "3000000000". Each of these throws below, as does "12a", where parsing
    // stops at 'a' before the end.
    const auto [last, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || last != end)
        throw EConvertError(
            Tr("'%1' is not a valid integer value.").arg(QString::fromLatin1(text)).toStdString());
    return value;
}

QDateTime DateTimeStrToDateTime(const std::string &text)
{
    // The length is checked first, so every substr in Field gets its full width; a text of any
    // other length is refused before any field is read.
    if (text.size() != DateTimeLength)
        throw EConvertError(Tr("Invalid Date Time format in DateTimeStrToDateTime.").toStdString());
    const QDate date(Field(text, Year), Field(text, Month), Field(text, Day));
    const QTime time(Field(text, Hour), Field(text, Minute), Field(text, Second));
    // QDate and QTime do not throw on impossible parts such as month 13 or hour 24; they only
    // report them as invalid, and that is turned into EConvertError here.
    if (!date.isValid() || !time.isValid())
        throw EConvertError(
            Tr("'%1' is not a valid date and time.").arg(QString::fromLatin1(text)).toStdString());
    // A QDateTime built from a date and time alone is in local time.
    return QDateTime(date, time);
}

} // namespace SharedEventDataGateway
