// The RFP software update against the simulator's handlers in-process: the
// generation rules, the upload following the count the server holds and
// ending on its refusals, and an update with mixed outcomes.
#include "jobs/RfpSoftwareUpdate.h"
#include "EventLoopTest.h"
#include "InstallationModel.h"
#include "RfpManagementHandlers.h"
#include "SimServer.h"
#include "SystemOptionsHandlers.h"
#include "events/EventMessagesGateway.h"

#include <QSignalSpy>

#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// For part number 31840517 the expected tag depends on the digits in the PCS: "10A", "PCS12C" and
// "A1B0" expect 4, while "09B", "9" and "" expect 0. Part number 31990824 expects 5 whatever the
// PCS, even with spaces around it. A leading zero is accepted, but a letter inside or after the
// digits, or a value too long for a number, gives 0.
TEST(RfpGenerationTagsTest, PartNumberAndPcsDecideTheGeneration)
{
    struct Case
    {
        const char *partNumber;
        const char *pcs;
        std::uint8_t tag;
    };
    const Case cases[] = {
        {"31840517", "10A", 4},    {"31840517", "09B", 0},  {"31840517", "9", 0},
        {"31840517", "PCS12C", 4}, {"31840517", "", 0},     {"31840517", "A1B0", 4},
        {"31990824", "", 5},       {"31990824", "03A", 5},  {" 31990824 ", "x", 5},
        {"31840518", "20A", 0},    {"3184O517", "20A", 0},  {"", "20A", 0},
        {"031840517", "10A", 4},   {"31840517x", "10A", 0}, {"99999999999999999999", "10", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TRfpGenerationTags::TagOf(c.partNumber, c.pcs), c.tag) << c.partNumber << " / " << c.pcs;
    // Digits beyond what a number holds do not wrap into a small PCS.
    EXPECT_GE(TRfpGenerationTags::PcsNumber("99999999999999999999999"), 10);
}

// The five RFPs are added out of numeric order. RFP 5 (PCS 09A) and RFP 600 are both expected to
// be NotUpdatable, even though TagOf gives RFP 600's strings tag 5. RFP 7 gets tag 5 with PCS "1".
TEST(RfpGenerationTagsTest, TagsComeFromTheRfpListAndNameTheUpdatableRfps)
{
    TRfpInfo list;
    for (const auto &[rfp, pcs, partNumber] :
         {std::tuple {300, "10A", "31840517"}, std::tuple {2, "11A", "31840517"},
          std::tuple {5, "09A", "31840517"}, std::tuple {7, "1", "31990824"},
          std::tuple {600, "20A", "31990824"}}) {
        TRfpInfoDetails details;
        details.RfpNumber = std::uint16_t(rfp);
        details.Pcs = pcs;
        details.PartNumber = partNumber;
        list.Add(details);
    }
    TRfpGenerationTags tags;
    tags.Set(list);
    // RfpsOf returns the numbers in ascending order, so 2 comes before 300 although 300 was added
    // first.
    EXPECT_EQ(tags.RfpsOf(4), (std::vector<std::uint16_t> {2, 300}));
    EXPECT_EQ(tags.RfpsOf(5), (std::vector<std::uint16_t> {7}));
    EXPECT_EQ(tags.Tag(5), TRfpGenerationTags::NotUpdatable);
    EXPECT_EQ(tags.Tag(600), TRfpGenerationTags::NotUpdatable);
    EXPECT_TRUE(tags.RfpsOf(0).empty());
}

// Only combo indexes 0 and 1 are valid, giving generations 4 and 5, and only those generations
// have file types (1 and 2). StatusLine prefixes "RFP n: ", and for a status code it does not know
// it puts the number itself into the message.
TEST(RfpSoftwareUpdateTest, GenerationsMapToComboIndexesAndFileTypes)
{
    EXPECT_EQ(TRfpSoftwareUpdate::GenerationOfIndex(0), 4);
    EXPECT_EQ(TRfpSoftwareUpdate::GenerationOfIndex(1), 5);
    EXPECT_THROW(TRfpSoftwareUpdate::GenerationOfIndex(2), std::invalid_argument);
    EXPECT_THROW(TRfpSoftwareUpdate::GenerationOfIndex(-1), std::invalid_argument);
    EXPECT_EQ(TRfpSoftwareUpdate::FileTypeOf(4), 1);
    EXPECT_EQ(TRfpSoftwareUpdate::FileTypeOf(5), 2);
    EXPECT_THROW(TRfpSoftwareUpdate::FileTypeOf(3), std::invalid_argument);
    EXPECT_EQ(TRfpSoftwareUpdate::StatusLine(3, 9),
              "RFP 3: ERROR: Monitor error on RFP4 or CRC error on RFP5!");
    EXPECT_EQ(TRfpSoftwareUpdate::StatusLine(4, 12), "RFP 4: ERROR: Unknown update status 12!");
}

// The simulator answers through the event loop, as a link would.
class RfpSoftwareUpdateSimTest : public EventLoopTest
{
protected:
    // The handlers are registered before the update is built, so its first request already finds
    // them. Every request is recorded in sent before muted is checked. Replies go from the
    // server's nduOut, through a queued connection, to Receive, so they arrive on a later pass of
    // the event loop.
    void SetUp() override
    {
        EventLoopTest::SetUp();
        // The part numbers carry a "PN:" prefix, and the later tests still expect RFPs of
        // generations 4 and 5 to be found from them.
        for (auto &rfp : model.rfps)
            rfp.partNumber = rfp.generation == 4 ? "PN:31840517" : "PN:31990824";
        systemOptions.registerOn(server);
        rfpManagement.registerOn(server);
        update = std::make_unique<TRfpSoftwareUpdate>(
            gateway.family<TSystemOptionsEventGateway>(), gateway.family<TRfpManagementEventGateway>(),
            [this](TEventNduPtr request) {
                // Only the header plus the data length is copied, not the whole fixed buffer, so
                // each entry in sent has the NDU's real size; parts() takes lengths from that
                // size.
                const QByteArray bytes(reinterpret_cast<const char *>(request->Bytes.data()),
                                       qsizetype(TEventNdu::HeaderSize + request->DataLength()));
                sent << bytes;
                // When muted, the request is still recorded but never reaches the server, which
                // looks like a silent link.
                if (!muted)
                    server.receiveNdu(bytes);
            });
        QObject::connect(
            &server, &SimServer::nduOut, &context,
            [this](const QByteArray &ndu) {
                TEventNdu record;
                std::copy(ndu.begin(), ndu.end(), record.Bytes.begin());
                const auto event = gateway.DecodeNdu(record);
                // Inside this void lambda the ASSERT only returns from the lambda: the test is
                // marked failed and this reply is not passed to Receive.
                ASSERT_FALSE(event->Error) << event->ErrorText.toStdString();
                if (std::uint8_t(ndu[1]) == 0x45)
                    indications << ndu;
                update->Receive(*event);
            },
            Qt::QueuedConnection);
    }
    void TearDown() override
    {
        // The update is destroyed while the event-loop fixture still exists, before the base
        // teardown runs.
        update.reset();
        EventLoopTest::TearDown();
    }

    // Offset and length of each part sent.
    QList<std::pair<std::uint32_t, int>> parts() const
    {
        QList<std::pair<std::uint32_t, int>> found;
        for (const QByteArray &ndu : sent) {
            // A request counts as a part only when its second byte is 0xA8 and byte 12 is 1. The
            // first request in the upload test, "24a809…02", has 2 at byte 12, so it is not
            // counted.
            if (std::uint8_t(ndu[1]) != 0xA8 || std::uint8_t(ndu[12]) != 1)
                continue;
            const auto *d = reinterpret_cast<const std::uint8_t *>(ndu.constData()) + 4;
            // d skips the 4-byte header, so d[4..7] are bytes 8 to 11, read as a little-endian
            // offset. The part length is what follows the first 13 bytes: a 1013-byte NDU carries
            // a 1000-byte part.
            found.append({std::uint32_t(d[4] | d[5] << 8 | d[6] << 16 | d[7] << 24), int(ndu.size() - 13)});
        }
        return found;
    }

    // Members are built in declaration order, so model and server exist before the handlers that
    // take references to them.
    InstallationModel model;
    SimServer server;
    SystemOptionsHandlers systemOptions {server, model};
    RfpManagementHandlers rfpManagement {server, model};
    TEventMessagesGateway gateway;
    QObject context;
    std::unique_ptr<TRfpSoftwareUpdate> update;
    QByteArrayList sent;
    QByteArrayList indications;
    // This flag only stops requests from reaching the server; server.setMuted separately stops its
    // replies.
    bool muted = false;
};

// Byte i is i*7 cut to a char, for example byte 37 is 259, which is 3. A part sent from the wrong
// offset therefore changes the stored file.
QByteArray File(int size)
{
    QByteArray file(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        file[i] = char(i * 7);
    return file;
}

// The 2500 bytes go out as parts of 1000, 1000 and 500. The software text is set only after the
// server holds the whole file.
TEST_F(RfpSoftwareUpdateSimTest, UploadSendsThousandBytePartsAndNamesTheSoftwareWhenComplete)
{
    QSignalSpy finished(update.get(), &TRfpSoftwareUpdate::uploadFinished);
    update->StartUpload(5, File(2500), "rfp5.bin");
    EXPECT_TRUE(update->SoftwareText(5).isEmpty()) << "not before the server holds the file";
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished[0][0].value<TRfpSoftwareUpdate::UploadEnd>(), TRfpSoftwareUpdate::UploadEnd::Complete);
    EXPECT_EQ(model.rfpSoftware, File(2500));
    EXPECT_EQ(parts(), (QList<std::pair<std::uint32_t, int>> {{0, 1000}, {1000, 1000}, {2000, 500}}));
    // Closing what was left open, then the start for file type 2 on channel 0.
    EXPECT_EQ(sent[0].toHex(), "24a80900000000000000000002");
    EXPECT_EQ(sent[1].toHex(), "24a70600020000000000");
    EXPECT_EQ(update->SoftwareText(5), "rfp5.bin");
    EXPECT_FALSE(update->IsUploading());
}

TEST_F(RfpSoftwareUpdateSimTest, UploadSendsAgainFromTheCountTheServerHolds)
{
    // Under this fault the simulator holds back part of the second part. The upload then resends
    // from 1700, the count the server reports, as one 800-byte part that ends at 2500, instead of
    // resending the second part whole.
    model.faults.holdShortPart = 2;
    model.faults.holdShortBytes = 300;
    QSignalSpy finished(update.get(), &TRfpSoftwareUpdate::uploadFinished);
    update->StartUpload(4, File(2500), "rfp4.bin");
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished[0][0].value<TRfpSoftwareUpdate::UploadEnd>(), TRfpSoftwareUpdate::UploadEnd::Complete);
    EXPECT_EQ(parts(), (QList<std::pair<std::uint32_t, int>> {{0, 1000}, {1000, 1000}, {1700, 800}}));
    EXPECT_EQ(model.rfpSoftware, File(2500));
    EXPECT_EQ(update->SoftwareText(4), "rfp4.bin");
}

