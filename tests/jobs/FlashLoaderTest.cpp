/*
 * Drives TFlashLoader through a job host against a fake server whose confirm status is set per
 * send index. The tests check the requests sent, the notifications and typed progress reported,
 * and how the loader ends. The image goes out as a start request with no data, then parts of at
 * most 1000 bytes each led by its check byte, then a closing part holding only a zero check byte.
 * Refusals, missing confirms and cancellation each end the job with their own outcome and final
 * code.
 */
#include "JobTestSupport.h"

#include "jobs/FlashLoader.h"
#include "jobs/JobNotification.h"
#include "jobs/JobReports.h"

#include <map>
#include <optional>

namespace {

using JobNotification::WM_FLASH_LOADER;

// ReadyForCodeRecCfm with its status byte.
TEventNdu Ready(std::uint8_t status)
{
    return MakeNdu(0x24, 0x62, {status});
}

// An image whose bytes differ from part to part: i modulo 251.
QByteArray Image(int size)
{
    QByteArray image(size, 0);
    for (int i = 0; i < size; ++i)
        image[i] = char(i % 251);
    return image;
}

// Adds the bytes and keeps only the low byte: 0x01 + 0x02 + 0xFF = 0x102 gives 0x02, which is also
// what ImageChecksum must return.
std::uint8_t Sum(const QByteArray &bytes)
{
    unsigned sum = 0;
    for (const char byte : bytes)
        sum += std::uint8_t(byte);
    return std::uint8_t(sum);
}

// A fake server: answers each request with the status given for its index,
// ready (0) when none is given; an index mapped to nullopt gets no answer.
// onSend runs before the answer goes out.
class FlashLoaderTest : public JobHostTest
{
protected:
    void SetUp() override
    {
        JobHostTest::SetUp();
        // beforeAnswer runs first, so a test can cancel while the loader is still inside a send.
        // An index absent from statuses gets a ready answer and one mapped to a status gets that
        // status. One mapped to nullopt gets nothing, so the loader's confirm wait runs out.
        link.onSend = [this](const TEventNdu &, int index) {
            if (beforeAnswer)
                beforeAnswer(index);
            const auto status = statuses.find(index);
            if (status == statuses.end())
                offerLater(Ready(0));
            else if (status->second)
                offerLater(Ready(*status->second));
        };
        OnJobProgress<TFlashLoader>(host.get(), &receiver,
                                    [this](const TFlashLoadProgress &p) { progress.push_back(p); });
        OnJobFinished<TFlashLoader>(host.get(), &receiver,
                                    [this](const TJobResult &result, TFlashLoadResult outcome) {
                                        finished = result;
                                        this->outcome = outcome;
                                    });
    }

    void run(const QByteArray &image, int confirmTimeoutMs = TGatewayCommunication::ConfirmTimeoutMs)
    {
        auto job = std::make_unique<TFlashLoader>();
        // The host owns the job; this raw pointer is kept only so beforeAnswer can cancel it, and
        // is cleared once all jobs have ended.
        loader = job.get();
        job->SetImage(image);
        job->setConfirmTimeout(confirmTimeoutMs);
        ASSERT_EQ(host->Start(std::move(job)), TJobHost::StartResult::Started);
        ASSERT_TRUE(waitForJobsToEnd());
        loader = nullptr;
    }

    std::vector<int> codes() const
    {
        std::vector<int> result;
        for (const Notification &n : notifications) {
            // Every notification must carry the flash-loader number; only the codes are returned.
            EXPECT_EQ(n.number, WM_FLASH_LOADER);
            result.push_back(n.code);
        }
        return result;
    }

    std::map<int, std::optional<std::uint8_t>> statuses;
    std::function<void(int index)> beforeAnswer;
    TFlashLoader *loader = nullptr;
    QObject receiver;
    std::vector<TFlashLoadProgress> progress;
    std::optional<TJobResult> finished;
    std::optional<TFlashLoadResult> outcome;
};

TEST_F(FlashLoaderTest, SendsPartsOfAThousandBytesAndAnEmptyClosingPart)
{
    const QByteArray image = Image(2500);
    run(image);

    const std::vector<TEventNdu> sent = link.sent();
    // 2500 bytes make five sends: the start, parts of 1000, 1000 and 500 bytes, and the empty
    // closing part.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[0].Event(), 0x24);
    EXPECT_EQ(sent[0].SubEvent(), 0x2C);
    EXPECT_EQ(sent[0].DataLength(), 0);
    const int partSizes[] = {1000, 1000, 500, 0};
    int offset = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TEventNdu &part = sent[std::size_t(i + 1)];
        EXPECT_EQ(part.Event(), 0x24);
        EXPECT_EQ(part.SubEvent(), 0x63);
        // A part's data is its check byte followed by its bytes, hence the extra byte.
        ASSERT_EQ(part.DataLength(), partSizes[i] + 1);
        const QByteArray bytes = image.mid(offset, partSizes[i]);
        EXPECT_EQ(part.Data()[0], Sum(bytes));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(part.Data() + 1), partSizes[i]), bytes);
        offset += partSizes[i];
    }
    // The closing part is the check byte 0 alone.
    EXPECT_EQ(sent[4].Data()[0], 0);

    // Code 2 carries the bytes sent so far after each acknowledged part, repeated at 2500 for the
    // closing part. Code 0 with value 0 ends it.
    const std::vector<Notification> expected = {{WM_FLASH_LOADER, 2, 1000},
                                                {WM_FLASH_LOADER, 2, 2000},
                                                {WM_FLASH_LOADER, 2, 2500},
                                                {WM_FLASH_LOADER, 2, 2500},
                                                {WM_FLASH_LOADER, 0, 0}};
    EXPECT_EQ(notifications, expected);
    const std::vector<TFlashLoadProgress> typed = {{1000, 2500}, {2000, 2500}, {2500, 2500}, {2500, 2500}};
    EXPECT_EQ(progress, typed);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->Succeeded);
    EXPECT_EQ(outcome, TFlashLoadResult::Written);
}

