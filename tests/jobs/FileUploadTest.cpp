// The file upload's answers to each LoadFileCfm, with hand-made confirms:
// parts follow the count the server holds, refusals and answers it cannot
// follow end it, and stale answers change nothing.
#include "jobs/FileUpload.h"

#include <gtest/gtest.h>

namespace {

struct Part
{
    std::uint32_t channel;
    std::uint32_t offset;
    std::uint8_t action;
    std::size_t length;
    bool operator==(const Part &) const = default;
};

// Decodes a request's data: bytes 0 to 3 and 4 to 7 are little-endian 32-bit words (channel, then
// offset), byte 8 is the action, and everything after it is the part's length. So 1009 data bytes
// carry a 1000-byte part. It also checks that the second raw byte holds the same fixed value on
// every part.
Part PartOf(const TEventNduPtr &ndu)
{
    const std::uint8_t *d = ndu->Data();
    auto longWord = [d](int at) {
        return std::uint32_t(d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24);
    };
    EXPECT_EQ(ndu->Bytes[1], 0xA8);
    return {longWord(0), longWord(4), d[8], std::size_t(ndu->DataLength() - 9)};
}

// Fields follow TLoadFileCfm's order: channel, the byte count the server says it holds, then the
// action. The default channel lets a test pass only what matters to it.
TLoadFileCfm Confirm(std::uint8_t action, std::uint32_t held = 0, std::uint32_t channel = PhoneBookChannel)
{
    return {channel, held, action};
}

class FileUploadTest : public ::testing::Test
{
protected:
    TSystemOptionsEventGateway gateway;
    // One upload per test, bound to the phone-book channel.
    TFileUpload upload {gateway, PhoneBookChannel, CsvPhoneBookType};
};

} // namespace

TEST_F(FileUploadTest, StartClosesAnOpenTransferThenAnnouncesTheFile)
{
    // Start returns two requests. The first is an end-of-file request at offset 0, so an upload
    // left open on the channel is closed before the new file is announced. An empty file is
    // refused with an exception instead.
    const auto requests = upload.Start(QByteArray(2500, 'x'));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(PartOf(requests[0]), (Part {PhoneBookChannel, 0, lrfaEndOfFile, 0}));
    const std::vector<std::uint8_t> start(requests[1]->Bytes.begin(), requests[1]->Bytes.begin() + 10);
    EXPECT_EQ(start,
              (std::vector<std::uint8_t> {0x24, 0xA7, 0x06, 0x00, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00}));
    EXPECT_THROW(upload.Start({}), std::invalid_argument);
}

TEST_F(FileUploadTest, PartsFollowTheCountTheServerHolds)
{
    upload.Start(QByteArray(2500, 'x'));
    EXPECT_TRUE(upload.Receive(Confirm(lrfaFilePartAcknowledged, 0)).empty()) << "no part before the start";
    auto first = upload.Receive(Confirm(lrfaFileStartAcknowledged));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(PartOf(first[0]), (Part {PhoneBookChannel, 0, lrfaFilePartFollows, 1000}));
    EXPECT_TRUE(upload.Receive(Confirm(lrfaFileStartAcknowledged)).empty()) << "a second start is stale";
    // A confirm on another channel changes nothing, even with a count that would be valid here.
    EXPECT_TRUE(upload.Receive(Confirm(lrfaFilePartAcknowledged, 1000, RfpSoftwareChannel)).empty());

    // Each held count picks the next part, which starts where the server's count ends and runs for
    // at most 1000 bytes. Repeating 1000 sends the same part again, and 2000 held of 2500 leaves
    // the final 500.
    struct Step
    {
        std::uint32_t held;
        Part next;
    };
    // The server lost the second part: it is sent again from what it holds.
    for (const Step &step : {Step {1000, {PhoneBookChannel, 1000, lrfaFilePartFollows, 1000}},
                             Step {1000, {PhoneBookChannel, 1000, lrfaFilePartFollows, 1000}},
                             Step {2000, {PhoneBookChannel, 2000, lrfaFilePartFollows, 500}}}) {
        auto next = upload.Receive(Confirm(lrfaFilePartAcknowledged, step.held));
        ASSERT_EQ(next.size(), 1u) << step.held;
        EXPECT_EQ(PartOf(next[0]), step.next);
    }
    // Once the held count reaches the file size, nothing more is sent and the upload is complete.
    EXPECT_TRUE(upload.Receive(Confirm(lrfaFilePartAcknowledged, 2500)).empty());
    EXPECT_EQ(upload.CurrentState(), TFileUpload::State::Complete);
    EXPECT_EQ(upload.BytesHeld(), 2500);
}

TEST_F(FileUploadTest, RefusalsAndAnswersItCannotFollowEndIt)
{
    struct Case
    {
        TLoadFileCfm confirm;
        TFileUpload::State state;
        std::uint8_t action;
    };
    // Refusals end it as Refused. A held count of 1001, beyond the 900-byte file, or a raw action
    // 9 ends it as Failed. In every case RefusalAction keeps the action byte of the confirm that
    // ended it.
    for (const Case &c : {
             Case {Confirm(lrfaFileStartIndicationWithFileTypeIdIsNotAcknowledged),
                   TFileUpload::State::Refused, 4},
             Case {Confirm(lrfaFilePartIsNotAcknowledged), TFileUpload::State::Refused, 6},
             Case {Confirm(lrfaTerminateTheFileTransfer), TFileUpload::State::Refused, 7},
             Case {Confirm(lrfaFilePartAcknowledged, 1001), TFileUpload::State::Failed, 5},
             Case {Confirm(9), TFileUpload::State::Failed, 9},
         }) {
        // The same upload is restarted for every case, so Start must also reset one that was
        // refused or failed.
        upload.Start(QByteArray(900, 'x'));
        upload.Receive(Confirm(lrfaFileStartAcknowledged));
        EXPECT_TRUE(upload.Receive(c.confirm).empty());
        EXPECT_EQ(upload.CurrentState(), c.state) << int(c.action);
        EXPECT_EQ(upload.RefusalAction(), c.action);
        EXPECT_FALSE(upload.IsRunning());
        // Once ended, even the count that would have completed the file is ignored.
        EXPECT_TRUE(upload.Receive(Confirm(lrfaFilePartAcknowledged, 900)).empty());
    }
}
