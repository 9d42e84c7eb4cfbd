#pragma once

#include "events/BoundedString.h"
#include "events/MessageList.h"
#include "events/NduReader.h"

#include <QString>

#include <cstdint>

// Messages of the trace family (event code 0x33) that the tool decodes.

// The answer to a trace filter; a status outside 0 to 4 is an error record.
struct TTraceFilterCfm
{
    static constexpr std::uint8_t SubEventCode = 0x21;
    static constexpr const char *ErrorText = "Exception in TraceFilterCfm!";

    enum Result : std::uint8_t { Accepted, InvalidPpid, InvalidLid, InvalidRfpNumber, InvalidLocalNumber };

    std::uint8_t Status = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TTraceFilterCfm &) const = default;
};

// One piece of the server's trace stream, as sent: up to the first 0 byte or
// the end of the data, cut to the capacity.
struct TTraceMessageInd
{
    static constexpr std::uint8_t SubEventCode = 0x22;
    static constexpr const char *ErrorText = "Exception in TraceMessageInd!";
    static constexpr std::size_t TextCapacity = 2048;

    TBoundedString<TextCapacity> Text;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TTraceMessageInd &) const = default;
};

struct TClearAllFiltersCfm
{
    static constexpr std::uint8_t SubEventCode = 0x24;
    static constexpr const char *ErrorText = "Exception in ClearAllFiltersCfm!";

    bool Cleared = false;

    void Decode(TNduReader &reader) { Cleared = reader.byte() == 0; }
    QString Describe() const;
    bool operator==(const TClearAllFiltersCfm &) const = default;
};

struct TTraceMessageLevelReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x26;
    static constexpr const char *ErrorText = "Exception in TraceMessageLevelReadCfm!";

    std::uint8_t Level = 0;

    void Decode(TNduReader &reader) { Level = reader.byte(); }
    QString Describe() const;
    bool operator==(const TTraceMessageLevelReadCfm &) const = default;
};

// Status 0: the level is set.
struct TTraceMessageLevelWriteCfm
{
    static constexpr std::uint8_t SubEventCode = 0x28;
    static constexpr const char *ErrorText = "Exception in TraceMessageLevelWriteCfm!";

    std::uint8_t Status = 0;

    void Decode(TNduReader &reader) { Status = reader.byte(); }
    QString Describe() const;
    bool operator==(const TTraceMessageLevelWriteCfm &) const = default;
};

// The answer to a listen-in request; a status outside 0 to 5 is an error
// record.
struct TTraceVoiceQualityCfm
{
    static constexpr std::uint8_t SubEventCode = 0x30;
    static constexpr const char *ErrorText = "Exception in TraceVoiceQualityCfm!";
    static constexpr std::uint8_t MaxStatus = 5;

    std::uint8_t Status = 0;
    TBoundedString<24> Dn;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TTraceVoiceQualityCfm &) const = default;
};

struct TPPDetachInd
{
    static constexpr std::uint8_t SubEventCode = 0x34;
    static constexpr const char *ErrorText = "Exception in PPDetachInd!";

    TBoundedString<100> Dn;

    void Decode(TNduReader &reader) { Dn = reader.boundedText(); }
    QString Describe() const;
    bool operator==(const TPPDetachInd &) const = default;
};

struct TPPLocationInd
{
    static constexpr std::uint8_t SubEventCode = 0x35;
    static constexpr const char *ErrorText = "Exception in PPLocationInd!";

    TBoundedString<13> Ipei;
    TBoundedString<100> Dn;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TPPLocationInd &) const = default;
};

using TTraceMessages
    = TMessageList<TTraceFilterCfm, TTraceMessageInd, TClearAllFiltersCfm, TTraceMessageLevelReadCfm,
                   TTraceMessageLevelWriteCfm, TTraceVoiceQualityCfm, TPPDetachInd, TPPLocationInd>;
