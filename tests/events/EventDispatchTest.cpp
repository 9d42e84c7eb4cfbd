/*
 * Checks the shared machinery under the event families: building request NDUs from a header and
 * data, routing received NDUs by event code to the family that knows them, and turning unknown
 * codes, short NDUs and failed decoders into error records. A probe family with code 0x7E and one
 * message exercises the generic TEventFamily decoder, whose TNduReader reads only within the
 * announced data. Error records keep the event and sub-event codes and say why decoding stopped.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

namespace {

// A message of a test family whose decoder reads a word and then a text.
struct TProbeMessage
{
    // The sub-event this message is decoded for within its family.
    static constexpr std::uint8_t SubEventCode = 0x41;
    // Becomes the record's ErrorText when Decode throws.
    static constexpr const char *ErrorText = "Exception in ProbeMessage!";

    std::uint16_t Number = 0;
    TBoundedString<4> Name;

    void Decode(TNduReader &reader)
    {
        Number = reader.word();
        // A TBoundedString<4> keeps at most four characters of the text.
        Name = reader.boundedText();
    }
    bool operator==(const TProbeMessage &) const = default;
};

using TProbeRecord = TDecodedRecord<std::variant<std::monostate, TProbeMessage>>;

class TProbeFamily : public TEventFamily<0x7E, TMessageList<TProbeMessage>, TProbeRecord>
{
};

} // namespace

TEST(EccfpBaseEvent, RequestWithoutDataIsTheFourHeaderBytes)
{
    // The header is the event, the sub-event and a two-byte data length; the third argument
    // becomes ModeSwitch.
    const auto ndu = TEccfpBaseEvent::NewNdu(0x24, 0x2D, 0);
    EXPECT_EQ(NduBytes(*ndu), (Bytes {0x24, 0x2D, 0x00, 0x00}));
    EXPECT_EQ(ndu->ModeSwitch, 0);
    EXPECT_EQ(ndu->ProtocolVariant, 2);
    EXPECT_EQ(NduBytes(*TEccfpBaseEvent::NewNduWithData(0x24, 0x2D, 0, {})), NduBytes(*ndu));
}

TEST(EccfpBaseEvent, RequestWithDataCarriesItsLittleEndianLength)
{
    const Bytes data(300, 0xA5);
    const auto ndu = TEccfpBaseEvent::NewNduWithData(0x22, 0x38, 7, data);
    const Bytes bytes = NduBytes(*ndu);
    ASSERT_EQ(bytes.size(), 304u);
    // 300 data bytes are 0x012C, sent least significant byte first as 2C 01.
    EXPECT_EQ(bytes[2], 0x2C);
    EXPECT_EQ(bytes[3], 0x01);
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.end()), data);
    EXPECT_EQ(ndu->ModeSwitch, 7);
}

TEST(EccfpBaseEvent, DataThatDoNotFitAnNduAreRefused)
{
    // 2100 data bytes are the most an NDU carries; one more is refused.
    EXPECT_NO_THROW(TEccfpBaseEvent::NewNduWithData(0x20, 0x25, 0, Bytes(2100, 1)));
    EXPECT_THROW(TEccfpBaseEvent::NewNduWithData(0x20, 0x25, 0, Bytes(2101, 1)), ERequestError);
}

TEST(EventDispatch, UnknownCodesGiveErrorRecords)
{
    struct Case
    {
        Bytes ndu;
        const char *text;
        // A known family without a decoder for the code: the NDU may be sound.
        bool noDecoder;
    };
    // Codes print in hex without leading zeros. An unknown family gives "Event not found"; a known
    // family without a decoder gives "SubEvent not found", and only that case sets NoDecoder.
    const Case cases[] = {
        {{0x23, 0x01, 0, 0}, "Event: 23, SubEvent: 1 -> Event not found.", false},
        {{0x99, 0x01, 0, 0}, "Event: 99, SubEvent: 1 -> Event not found.", false},
        {{0x00, 0x00, 0, 0}, "Event: 0, SubEvent: 0 -> Event not found.", false},
        {{0x20, 0x99, 0, 0}, "Event: 20, SubEvent: 99 -> SubEvent not found.", true},
        // A request code the tool only sends.
        {{0x20, 0x25, 1, 0, 0}, "Event: 20, SubEvent: 25 -> SubEvent not found.", true},
        {{0x24, 0xFF, 0, 0}, "Event: 24, SubEvent: FF -> SubEvent not found.", true},
        {{0x30, 0x01, 0, 0}, "Event: 30, SubEvent: 1 -> SubEvent not found.", true},
    };
    const TEventMessagesGateway gateway;
    for (const Case &c : cases) {
        const auto event = gateway.DecodeNdu(NduFrom(c.ndu));
        ASSERT_TRUE(event);
        EXPECT_TRUE(event->Error) << c.text;
        EXPECT_EQ(event->NoDecoder, c.noDecoder) << c.text;
        EXPECT_EQ(event->ErrorText, QString::fromLatin1(c.text));
        EXPECT_EQ(event->Event, c.ndu[0]);
        EXPECT_EQ(event->SubEvent, c.ndu[1]);
    }
}

TEST(EventDispatch, EveryFamilyCodeIsRecognised)
{
    const TEventMessagesGateway gateway;
    // Each listed code is claimed by a family, so an unknown sub-event is reported as the
    // sub-event, not the event.
    for (std::uint8_t code : {0x20, 0x21, 0x22, 0x24, 0x28, 0x30, 0x31, 0x33, 0x34, 0x35, 0x36, 0x37}) {
        EXPECT_TRUE(gateway.IsFamilyEvent(code)) << int(code);
        const auto event = gateway.DecodeNdu(NduFrom({code, 0xFE, 0, 0}));
        EXPECT_TRUE(event->ErrorText.endsWith("SubEvent not found.")) << int(code);
    }
    EXPECT_FALSE(gateway.IsFamilyEvent(0x23));
    // A single family answers only for its own code, and its DecodeNdu returns nullptr for others
    // rather than an error record.
    EXPECT_FALSE(gateway.family<TControlEventGateway>().IsFamilyEvent(0x31));
    EXPECT_EQ(gateway.family<TControlEventGateway>().DecodeNdu(NduFrom({0x31, 0x20, 0, 0})), nullptr);
}

TEST(EventDispatch, ValidConfirmKeepsItsCodesAndClearsTheErrorFlag)
{
    const TEventMessagesGateway gateway;
    const auto event = gateway.DecodeNdu(NduFrom({0x20, 0x23, 0x01, 0x00, 0x01}));
    EXPECT_FALSE(event->Error);
    EXPECT_TRUE(event->ErrorText.isEmpty());
    EXPECT_EQ(event->Event, 0x20);
    EXPECT_EQ(event->SubEvent, 0x23);
    ASSERT_TRUE(event->As<TEnterPassWordCfm>());
    EXPECT_EQ(event->As<TEnterPassWordCfm>()->Status, 1);
    EXPECT_EQ(event->As<TTxtString>(), nullptr);
}

TEST(EventDispatch, ReceivedBytesBecomeARecordToDecode)
{
    const Bytes bytes {0x20, 0x23, 0x01, 0x00, 0x03};
    const auto ndu = TEventMessagesGateway::NewReceivedNdu(bytes);
    EXPECT_EQ(ndu->ProtocolVariant, 2);
    EXPECT_EQ(NduBytes(*ndu), bytes);
    EXPECT_EQ(TEventMessagesGateway().DecodeNdu(*ndu)->As<TEnterPassWordCfm>()->Status, 3);
    // Input longer than an NDU's data limit is taken without an exception.
    EXPECT_EQ(TEventMessagesGateway::NewReceivedNdu(Bytes(3000, 0x31))->Bytes.back(), 0x31);
}

TEST(EventDispatch, ReceivedNduShorterThanItsLengthFieldIsAnErrorRecord)
{
    struct Case
    {
        Bytes ndu;
        const char *text;
    };
    // The expected total is four header bytes plus the length field, so 0x14 = 20 gives 24; while
    // the header itself is incomplete the total is 4, and missing code bytes print as 0.
    const Case cases[] = {
        {{0x20, 0x23, 0x01, 0x00}, "Event: 20, SubEvent: 23 -> NDU cut short (4 of 5 bytes)."},
        {{0x24, 0x2E, 0x14, 0x00, '2', '0'}, "Event: 24, SubEvent: 2E -> NDU cut short (6 of 24 bytes)."},
        {{0x20, 0x23, 0x01}, "Event: 20, SubEvent: 23 -> NDU cut short (3 of 4 bytes)."},
        {{0x20}, "Event: 20, SubEvent: 0 -> NDU cut short (1 of 4 bytes)."},
        {{}, "Event: 0, SubEvent: 0 -> NDU cut short (0 of 4 bytes)."},
    };
    for (const Case &c : cases) {
        const auto event = TEventMessagesGateway::CutShortRecord(c.ndu);
        ASSERT_TRUE(event) << c.text;
        EXPECT_TRUE(event->Error);
        EXPECT_FALSE(event->NoDecoder);
        EXPECT_EQ(event->ErrorText, QString::fromLatin1(c.text));
    }
    // Whole, or with bytes beyond the announced data: decoded as usual.
    for (const Bytes &whole : {Bytes {0x20, 0x23, 0x01, 0x00, 0x01},
                               Bytes {0x20, 0x23, 0x01, 0x00, 0x01, 0x55}, Bytes {0x20, 0x24, 0x00, 0x00}})
        EXPECT_EQ(TEventMessagesGateway::CutShortRecord(whole), nullptr);
}

TEST(EventDecoding, DecoderFailureGivesTheMessagesErrorTextAndKeepsWhatWasRead)
{
    const TProbeFamily family;
    // Length 5: the word 34 12 gives 0x1234, and "ab" with its 0 byte gives the name.
    const auto ok = family.DecodeNdu(NduFrom({0x7E, 0x41, 5, 0, 0x34, 0x12, 'a', 'b', 0}));
    ASSERT_FALSE(ok->Error);
    EXPECT_EQ(ok->As<TProbeMessage>()->Number, 0x1234);
    EXPECT_EQ(ok->As<TProbeMessage>()->Name, "ab");

    // Each of these stops one read short of the whole message.
    for (const Bytes &ndu : {Bytes {0x7E, 0x41, 1, 0, 0x34}, Bytes {0x7E, 0x41, 4, 0, 0x34, 0x12, 'a', 'b'},
                             Bytes {0x7E, 0x41, 0, 0, 0x34, 0x12, 'a', 0}}) {
        // The first stops at the word (one byte), the second at the unterminated text, and the
        // third at the word, because length 0 hides the bytes that follow.
        const auto event = family.DecodeNdu(NduFrom(ndu));
        EXPECT_TRUE(event->Error);
        EXPECT_FALSE(event->NoDecoder);
        EXPECT_EQ(event->ErrorText, "Exception in ProbeMessage!");
        EXPECT_EQ(event->Event, 0x7E);
        EXPECT_EQ(event->SubEvent, 0x41);
    }
    // Length 3 covers the word and only "a", so the text fails, but Number, read first, stays in
    // the record.
    const auto partial = family.DecodeNdu(NduFrom({0x7E, 0x41, 3, 0, 0x34, 0x12, 'a', 'b', 0}));
    EXPECT_TRUE(partial->Error);
    EXPECT_EQ(partial->As<TProbeMessage>()->Number, 0x1234);
}

TEST(EventDecoding, TextsLongerThanTheirCapacityAreCut)
{
    // Nine data bytes: the word 1, then "abcdef" and its 0 byte; the name keeps four characters.
    const auto event
        = TProbeFamily().DecodeNdu(NduFrom({0x7E, 0x41, 9, 0, 1, 0, 'a', 'b', 'c', 'd', 'e', 'f', 0}));
    ASSERT_FALSE(event->Error);
    EXPECT_EQ(event->As<TProbeMessage>()->Name, "abcd");
}

TEST(EventDecoding, ReaderSeesNoMoreThanTheRecordHolds)
{
    // The length field claims 65535 bytes; the record holds 2100.
    TEventNdu ndu = NduFrom({0x31, 0x20, 0xFF, 0xFF});
    // The length field says 65535, but the reader's size is clamped to MaxData.
    std::fill(ndu.Bytes.begin() + 4, ndu.Bytes.end(), 'x');
    EXPECT_EQ(TNduReader(ndu).size(), TEventNdu::MaxData);
    const auto event = TEventMessagesGateway().DecodeNdu(ndu);
    ASSERT_FALSE(event->Error);
    // The data are all 'x' with no 0 byte; the decoded text holds 2048 of them.
    EXPECT_EQ(event->As<TTxtString>()->Text, std::string(2048, 'x'));
}
