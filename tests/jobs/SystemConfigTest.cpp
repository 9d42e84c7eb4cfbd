/*
 * Runs the system configuration job against a scripted fake server and checks the requests it
 * sends, its read flags, progress, snapshot and text report. Describe turns each outgoing request
 * into a short key such as "hw", "stat 3" or "ab 1/2". answer looks that key up in the answers map
 * first, then falls back to confirms generated from the RFP number, shelf/card position or PPID
 * found in the request data. The builder functions assemble confirm NDUs with the Bytes writer.
 * Each test edits answers or silentServer, calls run, then inspects the inherited sent(),
 * notifications, progress, result and outcome.
 */
#include "ScriptedServer.h"

#include "jobs/JobNotification.h"
#include "jobs/SystemConfig.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

namespace {

using namespace JobNotification;
using Snapshot = TSystemConfigSnapshot;

// Most confirms built below use a sub-event one or two above the request sub-event in Describe's
// table; for example "hw" goes out as 0x82 and its records come back as 0x83.
constexpr std::uint8_t UserData = 0x22;
constexpr std::uint8_t SystemOptions = 0x24;
constexpr std::uint8_t Statistic = 0x28;
constexpr std::uint8_t RfpManagement = 0x30;
constexpr std::uint8_t InstallationInfo = 0x34;
constexpr std::uint8_t IwuCard = 0x35;
constexpr std::uint8_t GainSetting = 0x36;

// Every flag of the reads that run without a PPID range.
constexpr std::uint32_t FixedReadFlags = 0x3FFFF;
// Expected on top of FixedReadFlags whenever a PPID range is given, even one that holds no PPIDs,
// as the 7-to-6 case below shows.
constexpr std::uint32_t PpidReadFlags = 0x80000 | 0x100000 | 0x200000;

// Reads a little-endian 16-bit value at offset in the request data: data bytes 0x89 and 0x00 give
// RFP 137.
int WordAt(const TEventNdu &request, int offset)
{
    return request.Data()[offset] | request.Data()[offset + 1] << 8;
}

// Maps an outgoing request to the key that answer, the answers map and the expected send lists all
// use. Parameterless reads get a fixed name; the others get a name plus the RFP/PPID word or the
// shelf/card position from the request data. Anything unlisted becomes "other", which answer
// leaves unanswered.
std::string Describe(const TEventNdu &request)
{
    const std::uint8_t event = request.Event();
    const std::uint8_t sub = request.SubEvent();
    // Shelf and card are the first two data bytes, formatted as "shelf/card".
    const auto position
        = [&] { return std::to_string(request.Data()[0]) + "/" + std::to_string(request.Data()[1]); };
    // Static, so the table is built once; keyed on the (event, sub-event) pair.
    static const std::map<std::pair<int, int>, std::string> fixed {
        {{SystemOptions, 0x3E}, "subscr"},   {{SystemOptions, 0x21}, "prefix"},
        {{SystemOptions, 0x2D}, "date"},     {{SystemOptions, 0x82}, "hw"},
        {{SystemOptions, 0x32}, "sw"},       {{SystemOptions, 0x84}, "env"},
        {{SystemOptions, 0x36}, "delays"},   {{SystemOptions, 0x48}, "list"},
        {{Statistic, 0x24}, "sysstat"},      {{Statistic, 0x26}, "abnormal"},
        {{Statistic, 0x28}, "active"},       {{InstallationInfo, 0x20}, "company"},
        {{InstallationInfo, 0x23}, "email"}, {{GainSetting, 0x20}, "sysgain"},
    };
    if (const auto found = fixed.find({event, sub}); found != fixed.end())
        return found->second;
    if (event == Statistic && sub == 0x20)
        return "stat " + std::to_string(WordAt(request, 0));
    if (event == Statistic && sub == 0x22)
        return "pp " + std::to_string(WordAt(request, 0));
    if (event == RfpManagement && sub == 0x32)
        return "band " + std::to_string(WordAt(request, 0));
    if (event == RfpManagement && sub == 0x38)
        return "slot " + std::to_string(WordAt(request, 0));
    // Positions are two separate bytes rather than one word, so "ab 1/3" comes from data bytes 1
    // and 3.
    if (event == IwuCard && sub == 0x20)
        return "ab " + position();
    if (event == GainSetting && sub == 0x24)
        return "gain " + position();
    if (event == GainSetting && sub == 0x28)
        return "ugain " + std::to_string(WordAt(request, 0));
    // The key's mask (bit 23: PPID) and the field mask, 4 bytes each, then
    // the PPID.
    if (event == UserData && sub == 0x2E)
        return "user " + std::to_string(WordAt(request, 8));
    return "other";
}

// A hardware record for one shelf: its shelf number, the shelf count it reports, a 1 byte, the
// backplane and CPU texts, then a text pair for each of eight cards, of which only card 2 is
// filled. The "BP-0n" text shows which record landed in which shelf slot.
TEventNdu HardwareRecord(int shelf, int count)
{
    Bytes bytes;
    bytes.u8(shelf).u8(count).u8(1).text("BP-0" + std::to_string(shelf)).text("CPU-1");
    for (int card = 1; card <= 8; ++card)
        bytes.text(card == 2 ? "IWU" : "").text(card == 2 ? "HW-2" : "");
    return bytes.ndu(SystemOptions, 0x83);
}

TEventNdu SoftwareRecord(int shelf)
{
    // Mask bits 0, 1, 5, 6 and 9: all five texts.
    return Bytes()
        .u8(shelf)
        .u32(0x263)
        .text("PN-" + std::to_string(shelf))
        .text("PCS10A")
        .text("ARI")
        .text("NATIVE")
        .text("2026-01-02 03:04:05")
        .ndu(SystemOptions, 0x33);
}

// The temperature is written as a raw 32-bit value; the report shows 23500 as "23.5 °C" and 30000
// as "30 °C".
TEventNdu SupplyRecord(int shelf, std::uint32_t temperature)
{
    return Bytes().u8(shelf).u32(temperature).u8(1).u8(0).u8(1).u8(0).ndu(SystemOptions, 0x85);
}

// One part of the RFP list: a last-part flag byte, then for each RFP its 16-bit number and two
// texts. The job keeps reading parts until a part has the flag set, which both the two-part
// default answer and the missing-last-part test depend on.
TEventNdu ListPart(bool last, std::initializer_list<int> rfps)
{
    Bytes bytes;
    bytes.u8(last ? 1 : 0);
    for (int rfp : rfps)
        bytes.u16(rfp).text("PCS" + std::to_string(rfp)).text("PN" + std::to_string(rfp));
    return bytes.ndu(SystemOptions, 0x49);
}

// Uses the same framing as the RFP list: a last-part flag, then RFP number and delay as 16-bit
// pairs.
TEventNdu DelayPart(bool last, std::initializer_list<std::pair<int, int>> delays)
{
    Bytes bytes;
    bytes.u8(last ? 1 : 0);
    for (const auto &[rfp, delay] : delays)
        bytes.u16(rfp).u16(delay);
    return bytes.ndu(SystemOptions, 0x37);
}

// The RFP statistic confirm: two 20-byte time fields, RFP, link, active
// calls, six counters.
TEventNdu RfpStatistic(int rfp)
{
    return Bytes()
        .text("2026-01-01 00:00:00")
        .text("2026-12-13 08:30:00")
        .u16(rfp)
        .u8(1)
        .u8(2)
        .u32(100)
        .u32(3)
        .u32(4)
        .u32(5)
        .u32(6)
        .u32(7)
        .ndu(Statistic, 0x21);
}

// Two time texts followed by 28 counters holding 0, 10, …, 270.
TEventNdu SystemStatistic()
{
    Bytes bytes;
    bytes.text("2026-01-01 00:00:00").text("2026-12-13 08:30:00");
    for (std::uint32_t counter = 0; counter < 28; ++counter)
        bytes.u32(counter * 10);
    return bytes.ndu(Statistic, 0x25);
}

TEventNdu AbnormalReleases()
{
    return Bytes()
        .text("2026-12-13 08:30:00")
        .u8(1)
        .text("2026-12-01 10:00:00")
        .text("201")
        .text("Reception")
        .u16(1)
        .u16(3)
        .u16(14)
        .ndu(Statistic, 0x27);
}

TEventNdu NoActiveCalls()
{
    return Bytes().text("2026-12-13 08:30:00").u8(1).ndu(Statistic, 0x29);
}

// Eleven texts, C0 to C10, make up the installation company record.
TEventNdu Company()
{
    Bytes bytes;
    for (int i = 0; i < 11; ++i)
        bytes.text("C" + std::to_string(i));
    return bytes.ndu(InstallationInfo, 0x22);
}

TEventNdu Email()
{
    Bytes bytes;
    bytes.u8(0).u16(25);
    for (int i = 0; i < 7; ++i)
        bytes.text("E" + std::to_string(i));
    return bytes.ndu(InstallationInfo, 0x25);
}

// Shelf 1 holds IWU cards 1 and 2; every other position answers zeros.
TEventNdu AbSettings(int shelf, int card)
{
    // Shelf 1 cards 1 and 2 echo their position followed by 59 one-bytes. Every other position
    // answers shelf and card 0 with zeros. The job still accepts that reply: every position is
    // requested, and the AB flag ends up set.
    const bool fitted = shelf == 1 && card <= 2;
    Bytes bytes;
    bytes.u8(fitted ? shelf : 0).u8(fitted ? card : 0);
    for (int i = 2; i < 61; ++i)
        bytes.u8(fitted ? 1 : 0);
    return bytes.ndu(IwuCard, 0x22);
}

// The fourth byte, 0xFE, read as a signed byte, is the -2 the first test expects in Analogue.at(1,
// 2).Gain.TxGain.
TEventNdu CardGain(int shelf, int card)
{
    const bool fitted = shelf == 1 && card <= 2;
    return Bytes()
        .u8(fitted ? shelf : 0)
        .u8(fitted ? card : 0)
        .u8(0)
        .u8(fitted ? 0xFE : 0)
        .u8(fitted ? 3 : 0)
        .ndu(GainSetting, 0x26);
}

// Odd PPIDs are DECT users, even ones have none (error 1).
TEventNdu User(int ppid)
{
    // The PPID is echoed first. An even PPID gets status 1 and nothing else. The snapshot still
    // holds one Users entry per PPID, while the report lists only the odd ones.
    Bytes bytes;
    bytes.u16(ppid);
    if (ppid % 2 == 0)
        return bytes.u8(1).ndu(UserData, 0x2F);
    // IPEI, local number, line type.
    return bytes.u8(0)
        .u32(0x43)
        .text("00077 000000" + std::to_string(ppid % 10))
        .text(std::to_string(200 + ppid))
        .text("D")
        .ndu(UserData, 0x2F);
}

// Odd PPIDs carry the number text 200+ppid and even ones an empty text, matching User.
TEventNdu PpStatistic(int ppid)
{
    return Bytes()
        .text("2026-01-01 00:00:00", 20)
        .text("2026-12-13 08:30:00", 20)
        .u16(ppid)
        .text(ppid % 2 ? std::to_string(200 + ppid) : "")
        .text("")
        .u32(1)
        .u32(2)
        .u32(3)
        .u32(4)
        .u32(5)
        .u32(6)
        .ndu(Statistic, 0x23);
}

// All 64 per-position keys in shelf-major order, "ab 1/1", "ab 1/2", … "ab 8/8", which is the
// order the job must send them in.
std::vector<std::string> Positions(const std::string &what)
{
    std::vector<std::string> all;
    for (int shelf = 1; shelf <= 8; ++shelf)
        for (int card = 1; card <= 8; ++card)
            all.push_back(what + " " + std::to_string(shelf) + "/" + std::to_string(card));
    return all;
}

// Flattens the lists in order to build an expected request sequence.
std::vector<std::string> Concat(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The fixture: describe names each request for the base's send log, and answer plays the server.
class SystemConfigTest : public ScriptedJobTest<TSystemConfig>
{
protected:
    // The base records each sent request under this key, which is what sent() is compared against.
    std::string describe(const TEventNdu &request) const override { return Describe(request); }

    // Returns the confirms for one request, or none for silence. A scripted entry in answers wins,
    // even an empty one, which is how a test makes a single read go unanswered (answers["ab 1/3"]
    // = {}). Otherwise the key's prefix picks a generated confirm built from the request's RFP
    // number, PPID or position.
    std::vector<TEventNdu> answer(const TEventNdu &request) override
    {
        // Silent server: every request goes unanswered, so each read ends on its confirm timeout.
        if (silentServer)
            return {};
        const std::string what = describe(request);
        if (const auto scripted = answers.find(what); scripted != answers.end())
            return scripted->second;
        // All three values are read up front; each branch uses only the one its key needs.
        const int key = WordAt(request, 0);
        const int shelf = request.Data()[0];
        const int card = request.Data()[1];
        // rfind at position 0 is a prefix test, so "stat 137" matches "stat ".
        if (what.rfind("stat ", 0) == 0)
            return {RfpStatistic(key)};
        // Band and slot confirms echo the RFP number, then a 0 byte and one value byte.
        if (what.rfind("band ", 0) == 0)
            return {Bytes().u16(key).u8(0).u8(4).ndu(RfpManagement, 0x33)};
        if (what.rfind("slot ", 0) == 0)
            return {Bytes().u16(key).u8(0).u8(1).ndu(RfpManagement, 0x39)};
        if (what.rfind("ab ", 0) == 0)
            return {AbSettings(shelf, card)};
        if (what.rfind("gain ", 0) == 0)
            return {CardGain(shelf, card)};
        if (what.rfind("ugain ", 0) == 0)
            return {Bytes().u16(key).u8(0xFF).u8(2).ndu(GainSetting, 0x2A)};
        if (what.rfind("pp ", 0) == 0)
            return {PpStatistic(key)};
        // A user request's PPID sits at offset 8, after the two 4-byte masks.
        if (what.rfind("user ", 0) == 0)
            return {User(WordAt(request, 8))};
        return {};
    }

    // Builds a job for PPIDs first to last. The arguments come last-first, so job(5, 3) reads
    // PPIDs 3 to 5. An explicit file lets a test aim the report somewhere unwritable. The C locale
    // keeps number formatting in the report fixed, e.g. "23.5" with a dot.
    std::unique_ptr<TSystemConfig> job(std::uint16_t last, std::uint16_t first, const QString &file = {})
    {
        auto job = std::make_unique<TSystemConfig>(last, first, file.isEmpty() ? reportPath() : file);
        TBuildInfo build;
        build.ProductName = "Halvo";
        job->SetReportFormat(build, QLocale::c());
        return job;
    }

    QString reportPath() const { return dir.filePath("report.txt"); }

    // Decodes as Latin-1 so the degree sign is a single character, then splits on CR LF. A report
    // ending in CR LF therefore yields a final empty entry. A file that will not open gives an
    // empty list.
    QStringList reportLines() const
    {
        QFile file(reportPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    }

    // Drops the first before entries of sent(), for loops that run several jobs on one fixture;
    // before must not exceed the current count.
    std::vector<std::string> sentSince(int before) const
    {
        std::vector<std::string> all = sent();
        all.erase(all.begin(), all.begin() + before);
        return all;
    }

    QTemporaryDir dir;
    bool silentServer = false;
    // Default confirms for the reads without parameters, keyed by Describe name; tests overwrite
    // entries. The hardware records arrive shelf 2 first, to show they are stored by shelf number
    // rather than by arrival order.
    std::map<std::string, std::vector<TEventNdu>> answers {
        {"subscr", {Bytes().u8('W').ndu(SystemOptions, 0x3F)}},
        {"prefix", {Bytes().text("").ndu(SystemOptions, 0x22)}},
        {"date", {Bytes().text("2026-12-13 08:30:00").ndu(SystemOptions, 0x2E)}},
        {"hw", {HardwareRecord(2, 2), HardwareRecord(1, 2)}},
        {"sw", {SoftwareRecord(1), SoftwareRecord(2)}},
        {"env", {SupplyRecord(1, 23500), SupplyRecord(2, 30000)}},
        // Two parts: the first must not end the read.
        {"delays", {DelayPart(false, {{3, 20}}), DelayPart(true, {{137, 25}})}},
        {"list", {ListPart(false, {3}), ListPart(true, {137})}},
        {"sysstat", {SystemStatistic()}},
        {"abnormal", {AbnormalReleases()}},
        {"active", {NoActiveCalls()}},
        {"company", {Company()}},
        {"email", {Email()}},
        {"sysgain", {Bytes().u8(0xFE).u8(1).ndu(GainSetting, 0x22)}},
    };
};

// The request sequence without a PPID range. The first list holds sixteen reads, where stat, band
// and slot each send one request per listed RFP. Then come all 64 AB positions, the system gain
// and all 64 gain positions: 19 reads in all.
const std::vector<std::string> FixedReads = Concat({
    {"subscr", "prefix", "date", "hw", "sw", "env", "delays", "list", "stat 3", "stat 137", "band 3",
     "band 137", "slot 3", "slot 137", "sysstat", "abnormal", "active", "company", "email"},
    Positions("ab"),
    {"sysgain"},
    Positions("gain"),
});

TEST_F(SystemConfigTest, ReadsEverythingInOrderAndWritesTheReport)
{
    run(job(0, 0));
    // First PPID 0: no user, PP statistic or user gain request.
    EXPECT_EQ(sent(), FixedReads);
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_SYSTEM_CONFIG_DONE, Success, 0}}));
    EXPECT_TRUE(result.Succeeded);
    EXPECT_TRUE(outcome.Written);
    EXPECT_EQ(outcome.ReadFlags, FixedReadFlags);
    ASSERT_FALSE(progress.empty());
    // Progress counts reads, not requests: 19 of 19 although 147 requests went out.
    EXPECT_EQ(progress.back(), (TSystemConfigProgress {19, 19}));

    ASSERT_TRUE(outcome.Snapshot);
    const Snapshot &s = *outcome.Snapshot;
    // The hardware records came shelf 2 first: each is kept under its shelf.
    EXPECT_EQ(s.ShelfCount, 2);
    EXPECT_EQ(s.ShelfHardware[0].Shelf, 1);
    EXPECT_EQ(s.ShelfHardware[1].BackplanePcs, "BP-02");
    EXPECT_EQ(s.ShelfSupply[0].Temperature, 23500);
    EXPECT_EQ(s.CableDelays.size(), 2u);
    EXPECT_EQ(s.RfpList.size(), 2u);
    EXPECT_EQ(s.RfpStatistics.size(), 2u);
    EXPECT_EQ(s.TimeSlots.size(), 2u);
    // Card 1/2's gain byte 0xFE, read as signed.
    EXPECT_EQ(s.Analogue.at(1, 2).Gain.TxGain, -2);
    EXPECT_TRUE(s.Users.empty());

    const QStringList lines = reportLines();
    EXPECT_TRUE(lines.contains("Subscription: Allowed - wildcard"));
    EXPECT_TRUE(lines.contains("Prefix: Not in use"));
    // Report columns are space-padded to fixed widths, so the exact padding is part of each
    // expected line.
    EXPECT_TRUE(lines.contains("Shelf number                1                 2                 "));
    // QChar(0xB0) is the Latin-1 degree sign.
    EXPECT_TRUE(lines.contains(QStringLiteral("Temperature                    23.5 ") + QChar(0xB0)
                               + QStringLiteral("C    30 ") + QChar(0xB0) + QStringLiteral("C      ")));
    EXPECT_TRUE(lines.contains(
        "137           PN137         PCS137 25 ticks      USA              Odd         3       2       "));
    // The user section shows only its header line; CR LF ends the last line.
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[lines.size() - 2].startsWith("---------------------------- User Data"));
    EXPECT_TRUE(lines.last().isEmpty());
}

