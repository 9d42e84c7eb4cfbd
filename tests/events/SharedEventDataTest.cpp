/*
 * Checks the shared conversions used by event records: code tables to text, IP and DNS mode words,
 * SIP setting keys, date-time text and dotted IP addresses. Conversions report failure by throwing
 * EConvertError. ErrorOf turns a call into its error message, or into the text "no error" when it
 * returns, so each failing case compares a single string.
 */
#include "events/IpAddressConversion.h"
#include "events/SharedEventDataGateway.h"

#include <gtest/gtest.h>

using namespace SharedEventDataGateway;
using IpAddressConversion::IpAddressToStr;
using IpAddressConversion::StrToIpAddress;

namespace {

// Only EConvertError is caught; any other exception leaves the test and fails it.
template<class Function> std::string ErrorOf(Function function)
{
    try {
        function();
    } catch (const EConvertError &error) {
        return error.what();
    }
    return "no error";
}

} // namespace

// Each table handles an unknown code its own way: some give "Unknown reason [n].", some an empty
// text, and the RFP management status gives the number itself.
TEST(SharedEventData, CodeTablesGiveTheirTexts)
{
    struct Case
    {
        QString (*toText)(std::uint8_t);
        std::uint8_t value;
        const char *text;
    };
    // The PP status bytes carry a level in their low three bits, and the other bits add flag
    // texts. For example, 0xC7 & 7 = 7 and 0xBA & 7 = 2.
    const Case cases[] = {
        {MsfReleaseReasonToStr, 0x00, "Normal MSF call release."},
        {MsfReleaseReasonToStr, 0x55, "No release reason."},
        {MsfReleaseReasonToStr, 0x01, "Unknown reason [1]."},
        {MsfReleaseReasonToStr, 0xFF, "Unknown reason [255]."},
        {UserDataErrorToStr, 8, "Containing a parameter that is not implemented in the database."},
        {UserDataErrorToStr, 9, "Unknown error."},
        {SmsStatusToStr, 0x83, "Alarm rejected. (User refuse to respond; set state = 03)"},
        {SmsStatusToStr, 0x87, ""},
        {PpStatus1ToStr, 0xC7,
         "Battery level 7 (0=Empty, 7=Full), Speech active (active voice call), In charger"},
        {PpStatus1ToStr, 0x18,
         "Battery level 0 (0=Empty, 7=Full), Vibrator enabled. (Via PP setup menu), Microphone muted. (From "
         "PP key "
         "pad)"},
        {PpStatus2ToStr, 0x45, "Start volume setting 5, Absent Mode (PPStatus 0x20)"},
        {PpStatus2ToStr, 0xBA, "Start volume setting 2, Silent Mode (set via key pad)"},
        {SensorTypeToStr, 1, "Tear off  sensor"},
        {SensorTypeToStr, 4, ""},
        {ExtHwTypeToStr, 0x12, "Timeout."},
        {ExtHwTypeToStr, 0x06, ""},
        {RfpManagementStatusToStr, 4, "Busy (a request is pending)"},
        {RfpManagementStatusToStr, 17, "17"},
        {SystemModelToStr, 3, "Halvo L"},
        {SystemModelToStr, 0, "Halvo UNKNOWN"},
        {SystemModelToStr, 255, ""},
    };
    // The expected texts are built as Latin-1.
    for (const Case &c : cases)
        EXPECT_EQ(c.toText(c.value), QString::fromLatin1(c.text)) << int(c.value);
}

// For IP mode only 1 is DHCP, so 2 reads as STATIC; for DNS mode 0 is STATIC and 7 reads as
// AUTOMATIC. An empty text parses to 0 for IP mode but to 1 for DNS mode.
TEST(SharedEventData, IpAndDnsModes)
{
    EXPECT_EQ(IpModeToStr(1), "DHCP");
    EXPECT_EQ(IpModeToStr(0), "STATIC");
    EXPECT_EQ(IpModeToStr(2), "STATIC");
    EXPECT_EQ(DnsModeToStr(0), "STATIC");
    EXPECT_EQ(DnsModeToStr(7), "AUTOMATIC");
    EXPECT_EQ(StrToIpMode("dhcp"), 1);
    EXPECT_EQ(StrToIpMode("static"), 0);
    EXPECT_EQ(StrToIpMode(""), 0);
    EXPECT_EQ(StrToDnsMode("Static"), 0);
    EXPECT_EQ(StrToDnsMode(""), 1);
    EXPECT_EQ(StrToDnsMode("AUTOMATIC"), 1);
}

