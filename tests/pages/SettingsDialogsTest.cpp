// The Settings menu's dialogs against the simulator's handlers: each read
// and write, the byte examples of the wire, and the refusals they show.
#include "PageSimHost.h"
#include "WaitFor.h"
#include "pages/CallConfigurationForm.h"
#include "pages/ChangePasswordForm.h"
#include "pages/IpConfigForm.h"
#include "pages/OutgoingLinePrefixForm.h"
#include "pages/RingingModeForm.h"
#include "pages/TimeAndDateForm.h"
#include "pages/VoiceEncryptionForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSpinBox>
#include <QTimeEdit>

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t SystemOptions = 0x24;

// Looks a child up by object name; a missing one records a failure naming it, but the null pointer
// is still returned to the caller.
template<class Widget> Widget *Child(const QObject &parent, const char *name)
{
    auto *widget = parent.findChild<Widget *>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The data of the last request of this sub-event, in hex.
QByteArray LastData(const PageSimHost &host, std::uint8_t subEvent)
{
    // SentOf gives the requests of this sub-event in send order, and mid(4) drops the four bytes
    // ahead of the data. With nothing sent the result is the text none, so a comparison fails
    // readably instead of calling last() on an empty list.
    const QByteArrayList sent = host.SentOf(SystemOptions, subEvent);
    return sent.isEmpty() ? QByteArray("none") : sent.last().mid(4).toHex();
}

class SettingsDialogsTest : public ::testing::Test
{
protected:
    // Every answer of the simulator has arrived.
    void settle()
    {
        // The condition never holds, so this call only lets events run for the span given by 30
        // before returning.
        waitFor([] { return false; }, 30);
    }

    PageSimHost host;
};

} // namespace

TEST_F(SettingsDialogsTest, SecurityFlagsAndLevels)
{
    TVoiceEncryptionForm form(host);
    auto *level = Child<QComboBox>(form, "cbEncryptionLevel");
    auto *voiceCalls = Child<QCheckBox>(form, "chkSecurityLevelBit3And4");

    // With no level chosen the write is refused locally: one error and no request at all.
    form.Write();
    EXPECT_EQ(host.errors, QStringList {"Please select an encryption level."});
    EXPECT_TRUE(host.sent.isEmpty());

    level->setCurrentIndex(2);
    voiceCalls->setChecked(true);
    form.Write();
    // Level index 2 with the box checked gives 021f; unchecking it below gives 0207, so the box
    // alone accounts for 0x18 of the second byte.
    EXPECT_EQ(LastData(host, 0x94), "021f");
    voiceCalls->setChecked(false);
    form.Write();
    EXPECT_EQ(LastData(host, 0x94), "0207");
    // After the replies the model holds the last write: level 2 and flags 0x07, the bytes 02 07.
    settle();
    EXPECT_EQ(host.model.encryptionLevel, 2);
    EXPECT_EQ(host.model.authenticationFlags, 0x07);

    host.model.encryptionLevel = 1;
    host.model.authenticationFlags = 0x1F;
    // The read goes the other way: flags 0x1F include the 0x18 the box stands for, so the box
    // comes back checked.
    form.Read();
    ASSERT_TRUE(waitFor([&] { return level->currentIndex() == 1; }));
    EXPECT_TRUE(voiceCalls->isChecked());

    struct Case
    {
        const char *result;
        const char *text;
    };
    // Each refusal result byte maps to its own text; 07 has no text of its own and shows Undefined
    // error.
    for (const Case &c :
         {Case {"01", "Illegal authentication level"}, Case {"02", "Illegal encryption level"},
          Case {"03", "Some or all RFP do not support encryption"}, Case {"07", "Undefined error"}}) {
        // Only the final byte, the result, differs between the cases.
        host.Deliver(QByteArray::fromHex(QByteArray("24950100") + c.result));
        EXPECT_EQ(host.errors.last(), c.text);
    }
}

