/*
 * Checks the RFP management event family, event code 0x30, in both directions. Requests built by
 * the gateway must serialize to exact NDU byte layouts, compared through NduBytes, which cuts the
 * record at header plus data length. Confirm data wrapped in an NDU must decode into typed records
 * through Decoded, or into error records that DecodeCfm hands back for inspection. The last test
 * covers how RFP numbers map to shelf and slot.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TGateway = TRfpManagementEventGateway;

// Wraps raw data in a 0x30 NDU with a little-endian length and decodes it without the expectations
// Decoded adds, so a failed decode returns its error record. For example, 300 data bytes give the
// length bytes 0x2C, 0x01.
TDecodedEventPtr DecodeCfm(std::uint8_t subEvent, const Bytes &data)
{
    Bytes ndu {0x30, subEvent, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    ndu.insert(ndu.end(), data.begin(), data.end());
    return TEventMessagesGateway().DecodeNdu(NduFrom(ndu));
}

} // namespace

// Each request is two codes, a little-endian data length, then little-endian fields. RFP 300 is
// 0x012C and is sent as 0x2C then 0x01.
TEST(RfpManagementEvents, RequestsCarryTheTableLayouts)
{
    const TGateway g;
    TGateway::TRfpUpdate all;
    all.Generation = 5;
    all.AllRfps = true;
    all.Rfps = {1, 2}; // not sent for every RFP of the generation
    TGateway::TRfpUpdate listed;
    listed.Generation = 4;
    listed.AllRfps = false;
    listed.Rfps = {2, 70};
    // Only AllRfps and an empty list are set; the expected bytes show the default generation as 5
    // and nothing after the flag.
    TGateway::TRfpUpdate none;
    none.AllRfps = false;
    struct Case
    {
        const char *name;
        TEventNduPtr request;
        Bytes expected;
    };
    // With AllRfps set, the update carries only generation and flag, so its length is 2 and the
    // listed RFPs are dropped. With a list, each RFP adds a 2-byte word, so RFPs 2 and 70 (0x46)
    // make a length of 2 + 4 = 6.
    const Case cases[] = {
        {"reset 300", g.RFPResetReq(300), {0x30, 0x34, 2, 0, 0x2C, 0x01}},
        {"band write 65 USA", g.RFPFreqBandWriteReq(65, RfpBandUsa), {0x30, 0x30, 3, 0, 0x41, 0x00, 0x04}},
        {"band read 511", g.RFPFreqBandReadReq(511), {0x30, 0x32, 2, 0, 0xFF, 0x01}},
        {"slot write 258 odd",
         g.RFPTimeslotWriteReq(258, RfpTimeslotOdd),
         {0x30, 0x36, 3, 0, 0x02, 0x01, 0x01}},
        {"slot read 0", g.RFPTimeslotReadReq(0), {0x30, 0x38, 2, 0, 0x00, 0x00}},
        {"software of RFP4", g.EmbeddedRfpSwDesReq(RfpGeneration4), {0x30, 0x46, 1, 0, 0x04}},
        {"update all RFP5", g.UpdateRfpSwReq(all), {0x30, 0x44, 2, 0, 0x05, 0x01}},
        {"update RFP4 2 and 70",
         g.UpdateRfpSwReq(listed),
         {0x30, 0x44, 6, 0, 0x04, 0x00, 0x02, 0x00, 0x46, 0x00}},
        {"update empty list", g.UpdateRfpSwReq(none), {0x30, 0x44, 2, 0, 0x05, 0x00}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NduBytes(*c.request), c.expected) << c.name;
}

TEST(RfpManagementEvents, UpdateListHoldsEveryRfpButNoMore)
{
    const TGateway g;
    TGateway::TRfpUpdate update;
    update.AllRfps = false;
    // Fills the list from 0 up to MaxRfp; the size checks below show this is 512 entries.
    for (std::uint16_t rfp = 0; rfp <= RfpNumbering::MaxRfp; ++rfp)
        update.Rfps.push_back(rfp);
    const Bytes ndu = NduBytes(*g.UpdateRfpSwReq(update));
    // 4 header bytes, generation and flag, then 2 bytes per RFP: 4 + 2 + 1024 = 1030.
    ASSERT_EQ(ndu.size(), 4u + 2 + 2 * 512);
    // The length field, read back little-endian, counts only the data, not the 4 header bytes.
    EXPECT_EQ(ndu[2] | ndu[3] << 8, 2 + 1024);
    // The last RFP, 511, closes the list.
    EXPECT_EQ(ndu[ndu.size() - 2], 0xFF);
    EXPECT_EQ(ndu[ndu.size() - 1], 0x01);

    // A 513th entry, even a repeat of RFP 0, makes the request throw instead of being cut.
    update.Rfps.push_back(0);
    EXPECT_THROW(g.UpdateRfpSwReq(update), ERequestError);
    // With AllRfps set the list is never written, so even the over-long list gives a 6-byte NDU.
    update.AllRfps = true;
    EXPECT_EQ(NduBytes(*g.UpdateRfpSwReq(update)).size(), 6u);
}

// Confirms carry the RFP as a little-endian word followed by the status, except the reset confirm.
TEST(RfpManagementEvents, ConfirmsDecode)
{
    // The status comes first in the reset confirm only.
    const auto reset = Decoded<TRFPResetCfm>({0x00, 0x2C, 0x01});
    EXPECT_EQ(reset.Status, 0);
    EXPECT_EQ(reset.Rfp, 300);
    EXPECT_EQ(Decoded<TRFPResetCfm>({0x04, 0x01, 0x00}).Status, 4);

    const auto bandRead = Decoded<TRFPFreqBandReadCfm>({0x41, 0x00, 0x00, 0x04});
    EXPECT_EQ(bandRead.Rfp, 65);
    EXPECT_EQ(bandRead.Status, 0);
    EXPECT_EQ(bandRead.Value, RfpBandUsa);
    const auto slotRead = Decoded<TRFPTimeslotReadCfm>({0xFF, 0x01, 0x01, 0x00});
    EXPECT_EQ(slotRead.Rfp, 511);
    EXPECT_EQ(slotRead.Status, 1);

    const auto bandWrite = Decoded<TRFPFreqBandWriteCfm>({0x00, 0x02, 0x03});
    // 0x0200 = 512 decodes, so the confirm does not check the RFP range.
    EXPECT_EQ(bandWrite.Rfp, 512);
    EXPECT_EQ(bandWrite.Status, 3);
    EXPECT_EQ(Decoded<TRFPTimeslotWriteCfm>({0x07, 0x00, 0x02}).Status, 2);

    // Texts end in a 0 byte. The PCS text keeps at most 50 characters, and an 80-character text is
    // cut, not refused.
    const auto pcs = Decoded<TRFPHwPcsReadCfm>(Bytes {0x10, 0x00, 0x00} + Text("PCS 12B"));
    EXPECT_EQ(pcs.Rfp, 16);
    EXPECT_EQ(pcs.Pcs, "PCS 12B");
    EXPECT_EQ(Decoded<TRFPHwPcsReadCfm>(Bytes {0x10, 0x00, 0x00} + Text(std::string(80, 'p'))).Pcs,
              std::string(50, 'p'));

    const auto description = Decoded<TEmbeddedRfpSwDesCfm>(Bytes {0x05} + Text("RFP5 v2.1"));
    EXPECT_EQ(description.Generation, 5);
    EXPECT_EQ(description.Description, "RFP5 v2.1");

    // Write confirms hold a 32-bit value and then a 16-bit extra, both little-endian: 78 56 34 12
    // gives 0x12345678.
    const auto nvm = Decoded<TRFPWriteNVMCfm>({0x78, 0x56, 0x34, 0x12, 0xCD, 0xAB});
    EXPECT_EQ(nvm.Value, 0x12345678u);
    EXPECT_EQ(nvm.Extra, 0xABCD);
    EXPECT_EQ(Decoded<TRFPWriteRAMCfm>({1, 0, 0, 0, 2, 0}).Extra, 2);

    // The 133 bytes are kept as they are; bytes after them are not.
    Bytes dump(133);
    // Each byte is i * 7 kept to 8 bits, so a shifted copy cannot match. Byte 132 is 924 mod 256 =
    // 156.
    for (std::size_t i = 0; i < dump.size(); ++i)
        dump[i] = std::uint8_t(i * 7);
    const auto ram = Decoded<TRFPReadRAMCfm>(dump + Bytes {0xEE});
    EXPECT_TRUE(std::equal(ram.Bytes.begin(), ram.Bytes.end(), dump.begin()));
    // The read NVM confirm shares the 133-byte layout and decodes from exactly 133 bytes.
    EXPECT_EQ(Decoded<TRFPReadNVMCfm>(dump).Bytes[132], std::uint8_t(132 * 7));
}

TEST(RfpManagementEvents, UpdateProgressAndItsEnd)
{
    // Progress data is a status byte, an RFP word and a percent byte: 0x46 = 70 and 0x32 = 50.
    const auto progress = Decoded<TUpdateRfpSwProgressInd>({0x00, 0x46, 0x00, 0x32});
    EXPECT_EQ(progress.Rfp, 70);
    EXPECT_EQ(progress.Percent, 50);
    EXPECT_FALSE(progress.EndsUpdate());
    EXPECT_FALSE(progress.IsError());

    // Status 0 with RFP 0xFFFF marks the end of the update.
    const auto end = Decoded<TUpdateRfpSwProgressInd>({0x00, 0xFF, 0xFF, 0x00});
    EXPECT_TRUE(end.EndsUpdate());

    // Status 6 counts as an error; status 0x0B with 100 percent, below, does not.
    const auto failed = Decoded<TUpdateRfpSwProgressInd>({0x06, 0x02, 0x00, 0x00});
    EXPECT_TRUE(failed.IsError());
    EXPECT_EQ(RfpUpdateStatusToStr(failed.UpdateStatus), "ERROR: ACK is missing from RFP!");
    EXPECT_FALSE(Decoded<TUpdateRfpSwProgressInd>({0x0B, 0x02, 0x00, 0x64}).IsError());
    EXPECT_EQ(RfpUpdateStatusToStr(RfpUpdateSucceeded), "RFP successfully upgraded!");
    EXPECT_EQ(RfpUpdateStatusToStr(RfpUpdateRfpDead), "ERROR: RFP is dead. Use RurizovErid!");
    // Both the progress status and the unlisted code 12 give an empty text.
    EXPECT_TRUE(RfpUpdateStatusToStr(RfpUpdateProgress).isEmpty());
    EXPECT_TRUE(RfpUpdateStatusToStr(12).isEmpty());
}

// Data that is too short, lacks its terminator, or holds a text over 300 characters gives an error
// record. The record names the message and keeps the sub-event.
TEST(RfpManagementEvents, ShortOrUnterminatedConfirmsAreErrorRecords)
{
    struct Case
    {
        std::uint8_t subEvent;
        Bytes data;
        const char *error;
    };
    // Read NVM needs all 133 bytes, so 132 fails. The RAM and NVM write confirms need 6 bytes. A
    // 301-character text fails while 300 passes.
    const Case cases[] = {
        {0x21, Bytes(132), "Exception in RFPReadNVMCfm!"},
        {0x25, Bytes(), "Exception in RFPReadRAMCfm!"},
        {0x23, {1, 2, 3, 4, 5}, "Exception in RFPWriteNVMCfm!"},
        {0x27, {1, 2, 3, 4}, "Exception in RFPWriteRAMCfm!"},
        {0x31, {0x41, 0x00}, "Exception in RFPFreqBandWriteCfm!"},
        {0x33, {0x41, 0x00, 0x00}, "Exception in RFPFreqBandReadCfm!"},
        {0x35, {0x00, 0x2C}, "Exception in RFPResetCfm!"},
        {0x37, {0x41}, "Exception in RFPTimeslotWriteCfm!"},
        {0x39, {0x41, 0x00, 0x00}, "Exception in RFPTimeslotReadCfm!"},
        {0x3D, {0x41, 0x00, 0x00, 'P', 'C', 'S'}, "Exception in RFPHwPcsReadCfm!"},
        {0x3D, Bytes {0x41, 0x00, 0x00} + Text(std::string(301, 'x')), "Exception in RFPHwPcsReadCfm!"},
        {0x45, {0x00, 0xFF, 0xFF}, "Exception in UpdateRfpSwProgressInd!"},
        {0x47, {0x04, 'R', 'F', 'P'}, "Exception in EmbeddedRfpSwDesCfm!"},
        {0x47, Bytes {0x04} + Text(std::string(301, 'd')), "Exception in EmbeddedRfpSwDesCfm!"},
    };
    // DecodeCfm is used here because Decoded would flag each expected error as a test failure.
    for (const Case &c : cases) {
        const auto event = DecodeCfm(c.subEvent, c.data);
        EXPECT_TRUE(event->Error) << c.error;
        EXPECT_EQ(event->ErrorText.toStdString(), c.error);
        EXPECT_EQ(event->SubEvent, c.subEvent);
    }
    // 300 characters are still a text.
    EXPECT_EQ(Decoded<TEmbeddedRfpSwDesCfm>(Bytes {0x04} + Text(std::string(300, 'd'))).Description.size(),
              100u);
    // Requests are not decoded.
    EXPECT_TRUE(DecodeCfm(0x34, {0x2C, 0x01})->ErrorText.endsWith("SubEvent not found."));
}

// The cases fit 64 RFPs per shelf and 8 per slot, both counted from 1. For 137: shelf 137 / 64 + 1
// = 3, and slot (137 mod 64) / 8 + 1 = 2.
TEST(RfpManagementEvents, ShelfAndSlotOfAnRfp)
{
    struct Case
    {
        std::uint16_t rfp;
        int shelf;
        int slot;
    };
    for (const Case c :
         {Case {0, 1, 1}, Case {137, 3, 2}, Case {63, 1, 8}, Case {64, 2, 1}, Case {511, 8, 8}}) {
        EXPECT_EQ(RfpNumbering::ShelfOf(c.rfp), c.shelf) << c.rfp;
        EXPECT_EQ(RfpNumbering::SlotOf(c.rfp), c.slot) << c.rfp;
    }
    // 511 is the last RFP in range.
    EXPECT_TRUE(RfpNumbering::InRange(511));
    EXPECT_FALSE(RfpNumbering::InRange(512));
}
