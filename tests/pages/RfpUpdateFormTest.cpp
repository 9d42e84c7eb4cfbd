// The RFP update dialog against the simulator's handlers: its table of 512
// RFPs, the generation filter, the upload with its progress and refusals,
// and an update of selected RFPs with mixed outcomes.
#include "pages/RfpUpdateForm.h"
#include "PageSimHost.h"
#include "WaitFor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t SystemOptions = 0x24;
// Event code whose subevents 0x44 and 0x46 carry the update request and the description reads.
constexpr std::uint8_t RfpManagement = 0x30;

class RfpUpdateFormTest : public ::testing::Test
{
protected:
    // The model's generation decides each RFP's part number, which the form uses to sort RFPs by
    // generation.
    RfpUpdateFormTest()
    {
        // Generation 4 RFPs: 3, 7 and 15 (links down), 11; the rest 5.
        for (auto &rfp : host.model.rfps)
            rfp.partNumber = rfp.generation == 4 ? "PN:31840517" : "PN:31990824";
        // A PCS below 10 keeps RFP 11 out of the generation-4 list, though its generation and part
        // number qualify.
        host.model.findRfp(11)->pcs = "PCS:09B";
        // As the System menu does in the main window.
        host.EventHandlers().SetFamily<TRfpManagementEventGateway>(QStringLiteral("ProcessRfpManagementNdu"),
                                                                   TEventHandlers::Unlisted::Ignored);
        // The RFP management family is registered before the form exists, so its first reads are
        // answered and dispatched.
        form = std::make_unique<TRfpUpdateForm>(host);
        form->show();
        // The type selector is enabled only once the form's initial reads have come back.
        EXPECT_TRUE(waitFor([this] { return child<QComboBox>("cbRfpType")->isEnabled(); }));
        settle();
    }

    template<class Widget> Widget *child(const QString &name) const
    {
        auto *widget = form->findChild<Widget *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    // Each RFP's checkbox is named after its number, chkRfp_0 to chkRfp_511.
    QCheckBox *box(int rfp) const { return child<QCheckBox>(QStringLiteral("chkRfp_%1").arg(rfp)); }
    // Its condition is never true, so this only runs the event loop for about 30 ms to let queued
    // answers land.
    void settle()
    {
        waitFor([] { return false; }, 30);
    }
    QString writeFile(const QString &name, const QByteArray &contents)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        return path;
    }
    bool uploadEnds()
    {
        return waitFor([this] { return !form->Update().IsUploading(); });
    }
    // The RFPs whose boxes are enabled.
    std::vector<int> enabledRfps() const
    {
        std::vector<int> rfps;
        for (int rfp = 0; rfp < 512; ++rfp)
            if (box(rfp)->isEnabled())
                rfps.push_back(rfp);
        return rfps;
    }

    QTemporaryDir dir;
    PageSimHost host;
    std::unique_ptr<TRfpUpdateForm> form;
};

TEST_F(RfpUpdateFormTest, TableHas512BoxesInTwoBlocksWithLabelsAndSeparators)
{
    for (int rfp : {0, 7, 255, 256, 511})
        EXPECT_EQ(box(rfp)->toolTip(), QString::number(rfp));
    // Column labels +0 to +7 give the offset within a row of eight. Row labels start each row:
    // lbl_H131 is row 31 of block 1, 31 × 8 = 248, and lbl_H231 is 256 + 248 = 504.
    EXPECT_EQ(child<QLabel>("lbl_C10")->text(), "+0");
    EXPECT_EQ(child<QLabel>("lbl_C27")->text(), "+7");
    EXPECT_EQ(child<QLabel>("lbl_H10")->text(), "0");
    EXPECT_EQ(child<QLabel>("lbl_H131")->text(), "248");
    EXPECT_EQ(child<QLabel>("lbl_H20")->text(), "256");
    EXPECT_EQ(child<QLabel>("lbl_H231")->text(), "504");
    QStringList separators;
    // Only frames named pnl_ plus digits count as separators.
    for (const QFrame *frame : form->findChildren<QFrame *>(QRegularExpression("^pnl_\\d+$")))
        separators << frame->objectName();
    separators.sort();
    // A separator follows every 64th RFP inside each block of 256, after 63, 127 and 191 and after
    // 319, 383 and 447, but none at a block's end.
    EXPECT_EQ(separators, (QStringList {"pnl_127", "pnl_191", "pnl_319", "pnl_383", "pnl_447", "pnl_63"}));
}