TEST_F(SettingsDialogsTest, RingingModeAndMinimumRingTime)
{
    TRingingModeForm form(host);
    auto *mode = Child<QComboBox>(form, "cbRingingMode");
    auto *time = Child<QSpinBox>(form, "seMinRingTime");

    // No mode chosen: the write is refused with this single error.
    form.Write();
    EXPECT_EQ(host.errors, QStringList {"Please select a ringing mode."});

    host.model.ringingMode = 'S';
    host.model.minRingTime = 90;
    // The model's 90 appears as 900 and 'S' selects index 1, so the spin box shows ten times the
    // stored time.
    form.Read();
    ASSERT_TRUE(waitFor([&] { return mode->currentIndex() == 1; }));
    EXPECT_EQ(time->value(), 900);

    mode->setCurrentIndex(0);
    time->setValue(1200);
    form.Write();
    // Index 0 goes out as 'E' (0x45) and 1200 as 120 (0x78), the same tenfold scale in reverse.
    EXPECT_EQ(LastData(host, 0x27), "4578");
    // The status only appears once the simulator has confirmed, hence the wait.
    ASSERT_TRUE(waitFor([&] { return !host.statusMessages.isEmpty(); }));
    EXPECT_EQ(host.statusMessages.last(), "Ringing mode written");
    EXPECT_EQ(host.model.ringingMode, 'E');

    // Out of range values are clamped; an unknown mode selects nothing.
    host.Deliver(QByteArray::fromHex("242602005805"));
    EXPECT_EQ(mode->currentIndex(), -1);
    EXPECT_EQ(time->value(), 400);
}

TEST_F(SettingsDialogsTest, CallConfigurationBits)
{
    TCallConfigurationForm form(host);
    auto *clip = Child<QCheckBox>(form, "chkEnableClipAndPresentation");
    const std::array<const char *, 4> levels {"chkBit0", "chkBit1", "chkBit3", "chkBit5"};
    auto checkedLevels = [&] {
        int count = 0;
        for (const char *name : levels)
            count += Child<QCheckBox>(form, name)->isChecked();
        return count;
    };
    // Data 01 2B: the first byte checks the CLIP box, and 0x2B is bits 0, 1, 3 and 5, so all four
    // level boxes come on.
    host.Deliver(QByteArray::fromHex("249902"
                                     "00"
                                     "012b"));
    EXPECT_TRUE(clip->isChecked());
    EXPECT_EQ(checkedLevels(), 4);
    // 0x04 sets only bit 2, which has no box, so none is checked; 00 clears CLIP.
    host.Deliver(QByteArray::fromHex("249902"
                                     "00"
                                     "0004"));
    EXPECT_FALSE(clip->isChecked());
    EXPECT_EQ(checkedLevels(), 0);

    // A write is followed by a read of what the server kept.
    clip->setChecked(true);
    Child<QCheckBox>(form, "chkBit1")->setChecked(true);
    Child<QCheckBox>(form, "chkBit5")->setChecked(true);
    form.Write();
    // CLIP on plus bits 1 and 5: 0x02 + 0x20 = 0x22.
    EXPECT_EQ(LastData(host, 0x9A), "0122");
    // The write is followed by exactly one 0x98 request, and its answer drives the boxes.
    ASSERT_TRUE(waitFor([&] { return host.SentOf(SystemOptions, 0x98).size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return checkedLevels() == 2; }));
    EXPECT_TRUE(clip->isChecked());
}

