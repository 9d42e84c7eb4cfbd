/*
 * Checks the statistic family, event code 0x28: request layouts and the decoding of RFP, extended
 * RFP, PP, system, abnormal release, active call, reset and media resource confirms. Helpers build
 * little-endian words and longs and 44-byte RFP heads, so each data block is assembled field by
 * field. ErrorOf reduces a decode to its error text or to "decoded". Fixed parts must have their
 * exact size, repeated tails must hold whole entries, and the rates avoid dividing by zero.
 */
#include "NduBytes.h"
#include "events/EventMessagesGateway.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using TGateway = TStatisticEventGateway;

// Both times have 19 characters, 20 bytes with the terminator, which is the width the fixed
// layouts give each time field.
const std::string ResetTime = "2026-01-02 03:04:05";
const std::string NowTime = "2026-12-13 08:30:00";

TDecodedEventPtr DecodeCfm(std::uint8_t subEvent, const Bytes &data)
{
    Bytes ndu {0x28, subEvent, std::uint8_t(data.size() & 0xFF), std::uint8_t(data.size() >> 8)};
    ndu.insert(ndu.end(), data.begin(), data.end());
    return TEventMessagesGateway().DecodeNdu(NduFrom(ndu));
}

std::string ErrorOf(std::uint8_t subEvent, const Bytes &data)
{
    const auto event = DecodeCfm(subEvent, data);
    return event->Error ? event->ErrorText.toStdString() : std::string("decoded");
}

// Low byte first, as in every NDU field.
Bytes Word(std::uint16_t value)
{
    return {std::uint8_t(value), std::uint8_t(value >> 8)};
}

Bytes Long(std::uint32_t value)
{
    return {std::uint8_t(value), std::uint8_t(value >> 8), std::uint8_t(value >> 16),
            std::uint8_t(value >> 24)};
}

// Joins 4-byte little-endian values in the order given.
Bytes Longs(std::initializer_list<std::uint32_t> values)
{
    Bytes bytes;
    for (const std::uint32_t value : values)
        bytes = bytes + Long(value);
    return bytes;
}

// Both time texts, RFP number, link, active calls: the first 44 bytes.
Bytes RfpHead(std::uint16_t rfp, std::uint8_t link = 1, std::uint8_t active = 2)
{
    return Text(ResetTime) + Text(NowTime) + Word(rfp) + Bytes {link, active};
}

// One 10-byte handover entry: an RFP word, then the completed and cancelled counts.
Bytes Handover(std::uint16_t rfp, std::uint32_t completed, std::uint32_t cancelled)
{
    return Word(rfp) + Long(completed) + Long(cancelled);
}

} // namespace