TEST(SharedEventData, SipKeysConvertBothWays)
{
    // Key numbers are positions in the key table: domain2 directly follows domain.
    EXPECT_EQ(StrToSipKey("sip.proxy.domain2"), 20);
    EXPECT_EQ(StrToSipKey("sip.proxy.domain"), 19);
    EXPECT_EQ(StrToSipKey("sip.auth.password"), SipAuthPassword);
    EXPECT_EQ(StrToSipKey("sip.callwaiting"), 41);
    // The text and the number convert back and forth for every key below SipKeyCount.
    for (int key = 0; key < SipKeyCount; ++key)
        EXPECT_EQ(StrToSipKey(SipKeyToStr(TSipKey(key))), key);
    EXPECT_EQ(SipKeyToStr(SipProxyTransport), "sip.proxy.transport");
    EXPECT_EQ(ErrorOf([] { SipKeyToStr(TSipKey(42)); }), "SipKeyToStr - SipKey not in range!");
    // The upper-case text is refused, and both refusals quote the text given, even when it is
    // empty.
    EXPECT_EQ(ErrorOf([] { StrToSipKey("SIP.TOS"); }), "StrToSipKey - \"SIP.TOS\" is not a valid value!");
    EXPECT_EQ(ErrorOf([] { StrToSipKey(""); }), "StrToSipKey - \"\" is not a valid value!");
}

// The text has fixed-width numeric fields, and the separators between them are skipped unchecked.
// A short text fails on format, and a non-digit field fails integer parsing. A month of 13, the
// 29th of February in a non-leap year, or hour 24 fail the date check.
TEST(SharedEventData, DateTimeText)
{
    EXPECT_EQ(DateTimeStrToDateTime("2008-02-29 23:59:58"), QDateTime(QDate(2008, 2, 29), QTime(23, 59, 58)));
    // The separators are not checked.
    EXPECT_EQ(DateTimeStrToDateTime("2010/01/02T03.04.05"), QDateTime(QDate(2010, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(ErrorOf([] { DateTimeStrToDateTime("2008-02-29 23:59:5"); }),
              "Invalid Date Time format in DateTimeStrToDateTime.");
    EXPECT_EQ(ErrorOf([] { DateTimeStrToDateTime("2008-13-29 23:59:58"); }),
              "'2008-13-29 23:59:58' is not a valid date and time.");
    EXPECT_EQ(ErrorOf([] { DateTimeStrToDateTime("2009-02-29 23:59:58"); }),
              "'2009-02-29 23:59:58' is not a valid date and time.");
    EXPECT_EQ(ErrorOf([] { DateTimeStrToDateTime("2008-02-29 24:00:00"); }),
              "'2008-02-29 24:00:00' is not a valid date and time.");
    EXPECT_EQ(ErrorOf([] { DateTimeStrToDateTime("20x8-02-29 23:59:58"); }),
              "'20x8' is not a valid integer value.");
}

TEST(IpAddressConversion, DottedTextBothWays)
{
    // The first octet sits in bits 24 to 31, and the last in the low byte.
    const std::uint32_t address = 192u << 24 | 168u << 16 | 0u << 8 | 1u;
    EXPECT_EQ(IpAddressToStr(address), "192.168.0.1");
    EXPECT_EQ(StrToIpAddress("192.168.0.1"), address);
    // An empty text converts to 0 instead of failing.
    EXPECT_EQ(StrToIpAddress(""), 0u);
    EXPECT_EQ(IpAddressToStr(0xFFFFFFFF), "255.255.255.255");
    EXPECT_EQ(StrToIpAddress("255.255.255.255"), 0xFFFFFFFFu);
    EXPECT_EQ(StrToIpAddress("0.0.0.0"), 0u);
}

// The text must be exactly four dot-separated decimal parts, each from 0 to 255. A wrong count of
// parts reports the whole text. A non-number, an empty part or a trailing space reports that part.
// A part too large for an integer fails before the range check.
TEST(IpAddressConversion, RejectsWhatIsNotAnAddress)
{
    struct Case
    {
        const char *text;
        const char *error;
    };
    // An octet out of range would otherwise wrap into another, valid address.
    const Case cases[] = {
        {"10.0.0.257", "'10.0.0.257' is not a valid IP address."},
        {"10.0.0.256", "'10.0.0.256' is not a valid IP address."},
        {"-1.0.0.1", "'-1.0.0.1' is not a valid IP address."},
        {"10.300.0.1", "'10.300.0.1' is not a valid IP address."},
        {"4294967297.0.0.1", "'4294967297' is not a valid integer value."},
        {"192.168.0", "'192.168.0' is not a valid integer value."},
        {"192.168.0.1.5", "'192.168.0.1.5' is not a valid integer value."},
        {"192.168.x.1", "'x' is not a valid integer value."},
        {"192..0.1", "'' is not a valid integer value."},
        {"192.168.0.1 ", "'1 ' is not a valid integer value."},
        {"192.168.0.", "'' is not a valid integer value."},
        {"a", "'a' is not a valid integer value."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorOf([&c] { StrToIpAddress(c.text); }), c.error) << c.text;
}
