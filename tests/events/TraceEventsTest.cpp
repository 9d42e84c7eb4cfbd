/*
 * Tests the trace part of TTraceEventGateway and of TEventMessagesGateway. Requests are built,
 * flattened with NduBytes and compared byte for byte with frames made by the local Ndu helper.
 * Confirms and indications go the other way: frames are decoded, either through Decoded<T> or
 * through the local Decode, which runs a whole frame through TEventMessagesGateway::DecodeNdu. Bad
 * input is checked in two ways: requests that cannot be sent throw ERequestError, while frames
 * that cannot be decoded give an event with Error set and a fixed "Exception in ...!" text.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

using namespace std::string_view_literals;

namespace {

using TGateway = TTraceEventGateway;

// Builds a whole trace frame: 0x33, the sub event, the data length as two bytes with the low byte
// first, then the data. For example, 5 data bytes give the header 0x33, sub, 0x05, 0x00.
Bytes Ndu(std::uint8_t subEvent, const Bytes &data)
{
    Bytes ndu {0x33, subEvent, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    ndu.insert(ndu.end(), data.begin(), data.end());
    return ndu;
}

// A fresh TEventMessagesGateway decodes the frame, so error records can be checked whatever sub
// event or data is given.
TDecodedEventPtr Decode(std::uint8_t subEvent, const Bytes &data)
{
    return TEventMessagesGateway().DecodeNdu(NduFrom(Ndu(subEvent, data)));
}

// Each optional field holds a value, so a byte appears in the request only if the mask lets it
// through. PPID 300 is sent as 0x2C 0x01, RFP 5 as 0x05 0x00, and the texts each end with a 0
// byte.
TGateway::TTraceFilter Filter(std::uint8_t level, std::uint32_t mask)
{
    TGateway::TTraceFilter filter;
    filter.Level = level;
    filter.Mask = mask;
    // Filled in every case: only the fields the mask names may travel.
    filter.Ppid = 300;
    filter.RfpNumber = 5;
    filter.Character = 'X';
    filter.Numbers = {7, 255, 0};
    filter.LocalNumber = "1234";
    return filter;
}

} // namespace

TEST(TraceEvents, FilterCarriesTheMaskedFieldsInOrder)
{
    const TGateway g;
    using G = TGateway;
    struct Case
    {
        const char *name;
        std::uint8_t level;
        std::uint32_t mask;
        Bytes data;
    };
    // Layout of the data: a level byte, then the mask as four bytes with the low byte first, then
    // the selected fields. In "PPID and RFP" the two bits give the mask 0x00800800, sent as 0x00
    // 0x08 0x80 0x00, followed by 0x2C 0x01 for PPID 300 and 0x05 0x00 for RFP 5.
    const Case cases[] = {
        {"nothing", 2, 0, {0x02, 0x00, 0x00, 0x00, 0x00}},
        {"PPID and RFP",
         1,
         G::Bit(G::PpidBit) | G::Bit(G::RfpNumberBit),
         {0x01, 0x00, 0x08, 0x80, 0x00, 0x2C, 0x01, 0x05, 0x00}},
        {"local number", 0, G::Bit(G::LocalNumberBit), Bytes {0x00, 0x02, 0x00, 0x00, 0x00} + Text("1234")},
        // The order is PPID, RFP, character, numbers, local number,
        // whatever the bit numbers say.
        {"every field", 4, 0x00800F42,
         Bytes {0x04, 0x42, 0x0F, 0x80, 0x00, 0x2C, 0x01, 0x05, 0x00} + Text("X") + Text("7") + Text("255")
             + Text("0") + Text("1234")},
        {"second number only", 3, G::Bit(G::SecondNumberBit),
         Bytes {0x03, 0x00, 0x02, 0x00, 0x00} + Text("255")},
        // Bits without a field carry nothing.
        {"other bits", 1, 0x80000001, {0x01, 0x01, 0x00, 0x00, 0x80}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NduBytes(*g.TraceFilterReq(Filter(c.level, c.mask))), Ndu(0x20, c.data));
    }
    EXPECT_THROW(g.TraceFilterReq(Filter(5, 0)), ERequestError);
    auto longNumber = Filter(1, G::Bit(G::LocalNumberBit));
    // 25 characters is one more than the 24 the request accepts.
    longNumber.LocalNumber = std::string(25, '1');
    EXPECT_THROW(g.TraceFilterReq(longNumber), ERequestError);
    // Not sent, so not checked.
    longNumber.Mask = 0;
    EXPECT_NO_THROW(g.TraceFilterReq(longNumber));
}

TEST(TraceEvents, LevelClearAndListenInRequests)
{
    const TGateway g;
    // These requests have no data, so they are the four header bytes with length 0, 0.
    EXPECT_EQ(NduBytes(*g.ClearAllFiltersReq()), (Bytes {0x33, 0x23, 0, 0}));
    EXPECT_EQ(NduBytes(*g.TraceMessageLevelReadReq()), (Bytes {0x33, 0x25, 0, 0}));
    EXPECT_EQ(NduBytes(*g.TraceMessageLevelWriteReq(4)), (Bytes {0x33, 0x27, 1, 0, 4}));
    EXPECT_THROW(g.TraceMessageLevelWriteReq(5), ERequestError);

    // Each side of the listen-in is two code bytes followed by its number as a 0-ended text; the
    // enumerators used here send 0x00 0x00 and 0x01 0x02.
    EXPECT_EQ(NduBytes(*g.ListenInReq({TGateway::HandsetLine, TGateway::AutoSetupOnly, "100",
                                       TGateway::AnalogueLine, TGateway::DoNothing, "200"})),
              Ndu(0x29, Bytes {0x00, 0x00} + Text("100") + Bytes {0x01, 0x02} + Text("200")));

    struct Refusal
    {
        TGateway::TListenIn request;
        const char *text;
    };
    // A value of 2 for either line gives the sIsdnLine refusal, while 3 in any code field fails
    // the assertion. The message text tells the two cases apart.
    const Refusal refusals[] = {
        {{2, 0, "100", 0, 0, "200"}, "sIsdnLine not defined in application"},
        {{0, 0, "100", 2, 0, "200"}, "sIsdnLine not defined in application"},
        {{3, 0, "100", 0, 0, "200"}, "Assertion failure"},
        {{0, 3, "100", 0, 0, "200"}, "Assertion failure"},
        {{0, 0, "100", 0, 3, "200"}, "Assertion failure"},
        {{0, 0, std::string(25, '1'), 0, 0, "200"}, "longer than 24"},
    };
    for (const Refusal &r : refusals) {
        SCOPED_TRACE(r.text);
        try {
            g.ListenInReq(r.request);
            ADD_FAILURE() << "sent";
        } catch (const ERequestError &error) {
            EXPECT_NE(std::string(error.what()).find(r.text), std::string::npos) << error.what();
        }
    }
}

TEST(TraceEvents, ConfirmsAndIndicationsDecode)
{
    for (std::uint8_t status = 0; status <= 4; ++status)
        EXPECT_EQ(Decoded<TTraceFilterCfm>({status}).Status, status);
    // Cleared is true only for a status of 0.
    EXPECT_TRUE(Decoded<TClearAllFiltersCfm>({0}).Cleared);
    EXPECT_FALSE(Decoded<TClearAllFiltersCfm>({1}).Cleared);
    EXPECT_EQ(Decoded<TTraceMessageLevelReadCfm>({3}).Level, 3);
    EXPECT_EQ(Decoded<TTraceMessageLevelWriteCfm>({1}).Status, 1);
    EXPECT_EQ(Decoded<TTraceVoiceQualityCfm>(Bytes {5} + Text("301")), (TTraceVoiceQualityCfm {5, "301"sv}));
    EXPECT_EQ(Decoded<TPPDetachInd>(Text("301")).Dn, "301");
    EXPECT_EQ(Decoded<TPPLocationInd>(Text("00077 0000001") + Text("301")),
              (TPPLocationInd {"00077 0000001"sv, "301"sv}));
}

TEST(TraceEvents, TraceTextEndsAtNulOrDataAndIsCut)
{
    struct Case
    {
        const char *name;
        Bytes data;
        std::string text;
    };
    // 2100 characters is more than the 2048 the decoder keeps, so the last case checks the cut.
    const std::string longText(2100, 'a');
    const Case cases[] = {
        {"empty", {}, ""},
        {"terminated", Text("L1: up\r\n"), "L1: up\r\n"},
        {"unterminated", Bytes {'a', 'b', 'c'}, "abc"},
        {"bytes after the 0", Bytes {'a', 'b', 0, 'x', 'y'}, "ab"},
        {"longer than 2048", Bytes(longText.begin(), longText.end()), std::string(2048, 'a')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decoded<TTraceMessageInd>(c.data).Text.str(), c.text);
    }
}

TEST(TraceEvents, BadStatusesAndShortDataGiveErrorRecords)
{
    // 301 characters is one past the 300 the bounded text reader accepts, and there is no 0 byte
    // in the sequence.
    const Bytes unterminated(301, '1');
    struct Case
    {
        std::uint8_t subEvent;
        Bytes data;
        const char *text;
    };
    const Case cases[] = {
        {0x21, {5}, "Exception in TraceFilterCfm!"},
        {0x21, {}, "Exception in TraceFilterCfm!"},
        {0x24, {}, "Exception in ClearAllFiltersCfm!"},
        {0x26, {}, "Exception in TraceMessageLevelReadCfm!"},
        {0x28, {}, "Exception in TraceMessageLevelWriteCfm!"},
        {0x30, Bytes {6} + Text("301"), "Exception in TraceVoiceQualityCfm!"},
        {0x30, Bytes {0} + unterminated, "Exception in TraceVoiceQualityCfm!"},
        {0x34, unterminated + Bytes {0}, "Exception in PPDetachInd!"},
        {0x35, Text("00077 0000001") + Bytes {'3'}, "Exception in PPLocationInd!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const TDecodedEventPtr event = Decode(c.subEvent, c.data);
        EXPECT_TRUE(event->Error);
        EXPECT_EQ(event->ErrorText, c.text);
    }
    // 300 characters are within the bounded reader's limit.
    EXPECT_EQ(Decoded<TPPDetachInd>(Bytes(300, '1') + Bytes {0}).Dn.size(), 100u);
    // 0x20 is the filter request's sub event, and decoding it as input with no data gives an error
    // record.
    EXPECT_TRUE(Decode(0x20, {})->Error);
}