// Requests carry at most one 2-byte little-endian number; those without one have length 0. PP 4095
// is sent as 0xFF, 0x0F.
TEST(StatisticEvents, RequestsCarryTheTableLayouts)
{
    const TGateway g;
    struct Case
    {
        const char *name;
        TEventNduPtr request;
        Bytes expected;
    };
    const Case cases[] = {
        {"RFP 511", g.RFPStatisticReq(511), {0x28, 0x20, 2, 0, 0xFF, 0x01}},
        {"extended RFP 300", g.ExtendRFPStatisticReq(300), {0x28, 0x30, 2, 0, 0x2C, 0x01}},
        {"PP 4095", g.PPStatisticReq(4095), {0x28, 0x22, 2, 0, 0xFF, 0x0F}},
        {"system", g.SystemStatisticReq(), {0x28, 0x24, 0, 0}},
        {"abnormal releases", g.AbnormalReleaseReq(), {0x28, 0x26, 0, 0}},
        {"active calls", g.ActiveCallsStatisticReq(), {0x28, 0x28, 0, 0}},
        {"reset", g.ResetStatisticsReq(), {0x28, 0x2A, 0, 0}},
        {"media resources", g.MRStatisticReq(), {0x28, 0x32, 0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NduBytes(*c.request), c.expected) << c.name;
}

TEST(StatisticEvents, RfpStatisticFixedPartAndHandovers)
{
    // A 44-byte head plus six 4-byte counters gives 68 bytes.
    const Bytes fixed = RfpHead(300, 1, 3) + Longs({100, 2, 3, 4, 50, 6});
    ASSERT_EQ(fixed.size(), 68u);

    const auto none = Decoded<TRFPStatisticCfm>(fixed);
    EXPECT_EQ(none.Head.ResetTime, ResetTime);
    EXPECT_EQ(none.Head.CurrentTime, NowTime);
    EXPECT_EQ(none.Head.Rfp, 300);
    EXPECT_EQ(none.Head.Link, 1);
    EXPECT_EQ(none.Head.ActiveCalls, 3);
    EXPECT_EQ(none.TotalCalls, 100u);
    EXPECT_EQ(none.TimesBusy, 2u);
    EXPECT_EQ(none.SyncErrors, 3u);
    EXPECT_EQ(none.TimesReset, 4u);
    EXPECT_EQ(none.HandoversCompleted, 50u);
    EXPECT_EQ(none.HandoversCancelled, 6u);
    EXPECT_TRUE(none.Handovers.empty());

    // Anything after the 68 bytes is read as 10-byte handover entries.
    const auto two = Decoded<TRFPStatisticCfm>(fixed + Handover(301, 40, 5) + Handover(7, 0x01020304, 1));
    ASSERT_EQ(two.Handovers.size(), 2u);
    EXPECT_EQ(two.Handovers[0], (TRfpHandoverEntry {301, 40, 5}));
    EXPECT_EQ(two.Handovers[1], (TRfpHandoverEntry {7, 0x01020304, 1}));

    // As many entries as an NDU holds, not only the ten the tables show.
    Bytes full = fixed;
    // 68 + 203 * 10 = 2098 bytes.
    for (std::uint16_t i = 0; i < 203; ++i)
        full = full + Handover(i, i, 1);
    ASSERT_EQ(full.size(), 2098u);
    const auto many = Decoded<TRFPStatisticCfm>(full);
    ASSERT_EQ(many.Handovers.size(), 203u);
    EXPECT_EQ(many.Handovers.back().Rfp, 202);
}

TEST(StatisticEvents, ExtendedRfpStatistic)
{
    // The head, dropped calls, seven busy periods and two handover counts: 44 + 10 * 4 = 84 bytes.
    const Bytes fixed = RfpHead(5, 0, 0) + Longs({9, 1, 2, 3, 4, 5, 6, 7, 70, 8});
    ASSERT_EQ(fixed.size(), 84u);
    const auto none = Decoded<TExtendRFPStatisticCfm>(fixed);
    EXPECT_EQ(none.Head.Rfp, 5);
    EXPECT_EQ(none.Head.Link, 0);
    EXPECT_EQ(none.DroppedCalls, 9u);
    EXPECT_EQ(none.BusyPeriods, (std::array<std::uint32_t, 7> {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(none.HandoversCompleted, 70u);
    EXPECT_EQ(none.HandoversCancelled, 8u);
    EXPECT_TRUE(none.Handovers.empty());
    EXPECT_EQ(Decoded<TExtendRFPStatisticCfm>(fixed + Handover(6, 1, 2)).Handovers,
              (std::vector<TRfpHandoverEntry> {{6, 1, 2}}));
}

// Data beyond the fixed part must be a whole number of 10-byte entries. So 70 and 77 bytes fail,
// and 78 bytes fail as an extended confirm, whose fixed part is 84.
TEST(StatisticEvents, RfpStatisticLengthAndTimeErrors)
{
    const Bytes fixed = RfpHead(1) + Longs({0, 0, 0, 0, 0, 0});
    const Bytes extendedFixed = RfpHead(1) + Longs({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // A shorter time text would shift every field after it.
    const Bytes shortTime = Text("2026-01-02 03:04") + Bytes(3, 0) + Text(NowTime) + Bytes(28, 0);
    // A 16-character time, its terminator and three zero bytes keep the 20-byte field, so only the
    // shorter text makes the decode fail.
    ASSERT_EQ(shortTime.size(), 68u);
    struct Case
    {
        const char *name;
        std::uint8_t subEvent;
        Bytes data;
        const char *error;
    };
    const Case cases[] = {
        {"70 bytes", 0x21, fixed + Bytes(2), "Exception in RFPStatisticCfm"},
        {"77 bytes", 0x21, fixed + Bytes(9), "Exception in RFPStatisticCfm"},
        {"67 bytes", 0x21, Bytes(fixed.begin(), fixed.end() - 1), "Exception in RFPStatisticCfm"},
        {"no data", 0x21, {}, "Exception in RFPStatisticCfm"},
        {"short time text", 0x21, shortTime, "Exception in RFPStatisticCfm"},
        {"85 bytes", 0x31, extendedFixed + Bytes(1), "Exception in ExtendRFPStatisticCfm"},
        {"78 bytes extended", 0x31, fixed + Bytes(10), "Exception in ExtendRFPStatisticCfm"},
        {"short time text extended", 0x31, shortTime + Bytes(16), "Exception in ExtendRFPStatisticCfm"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorOf(c.subEvent, c.data), c.error) << c.name;
}

// RFP numbers above 511 decode as sent, and RfpInRange and Describe flag them.
TEST(StatisticEvents, RfpNumbersAboveTheRangeDecodeButAreFlagged)
{
    const Bytes tail = Longs({0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(Decoded<TRFPStatisticCfm>(RfpHead(511) + tail).Head.RfpInRange());
    const auto outside = Decoded<TRFPStatisticCfm>(RfpHead(600) + tail);
    EXPECT_EQ(outside.Head.Rfp, 600);
    EXPECT_FALSE(outside.Head.RfpInRange());
    EXPECT_TRUE(outside.Describe().contains("rfp=600 (out of range)"));
    // 0xFFFF is flagged as out of range in the extended confirm as well.
    EXPECT_FALSE(
        Decoded<TExtendRFPStatisticCfm>(RfpHead(0xFFFF) + tail + Longs({0, 0, 0, 0})).Head.RfpInRange());
}

TEST(StatisticEvents, PpStatisticReadsItsTextsFromFixedOffsets)
{
    const Bytes counters = Longs({6, 2, 2, 1, 2, 0});
    // A first text of 10 characters: the second still starts at offset 20.
    Bytes data = Text("2026-01-02") + Bytes(9, 0xAA) + Text(NowTime) + Word(0x0123) + Text("204")
        + Text("Fax") + counters;
    // The number and name texts follow the PPID word, and six counters end the data.
    const auto pp = Decoded<TPPStatisticCfm>(data);
    EXPECT_EQ(pp.ResetTime, "2026-01-02");
    EXPECT_EQ(pp.CurrentTime, NowTime);
    EXPECT_EQ(pp.Ppid, 0x0123);
    EXPECT_EQ(pp.LocalNumber, "204");
    EXPECT_EQ(pp.Name, "Fax");
    EXPECT_EQ(pp.IncomingCalls, 6u);
    EXPECT_EQ(pp.OutgoingCalls, 2u);
    EXPECT_EQ(pp.HandoversCompleted, 2u);
    EXPECT_EQ(pp.HandoversCancelled, 1u);
    EXPECT_EQ(pp.DroppedIncoming, 2u);
    EXPECT_EQ(pp.DroppedOutgoing, 0u);
    // 2 dropped of 6 + 2 calls and 2 handovers; 1 cancelled of 3 handovers.
    EXPECT_DOUBLE_EQ(pp.DroppedCallRate(), 20.0);
    // Cancelled handovers are 1 of 2 + 1, about 33.333 percent.
    EXPECT_NEAR(pp.CancelledHandoverRate(), 33.333, 0.001);

    // A PPID without a user: empty texts, names cut to 24 characters.
    const auto empty = Decoded<TPPStatisticCfm>(Text(ResetTime) + Text(NowTime) + Word(7) + Text("")
                                                + Text(std::string(30, 'n')) + Longs({0, 0, 0, 0, 0, 0}));
    // A 30-character name is cut to 24 characters instead of failing.
    EXPECT_TRUE(empty.LocalNumber.empty());
    EXPECT_EQ(empty.Name, std::string(24, 'n'));

    // One byte short of the last counter fails, and so does data that ends after the first time.
    EXPECT_EQ(ErrorOf(0x23, Bytes(data.begin(), data.end() - 1)), "Exception in PPStatisticCfm");
    EXPECT_EQ(ErrorOf(0x23, Text(ResetTime)), "Exception in PPStatisticCfm");
}

// Each rate returns 0 when its divisor is 0.
TEST(StatisticEvents, RatesWithNothingToDivideByAreZero)
{
    TPPStatisticCfm pp;
    EXPECT_EQ(pp.CancelledHandoverRate(), 0.0);
    EXPECT_EQ(pp.DroppedCallRate(), 0.0);
    // Dropped calls but no calls counted (counters reset in between).
    pp.DroppedIncoming = 3;
    EXPECT_EQ(pp.DroppedCallRate(), 0.0);
    // Sums that overflow 32 bits still give the right rate.
    pp.HandoversCompleted = 0xFFFFFFFF;
    pp.HandoversCancelled = 0xFFFFFFFF;
    EXPECT_DOUBLE_EQ(pp.CancelledHandoverRate(), 50.0);

    // The system rates have the same zero guard.
    TSystemStatisticCfm system;
    EXPECT_EQ(system.DroppedCallRate(), 0.0);
    EXPECT_EQ(system.CancelledHandoverRate(), 0.0);
    system.Counters[TSystemStatisticCfm::VoiceOutgoingAbnormal] = 4;
    EXPECT_EQ(system.DroppedCallRate(), 0.0);
}

TEST(StatisticEvents, SystemStatistic)
{
    Bytes counters;
    // Counter i holds 1000 + i, so its index reads back: LocationRegistrationTotal is index 25.
    for (std::uint32_t i = 0; i < 28; ++i)
        counters = counters + Long(1000 + i);
    const Bytes data = Text(ResetTime) + Text(NowTime) + counters;
    // Two 20-byte times plus 28 counters of 4 bytes: 40 + 112 = 152.
    ASSERT_EQ(data.size(), 152u);
    auto system = Decoded<TSystemStatisticCfm>(data);
    EXPECT_EQ(system.ResetTime, ResetTime);
    EXPECT_EQ(system.CurrentTime, NowTime);
    EXPECT_EQ(system.counter(TSystemStatisticCfm::VoiceIncomingNow), 1000u);
    EXPECT_EQ(system.counter(TSystemStatisticCfm::LocationRegistrationTotal), 1025u);
    EXPECT_EQ(system.counter(TSystemStatisticCfm::HandoversCancelled), 1027u);

    // Dropped rate is (1 + 1) / (10 + 5 + 25) = 5 percent; cancelled rate is 5 / (25 + 5) = 100 /
    // 6 percent.
    system.Counters.fill(0);
    system.Counters[TSystemStatisticCfm::VoiceIncomingAbnormal] = 1;
    system.Counters[TSystemStatisticCfm::VoiceOutgoingAbnormal] = 1;
    system.Counters[TSystemStatisticCfm::VoiceIncomingTotal] = 10;
    system.Counters[TSystemStatisticCfm::VoiceOutgoingTotal] = 5;
    system.Counters[TSystemStatisticCfm::HandoversCompleted] = 25;
    system.Counters[TSystemStatisticCfm::HandoversCancelled] = 5;
    EXPECT_DOUBLE_EQ(system.DroppedCallRate(), 5.0);
    EXPECT_DOUBLE_EQ(system.CancelledHandoverRate(), 100.0 / 6.0);

    EXPECT_EQ(ErrorOf(0x25, Bytes(data.begin(), data.end() - 1)), "Exception in SystemStatisticCfm");
    // A 10-character reset time padded to 20 bytes keeps the total length but still fails.
    EXPECT_EQ(ErrorOf(0x25, Text("2026-01-02") + Bytes(9, 0) + Text(NowTime) + counters),
              "Exception in SystemStatisticCfm");
}

TEST(StatisticEvents, AbnormalReleaseSegments)
{
    // Data starts with the current time and a last-segment byte, then the entries.
    const auto empty = Decoded<TAbnormalReleaseCfm>(Text(NowTime) + Bytes {1});
    EXPECT_EQ(empty.CurrentTime, NowTime);
    EXPECT_TRUE(empty.LastSegment);
    EXPECT_TRUE(empty.Entries.empty());

    // Only exactly 1 marks the last segment.
    const Bytes entry
        = Text(ResetTime) + Text("201") + Text("Reception") + Word(1) + Word(300) + Word(0x1234);
    const auto first = Decoded<TAbnormalReleaseCfm>(Text(NowTime) + Bytes {2} + entry + entry);
    EXPECT_FALSE(first.LastSegment);
    ASSERT_EQ(first.Entries.size(), 2u);
    EXPECT_EQ(first.Entries[1].Time, ResetTime);
    EXPECT_EQ(first.Entries[1].LocalNumber, "201");
    EXPECT_EQ(first.Entries[1].Name, "Reception");
    EXPECT_EQ(first.Entries[1].Ppid, 1);
    EXPECT_EQ(first.Entries[1].Rfp, 300);
    EXPECT_EQ(first.Entries[1].Reason, 0x34);

    // More entries than a page shows are all carried.
    Bytes many = Text(NowTime) + Bytes {1};
    for (int i = 0; i < 60; ++i)
        many = many + Text("") + Text(std::to_string(i)) + Text("") + Word(std::uint16_t(i)) + Word(0)
            + Word(0);
    const auto all = Decoded<TAbnormalReleaseCfm>(many);
    ASSERT_EQ(all.Entries.size(), 60u);
    EXPECT_EQ(all.Entries.back().LocalNumber, "59");

    // An entry cut short fails the segment rather than inventing fields.
    const Bytes cut = Text(NowTime) + Bytes {1} + Bytes(entry.begin(), entry.end() - 1);
    EXPECT_EQ(ErrorOf(0x27, cut), "Exception in AbnormalReleaseCfm");
    EXPECT_EQ(ErrorOf(0x27, Text(NowTime)), "Exception in AbnormalReleaseCfm");
}

TEST(StatisticEvents, ActiveCallSegments)
{
    // An entry is the established time, a duration word, direction and interface as one-character
    // texts, then number and name.
    const Bytes entry = Text(ResetTime) + Word(125) + Text("O") + Text("S") + Text("205") + Text("SIP desk");
    const auto calls = Decoded<TActiveCallsStatisticCfm>(
        Text(NowTime) + Bytes {1} + entry + Text("") + Word(0) + Text("") + Text("") + Text("") + Text(""));
    EXPECT_TRUE(calls.LastSegment);
    ASSERT_EQ(calls.Entries.size(), 2u);
    EXPECT_EQ(calls.Entries[0].Established, ResetTime);
    EXPECT_EQ(calls.Entries[0].Duration, 125);
    EXPECT_EQ(calls.Entries[0].Direction, TActiveCallsStatisticCfm::Outgoing);
    EXPECT_EQ(calls.Entries[0].Interface, TActiveCallsStatisticCfm::Sip);
    EXPECT_EQ(calls.Entries[0].LocalNumber, "205");
    EXPECT_EQ(calls.Entries[0].Name, "SIP desk");
    // An entry with all texts empty gives the direction 0.
    EXPECT_EQ(calls.Entries[1].Direction, '\0');

    // A last-segment byte of 0 with no entries decodes.
    EXPECT_TRUE(Decoded<TActiveCallsStatisticCfm>(Text(NowTime) + Bytes {0}).Entries.empty());
    // An entry that stops after its direction fails.
    EXPECT_EQ(ErrorOf(0x29, Text(NowTime) + Bytes {1} + Text(ResetTime) + Word(1) + Text("I")),
              "Exception in ActiveCallsStatisticCfm");
}

TEST(StatisticEvents, ResetAndMediaResources)
{
    EXPECT_EQ(Decoded<TResetStatisticsCfm>(Text(NowTime)).ResetTime, NowTime);
    // The reset confirm holds only the reset time, so a two-character text with no terminator
    // fails.
    EXPECT_EQ(ErrorOf(0x2B, {'2', '0'}), "Exception in ResetStatisticsCfm");

    // A count word comes first, then entries of two bytes, two words and a long, 10 bytes each.
    const auto two = Decoded<TMRStatisticCfm>(Word(2) + Bytes {1, 4} + Word(3) + Word(8) + Long(500)
                                              + Bytes {2, 5} + Word(0) + Word(1) + Long(0x01020304));
    ASSERT_EQ(two.Resources.size(), 2u);
    EXPECT_EQ(two.Resources[0], (TMRStatisticCfm::Entry {1, 4, 3, 8, 500}));
    EXPECT_EQ(two.Resources[1], (TMRStatisticCfm::Entry {2, 5, 0, 1, 0x01020304}));
    EXPECT_TRUE(Decoded<TMRStatisticCfm>(Word(0)).Resources.empty());

    // 32 entries are accepted and 33 fail, even though 33 entries fit in the data.
    Bytes full = Word(32);
    for (int i = 0; i < 32; ++i)
        full = full + Bytes(10, std::uint8_t(i));
    EXPECT_EQ(Decoded<TMRStatisticCfm>(full).Resources.size(), 32u);
    Bytes over = Word(33);
    for (int i = 0; i < 33; ++i)
        over = over + Bytes(10, 0);
    EXPECT_EQ(ErrorOf(0x33, over), "Exception in MRStatisticCfm");
    // Fewer entries than announced.
    EXPECT_EQ(ErrorOf(0x33, Bytes(full.begin(), full.end() - 10)), "Exception in MRStatisticCfm");
}