TEST_F(SettingsDialogsTest, OutgoingLinePrefixColoursAndRefusal)
{
    // Held by QPointer because closing the form deletes it, which the end of the test checks.
    QPointer<TOutgoingLinePrefixForm> form = new TOutgoingLinePrefixForm(host);
    auto *prefix = Child<QLineEdit>(*form, "edtPrefix");
    form->show();
    host.model.outgoingLinePrefix = "9";
    form->Read();
    // While the read is outstanding the field is marked Waiting; its answer returns it to Normal.
    EXPECT_EQ(TSettingsForm::FieldStateOf(prefix), TSettingsForm::FieldState::Waiting);
    ASSERT_TRUE(waitFor([&] { return prefix->text() == "9"; }));
    EXPECT_EQ(TSettingsForm::FieldStateOf(prefix), TSettingsForm::FieldState::Normal);

    form->Write();
    // A refusal of the write, delivered directly, marks the field Error.
    host.Deliver(QByteArray::fromHex("2424010001"));
    EXPECT_EQ(TSettingsForm::FieldStateOf(prefix), TSettingsForm::FieldState::Error);

    // Closing destroys it: the next one starts empty.
    form->close();
    // Deletion after close is posted as a deferred delete; flushing those events lets the QPointer
    // go null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
}

TEST_F(SettingsDialogsTest, DateAndTimeTakesOnlyItsOwnReadAndWritesNtpOnlyOnceRead)
{
    TTimeAndDateForm form(host);
    auto *date = Child<QDateEdit>(form, "dtpDate");
    auto *zone = Child<QComboBox>(form, "cbNtpTimeZone");
    auto *server = Child<QLineEdit>(form, "jiaNtpServerIpAddress");
    // Before any NTP read, a write sends only the date and time.
    form.show();
    // With no NTP values read yet, only the date and time request 0x2F goes out.
    form.Write();
    EXPECT_EQ(host.SentOf(SystemOptions, 0x2F).size(), 1);
    EXPECT_TRUE(host.SentOf(SystemOptions, 0x29).isEmpty());

    host.model.useNtp = true;
    host.model.timeZoneIndex = 5;
    host.model.ntpServer = "10.1.2.3";
    date->setDate(QDate(1999, 1, 1));
    // The date is set to 1999 first so that the read replacing it is visible.
    form.Open(true);
    ASSERT_TRUE(waitFor([&] { return server->text() == "10.1.2.3"; }));
    EXPECT_EQ(zone->currentIndex(), 5);
    // The write above set the server's clock.
    ASSERT_TRUE(waitFor([&] { return date->date() == host.model.now().date(); }));
    EXPECT_TRUE(Child<QCheckBox>(form, "chkUseNtp")->isChecked());
    settle();

    // A date and time confirm nobody in the dialog asked for (the
    // keep-alive's) leaves the user's edit alone.
    date->setDate(QDate(2030, 1, 2));
    const QByteArray keepAlive = "2020-01-01 00:00:00";
    // The explicit '\0' adds the terminator the text lacks; the dialog did not ask for this
    // confirm, so the edited date must stay.
    host.Deliver(QByteArray::fromHex("242e1400") + keepAlive + '\0');
    EXPECT_EQ(date->date(), QDate(2030, 1, 2));

    form.Write();
    // Now that NTP was read, the write carries it: 01 for NTP on and 05 for zone index 5 lead the
    // data.
    EXPECT_EQ(LastData(host, 0x29).left(4), "0105");
    settle();
    EXPECT_EQ(host.model.ntpServer, "10.1.2.3");

    // Neither the unrequested confirm nor the writes may raise a guard report.
    EXPECT_TRUE(host.guardReports.isEmpty()) << qPrintable(host.guardReports.join('|'));
    // With no zone selected the NTP part is incomplete and the write refuses it.
    zone->setCurrentIndex(-1);
    form.Write();
    EXPECT_EQ(host.errors.last(), "The NTP settings are not complete and were not written.");
}