TEST_F(RfpUpdateFormTest, GenerationFilterEnablesTheRfpsOfTheGenerationAndUnchecksAll)
{
    auto *type = child<QComboBox>("cbRfpType");
    // Index 1 selects generation 5 and index 0 generation 4, as the software label shows.
    EXPECT_EQ(type->currentIndex(), 1);
    // Generation 5 covers 0 to 14 apart from 3, 7 and 11; 15 is generation 4.
    EXPECT_EQ(enabledRfps(), (std::vector<int> {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14}));
    EXPECT_EQ(child<QLabel>("lblRfpSwText")->text(), "RFP5 software 3.10");
    box(4)->setChecked(true);
    type->setCurrentIndex(0);
    // RFP 11 has a PCS below 10.
    EXPECT_EQ(enabledRfps(), (std::vector<int> {3, 7, 15}));
    EXPECT_FALSE(box(4)->isChecked());
    EXPECT_EQ(child<QLabel>("lblRfpSwText")->text(), "RFP4 software 2.31");
}

TEST_F(RfpUpdateFormTest, SelectedUpdateReportsEachRfpAndEndsWithErrors)
{
    // RFP 3 is made to fail its update with error 10, while 7 and 15 fail for their own reasons.
    host.model.findRfp(3)->updateError = 10;
    child<QComboBox>("cbRfpType")->setCurrentIndex(0);
    child<QRadioButton>("rbUpdateSelected")->setChecked(true);
    for (int rfp : {15, 3, 7})
        box(rfp)->setChecked(true);
    host.sent.clear();
    auto *update = child<QPushButton>("btnUpdateRfp");
    update->click();
    EXPECT_FALSE(update->isEnabled());
    EXPECT_FALSE(child<QPushButton>("btnOpen")->isEnabled()) << "no upload while an update runs";
    ASSERT_EQ(host.SentOf(RfpManagement, 0x44).size(), 1);
    // The RFP numbers follow as 16-bit little-endian values in ascending order (03 00, 07 00, 0f
    // 00), though the boxes were checked as 15, 3, 7.
    EXPECT_EQ(host.SentOf(RfpManagement, 0x44)[0].mid(4).toHex(), "0400030007000f00");
    // Re-enabling the button marks the end of the update.
    ASSERT_TRUE(waitFor([&] { return update->isEnabled(); }));
    EXPECT_EQ(child<QPlainTextEdit>("reStatus")->toPlainText().toStdString(),
              "RFP 3: ERROR: RFP is dead. Use RurizovErid!\n"
              "RFP 7: ERROR: STX is missing from RFP!\n"
              "RFP 15: ERROR: STX is missing from RFP!");
    EXPECT_EQ(host.errors, QStringList {"Errors encountered while updating RFPs!"});
    EXPECT_EQ(host.SentOf(RfpManagement, 0x46).size(), 2) << "the descriptions are read again";
    // A failed update shows no result box; only a success opens one.
    EXPECT_EQ(form->ResultBox(), nullptr);

    // Nothing checked: the request lists no RFP and the server's end mark
    // says so, which is not a success.
    for (int rfp : {3, 7, 15})
        box(rfp)->setChecked(false);
    host.sent.clear();
    host.errors.clear();
    update->click();
    // With no box checked, the request ends after its leading bytes and lists no RFP.
    EXPECT_EQ(host.SentOf(RfpManagement, 0x44)[0].mid(4).toHex(), "0400");
    ASSERT_TRUE(waitFor([&] { return update->isEnabled(); }));
    EXPECT_EQ(child<QPlainTextEdit>("reStatus")->toPlainText(), "ERROR: List of RFP numbers is empty!");
    EXPECT_EQ(host.errors, QStringList {"Errors encountered while updating RFPs!"});
}

