// The SIP Configuration page against the simulator's handlers: every key
// read into its control (also when the confirms come back out of order),
// written back one at a time, values the page cannot show surviving a save,
// the masked default password, the range checks, refusals, silence and
// cancel, the feature codes, and the clear and re-read after a new login.
#include "pages/SipConfigurationPage.h"
#include "PageSimHost.h"
#include "WaitFor.h"
#include "data/FeatureSwitches.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Event value of SIP requests; the late confirm delivered below also begins with 37.
constexpr std::uint8_t Sip = 0x37;
constexpr std::uint8_t SipWriteReq = 0x20;
constexpr std::uint8_t SipReadReq = 0x22;
constexpr std::uint8_t SystemOptions = 0x24;
// Feature code requests go under SystemOptions, not Sip.
constexpr std::uint8_t FeatureCodesWriteReq = 0x52;
constexpr std::uint8_t FeatureCodesReadReq = 0x53;

// The key text a SIP request starts its data with.
QByteArray KeyOf(const QByteArray &ndu)
{
    // Drops the four bytes ahead of the data, then keeps the key up to its first NUL.
    const QByteArray data = ndu.mid(4);
    return data.left(data.indexOf('\0'));
}

class SipConfigurationPageTest : public ::testing::Test
{
protected:
    // Finds a control by object name; a missing one records a failure naming it, and the null
    // pointer is still returned.
    template<class Widget> Widget *child(const QString &name) const
    {
        auto *widget = page.findChild<Widget *>(name);
        EXPECT_NE(widget, nullptr) << name.toStdString();
        return widget;
    }
    QLineEdit *edit(const QString &name) const { return child<QLineEdit>(name); }
    QCheckBox *check(const QString &name) const { return child<QCheckBox>(name); }
    QComboBox *combo(const QString &name) const { return child<QComboBox>(name); }
    // Current text of every codec box, box 1 first; the box names are numbered from 1.
    QStringList codecs() const
    {
        QStringList shown;
        for (int i = 1; i <= TSipConfigurationPage::CodecBoxes; ++i)
            shown << combo(QStringLiteral("cbSipCodecPriority%1").arg(i))->currentText();
        return shown;
    }
    // Sets only the first names.size() boxes and leaves the rest as they are; a name findText
    // cannot match gives -1, which clears that box.
    void setCodecs(const QStringList &names)
    {
        for (int i = 0; i < names.size(); ++i) {
            QComboBox *box = combo(QStringLiteral("cbSipCodecPriority%1").arg(i + 1));
            box->setCurrentIndex(box->findText(names[i]));
        }
    }
    // True once the page stops being busy within waitFor's limit; false otherwise, which the
    // callers turn into an assertion failure.
    bool finished()
    {
        return waitFor([this] { return !page.IsBusy(); });
    }
    bool readAll()
    {
        page.Read();
        return finished();
    }
    bool saveAll()
    {
        page.Save();
        return finished();
    }
    // What the simulator holds for the key after the page's writes.
    QByteArray stored(const char *key) const { return host.model.sipSettings.value(key); }
    // One key per SIP write request, in send order, so a key written twice shows twice.
    QByteArrayList writtenKeys() const
    {
        QByteArrayList keys;
        for (const QByteArray &ndu : host.SentOf(Sip, SipWriteReq))
            keys << KeyOf(ndu);
        return keys;
    }

    PageSimHost host;
    // Members are initialised in declaration order, so host exists before the page is bound to it.
    TSipConfigurationPage page {host};
};

} // namespace