TEST_F(SystemConfigTest, ASilentServerStillGetsItsReportWithEveryFailureText)
{
    silentServer = true;
    // Each per-position read stops at its first silent position, so only "ab 1/1" and "gain 1/1"
    // go out.
    run(job(0, 0));
    // One request per read; the shelf software and supply reads need the
    // shelf count the hardware read did not bring, the RFP reads an RFP list.
    EXPECT_EQ(
        sent(),
        (std::vector<std::string> {"subscr", "prefix", "date", "hw", "delays", "list", "sysstat", "abnormal",
                                   "active", "company", "email", "ab 1/1", "sysgain", "gain 1/1"}));
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_SYSTEM_CONFIG_DONE, Success, 0}}));
    EXPECT_TRUE(outcome.Written);
    // No read succeeded, so no flag is set. The notification is still Success because the report
    // was written.
    EXPECT_EQ(outcome.ReadFlags, 0u);
    const QStringList lines = reportLines();
    // Five sections print the generic read-error line; the loop below checks the sections that
    // print their own failure text.
    EXPECT_EQ(lines.count("Read error!"), 5);
    for (const char *text :
         {"System date and time: Could not read date and time (local date time formatting)",
          "Subscription: Read error", "Could not read system information!", "Prefix: Error"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(text))) << text;
}

