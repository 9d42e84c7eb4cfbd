/*
 * Drives the installation-summary job against a scripted server that names each request and
 * answers four series: system size, then per-shelf hardware, software and supply records. Fixture
 * fields shape the replies: the shelf count in the size confirm, the count carried in each
 * hardware confirm, which shelves answer and in what order, and how many software and supply
 * confirms each request gets. The tests check the requests sent, the stage reported when a confirm
 * is missing, that records are filed by the shelf number they carry, and the temperature
 * conversions.
 */
#include "ScriptedServer.h"

#include "jobs/InstallationSummary.h"
#include "jobs/JobNotification.h"

#include <map>

namespace {

using namespace JobNotification;

constexpr std::uint8_t SystemOptions = 0x24;

// Shelf s: backplane "BP-s", card 1 "AB08", card 2 "AB16", the rest empty.
TEventNdu Hardware(int shelf, int count)
{
    // Layout: shelf, count, a fixed byte 2, backplane and CPU texts, then two texts for each of
    // cards 1 to 8. The count is how many hardware confirms the job waits for, as
    // TooFewShelfConfirmsFailTheStage shows.
    Bytes bytes;
    bytes.u8(shelf).u8(count).u8(2).text("BP-" + std::to_string(shelf)).text("CPU-1");
    bytes.text("AB08").text("HW-A").text("AB16").text("HW-B");
    for (int card = 3; card <= 8; ++card)
        bytes.text("").text("");
    return bytes.ndu(SystemOptions, 0x83);
}

// All five texts (mask bits 0, 1, 5, 6, 9); the PCS names the shelf.
TEventNdu Software(int shelf)
{
    Bytes bytes;
    bytes.u8(shelf).u32(0x263).text("PN-1").text("PCS04G-" + std::to_string(shelf));
    bytes.text("ARI-S").text("ARI-N").text("2026-01-02");
    return bytes.ndu(SystemOptions, 0x33);
}

TEventNdu Supply(int shelf, std::int32_t temperature)
{
    Bytes bytes;
    // The temperature goes out as 32 bits in thousandths, the unit Celsius() takes: 25501 for
    // shelf 1 is 25.501 degrees.
    bytes.u8(shelf).u32(std::uint32_t(temperature)).u8(1).u8(0).u8(1).u8(0);
    return bytes.ndu(SystemOptions, 0x85);
}

class InstallationSummaryTest : public ScriptedJobTest<TInstallationSummery__>
{
protected:
    // A request is named by its sub-event, only under SystemOptions: 0x90 size, 0x82 hardware,
    // 0x32 software, 0x84 supply. Each is confirmed on the next sub-event: 0x91, 0x83, 0x33, 0x85.
    std::string describe(const TEventNdu &request) const override
    {
        static const std::map<int, std::string> names {
            {0x90, "size"}, {0x82, "hw"}, {0x32, "sw"}, {0x84, "env"}};
        const auto name = names.find(request.SubEvent());
        return request.Event() == SystemOptions && name != names.end() ? name->second : "other";
    }

    // The shelves answering each series are `shelves`, in that order.
    std::vector<TEventNdu> answer(const TEventNdu &request) override
    {
        std::vector<TEventNdu> replies;
        const std::string what = describe(request);
        if (what == "size") {
            replies.push_back(Bytes().u8(systemSizeShelves).u16(120).ndu(SystemOptions, 0x91));
            return replies;
        }
        // Every listed shelf answers the hardware request, so a hardware shortfall comes only from
        // raising hardwareCount; software and supply answers are capped by `answers`.
        const std::size_t answering = what == "hw" ? shelves.size() : std::min(shelves.size(), answers);
        for (std::size_t n = 0; n < answering; ++n) {
            const int shelf = shelves[n];
            if (what == "hw")
                replies.push_back(Hardware(shelf, hardwareCount));
            else if (what == "sw")
                replies.push_back(Software(shelf));
            else if (what == "env")
                replies.push_back(Supply(shelf, 25500 + shelf));
        }
        return replies;
    }

