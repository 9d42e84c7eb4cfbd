#pragma once

#include "events/MessageList.h"
#include "events/NduReader.h"

#include <cstdint>

// Messages of the Control family (event code 0x20) that the tool decodes.
// Their decoders read fixed bytes only and do not fail on short data: a
// missing byte reads as 0.

// The server's answer to the password request.
struct TEnterPassWordCfm
{
    static constexpr std::uint8_t SubEventCode = 0x23;
    static constexpr const char *ErrorText = "Exception in EnterPassWordCfm!";

    enum : std::uint8_t { NotAccepted = 0, Accepted = 1, AllTriesUsed = 3 };

    std::uint8_t Status = 0;

    void Decode(TNduReader &reader) { Status = reader.byteAtOrZero(0); }
    bool operator==(const TEnterPassWordCfm &) const = default;
};

// The server asks for the password.
struct TEnterPassWordInd
{
    static constexpr std::uint8_t SubEventCode = 0x24;
    static constexpr const char *ErrorText = "Exception in EnterPassWordInd!";

    void Decode(TNduReader &) { }
    bool operator==(const TEnterPassWordInd &) const = default;
};

// A request the server refused: the four data bytes in wire order.
struct TRefusedRequest
{
    std::uint8_t CapabilityState = 0;
    std::uint8_t RequestEvent = 0;
    std::uint8_t RequestSubEvent = 0;
    std::uint8_t Reserved = 0;

    void Decode(TNduReader &reader)
    {
        CapabilityState = reader.byteAtOrZero(0);
        RequestEvent = reader.byteAtOrZero(1);
        RequestSubEvent = reader.byteAtOrZero(2);
        Reserved = reader.byteAtOrZero(3);
    }
    bool operator==(const TRefusedRequest &) const = default;
};

// The server knows the request but refuses it in its present capability state.
struct TCfmOnIlLegalRequest : TRefusedRequest
{
    static constexpr std::uint8_t SubEventCode = 0x49;
    static constexpr const char *ErrorText = "Exception in CfmOnIlLegalRequest!";
};

// The server does not know the request.
struct TCfmOnUnKnownRequest : TRefusedRequest
{
    static constexpr std::uint8_t SubEventCode = 0x55;
    static constexpr const char *ErrorText = "Exception in CfmOnUnKnownRequest!";
};

using TControlMessages
    = TMessageList<TEnterPassWordCfm, TEnterPassWordInd, TCfmOnIlLegalRequest, TCfmOnUnKnownRequest>;