TEST_F(SystemConfigTest, AnEmptyRfpListSetsTheRfpFlagsWithoutRfpRequests)
{
    // A single last part with no RFPs: the list read succeeds but is empty.
    answers["list"] = {ListPart(true, {})};
    run(job(0, 0));
    const auto all = sent();
    EXPECT_TRUE(std::none_of(all.begin(), all.end(), [](const std::string &what) {
        return what.rfind("stat ", 0) == 0 || what.rfind("band ", 0) == 0 || what.rfind("slot ", 0) == 0;
    }));
    // The RFP statistic, band and slot flags are set even though nothing was requested for them.
    EXPECT_EQ(outcome.ReadFlags, FixedReadFlags);
}

TEST_F(SystemConfigTest, ReadsThePpidRangeOneReadAfterTheOther)
{
    struct Case
    {
        std::uint16_t first;
        std::uint16_t last;
        std::vector<int> ppids;
    };
    // The range is clamped to PPIDs 1 to 4095.
    const Case cases[] = {{3, 5, {3, 4, 5}}, {4094, 9999, {4094, 4095}}, {7, 6, {}}};
    // Each case runs a new job on the same fixture; sentSince skips the requests of earlier cases.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.first);
        notifications.clear();
        const int before = link.sentCount();
        run(job(c.last, c.first));
        std::vector<std::string> expected = FixedReads;
        // The PPID reads follow the fixed ones, and each covers the whole range before the next
        // starts: users, then PP statistics, then user gains.
        for (const char *what : {"user ", "pp ", "ugain "})
            for (int ppid : c.ppids)
                expected.push_back(what + std::to_string(ppid));
        EXPECT_EQ(sentSince(before), expected);
        EXPECT_EQ(outcome.ReadFlags, FixedReadFlags | PpidReadFlags);
        // Three more reads than without a range, even when the range (7 to 6) is empty.
        EXPECT_EQ(progress.back(), (TSystemConfigProgress {22, 22}));
        ASSERT_TRUE(outcome.Snapshot);
        EXPECT_EQ(outcome.Snapshot->Users.size(), c.ppids.size());
        EXPECT_EQ(outcome.Snapshot->PpStatistics.size(), c.ppids.size());
        EXPECT_EQ(outcome.Snapshot->UserGains.size(), c.ppids.size());
    }
    // PPIDs 3 and 5 are users, 4 is none: the report lists two.
    run(job(5, 3));
    const QStringList lines = reportLines();
    const auto users = std::count_if(lines.begin(), lines.end(), [](const QString &line) {
        // A report user line starts with its PPID padded to five columns and a bar.
        return line.startsWith("3    | ") || line.startsWith("5    | ") || line.startsWith("4    | ");
    });
    EXPECT_EQ(users, 2);
}