    int systemSizeShelves = 2;
    int hardwareCount = 2;
    std::vector<int> shelves {1, 2};
    // Software and supply confirms sent per request.
    std::size_t answers = 99;
};

TEST_F(InstallationSummaryTest, ReadsEveryShelfByItsNumber)
{
    // Shelf 2 answers first, so finding each record under its own shelf, and SoftwarePcs taken
    // from shelf 1, shows the job files confirms by the shelf number inside them, not by arrival
    // order.
    shelves = {2, 1};
    run(std::make_unique<TInstallationSummery__>());
    EXPECT_EQ(sent(), (std::vector<std::string> {"size", "hw", "sw", "env"}));
    EXPECT_EQ(notifications, (std::vector<Notification> {{WM_INSTALLATION_SUMMARY_DONE, Success, 0}}));
    EXPECT_TRUE(result.Succeeded);
    EXPECT_EQ(progress, (std::vector<int> {2, 3, 4, 5}));
    EXPECT_EQ(outcome.FailedStage, 0);
    const TInstallationSummaryData &summary = outcome.Summary;
    EXPECT_EQ(summary.ShelfCount, 2);
    EXPECT_EQ(summary.UserCount, 120);
    for (int shelf : {1, 2}) {
        SCOPED_TRACE(shelf);
        ASSERT_NE(summary.HardwareOf(shelf), nullptr);
        EXPECT_EQ(summary.HardwareOf(shelf)->BackplanePcs, "BP-" + std::to_string(shelf));
        EXPECT_EQ(summary.SoftwareText(shelf, TSystemInformationReadCfm::Pcs),
                  QString::fromStdString("PCS04G-" + std::to_string(shelf)));
        ASSERT_NE(summary.SupplyOf(shelf), nullptr);
        EXPECT_EQ(summary.SupplyOf(shelf)->Temperature, 25500 + shelf);
    }
    EXPECT_EQ(summary.HardwareOf(3), nullptr);
    EXPECT_EQ(summary.SoftwarePcs(), QStringLiteral("PCS04G-1"));
    EXPECT_EQ(summary.SystemAri(), QStringLiteral("ARI-S"));
    EXPECT_EQ(summary.CardTypeOf(2, 1), TInstallationSummaryData::Ab08Card);
    EXPECT_EQ(summary.CardTypeOf(2, 2), TInstallationSummaryData::Ab16Card);
    EXPECT_EQ(summary.CardTypeOf(2, 3), TInstallationSummaryData::OtherCard);
}

// The job ends at the first missing confirm, returns the stage and still
// posts 0; nothing is asked after it.
TEST_F(InstallationSummaryTest, AMissingConfirmEndsTheJobWithItsStage)
{
    struct Case
    {
        std::string silent;
        int stage;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"size", 2, {"size"}},
        {"hw", 3, {"size", "hw"}},
        {"sw", 4, {"size", "hw", "sw"}},
        {"env", 5, {"size", "hw", "sw", "env"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.silent);
        silent = {c.silent};
        notifications.clear();
        // The link keeps every request across runs, so only those sent after this count belong to
        // the case.
        const int before = link.sentCount();
        run(std::make_unique<TInstallationSummery__>());
        const std::vector<std::string> all = sent();
        EXPECT_EQ(std::vector<std::string>(all.begin() + before, all.end()), c.sent);
        EXPECT_EQ(outcome.FailedStage, c.stage);
        // A missing confirm is not a job failure: the result succeeds and the notification carries
        // Success with value 0. Only FailedStage tells which stage went silent.
        EXPECT_TRUE(result.Succeeded);
        EXPECT_EQ(notifications, (std::vector<Notification> {{WM_INSTALLATION_SUMMARY_DONE, Success, 0}}));
    }
}

// Fewer confirms than counted is a missing confirm of that stage.
TEST_F(InstallationSummaryTest, TooFewShelfConfirmsFailTheStage)
{
    // Hardware confirms now announce three shelves but only two answer, so stage 3 fails while the
    // two records that came are kept.
    hardwareCount = 3;
    run(std::make_unique<TInstallationSummery__>());
    EXPECT_EQ(outcome.FailedStage, 3);
    EXPECT_NE(outcome.Summary.HardwareOf(2), nullptr);

    hardwareCount = 2;
    answers = 1;
    run(std::make_unique<TInstallationSummery__>());
    EXPECT_EQ(outcome.FailedStage, 4);
}

TEST_F(InstallationSummaryTest, ShelvesOutsideOneToEightAreIgnoredAndTheCountClamped)
{
    systemSizeShelves = 12;
    hardwareCount = 12;
    shelves = {1, 0, 9, 2, 3, 4, 5, 6, 7, 8};
    run(std::make_unique<TInstallationSummery__>());
    // Eight confirms per series are taken: shelves 0 and 9 among them are
    // dropped, so shelves 7 and 8 are never reached.
    EXPECT_EQ(outcome.FailedStage, 0);
    EXPECT_EQ(outcome.Summary.ShelfCount, 8);
    for (int shelf = 1; shelf <= 6; ++shelf)
        EXPECT_NE(outcome.Summary.HardwareOf(shelf), nullptr) << shelf;
    EXPECT_EQ(outcome.Summary.HardwareOf(7), nullptr);
    EXPECT_EQ(outcome.Summary.SupplyOf(0), nullptr);
    EXPECT_EQ(outcome.Summary.SupplyOf(9), nullptr);
}

TEST_F(InstallationSummaryTest, NoShelvesAsksNoShelfRecords)
{
    systemSizeShelves = 0;
    run(std::make_unique<TInstallationSummery__>());
    // With zero shelves the hardware request is still sent, but the software and supply series are
    // skipped and no stage fails.
    EXPECT_EQ(sent(), (std::vector<std::string> {"size", "hw"}));
    EXPECT_EQ(outcome.FailedStage, 0);
}

TEST(InstallationSummaryDataTest, TemperatureInBothScales)
{
    struct Case
    {
        std::int32_t thousandths;
        double celsius;
        int fahrenheit;
    };
    // Celsius is thousandths divided by 1000. Fahrenheit is rounded to the nearest degree: 25.5 *
    // 1.8 + 32 = 77.9 gives 78, and 36.95 gives 98.51, so 99. -40 is the same in both scales.
    const Case cases[] = {{25500, 25.5, 78}, {0, 0.0, 32}, {-40000, -40.0, -40}, {36950, 36.95, 99}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.thousandths);
        EXPECT_DOUBLE_EQ(TInstallationSummaryData::Celsius(c.thousandths), c.celsius);
        EXPECT_EQ(TInstallationSummaryData::Fahrenheit(c.thousandths), c.fahrenheit);
    }
}

} // namespace