TEST_F(RfpUpdateFormTest, UpdateOfAllRfpsThatSucceedsSaysDone)
{
    host.model.findRfp(14)->status = 0;
    auto *update = child<QPushButton>("btnUpdateRfp");
    update->click();
    // The all-RFPs request carries no numbers, only leading bytes that differ from the selected
    // form.
    EXPECT_EQ(host.SentOf(RfpManagement, 0x44)[0].mid(4).toHex(), "0501");
    ASSERT_TRUE(waitFor([&] { return update->isEnabled(); }));
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
    ASSERT_NE(form->ResultBox(), nullptr);
    EXPECT_EQ(form->ResultBox()->text(), "Done updating RFPs!");
    EXPECT_TRUE(
        child<QPlainTextEdit>("reStatus")->toPlainText().startsWith("RFP 0: RFP successfully upgraded!\n"));
}

TEST_F(RfpUpdateFormTest, UploadFollowsTheHeldCountAndNamesTheSoftwareOnceComplete)
{
    // After part 1 the server holds 10 bytes fewer than it was sent.
    host.model.faults.holdShortPart = 1;
    host.model.faults.holdShortBytes = 10;
    QByteArray file(2500, 'r');
    file[0] = 'R';
    form->UploadFile(writeFile("rfp5-3.20.bin", file));
    EXPECT_FALSE(child<QPushButton>("btnOpen")->isEnabled());
    EXPECT_TRUE(child<QLabel>("lblWait")->isVisible());
    EXPECT_EQ(child<QLabel>("lblRfpSwText")->text(), "RFP5 software 3.10");
    ASSERT_TRUE(uploadEnds());
    EXPECT_EQ(host.model.rfpSoftware, file);
    // 1000 bytes sent, 990 held: the next part starts at 990.
    EXPECT_EQ(host.SentOf(SystemOptions, 0xA8).size(), 1 + 3) << "the closing end and three parts";
    // de030000 is 0x3DE = 990 little-endian, the count the server reported holding.
    EXPECT_EQ(host.SentOf(SystemOptions, 0xA8)[2].mid(8, 4).toHex(), "de030000");
    EXPECT_EQ(host.SentOf(SystemOptions, 0xA7)[0].mid(4).toHex(), "020000000000");
    // The label shows the file's name only after the upload completes; until then it keeps the
    // current software text.
    EXPECT_EQ(child<QLabel>("lblRfpSwText")->text(), "rfp5-3.20.bin");
    EXPECT_TRUE(child<QPushButton>("btnOpen")->isEnabled());
    EXPECT_FALSE(child<QLabel>("lblWait")->isVisible());
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST_F(RfpUpdateFormTest, UploadRefusalsAndEmptyFilesReEnableTheControls)
{
    // The simulator refuses the transfer at part 2.
    host.model.faults.refuseFileAction = 7;
    host.model.faults.refuseFilePart = 2;
    form->UploadFile(writeFile("a.bin", QByteArray(1500, 'a')));
    ASSERT_TRUE(uploadEnds());
    // A refusal ends the upload with the server's refusal name as the error, and the software
    // label is left unchanged.
    EXPECT_EQ(host.errors, QStringList {"lrfaTerminateTheFileTransfer"});
    EXPECT_TRUE(child<QPushButton>("btnOpen")->isEnabled());
    EXPECT_EQ(child<QLabel>("lblRfpSwText")->text(), "RFP5 software 3.10");

    host.errors.clear();
    host.sent.clear();
    // An empty file is refused before any request is sent.
    form->UploadFile(writeFile("empty.bin", {}));
    EXPECT_EQ(host.errors, QStringList {"Selected file is empty!"});
    EXPECT_TRUE(host.sent.isEmpty());
    EXPECT_TRUE(child<QPushButton>("btnOpen")->isEnabled());

    // Choosing the embedded software disables opening a file.
    child<QCheckBox>("chkUseEmbeddedSw")->setChecked(true);
    EXPECT_FALSE(child<QPushButton>("btnOpen")->isEnabled());
}

TEST_F(RfpUpdateFormTest, AHiddenDialogLeavesTheListAndTheUploadAnswersAlone)
{
    form->UploadFile(writeFile("b.bin", QByteArray(500, 'b')));
    form->hide();
    settle();
    // Hidden, the dialog ignores the start's acknowledgement, so only the first request goes out
    // and the upload stays open until cancelled.
    EXPECT_EQ(host.SentOf(SystemOptions, 0xA8).size(), 1u) << "no part without the start's acknowledgement";
    EXPECT_TRUE(form->Update().IsUploading());
    form->CancelUpload();
    EXPECT_FALSE(form->Update().IsUploading());
}

} // namespace