TEST_F(SystemConfigTest, AMissingConfirmEndsOnlyItsRead)
{
    // The cable delays' last part and card 3's AB settings never come.
    answers["delays"] = {DelayPart(false, {{3, 20}})};
    silentServer = false;
    answers["ab 1/3"] = {};
    run(job(0, 0));
    const auto all = sent();
    // "list" still follows the stalled delays read, so one missing confirm does not stop the reads
    // after it.
    EXPECT_NE(std::find(all.begin(), all.end(), "list"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "ab 1/3"), all.end());
    // The AB read stops at the unanswered 1/3, so 1/4 is never asked.
    EXPECT_EQ(std::find(all.begin(), all.end(), "ab 1/4"), all.end());
    // The gain read after it still runs to its last position.
    EXPECT_NE(std::find(all.begin(), all.end(), "gain 8/8"), all.end());
    // Only the two stalled reads lose their flags.
    EXPECT_EQ(outcome.ReadFlags,
              FixedReadFlags & ~std::uint32_t(Snapshot::CableDelaysRead | Snapshot::AbSettingsRead));
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_SYSTEM_CONFIG_DONE, Success, 0}}));
    // Without the delays the RFP lines cannot be joined.
    const QStringList lines = reportLines();
    const auto rfpInfo
        = lines.indexOf("------------------------ RFP Info ----------------------------------------");
    ASSERT_GE(rfpInfo, 0);
    EXPECT_EQ(lines[rfpInfo + 1], "Read error!");
}

