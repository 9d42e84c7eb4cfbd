#pragma once

#include "events/EventFamily.h"
#include "events/TraceMessages.h"

#include <array>
#include <cstdint>
#include <string>

// The trace family, event code 0x33: the server's trace level, the filters
// that narrow its trace, the trace stream, handset detach and location
// reports, and listening in. Confirms answer: 0x20 -> 0x21, 0x23 -> 0x24,
// 0x25 -> 0x26, 0x27 -> 0x28, 0x29 -> 0x30.
class TTraceEventGateway : public TEventFamily<0x33, TTraceMessages>
{
public:
    enum SubEvent : std::uint8_t {
        TraceFilterReqCode = 0x20,
        ClearAllFiltersReqCode = 0x23,
        TraceMessageLevelReadReqCode = 0x25,
        TraceMessageLevelWriteReqCode = 0x27,
        ListenInReqCode = 0x29,
    };

    // 0 disabled, 1 to 3, 4 SIP signalling.
    static constexpr std::uint8_t MaxLevel = 4;
    static constexpr std::size_t LocalNumberLength = 24;
    static constexpr std::size_t ListenInDnLength = 24;

    // The bits of the filter's field mask: bit n includes field n.
    enum FilterBit : unsigned {
        LocalNumberBit = 1,
        CharacterBit = 6,
        FirstNumberBit = 8,
        SecondNumberBit = 9,
        ThirdNumberBit = 10,
        RfpNumberBit = 11,
        PpidBit = 23,
    };
    static constexpr std::uint32_t Bit(unsigned bit) { return std::uint32_t(1) << bit; }

    // Only the fields whose bit the mask sets are sent, in this order:
    // PPID, RFP number, the character, the three numbers, the local number.
    struct TTraceFilter
    {
        std::uint8_t Level = 0;
        std::uint32_t Mask = 0;
        std::uint16_t Ppid = 0;
        std::uint16_t RfpNumber = 0;
        char Character = 0;
        // Bits 8, 9 and 10; each sent as its decimal text.
        std::array<std::uint8_t, 3> Numbers {};
        std::string LocalNumber;
    };

    enum LineType : std::uint8_t { HandsetLine = 0, AnalogueLine = 1, IsdnLine = 2 };
    enum AutoSetup : std::uint8_t { AutoSetupOnly = 0, AutoSetupAndConnect = 1, DoNothing = 2 };

    // The source is listened in on; the target listens.
    struct TListenIn
    {
        std::uint8_t SourceLineType = HandsetLine;
        std::uint8_t SourceAutoSetup = AutoSetupOnly;
        std::string SourceDn;
        std::uint8_t TargetLineType = HandsetLine;
        std::uint8_t TargetAutoSetup = AutoSetupOnly;
        std::string TargetDn;
    };

    // A level above MaxLevel or a local number over 24 characters is
    // refused (ERequestError).
    TEventNduPtr TraceFilterReq(const TTraceFilter &filter) const;
    TEventNduPtr ClearAllFiltersReq() const;
    TEventNduPtr TraceMessageLevelReadReq() const;
    TEventNduPtr TraceMessageLevelWriteReq(std::uint8_t level) const;
    // An ISDN line, a line type or auto-setup action above 2, or a DN over
    // 24 characters is refused (ERequestError).
    TEventNduPtr ListenInReq(const TListenIn &listenIn) const;
};