TEST_F(SettingsDialogsTest, IpConfigurationReadWriteAndStatus)
{
    TIpConfigForm form(host);
    auto *card = Child<QSpinBox>(form, "seCard");
    auto *dhcp = Child<QCheckBox>(form, "chkIpModeDhcp");
    auto *address = Child<QLineEdit>(form, "jiaIpAddress");
    card->setValue(1);
    form.Open(true);
    ASSERT_TRUE(waitFor([&] { return address->text() == "192.168.0.10"; }));
    EXPECT_FALSE(dhcp->isChecked());
    EXPECT_EQ(Child<QLineEdit>(form, "jiaStatusSubnetMask")->text(), "255.255.255.0");
    EXPECT_EQ(form.windowTitle(), "IP Address - MAC: 00:11:22:33:44:55");

    // DHCP sends empty address texts.
    dhcp->setChecked(true);
    EXPECT_TRUE(address->text().isEmpty());
    form.Write();
    settle();
    EXPECT_TRUE(host.errors.isEmpty()) << qPrintable(host.errors.join('|'));
    // Card 1 of the spin box lands in the first card entry of the first shelf.
    const auto &written = host.model.shelves[0].cards[0];
    EXPECT_EQ(written.ipMode, "DHCP");
    EXPECT_TRUE(written.ipAddress.isEmpty());

    // A refusal is shown with its text.
    card->setValue(8);
    host.errors.clear();
    // The simulator refuses card 8, and the form shows the refusal's text as the error.
    form.Write();
    ASSERT_TRUE(waitFor([&] { return !host.errors.isEmpty(); }));
    EXPECT_EQ(host.errors.last(), "Not allowed in/on specific shelf and/or card");
}

TEST_F(SettingsDialogsTest, IpChangeOnTheConnectionsCardAsksFirst)
{
    TIpConfigForm form(host);
    Child<QSpinBox>(form, "seCard")->setValue(1);
    // The connection address equals the card's address, which is what makes Write ask before
    // sending.
    form.SetConnectionAddress("192.168.0.10");
    form.Open(false);
    ASSERT_TRUE(
        waitFor([&] { return Child<QLineEdit>(form, "jiaStatusIpAddress")->text() == "192.168.0.10"; }));
    const qsizetype sent = host.sent.size();
    // The question is a child message box found by object name; nothing is sent until it is
    // answered.
    form.Write();
    auto *question = form.findChild<QMessageBox *>("IpChangeQuestion");
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(host.sent.size(), sent);
    // No drops the write: the count of sent requests is unchanged.
    question->done(QMessageBox::No);
    EXPECT_EQ(host.sent.size(), sent);
    form.Write();
    // Yes sends exactly one 0x86 request, which also shows that the No above sent none.
    form.findChild<QMessageBox *>("IpChangeQuestion")->done(QMessageBox::Yes);
    EXPECT_EQ(host.SentOf(SystemOptions, 0x86).size(), 1);
}

TEST_F(SettingsDialogsTest, ChangePasswordIsMaskedClearedAndJudgedByTheServer)
{
    host.model.password = "old";
    QPointer<TChangePasswordForm> form = new TChangePasswordForm(host);
    const std::array<const char *, 3> names {"ledtNewPassword", "ledtConfirmNewPassword", "ledtOldPassword"};
    // Fills the three fields in names order: new, confirm, old.
    auto fill = [&](const std::array<const char *, 3> &texts) {
        for (std::size_t i = 0; i < names.size(); ++i)
            Child<QLineEdit>(*form, names[i])->setText(texts[i]);
    };
    // Confirm differs from new, yet the refusal comes back from the server side and the model's
    // password stays old.
    fill({"new", "other", "old"});
    form->Change();
    // After Change every field is masked and emptied, whatever the outcome.
    for (const char *name : names) {
        EXPECT_EQ(Child<QLineEdit>(*form, name)->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(Child<QLineEdit>(*form, name)->text().isEmpty());
    }
    ASSERT_TRUE(waitFor([&] { return !host.errors.isEmpty(); }));
    EXPECT_EQ(host.errors.last(), "The new password was not accepted!");
    EXPECT_EQ(host.model.password, "old");

    fill({"new", "new", "old"});
    form->Change();
    // On acceptance the form closes and is deleted, which the QPointer shows.
    ASSERT_TRUE(waitFor([&] { return form.isNull(); }));
    EXPECT_EQ(host.statusMessages.last(), "New password accepted");
    EXPECT_EQ(host.model.password, "new");
}