TEST_F(SystemConfigTest, ShelfRecordsOutsideOneToEightAreIgnoredAndTheCountClamped)
{
    std::vector<TEventNdu> hardware;
    // Ten records, each claiming count 10. Shelves arrive out of order, 12 and 9 are out of range,
    // and 8 is missing from the first eight records.
    for (int shelf : {3, 12, 1, 2, 4, 5, 6, 7, 8, 9})
        hardware.push_back(HardwareRecord(shelf, 10));
    answers["hw"] = hardware;
    // Software records include shelf 0, outside 1 to 8, and again none for shelf 8.
    answers["sw"] = {SoftwareRecord(1), SoftwareRecord(0), SoftwareRecord(2), SoftwareRecord(3),
                     SoftwareRecord(4), SoftwareRecord(5), SoftwareRecord(6), SoftwareRecord(7)};
    // An empty scripted answer silences the supply read, so its flag stays clear.
    answers["env"] = {};
    run(job(0, 0));
    ASSERT_TRUE(outcome.Snapshot);
    const Snapshot &s = *outcome.Snapshot;
    // The count of 10 is clamped to 8.
    EXPECT_EQ(s.ShelfCount, 8);
    // Eight confirms taken: shelf 12 is dropped, shelf 8 never arrived
    // among them.
    for (int shelf = 1; shelf <= 7; ++shelf)
        EXPECT_EQ(s.ShelfHardware[std::size_t(shelf - 1)].Shelf, shelf);
    // A slot no record filled keeps shelf 0.
    EXPECT_EQ(s.ShelfHardware[7].Shelf, 0);
    EXPECT_EQ(s.ShelfSoftware[7].Shelf, 0);
    EXPECT_TRUE(s.Has(Snapshot::ShelfHardwareRead | Snapshot::ShelfSoftwareRead));
    EXPECT_FALSE(s.Has(Snapshot::ShelfSupplyRead));
}