TEST_F(FlashLoaderTest, ImageChecksumIsTheSumModulo256)
{
    EXPECT_EQ(TFlashLoader::ImageChecksum(AsByteView(QByteArray("\x01\x02\xFF", 3))), 0x02);
    EXPECT_EQ(TFlashLoader::ImageChecksum({}), 0);
}

TEST_F(FlashLoaderTest, EndsAsWrittenFailedOrCancelled)
{
    using Statuses = std::map<int, std::optional<std::uint8_t>>;
    struct Case
    {
        const char *name;
        int imageSize;
        Statuses statuses;
        // Index of the send during which the user cancels; -1 never.
        int cancelDuring;
        int sends;
        std::vector<int> codes;
        TFlashLoadResult outcome;
    };
    // Trace of "second part refused": send 0 is the start, 1 the first part and 2 the second part,
    // answered with status 1. After three sends, the first part's progress (2) and a final 1 give
    // {2, 1}. A cancel during the start still sends and reports one part before code 3. One byte
    // or exactly 1000 bytes need one part plus the closing part.
    const Case cases[] = {
        {"start refused", 2500, {{0, 5}}, -1, 1, {1}, TFlashLoadResult::Refused},
        {"no start confirm", 2500, {{0, std::nullopt}}, -1, 1, {1}, TFlashLoadResult::Failed},
        {"second part refused", 2500, {{2, 1}}, -1, 3, {2, 1}, TFlashLoadResult::Refused},
        {"closing part refused", 2500, {{4, 1}}, -1, 5, {2, 2, 2, 1}, TFlashLoadResult::Refused},
        {"no confirm for a part", 2500, {{3, std::nullopt}}, -1, 4, {2, 2, 1}, TFlashLoadResult::Failed},
        // The part in progress is still acknowledged and reported.
        {"cancel during the first part", 2500, {}, 1, 2, {2, 3}, TFlashLoadResult::Cancelled},
        {"cancel during the start", 2500, {}, 0, 2, {2, 3}, TFlashLoadResult::Cancelled},
        // Cancelled wins over a refusal that comes after it.
        {"cancel, then refused", 2500, {{2, 1}}, 2, 3, {2, 3}, TFlashLoadResult::Cancelled},
        {"one byte", 1, {}, -1, 3, {2, 2, 0}, TFlashLoadResult::Written},
        {"exactly one part", 1000, {}, -1, 3, {2, 2, 0}, TFlashLoadResult::Written},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        notifications.clear();
        progress.clear();
        finished.reset();
        outcome.reset();
        statuses = c.statuses;
        // The link's send count runs on across cases, so the cancel index and the statuses are
        // shifted by the sends made before this case.
        const int before = link.sentCount();
        beforeAnswer = [&, before](int index) {
            if (index - before == c.cancelDuring)
                loader->CancelAfterPart();
        };
        // Statuses count from this case's first send.
        Statuses shifted;
        for (const auto &[index, status] : c.statuses)
            shifted[index + before] = status;
        statuses = shifted;
        // A 200 ms confirm wait keeps the unanswered cases short.
        run(Image(c.imageSize), 200);
        EXPECT_EQ(link.sentCount() - before, c.sends);
        EXPECT_EQ(codes(), c.codes);
        ASSERT_TRUE(finished);
        EXPECT_EQ(outcome, c.outcome);
        // Written and Cancelled count as success; only Failed and Refused must carry a reason.
        const bool failed = c.outcome == TFlashLoadResult::Failed || c.outcome == TFlashLoadResult::Refused;
        EXPECT_EQ(finished->Succeeded, !failed);
        if (failed) {
            EXPECT_FALSE(finished->Reason.isEmpty());
        }
    }
}

TEST_F(FlashLoaderTest, AnEmptyImageIsRefusedWithAReason)
{
    // An empty image ends the job before anything is sent.
    run(QByteArray());
    EXPECT_EQ(link.sentCount(), 0);
    ASSERT_TRUE(finished);
    EXPECT_TRUE(finished->Reason.contains("empty")) << qPrintable(finished->Reason);
}

} // namespace
