/*
 * Checks the control and command-mode messages: building the password and text requests, decoding
 * confirms, indications and refusals through TEventMessagesGateway, and finding the bytes of an
 * NDU that hold secrets. Raw bytes go through NduFrom to DecodeNdu, and the decoded record is read
 * back with As<T>(). SecretRanges yields {offset, length} pairs, and TLineSecretMasker overwrites
 * those bytes before a line is shown.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

namespace {

TDecodedEventPtr Decode(const Bytes &ndu)
{
    return TEventMessagesGateway().DecodeNdu(NduFrom(ndu));
}

} // namespace

TEST(ControlEvents, PasswordRequestIsTheTextAndItsNul)
{
    const TControlEventGateway control;
    // The data are the text plus its 0 byte, so the empty password gives the length field 01 00
    // and a single 0 byte.
    EXPECT_EQ(NduBytes(*control.EnterPassWordReq("")), (Bytes {0x20, 0x25, 0x01, 0x00, 0x00}));
    EXPECT_EQ(NduBytes(*control.EnterPassWordReq("ab1")),
              (Bytes {0x20, 0x25, 0x04, 0x00, 'a', 'b', '1', 0x00}));
    // Twenty characters is the longest password accepted: 20 plus the 0 byte make 21 data bytes.
    EXPECT_EQ(control.EnterPassWordReq(std::string(20, 'p'))->DataLength(), 21);
}

TEST(ControlEvents, PasswordLongerThanTwentyCharactersIsRefused)
{
    try {
        TControlEventGateway().EnterPassWordReq(std::string(21, 'p'));
        FAIL() << "a 21-character password was accepted";
    } catch (const ERequestError &error) {
        EXPECT_STREQ(error.what(), "The password is longer than 20 characters.");
    }
}

TEST(ControlEvents, DecodesEachMessage)
{
    EXPECT_EQ(Decode({0x20, 0x23, 1, 0, 0x00})->As<TEnterPassWordCfm>()->Status,
              TEnterPassWordCfm::NotAccepted);
    EXPECT_EQ(Decode({0x20, 0x23, 1, 0, 0x01})->As<TEnterPassWordCfm>()->Status, TEnterPassWordCfm::Accepted);
    EXPECT_EQ(Decode({0x20, 0x23, 1, 0, 0x03})->As<TEnterPassWordCfm>()->Status,
              TEnterPassWordCfm::AllTriesUsed);
    // Only the main window treats other statuses as unknown.
    const auto unknownStatus = Decode({0x20, 0x23, 1, 0, 0x02});
    // Status 2 is none of the named values, yet it decodes without error and keeps the raw number.
    EXPECT_FALSE(unknownStatus->Error);
    EXPECT_EQ(unknownStatus->As<TEnterPassWordCfm>()->Status, 2);

    const auto indication = Decode({0x20, 0x24, 0, 0});
    EXPECT_FALSE(indication->Error);
    EXPECT_TRUE(indication->As<TEnterPassWordInd>());

    // Sub-event 0x49 carries the four bytes of the refused request, compared whole as a
    // TRefusedRequest.
    const auto illegal = Decode({0x20, 0x49, 4, 0, 0x05, 0x24, 0x2D, 0x77});
    ASSERT_TRUE(illegal->As<TCfmOnIlLegalRequest>());
    const TRefusedRequest expected {0x05, 0x24, 0x2D, 0x77};
    EXPECT_EQ(static_cast<const TRefusedRequest &>(*illegal->As<TCfmOnIlLegalRequest>()), expected);

    // RequestEvent and RequestSubEvent are the second and third data bytes, 0x99 and 0x10.
    const auto unknown = Decode({0x20, 0x55, 4, 0, 0x01, 0x99, 0x10, 0x00});
    ASSERT_TRUE(unknown->As<TCfmOnUnKnownRequest>());
    EXPECT_EQ(unknown->As<TCfmOnUnKnownRequest>()->RequestEvent, 0x99);
    EXPECT_EQ(unknown->As<TCfmOnUnKnownRequest>()->RequestSubEvent, 0x10);
}

TEST(ControlEvents, ShortDataDoNotFailAndReadAsZero)
{
    // Stale bytes behind the announced data must not leak into the fields.
    const auto status = Decode({0x20, 0x23, 0, 0, 0x01});
    EXPECT_FALSE(status->Error);
    EXPECT_EQ(status->As<TEnterPassWordCfm>()->Status, 0);

    // The length field announces two bytes, so only 01 24 are read and the last two fields stay 0
    // although 2D 77 follow.
    const auto refused = Decode({0x20, 0x55, 2, 0, 0x01, 0x24, 0x2D, 0x77});
    EXPECT_FALSE(refused->Error);
    const TRefusedRequest expected {0x01, 0x24, 0x00, 0x00};
    EXPECT_EQ(static_cast<const TRefusedRequest &>(*refused->As<TCfmOnUnKnownRequest>()), expected);
}

TEST(ControlEvents, PasswordRequestMarksThePasswordSecret)
{
    const auto request = NduBytes(*TControlEventGateway().EnterPassWordReq("ab1"));
    // The length field first: its value would tell the password's length.
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(request), (std::vector<TByteRange> {{2, 2}, {4, 3}}));
    // Cut short: only the bytes present; the codes alone mark the length.
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(Bytes {0x20, 0x25, 4, 0, 'a', 'b'}),
              (std::vector<TByteRange> {{2, 2}, {4, 2}}));
    // With only the two code bytes present, the length field's range is still reported.
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(Bytes {0x20, 0x25}), (std::vector<TByteRange> {{2, 2}}));
    EXPECT_EQ(TEventMessagesGateway::SecretRanges(NduBytes(*TControlEventGateway().EnterPassWordReq(""))),
              (std::vector<TByteRange> {{2, 2}}));
    // Only the password request has secrets here; its confirm, a command-mode text and a one-byte
    // NDU give none.
    EXPECT_TRUE(TEventMessagesGateway::SecretRanges(Bytes {0x20, 0x23, 1, 0, 1}).empty());
    EXPECT_TRUE(TEventMessagesGateway::SecretRanges(Bytes {0x31, 0x20, 2, 0, 'a', 0}).empty());
    EXPECT_TRUE(TEventMessagesGateway::SecretRanges(Bytes {0x20}).empty());
}

TEST(MessageSecrets, TextFieldRangesSkipEarlierTexts)
{
    const Bytes data {9, 'a', 0, 'b', 'c', 0, 0, 'd'};
    // From offset 1 the first text "a" is passed over, then three texts are taken: "bc" at 3, the
    // empty one at 6 (which gives no range), and the unterminated "d" at 7, which runs to the end.
    EXPECT_EQ(MessageSecrets::TextFieldRanges(data, 1, 1, 3), (std::vector<TByteRange> {{3, 2}, {7, 1}}));
    EXPECT_EQ(MessageSecrets::TextFieldRanges(data, 1, 0, 1), (std::vector<TByteRange> {{1, 1}}));
    // A start beyond the data gives no ranges rather than an error.
    EXPECT_TRUE(MessageSecrets::TextFieldRanges(data, 20, 0, 1).empty());
}

TEST(CommandModeEvents, TextRequestCarriesTheLineAndItsNul)
{
    const auto ndu = NduBytes(*TCommandModeEventGateway().CommandModeTextReq("ver\r\n"));
    // The line keeps its CR LF and gains a 0 byte, so five characters give the length 6.
    EXPECT_EQ(ndu, (Bytes {0x31, 0x20, 0x06, 0x00, 'v', 'e', 'r', '\r', '\n', 0x00}));
}

TEST(CommandModeEvents, TxtStringDecodesToTheFirstNul)
{
    struct Case
    {
        Bytes ndu;
        std::string text;
    };
    // The text ends at the first 0 byte or at the end of the announced data, whichever comes
    // first; the 'x' beyond length 2 is ignored.
    const Case cases[] = {
        {{0x31, 0x20, 0, 0}, ""},
        {{0x31, 0x20, 3, 0, 'o', 'k', 0}, "ok"},
        {{0x31, 0x20, 2, 0, 'o', 'k', 'x'}, "ok"},
        {{0x31, 0x20, 4, 0, 'o', 0, 'k', 0}, "o"},
    };
    for (const Case &c : cases) {
        const auto event = Decode(c.ndu);
        ASSERT_FALSE(event->Error);
        EXPECT_EQ(event->As<TTxtString>()->Text, c.text);
    }
}

TEST(ControlEvents, LineMaskerHidesThePasswordOnTheWire)
{
    const Bytes ndu = NduBytes(*TControlEventGateway().EnterPassWordReq("ab1"));
    // The three-character password becomes eight stars, and the length field is set to 9 to count
    // them and the kept 0 byte, so neither the password nor its length shows.
    EXPECT_EQ(TLineSecretMasker::MaskNdu(ndu, &TEventMessagesGateway::SecretRanges),
              (Bytes {0x20, 0x25, 0x09, 0x00, '*', '*', '*', '*', '*', '*', '*', '*', 0x00}));
}
