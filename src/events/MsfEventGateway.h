#pragma once

#include "events/EventFamily.h"
#include "events/MsfMessages.h"

#include <QDateTime>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The MSF family, event code 0x21: messages to handsets and their answers.
// Handsets are addressed by their direct number (DN). No job waits for an
// MSF answer; each request is one button press of the MSF page.
//
// Builders refuse (ERequestError) a text longer than its field or a count
// beyond what the message carries, instead of cutting it: the handset would
// show or answer something other than what was asked for.
class TMsfEventGateway : public TEventFamily<0x21, TMsfMessages>
{
public:
    enum SubEvent : std::uint8_t {
        MSFSetupReqCode = 0x20,
        MSFDispReqCode = 0x21,
        MSFConResCode = 0x22,
        MSFRelReqCode = 0x23,
        MSFClmsFixedReqCode = 0x31,
        AsciiStrReqCode = 0x40,
        MenuSelectReqCode = 0x42,
        // The menu selection's confirm: not decoded, the choice arrives as a key.
        MenuSelectCfmCode = 0x43,
        SmsSetupReqCode = 0x50,
        ExtenHwReqCode = 0x52,
    };

    static constexpr std::size_t DnLength = 12;
    static constexpr std::size_t DisplayTextLength = 72;
    static constexpr std::size_t CallBackNumberLength = 24;
    static constexpr std::size_t BroadcastReceiverLength = 25;
    static constexpr std::size_t BroadcastTextLength = 19;
    static constexpr std::size_t PromptLength = 254;
    static constexpr std::size_t MaxMenuLines = 255;
    static constexpr std::size_t MaxMenuLineLength = 255;
    static constexpr std::size_t SmsReceiverLength = 200;
    static constexpr std::size_t SmsDisplayTextLength = 52;
    static constexpr std::size_t HardwareReceiverLength = 255;
    static constexpr std::size_t MaxActionData = 256;
    static constexpr std::size_t DateTimeValues = 6;

    // Packed BCD, in wire order: day, month, hour, minute, year (two
    // digits), second. Only the first Count values are sent.
    struct TDateTimeBlock
    {
        std::uint8_t Count = 0;
        std::array<std::uint8_t, DateTimeValues> Values {};
    };
    // A full block for the date and time (years 2000 to 2099 and earlier
    // centuries alike: only the last two digits travel).
    static TDateTimeBlock DateTimeBlock(const QDateTime &when);

    struct TSetup
    {
        std::uint8_t SetupSpec1 = 0;
        std::uint8_t SetupSpec2 = 0;
        std::uint8_t SetupSpec3 = 0;
        std::uint8_t SetupSpec4 = 0;
        std::uint8_t AlertPattern = 0;
        std::uint8_t AlertTone = 0;
        std::uint8_t AlertTimeout = 0;
        std::uint8_t DisplayTimeout = 0;
        std::string Dn;
        std::string DisplayText;
        std::string CallBackNumber;
        TDateTimeBlock DateTime;
    };

    // Setup spec 1 bits.
    static constexpr std::uint8_t TextCall = 0x80;

    struct TDisplay
    {
        std::uint8_t SetupSpec1 = 0;
        std::string Dn;
        std::string DisplayText;
        std::string CallBackNumber;
    };

    enum BroadcastType : std::uint8_t { AllHandsets = 0, OneHandset = 1, HandsetGroup = 2 };

    struct TBroadcast
    {
        std::uint8_t Type = AllHandsets;
        // Empty for all handsets.
        std::string ReceiverId;
        std::uint8_t Repetitions = 0;
        // 0x80 silent, 0x81 to 0x86 alert pattern 2 to 7, 0x87 vibrate only.
        std::uint8_t Discriminator = 0x80;
        std::string Text;
    };

    struct TAsciiString
    {
        std::string Dn;
        // 0 letters and ciphers, 1 ciphers only.
        std::uint8_t Mode = 0;
        std::uint8_t MinLength = 0;
        std::uint8_t MaxLength = 0;
        // Sent after the maximum length as a text; an empty prompt sends
        // nothing there.
        std::string Prompt;
    };

    struct TSmsSetup
    {
        std::uint8_t ReceiverType = OneHandset;
        std::string ReceiverId;
        // Sent as its decimal text.
        std::uint8_t AreaReceiverId = 0;
        std::uint8_t Repetitions = 0;
        std::uint16_t MessageId = 0;
        std::uint8_t ActionCode = 0x01;
        std::uint8_t ResponseEnablerMask = 0;
        std::uint8_t LedControl = 0x80;
        std::uint8_t IconNumber = 0;
        std::uint8_t ColourControl = 0;
        std::uint8_t SetupSpec = 0;
        std::uint8_t AlertTone = 0;
        std::uint8_t AlertPattern = 0;
        std::uint8_t AlertVolume = 0;
        std::uint8_t AlertTimeout = 0;
        std::uint8_t DisplayTimeout = 0;
        std::string DisplayText;
        std::string CallBackNumber;
    };

    struct TExtensionHardware
    {
        std::uint8_t ReceiverType = OneHandset;
        std::string ReceiverId;
        // Sent as its decimal text.
        std::uint8_t AreaReceiverId = 0;
        std::uint8_t Repetitions = 0;
        // 1 tear-off, 2 to 4 motion, 5 temperature sensor.
        std::uint8_t HardwareElement = 1;
        // 1 write, 2 read configuration, 3 read values, 4 activate, 5 deactivate.
        std::uint8_t Action = 1;
        // Not counted on the wire.
        std::vector<std::uint8_t> ActionData;
    };

    // Tested through the virtual table, as the family's decoding does.
    bool IsFamilyEvent(std::uint8_t event) const final { return event == EventCode; }
    std::unique_ptr<TDecodedEvent> DecodeNdu(const TEventNdu &ndu) const;

    TEventNduPtr MSFSetupReq(const TSetup &setup) const;
    TEventNduPtr MSFDispReq(const TDisplay &display) const;
    TEventNduPtr MSFConRes(const std::string &dn) const;
    // Release reason 0: normal release.
    TEventNduPtr MSFRelReq(const std::string &dn, std::uint8_t reason = 0) const;
    TEventNduPtr MSFClmsFixedReq(const TBroadcast &broadcast) const;
    TEventNduPtr AsciiStrReq(const TAsciiString &request) const;
    // Every line is padded with blanks to the longest one.
    TEventNduPtr MenuSelectReq(const std::string &dn, const std::vector<std::string> &lines) const;
    TEventNduPtr SmsSetupReq(const TSmsSetup &sms) const;
    TEventNduPtr ExtenHwReq(const TExtensionHardware &request) const;
};
