/*
 * Checks the IWU card configuration family, code 0x35: read, write and default requests, and the
 * 61-byte a/b settings record its confirm carries. The record is kept as raw bytes. TIwuAbSettings
 * reads and writes its named fields in place as little-endian words, signed or unsigned by field,
 * and refuses values outside a field's range.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using TGateway = TIwuCardConfigurationEventGateway;

TDecodedEventPtr DecodeCfm(const Bytes &data)
{
    // Every confirm here is sub-event 0x22 with a little-endian length.
    Bytes ndu {0x35, 0x22, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    ndu.insert(ndu.end(), data.begin(), data.end());
    return TEventMessagesGateway().DecodeNdu(NduFrom(ndu));
}

// A record whose byte i is i, so every offset is told apart.
Bytes Numbered(std::size_t size)
{
    Bytes bytes(size);
    // Starting at 0, byte i holds i for any record of up to 256 bytes.
    std::iota(bytes.begin(), bytes.end(), std::uint8_t(0));
    return bytes;
}

} // namespace

TEST(IwuCardConfigurationEvents, RequestsCarryTheTableLayouts)
{
    const TGateway g;
    EXPECT_EQ(NduBytes(*g.IwuAbSettingReadReq(3, 7)), (Bytes {0x35, 0x20, 2, 0, 0x03, 0x07}));
    // The two AllCards arguments are sent as the four bytes 00 00 FF 00.
    EXPECT_EQ(NduBytes(*g.IwuAbSettingDefaultReq(TGateway::AllCards, TGateway::AllCards)),
              (Bytes {0x35, 0x23, 4, 0, 0x00, 0x00, 0xFF, 0x00}));

    // The record goes out as read, but for the carried byte.
    TIwuAbSettings settings;
    const Bytes numbered = Numbered(TIwuAbSettings::Size);
    std::copy(numbered.begin(), numbered.end(), settings.Bytes.begin());
    // Byte 2 is cleared here, yet the request must still send 0xFF there.
    settings.Bytes[2] = 0x00;
    Bytes expected {0x35, 0x21, 61, 0};
    expected.insert(expected.end(), numbered.begin(), numbered.end());
    expected[4 + 2] = 0xFF;
    EXPECT_EQ(NduBytes(*g.IwuAbSettingWriteReq(settings)), expected);
}

TEST(IwuCardConfigurationEvents, ConfirmKeepsTheRecordAndReadsSignedFields)
{
    Bytes record(TIwuAbSettings::Size, 0);
    record[0] = 2;
    record[1] = 5;
    record[2] = 0x7C;
    const auto put = [&](std::size_t offset, std::uint8_t low, std::uint8_t high) {
        record[offset] = low;
        record[offset + 1] = high;
    };
    // 0xFFFF reads as 65535 because this field is unsigned.
    put(3, 0xFF, 0xFF); // ringer maximum frequency: unsigned
    put(21, 0xFD, 0xFF); // DTMF level offset -3
    put(33, 0xFE, 0xFF); // gain Tx -2
    put(35, 0x03, 0x00); // gain Rx 3
    // 5000 = 0x1388, stored low byte first.
    put(25, 0x88, 0x13); // ring timeout 5000
    put(59, 0x32, 0x00); // detect tolerance, the last field

    const auto event = DecodeCfm(record);
    ASSERT_FALSE(event->Error) << event->ErrorText.toStdString();
    const auto *cfm = event->As<TIwuAbSettingCfm>();
    ASSERT_NE(cfm, nullptr);
    // The confirm keeps all 61 bytes unchanged.
    EXPECT_TRUE(std::equal(record.begin(), record.end(), cfm->Settings.Bytes.begin()));
    const TIwuAbSettings &s = cfm->Settings;
    EXPECT_EQ(s.Shelf(), 2);
    EXPECT_EQ(s.Card(), 5);
    const struct
    {
        TAbField field;
        int value;
    } cases[] = {
        {TAbField::RingerMaxFrequency, 65535},
        {TAbField::DtmfTxLevelOffset, -3},
        {TAbField::GainTx, -2},
        {TAbField::GainRx, 3},
        {TAbField::RingTimeout, 5000},
        {TAbField::CptDetectTolerance, 50},
        {TAbField::FrequencyBand, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(s.Value(c.field), c.value) << int(c.field);
}

TEST(IwuCardConfigurationEvents, ShortConfirmIsAnErrorRecordLongerOneKeepsTheRecord)
{
    // No data, two bytes, and one byte short of the record all fail.
    for (const std::size_t size : {std::size_t(0), std::size_t(2), TIwuAbSettings::Size - 1}) {
        const auto event = DecodeCfm(Numbered(size));
        EXPECT_TRUE(event->Error) << size;
        EXPECT_EQ(event->ErrorText, "Exception in IwuAbSettingCfm") << size;
    }
    // One extra byte is tolerated, and only the first 61 are kept.
    const auto event = DecodeCfm(Numbered(TIwuAbSettings::Size + 1));
    ASSERT_FALSE(event->Error);
    const Bytes numbered = Numbered(TIwuAbSettings::Size);
    EXPECT_TRUE(
        std::equal(numbered.begin(), numbered.end(), event->As<TIwuAbSettingCfm>()->Settings.Bytes.begin()));

    // The requests are not decodable when they come back.
    const auto request = TEventMessagesGateway().DecodeNdu(NduFrom({0x35, 0x20, 2, 0, 1, 1}));
    EXPECT_TRUE(request->Error);
    EXPECT_TRUE(request->ErrorText.endsWith("SubEvent not found."));
}

TEST(IwuCardConfigurationEvents, FieldsChangeInPlaceWithinTheirRange)
{
    TIwuAbSettings s;
    // -12 is stored as F4 FF at offsets 33 and 34.
    s.SetValue(TAbField::GainTx, -12);
    s.SetValue(TAbField::CptDialHighFrequency, 65535);
    s.SetValue(TAbField::DtmfTxLevelOffset, -32768);
    EXPECT_EQ(s.Bytes[33], 0xF4);
    EXPECT_EQ(s.Bytes[34], 0xFF);
    EXPECT_EQ(s.Value(TAbField::GainTx), -12);
    EXPECT_EQ(s.Value(TAbField::CptDialHighFrequency), 65535);
    EXPECT_EQ(s.Value(TAbField::DtmfTxLevelOffset), -32768);

    const TIwuAbSettings before = s;
    // 32768 is beyond a signed field, -1 is below an unsigned one and 65536 is beyond an unsigned
    // one; each throws and leaves the record equal to its copy.
    EXPECT_THROW(s.SetValue(TAbField::GainRx, 32768), ERequestError);
    EXPECT_THROW(s.SetValue(TAbField::ClipType, -1), ERequestError);
    EXPECT_THROW(s.SetValue(TAbField::RingerPeriods, 65536), ERequestError);
    EXPECT_EQ(s, before);
}