TEST_F(SipConfigurationPageTest, ReadFillsEveryControlAndSaysDoneOnlyAtTheEnd)
{
    host.model.featureCodesEnabled = true;
    // featureCodesEnabled on makes the enable box come back checked.
    ASSERT_TRUE(readAll());

    // One request per key, in key order, then the feature codes.
    const QByteArrayList reads = host.SentOf(Sip, SipReadReq);
    // Requests go out in key order, so a fixed position names a fixed key: index 23 is the proxy
    // port.
    ASSERT_EQ(reads.size(), SipKeyCount);
    EXPECT_EQ(KeyOf(reads.front()), "sip.auth.password");
    EXPECT_EQ(KeyOf(reads[23]), "sip.proxy.port");
    EXPECT_EQ(KeyOf(reads.back()), "sip.callwaiting");
    EXPECT_EQ(host.SentOf(SystemOptions, FeatureCodesReadReq).size(), 1);

    EXPECT_EQ(edit("edtSipDefaultUser")->text(), "halvo");
    // The password control is masked; its text is not checked here.
    EXPECT_EQ(edit("edtSipDefaultPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit("edtDefaultDomain")->text(), "sip.example.com");
    EXPECT_EQ(edit("edtSipToneDuration")->text(), "270");
    EXPECT_FALSE(check("chkSipSendAsSipInfo")->isChecked());
    EXPECT_TRUE(check("chkSipSendAsRtp")->isChecked());
    EXPECT_EQ(edit("edtSipOfferedRfc2833PayloadType")->text(), "101");
    EXPECT_EQ(edit("edtSipLocalPort")->text(), "5060");
    EXPECT_EQ(edit("edtSipMaxForwards")->text(), "70");
    // Two codecs fill the first boxes, and the remaining four show None.
    EXPECT_EQ(codecs(), QStringList({"PCMU/8000", "PCMA/8000", "None", "None", "None", "None"}));
    EXPECT_EQ(edit("edtSipPortRangeStart")->text(), "58000");
    EXPECT_EQ(combo("cbSipPacketDuration")->currentText(), "20");
    EXPECT_EQ(edit("edtSipMediaTypeOfService")->text(), "184");
    EXPECT_EQ(edit("edtSipSubscriptionExpire")->text(), "3600");
    EXPECT_EQ(edit("edtSipProxy1Uri")->text(), "proxy1.example.com");
    EXPECT_EQ(edit("edtSipProxy4Priority")->text(), "4");
    EXPECT_EQ(edit("edtSipProxy1Weight")->text(), "100");
    EXPECT_EQ(combo("cbSipTransport")->currentText(), "UDP only");
    EXPECT_EQ(edit("edtSipRegstrationExpire")->text(), "3600");
    EXPECT_EQ(edit("edtSipSipTypeOfService")->text(), "96");
    EXPECT_TRUE(check("chkSipCallWaiting")->isChecked());
    EXPECT_TRUE(check("chkFeatureCodesEnable")->isChecked());
    EXPECT_EQ(edit("edtCfuEnable")->text(), "*21*");
    EXPECT_EQ(edit("edtCfuDisable")->text(), "#21#");

    // Exactly two statuses, the start and the end, with nothing per key in between.
    EXPECT_EQ(host.statusMessages, QStringList({"Reading SIP settings...", "Done reading SIP settings!"}));
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_TRUE(host.guardReports.isEmpty()) << host.guardReports.join('\n').toStdString();
}

TEST_F(SipConfigurationPageTest, ConfirmsOutOfOrderReachTheirOwnControls)
{
    // More than the page asks for: every confirm is held back until the
    // simulator's flush, then all come in reverse order.
    host.model.sipReorderReads = 100;
    host.model.sipSettings["sip.auth.username"] = "user-1";
    host.model.sipSettings["sip.defaultdomain"] = "domain-2";
    host.model.sipSettings["sip.proxy.domain4"] = "proxy-4";
    host.model.sipSettings["sip.tos"] = "40";
    host.model.sipSettings["sip.callwaiting"] = "false";
    page.Read();
    // Events run for 50 without any confirm arriving.
    pump(50);
    // Nothing has arrived yet: not done.
    EXPECT_TRUE(page.IsBusy());
    EXPECT_FALSE(host.statusMessages.contains("Done reading SIP settings!"));
    // The Read button stays disabled while busy and is enabled again when done.
    EXPECT_FALSE(child<QPushButton>("bbtnSipRead")->isEnabled());

    ASSERT_TRUE(finished());
    EXPECT_EQ(host.statusMessages.last(), "Done reading SIP settings!");
    // Each value reaches the control of its own key although the confirms arrived in reverse.
    EXPECT_EQ(edit("edtSipDefaultUser")->text(), "user-1");
    EXPECT_EQ(edit("edtDefaultDomain")->text(), "domain-2");
    EXPECT_EQ(edit("edtSipProxy4Uri")->text(), "proxy-4");
    EXPECT_EQ(edit("edtSipSipTypeOfService")->text(), "40");
    EXPECT_FALSE(check("chkSipCallWaiting")->isChecked());
    EXPECT_TRUE(child<QPushButton>("bbtnSipRead")->isEnabled());
}

TEST_F(SipConfigurationPageTest, CodecListsAreShownInPriorityOrder)
{
    const struct
    {
        QByteArray value;
        QStringList shown;
    } cases[] = {
        {"2,64,99", {"PCMA/8000", "G726-32/8000", "None", "None", "None", "None"}},
        {"", {"None", "None", "None", "None", "None", "None"}},
        {"1,x,2", {"PCMU/8000", "None", "PCMA/8000", "None", "None", "None"}},
        {"64,2,1,64,2,1,64",
         {"G726-32/8000", "PCMA/8000", "PCMU/8000", "G726-32/8000", "PCMA/8000", "PCMU/8000"}},
    };
    // Each case reads again into the same page, so earlier values must not linger. In 2,64,99 the
    // unknown 99 shows as None; in 1,x,2 the non-number shows as None but 2 still lands in box 3;
    // seven entries fill the six boxes and the seventh is dropped.
    for (const auto &c : cases) {
        host.model.sipSettings["sip.media.codecs"] = c.value;
        ASSERT_TRUE(readAll());
        EXPECT_EQ(codecs(), c.shown) << c.value.toStdString();
    }
}

TEST_F(SipConfigurationPageTest, CodecBoxesAreWrittenUpToTheFirstNone)
{
    // Read first so every other control holds a valid value and no range check stops the saves.
    ASSERT_TRUE(readAll());
    const struct
    {
        QStringList boxes;
        QByteArray written;
    } cases[] = {
        {{"PCMU/8000", "None", "PCMA/8000", "None", "None", "None"}, "1"},
        {{"PCMA/8000", "G726-32/8000", "PCMU/8000", "None", "None", "None"}, "2,64,1"},
        {{"None", "PCMU/8000", "None", "None", "None", "None"}, ""},
        {{"G726-32/8000", "PCMA/8000", "PCMU/8000", "G726-32/8000", "PCMA/8000", "PCMU/8000"},
         "64,2,1,64,2,1"},
    };
    // PCMU is 1, PCMA 2 and G726-32 64. Writing stops at the first None, so PCMU, None, PCMA gives
    // 1 and a leading None gives an empty list.
    for (const auto &c : cases) {
        setCodecs(c.boxes);
        ASSERT_TRUE(saveAll());
        EXPECT_EQ(stored("sip.media.codecs"), c.written) << c.boxes.join(' ').toStdString();
    }
    EXPECT_EQ(host.statusMessages.last(), "Done writing SIP settings!");
}

TEST_F(SipConfigurationPageTest, SaveWritesEveryShownKeyOnceInOrder)
{
    ASSERT_TRUE(readAll());
    edit("edtSipDefaultUser")->setText("operator");
    check("chkSipSendAsSipInfo")->setChecked(true);
    edit("edtSipProxy2Uri")->setText("proxy2.example.com");
    edit("edtSipProxy2Weight")->setText("50");
    // Transport index 1 is stored as Proxy_DNSsrv and packet duration index 2 as 40, as checked
    // below.
    combo("cbSipTransport")->setCurrentIndex(1);
    combo("cbSipPacketDuration")->setCurrentIndex(2);
    // Changed on the simulator behind the page; surviving the save shows that no proxy port key is
    // written.
    host.model.sipSettings["sip.proxy.port2"] = "5070";
    ASSERT_TRUE(saveAll());

    // The password is left out (unchanged), the proxy ports are not written.
    QByteArrayList expected;
    // The expected order is the model's key order without the password and the proxy port keys.
    for (const QByteArray &key : InstallationModel::sipKeys())
        if (key != "sip.auth.password" && !key.startsWith("sip.proxy.port"))
            expected << key;
    EXPECT_EQ(writtenKeys(), expected);
    // Feature codes are written once per save.
    EXPECT_EQ(host.SentOf(SystemOptions, FeatureCodesWriteReq).size(), 1);
    EXPECT_EQ(stored("sip.auth.username"), "operator");
    EXPECT_EQ(stored("sip.dtmf.info"), "true");
    // Untouched controls are written too, with what they show.
    EXPECT_EQ(stored("sip.dtmf.rtp"), "true");
    EXPECT_EQ(stored("sip.media.symmetric"), "false");
    EXPECT_EQ(stored("sip.proxy.domain2"), "proxy2.example.com");
    EXPECT_EQ(stored("sip.proxy.weight2"), "50");
    EXPECT_EQ(stored("sip.proxy.transport"), "Proxy_DNSsrv");
    EXPECT_EQ(stored("sip.media.ptime"), "40");
    EXPECT_EQ(stored("sip.proxy.port2"), "5070");
    EXPECT_EQ(host.statusMessages.mid(host.statusMessages.size() - 2),
              QStringList({"Writing SIP settings...", "Done writing SIP settings!"}));
}

TEST_F(SipConfigurationPageTest, ValuesThePageCannotShowSurviveASave)
{
    const QByteArray longUser(60, 'u');
    host.model.sipSettings["sip.media.codecs"] = "1,99,2";
    host.model.sipSettings["sip.media.ptime"] = "30";
    host.model.sipSettings["sip.proxy.transport"] = "Proxy_TLS";
    host.model.sipSettings["sip.auth.username"] = longUser;
    host.model.sipSettings["sip.mwi.enable"] = "TRUE";
    // Longer than a write of this key can carry.
    const QByteArray longFlag(190, 'f');
    host.model.sipSettings["sip.send_to_current_registrar"] = longFlag;
    // 30, Proxy_TLS and the 99 code match no choice, so the combos show nothing and codec box 1
    // still shows PCMU; TRUE leaves the box unchecked.
    ASSERT_TRUE(readAll());
    EXPECT_EQ(combo("cbSipPacketDuration")->currentIndex(), -1);
    EXPECT_EQ(combo("cbSipTransport")->currentIndex(), -1);
    EXPECT_EQ(codecs().first(), "PCMU/8000");
    EXPECT_FALSE(check("chkSipEnableIndication")->isChecked());

    // A save without user changes writes back the stored text of each of these, not what the
    // controls show; the long flag is not written at all and keeps its value.
    ASSERT_TRUE(saveAll());
    EXPECT_EQ(stored("sip.media.codecs"), "1,99,2");
    EXPECT_EQ(stored("sip.media.ptime"), "30");
    EXPECT_EQ(stored("sip.proxy.transport"), "Proxy_TLS");
    EXPECT_EQ(stored("sip.auth.username"), longUser);
    EXPECT_EQ(stored("sip.mwi.enable"), "TRUE");
    EXPECT_EQ(stored("sip.send_to_current_registrar"), longFlag);
    EXPECT_FALSE(writtenKeys().contains("sip.send_to_current_registrar"));
    EXPECT_TRUE(host.errors.isEmpty());

    // What the user changes is written as shown.
    setCodecs({"PCMA/8000"});
    combo("cbSipPacketDuration")->setCurrentIndex(0);
    combo("cbSipTransport")->setCurrentIndex(0);
    edit("edtSipDefaultUser")->setText("short");
    check("chkSipEnableIndication")->setChecked(true);
    ASSERT_TRUE(saveAll());
    // Only box 1 changed, and box 2 still shows None for the 99, so the list ends after 2.
    EXPECT_EQ(stored("sip.media.codecs"), "2");
    // Index 0 of each combo gives 10 and Proxy_UDPonly, and the box writes lowercase true.
    EXPECT_EQ(stored("sip.media.ptime"), "10");
    EXPECT_EQ(stored("sip.proxy.transport"), "Proxy_UDPonly");
    EXPECT_EQ(stored("sip.auth.username"), "short");
    EXPECT_EQ(stored("sip.mwi.enable"), "true");
}

TEST_F(SipConfigurationPageTest, NothingReadWritesWhatTheControlsShow)
{
    // The page was never read: an empty packet duration goes out as empty.
    host.model.sipSettings["sip.media.ptime"] = "30";
    // Every range-checked field gets a value inside its range, so the checks do not stop the save.
    for (const auto &[name, value] : {std::pair {"edtSipToneDuration", "100"},
                                      {"edtSipOfferedRfc2833PayloadType", "101"},
                                      {"edtSipLocalPort", "5060"},
                                      {"edtSipMaxForwards", "70"},
                                      {"edtSipPortRangeStart", "58000"},
                                      {"edtSipMediaTypeOfService", "0"},
                                      {"edtSipSubscriptionExpire", "60"},
                                      {"edtSipProxy1Weight", "0"},
                                      {"edtSipProxy2Weight", "0"},
                                      {"edtSipProxy3Weight", "0"},
                                      {"edtSipProxy4Weight", "0"},
                                      {"edtSipRegstrationExpire", "60"},
                                      {"edtSipSipTypeOfService", "0"}})
        edit(name)->setText(value);
    ASSERT_TRUE(saveAll());
    // Empty combos and codec boxes go out as empty texts, replacing the stored 30.
    EXPECT_EQ(stored("sip.media.ptime"), "");
    EXPECT_EQ(stored("sip.media.codecs"), "");
    EXPECT_EQ(stored("sip.proxy.transport"), "");
    // An empty password field never read is not a change.
    EXPECT_FALSE(writtenKeys().contains("sip.auth.password"));
    // The simulator's stored password is untouched.
    EXPECT_EQ(stored("sip.auth.password"), "sip-secret");
}

TEST_F(SipConfigurationPageTest, DefaultPasswordIsWrittenOnlyWhenChanged)
{
    ASSERT_TRUE(readAll());
    EXPECT_EQ(edit("edtSipDefaultPassword")->echoMode(), QLineEdit::Password);
    ASSERT_TRUE(saveAll());
    // A save straight after the read leaves the password out.
    EXPECT_FALSE(writtenKeys().contains("sip.auth.password"));

    edit("edtSipDefaultPassword")->setText("new-secret");
    ASSERT_TRUE(saveAll());
    EXPECT_EQ(writtenKeys().count("sip.auth.password"), 1);
    EXPECT_EQ(stored("sip.auth.password"), "new-secret");
    // Cleared on purpose: written, empty.
    edit("edtSipDefaultPassword")->clear();
    ASSERT_TRUE(saveAll());
    // Clearing counts as a change, so the key goes out with empty text.
    EXPECT_EQ(stored("sip.auth.password"), "");
    // Both the old and the new password contain secret, so any status, error or trace line that
    // echoed a password would fail here.
    for (const QString &shown : host.statusMessages + host.errors + host.traceLines)
        EXPECT_FALSE(shown.contains("secret")) << shown.toStdString();
}

TEST_F(SipConfigurationPageTest, OutOfRangeFieldStopsTheSaveWithItsMessage)
{
    const struct
    {
        const char *field;
        const char *text;
        const char *message;
    } cases[] = {
        {"edtSipToneDuration", "", "Tone duration (msec): Accepted values: 31-999."},
        {"edtSipToneDuration", "30", "Tone duration (msec): Accepted values: 31-999."},
        {"edtSipOfferedRfc2833PayloadType", "128", "Offered rfc2833 payload type: Accepted values: 96-127."},
        {"edtSipLocalPort", "65535", "Local port: Accepted values: 1-65534."},
        {"edtSipMaxForwards", "1", "Max forwards: Accepted values: 2-99."},
        {"edtSipPortRangeStart", "0", "Port range start: Accepted values: 1-65535."},
        {"edtSipMediaTypeOfService", "256", "Media type of service (TOS/Diffserv): Accepted values: 0-255."},
        {"edtSipSubscriptionExpire", "59", "Subscription expire (sec): Accepted values: 60-9999."},
        {"edtSipProxy1Weight", "x", "Proxy 1 - Weight: Accepted values: 0-100."},
        {"edtSipProxy3Weight", "101", "Proxy 3 - Weight: Accepted values: 0-100."},
        {"edtSipRegstrationExpire", "+60", "Regstration expire (sec): Accepted values: 60-9999."},
        {"edtSipSipTypeOfService", "-1", "SIP type of service (TOS/Diffserv): Accepted values: 0-255."},
    };
    // '+60' fails although 60 is a bound, so a leading sign is not accepted; an empty field fails
    // too.
    ASSERT_TRUE(readAll());
    // Each case sets one field, saves, and expects exactly its message with the page no longer
    // busy. It then restores the field so the next case fails only on its own field.
    for (const auto &c : cases) {
        const QString before = edit(c.field)->text();
        edit(c.field)->setText(c.text);
        host.errors.clear();
        page.Save();
        EXPECT_EQ(host.errors, QStringList({c.message})) << c.field << " " << c.text;
        EXPECT_FALSE(page.IsBusy());
        edit(c.field)->setText(before);
    }
    // No case sent a SIP or feature code write: the checks run before any request.
    EXPECT_TRUE(writtenKeys().isEmpty());
    EXPECT_TRUE(host.SentOf(SystemOptions, FeatureCodesWriteReq).isEmpty());

    // The first failing field in check order is the one reported; the
    // bounds themselves pass.
    edit("edtSipSipTypeOfService")->setText("999");
    edit("edtSipToneDuration")->setText("30");
    host.errors.clear();
    page.Save();
    EXPECT_EQ(host.errors, QStringList({"Tone duration (msec): Accepted values: 31-999."}));
    // 255, 31, 65534 and 100 are each the edge of a range and are accepted, so the ranges include
    // both ends.
    edit("edtSipSipTypeOfService")->setText("255");
    edit("edtSipToneDuration")->setText("31");
    edit("edtSipLocalPort")->setText("65534");
    edit("edtSipProxy2Weight")->setText("100");
    host.errors.clear();
    ASSERT_TRUE(saveAll());
    EXPECT_TRUE(host.errors.isEmpty());
    EXPECT_EQ(stored("sip.localport"), "65534");
}

TEST_F(SipConfigurationPageTest, KeysTheServerDoesNotKnowAreNamed)
{
    // A removed key gets an Invalid string key reply from the simulator.
    host.model.sipSettings.remove("sip.callwaiting");
    host.model.sipSettings.remove("sip.mwi.enable");
    ASSERT_TRUE(readAll());
    // Each refused key gets its own status line, and the final line lists the unread keys in key
    // order.
    EXPECT_TRUE(host.statusMessages.contains("SIP reply error \"Invalid string key\" on \"sip.mwi.enable\""));
    EXPECT_TRUE(
        host.statusMessages.contains("SIP reply error \"Invalid string key\" on \"sip.callwaiting\""));
    EXPECT_EQ(host.statusMessages.last(),
              "Done reading SIP settings! Not read: sip.mwi.enable, sip.callwaiting");

    // The save still sends both keys; their refusals are gathered into one error and the failed
    // status.
    ASSERT_TRUE(saveAll());
    EXPECT_EQ(host.errors,
              QStringList({"The server did not accept these SIP settings: sip.mwi.enable, sip.callwaiting"}));
    EXPECT_EQ(host.statusMessages.last(), "Writing SIP settings failed!");
    // The keys after a refused one were still written.
    EXPECT_EQ(writtenKeys().last(), "sip.callwaiting");
}

TEST_F(SipConfigurationPageTest, SilenceEndsReadAndWriteNamingWhatIsMissing)
{
    // A short timeout so that silence ends the read quickly.
    page.SetTimeoutMs(100);
    host.muted = true;
    ASSERT_TRUE(readAll());
    ASSERT_EQ(host.errors.size(), 1);
    // The error lists every unanswered key in key order and then Feature codes.
    EXPECT_TRUE(host.errors[0].startsWith(
        "The server did not answer reading these SIP settings: sip.auth.password, sip.auth.username,"));
    EXPECT_TRUE(host.errors[0].endsWith("sip.callwaiting, Feature codes"));
    EXPECT_FALSE(host.statusMessages.contains("Done reading SIP settings!"));
    EXPECT_EQ(host.statusMessages.last(), "Reading SIP settings failed!");

    // Writes go one at a time: silence after the first leaves the rest unsent.
    host.muted = false;
    ASSERT_TRUE(readAll());
    host.muted = true;
    host.errors.clear();
    // Cleared so that writtenKeys sees only this save's requests.
    host.sent.clear();
    edit("edtSipDefaultUser")->setText("changed");
    ASSERT_TRUE(saveAll());
    // Only the first write went out; the unchanged password is skipped, so the username comes
    // first.
    EXPECT_EQ(writtenKeys(), QByteArrayList({"sip.auth.username"}));
    ASSERT_EQ(host.errors.size(), 1);
    EXPECT_TRUE(host.errors[0].startsWith("The server did not answer writing the SIP settings. Not written: "
                                          "sip.auth.username, sip.defaultdomain,"));
    EXPECT_FALSE(host.statusMessages.contains("Done writing SIP settings!"));
    // The simulator keeps the value it had when read.
    EXPECT_EQ(stored("sip.auth.username"), "halvo");
}

TEST_F(SipConfigurationPageTest, CancelledReadIgnoresLateConfirms)
{
    host.muted = true;
    page.Read();
    // The progress panel is shown while the page is busy.
    EXPECT_TRUE(child<QWidget>("pnlSipProgress")->isVisibleTo(&page));
    child<QPushButton>("bbtnSipCancel")->click();
    EXPECT_FALSE(page.IsBusy());
    EXPECT_FALSE(child<QWidget>("pnlSipProgress")->isVisibleTo(&page));
    EXPECT_EQ(host.statusMessages.last(), "Reading SIP settings cancelled.");

    // A late confirm for "sip.auth.username", status 0, value "late".
    host.Deliver(QByteArray::fromHex("3723"
                                     "1800")
                 + QByteArray("\0sip.auth.username\0late\0", 24));
    // The stale confirm must not trip a guard or reach the edit, which stays empty because it was
    // never read.
    EXPECT_TRUE(host.guardReports.isEmpty()) << host.guardReports.join('\n').toStdString();
    EXPECT_EQ(edit("edtSipDefaultUser")->text(), "");
    EXPECT_TRUE(host.errors.isEmpty());
}

TEST_F(SipConfigurationPageTest, FeatureCodesFollowTheServersFeatures)
{
    TFeatureSwitches features;
    features.CallForwarding = false;
    // With CallForwarding off the panel is hidden, and the read and save skip feature codes
    // entirely yet still finish normally.
    page.ApplyFeatures(features);
    EXPECT_FALSE(child<QWidget>("pnlFeatureCodes")->isVisibleTo(&page));
    ASSERT_TRUE(readAll());
    ASSERT_TRUE(saveAll());
    EXPECT_TRUE(host.SentOf(SystemOptions, FeatureCodesReadReq).isEmpty());
    EXPECT_TRUE(host.SentOf(SystemOptions, FeatureCodesWriteReq).isEmpty());
    EXPECT_EQ(host.statusMessages.last(), "Done writing SIP settings!");

    // Default switches show the panel again, and the next save writes the codes.
    page.ApplyFeatures(TFeatureSwitches {});
    EXPECT_TRUE(child<QWidget>("pnlFeatureCodes")->isVisibleTo(&page));
    check("chkFeatureCodesEnable")->setChecked(true);
    edit("edtCfuEnable")->setText("*72");
    edit("edtCfuDisable")->setText("*73");
    ASSERT_TRUE(saveAll());
    EXPECT_TRUE(host.model.featureCodesEnabled);
    EXPECT_EQ(host.model.forwardEnableCode, "*72");
    EXPECT_EQ(host.model.forwardDisableCode, "*73");
    // A feature code edit takes at most 32 characters.
    EXPECT_EQ(edit("edtCfuEnable")->maxLength(), 32);
}

TEST_F(SipConfigurationPageTest, ReadsOnFirstShowAndAgainAfterANewLogin)
{
    // The first show starts a read by itself.
    page.show();
    ASSERT_TRUE(finished());
    EXPECT_EQ(host.SentOf(Sip, SipReadReq).size(), SipKeyCount);
    EXPECT_EQ(edit("edtSipDefaultUser")->text(), "halvo");
    // Hiding and showing again sends no second read.
    page.hide();
    page.show();
    ASSERT_TRUE(finished());
    EXPECT_EQ(host.SentOf(Sip, SipReadReq).size(), SipKeyCount);

    // A new login while the page is hidden: cleared now, read when shown.
    page.hide();
    host.model.sipSettings["sip.auth.username"] = "other-server";
    // An accepted login while hidden clears the controls without sending reads.
    emit host.Session().loginResult(TServerSession::LoginOutcome::Accepted, 1);
    EXPECT_EQ(edit("edtSipDefaultUser")->text(), "");
    EXPECT_EQ(combo("cbSipTransport")->currentIndex(), -1);
    EXPECT_EQ(host.SentOf(Sip, SipReadReq).size(), SipKeyCount);
    // The read waits for the next show.
    page.show();
    ASSERT_TRUE(finished());
    EXPECT_EQ(host.SentOf(Sip, SipReadReq).size(), 2 * SipKeyCount);
    EXPECT_EQ(edit("edtSipDefaultUser")->text(), "other-server");

    // While shown it reads at once; a refused login changes nothing.
    emit host.Session().loginResult(TServerSession::LoginOutcome::NotAccepted, 0);
    EXPECT_FALSE(page.IsBusy());
    emit host.Session().loginResult(TServerSession::LoginOutcome::Accepted, 1);
    EXPECT_TRUE(page.IsBusy());
    ASSERT_TRUE(finished());
    EXPECT_EQ(host.SentOf(Sip, SipReadReq).size(), 3 * SipKeyCount);
    EXPECT_EQ(edit("edtSipDefaultUser")->text(), "other-server");
}