TEST_F(SystemConfigTest, AReportThatCannotBeWrittenEndsWithCodeOne)
{
    // The folder "missing" is never created, so opening the report fails.
    const QString file = dir.filePath("missing/report.txt");
    run(job(0, 0, file));
    // A failed write alone turns the notification into Failure, while the read flags below stay
    // complete.
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_SYSTEM_CONFIG_DONE, Failure, 0}}));
    EXPECT_FALSE(result.Succeeded);
    EXPECT_FALSE(outcome.Written);
    // The error text names the report path.
    EXPECT_TRUE(outcome.Error.contains(file)) << outcome.Error.toStdString();
    EXPECT_EQ(outcome.ReadFlags, FixedReadFlags);
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace

namespace {

TEST_F(SystemConfigTest, ACancelledReadWritesNoReport)
{
    // A previous report stays as it was.
    {
        QFile previous(reportPath());
        ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
        previous.write("previous\r\n");
    }
    silentServer = true;
    auto read = job(0, 0);
    // A long confirm timeout keeps the job waiting on the silent server, so only the cancel can
    // end it.
    read->setConfirmTimeout(60000);
    host->Start(std::move(read));
    // Cancel only after the first request has gone out, so the job is in the middle of a read.
    ASSERT_TRUE(waitFor([this] { return link.sentCount() >= 1; }));
    host->Cancel(TJobKind::SystemConfig);
    ASSERT_TRUE(waitFor([this] { return finished; }, 30000));
    // Wait for the job itself to end, not just for its finished signal, before checking what was
    // sent.
    ASSERT_TRUE(waitForJobsToEnd());
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_SYSTEM_CONFIG_DONE, Failure, 0}}));
    EXPECT_FALSE(result.Succeeded);
    EXPECT_FALSE(outcome.Written);
    // Nothing more goes out once cancelled.
    EXPECT_EQ(sent(), (std::vector<std::string> {"subscr"}));
    QFile previous(reportPath());
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "previous\r\n");
}

} // namespace