TEST_F(RfpSoftwareUpdateSimTest, RefusalsEndTheUploadAndKeepTheSoftwareText)
{
    struct Case
    {
        std::uint8_t action;
        int part;
        const char *message;
        int partsSent;
    };
    // partsSent counts the parts that went out before each refusal: none for a refused start, two
    // when the second part is refused, and one when the transfer is ended after the first.
    const Case cases[] = {
        {4, 1, "lrfaFileStartIndicationWithFileTypeIdIsNotAcknowledged", 0},
        {6, 2, "lrfaFilePartIsNotAcknowledged", 2},
        {7, 1, "lrfaTerminateTheFileTransfer", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The same update object serves every case, so this also checks that a new upload can
        // start after a refusal. Clearing sent makes parts() count only this case.
        sent.clear();
        model.faults.refuseFileAction = c.action;
        model.faults.refuseFilePart = c.part;
        QSignalSpy finished(update.get(), &TRfpSoftwareUpdate::uploadFinished);
        update->StartUpload(4, File(2500), "new.bin");
        ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
        EXPECT_EQ(finished[0][0].value<TRfpSoftwareUpdate::UploadEnd>(),
                  TRfpSoftwareUpdate::UploadEnd::Refused);
        EXPECT_EQ(finished[0][1].toString(), c.message);
        EXPECT_EQ(parts().size(), c.partsSent);
        EXPECT_FALSE(update->IsUploading());
        EXPECT_TRUE(update->SoftwareText(4).isEmpty());
        // Nothing more goes out after the refusal.
        const auto count = sent.size();
        // A single pass of the event loop gives any queued reply a chance to trigger another send.
        QCoreApplication::processEvents();
        EXPECT_EQ(sent.size(), count);
    }
}

TEST_F(RfpSoftwareUpdateSimTest, ASilentServerEndsTheUploadAfterThePartTimeout)
{
    // The part timeout is cut to 50 ms. Because muted keeps every request from the server, nothing
    // is answered and the upload ends with NoAnswer. An empty file throws at once, even after a
    // finished upload.
    update->setPartTimeoutMs(50);
    muted = true;
    QSignalSpy finished(update.get(), &TRfpSoftwareUpdate::uploadFinished);
    update->StartUpload(5, File(10), "x.bin");
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    EXPECT_EQ(finished[0][0].value<TRfpSoftwareUpdate::UploadEnd>(), TRfpSoftwareUpdate::UploadEnd::NoAnswer);
    EXPECT_THROW(update->StartUpload(5, {}, "empty.bin"), std::invalid_argument);
}

// In the default installation RFPs 3, 7, 11 and 15 are generation 4. RFP 3 and RFP 11 get error
// codes and RFP 7 gets its link up. ReadServerState must have read the RFP list and the
// descriptions before StartUpdate can filter by generation.
TEST_F(RfpSoftwareUpdateSimTest, UpdateReportsEachRfpAndFailsOnAnyError)
{
    model.findRfp(3)->updateError = 9;
    model.findRfp(11)->updateError = 12; // unknown to the tool
    model.findRfp(7)->linkUp = true;
    update->ReadServerState();
    ASSERT_TRUE(waitFor([&] { return update->RfpListRead() && !update->SoftwareText(5).isEmpty(); }));
    // Generation 4 in the default installation.
    EXPECT_EQ(update->Tags().RfpsOf(4), (std::vector<std::uint16_t> {3, 7, 11, 15}));

    QSignalSpy reported(update.get(), &TRfpSoftwareUpdate::rfpReported);
    QSignalSpy progress(update.get(), &TRfpSoftwareUpdate::rfpProgress);
    QSignalSpy finished(update.get(), &TRfpSoftwareUpdate::updateFinished);
    // 2 is of the other generation and 600 is no RFP: neither is listed.
    const auto listed = update->StartUpdate(4, false, {11, 3, 2, 600, 3, 7});
    EXPECT_EQ(listed, (std::vector<std::uint16_t> {3, 7, 11}));
    EXPECT_EQ(sent.last().toHex(),
              "30440800"
              "0400"
              "030007000b00");
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    // The second argument is false here and true only when the watchdog ends the update, as the
    // next test shows.
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_FALSE(finished[0][1].toBool());
    EXPECT_EQ(finished[0][2].toString(), "Errors encountered while updating RFPs!");
    QStringList lines;
    for (const auto &report : reported)
        lines << report[2].toString();
    EXPECT_EQ(
        lines,
        (QStringList {"RFP 3: ERROR: Monitor error on RFP4 or CRC error on RFP5!",
                      "RFP 7: RFP successfully upgraded!", "RFP 11: ERROR: Unknown update status 12!"}));
    EXPECT_EQ(progress.size(), 2 + 2 + 3);
    // The descriptions are read again once the update ended.
    EXPECT_EQ(std::ranges::count_if(sent, [](const QByteArray &ndu) { return ndu.startsWith("\x30\x46"); }),
              4);

    // All RFPs of generation 5 that take it: success.
    finished.clear();
    // Every RFP gets its link up and status 0, so each RFP of generation 5 can take the update.
    for (auto &rfp : model.rfps)
        rfp.linkUp = true, rfp.status = 0;
    // With all RFPs chosen, the request is the short form and carries no RFP numbers.
    update->StartUpdate(5, true);
    EXPECT_EQ(sent.last().toHex(), "304402000501");
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    EXPECT_TRUE(finished[0][0].toBool());
    EXPECT_EQ(finished[0][2].toString(), "Done updating RFPs!");
}

TEST_F(RfpSoftwareUpdateSimTest, TheWatchdogEndsAnUpdateTheServerStoppedReporting)
{
    // The simulator reports progress every 20 ms. After two progress signals, both directions go
    // quiet, so only the 100 ms watchdog can end the update; it finishes as failed, with its
    // second argument true.
    model.updateStepMs = 20;
    update->setUpdateWatchdogMs(100);
    QSignalSpy finished(update.get(), &TRfpSoftwareUpdate::updateFinished);
    QSignalSpy progress(update.get(), &TRfpSoftwareUpdate::rfpProgress);
    update->StartUpdate(5, true);
    ASSERT_TRUE(waitFor([&] { return progress.size() >= 2; }));
    muted = true;
    server.setMuted(true);
    ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
    EXPECT_FALSE(finished[0][0].toBool());
    EXPECT_TRUE(finished[0][1].toBool());
    EXPECT_FALSE(update->IsUpdating());
}

} // namespace
