// The Users page and its "Create or Change User" dialog against the
// simulator's user and gain handlers: create, change, remove and their
// refusals, the IPEI change that removes before it creates (and restores
// on a refused create), the SIP password that goes out only when typed, the
// user job's reports, the header sort rules and the free position search.
#include "pages/UsersPage.h"
#include "PageSimHost.h"
#include "ReadOnlyFolder.h"
#include "WaitFor.h"
#include "data/RegistrationData.h"
#include "events/EventMessagesGateway.h"
#include "jobs/User.h"
#include "jobs/UserDataBackup.h"
#include "pages/UserDataBackupMenu.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t UserData = 0x22;
constexpr std::uint8_t CreateReq = 0x2C;
constexpr std::uint8_t ChangeReq = 0x30;
constexpr std::uint8_t RemoveReq = 0x32;
constexpr std::uint8_t GainSetting = 0x36;
constexpr std::uint8_t UserGainWriteReq = 0x29;

using Db = UserDatabase;

// Each test gets its own simulator host and a Users page built on it. host is declared before
// page, so it is constructed first and destroyed last, and the page can use it for its whole
// lifetime.
class UsersPageTest : public ::testing::Test
{
protected:
    // The simulator's user database is emptied so a test sees only the users it adds itself; size
    // checks such as the one in RefusedCreateShowsTheServersReason depend on this.
    UsersPageTest() { host.model.userDatabase.clear(); }

    // A user in the simulator's database, then read into the page as a
    // single-user read does.
    void addUser(std::uint16_t ppid, const QByteArray &ipei, const QByteArray &number, char lineType,
                 std::map<unsigned, QByteArray> extra = {})
    {
        // Name is derived from the number, so number "700" gives "User 700". ServiceStatus always
        // starts as "allow".
        Db::User user;
        user.ppid = ppid;
        user.fields = {{Db::Ipei, ipei},
                       {Db::Number, number},
                       {Db::Name, "User " + number},
                       {Db::LineType, QByteArray(1, lineType)},
                       {Db::ServiceStatus, "allow"}};
        // Extra fields are applied after the defaults, so a key that is already set, such as
        // Db::Name in the CSV test, replaces the default value.
        for (const auto &[n, text] : extra)
            user.fields[n] = text;
        // A fatal assertion in a void helper returns only from the helper. The calling test keeps
        // running, and its own expectations then fail.
        ASSERT_EQ(int(host.model.userDatabase.add(user, host.model)), int(Db::NoError));
        auto &gateway = host.Session().Gateway();
        // The row is added the way a real single-user read adds it: a read request goes into the
        // simulator, and the page takes the row from the confirm.
        host.SendNdu(gateway.family<TUserDataEventGateway>().ReadUserDataReq(
            TUserDataEventGateway::TUserKey::ByPpid(ppid), UserField::UserReadFields));
        // Gains come from a separate read. The wait below checks both the row and Gain.Ppid, so
        // the gain reply has been taken in before the test goes on.
        host.SendNdu(gateway.family<TGainSettingEventGateway>().UserGainReadReq(ppid));
        ASSERT_TRUE(waitFor([&] { return shows(ppid) && page.Table().GetEntry(ppid).Gain.Ppid == ppid; }));
    }
    // This scans the grid's current rows through PpidOfRow, so the result follows the page's sort
    // and filter, not the table behind it.
    bool shows(int ppid) const
    {
        for (int row = 0; row < page.Grid()->model()->rowCount(); ++row)
            if (page.PpidOfRow(row) == ppid)
                return true;
        return false;
    }
    // Returns -1 when no row holds the ppid.
    int rowOf(int ppid) const
    {
        for (int row = 0; row < page.Grid()->model()->rowCount(); ++row)
            if (page.PpidOfRow(row) == ppid)
                return row;
        return -1;
    }
    // Looks in the simulator's database, not the page, so it shows what the server stored. Returns
    // null when no user has that IPEI.
    const Db::User *simUserByIpei(const QByteArray &ipei) const
    {
        return host.model.userDatabase.findByField(Db::Ipei, ipei);
    }
    // page.CreateUserForm() is dereferenced without a null check.
    TCreateUserForm &form() const { return *page.CreateUserForm(); }
    // Finds a message box by object name among the form's children. It is null until the form
    // opens a box with that name.
    QMessageBox *box(const QString &name) const { return form().findChild<QMessageBox *>(name); }
    // The predicate never holds, so this just runs the event loop until waitFor's timeout of 50
    // and ignores the result. Queued replies and signals get delivered.
    void processEvents()
    {
        waitFor([] { return false; }, 50);
    }

    PageSimHost host;
    TUsersPage page {host};
};

TEST_F(UsersPageTest, CreateSendsLineNumbersOnlyForAnalogueUsersAndThePasswordOnlyWhenTyped)
{
    // Offering SIP adds the third line-type entry, so index 2 is SIP (compare the "SIP" text in
    // the password test and the count of 2 when SIP is withdrawn).
    form().SetSipOffered(true);
    struct Case
    {
        int lineType;
        QString ipei;
        QString password;
        bool line;
        bool sip;
        bool sendsPassword;
    };
    // Cases are by combo index: 0 expects Lid and Shelf, 1 expects neither, and 2 expects
    // AuthUser, with the password only in the last case, where one is typed. Each IPEI is
    // distinct, so simUserByIpei finds exactly the user just created.
    const Case cases[] = {
        {0, "00001 0000001", "", true, false, false},
        {1, "00001 0000002", "", false, false, false},
        {2, "00001 0000003", "", false, true, false},
        {2, "00001 0000004", "s3cret", false, true, true},
    };
    // The pre-increment gives local numbers 201 to 204 for the four cases.
    int number = 200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ipei.toStdString());
        form().ShowCreate();
        form().edtIpei->setText(c.ipei);
        form().edtLocalNo->setText(QString::number(++number));
        form().cbLineType->setCurrentIndex(c.lineType);
        // The simulator's line cards sit in slots 2 and 3.
        form().seCardNumber->setValue(2);
        // An authentication user is typed in every case, yet only the SIP cases expect AuthUser to
        // be stored, so the form leaves it out for the other line types.
        form().edtAuthenticationUser->setText(QStringLiteral("auth"));
        form().edtAuthenticationPassword->setText(c.password);
        form().bbtnCreate->click();
        // On failure the message lists host.errors, so a refused create shows the server's reason.
        ASSERT_TRUE(waitFor([&] { return simUserByIpei(c.ipei.toLatin1()) != nullptr; }))
            << host.errors.join('\n').toStdString();
        const Db::User &user = *simUserByIpei(c.ipei.toLatin1());
        EXPECT_EQ(user.has(Db::Lid), c.line);
        EXPECT_EQ(user.has(Db::Shelf), c.line);
        EXPECT_EQ(user.has(Db::AuthUser), c.sip);
        EXPECT_EQ(user.has(Db::AuthPassword), c.sendsPassword);
        // The form never sets a service status, yet every created user is expected to carry
        // "allow".
        EXPECT_EQ(user.field(Db::ServiceStatus), "allow");
        // The confirm has the user read back into the grid.
        EXPECT_TRUE(waitFor([&] { return shows(user.ppid); }));
    }
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

TEST_F(UsersPageTest, RefusedCreateShowsTheServersReason)
{
    // The existing user already holds the IPEI, so the create below must be refused.
    addUser(3, "00077 0000003", "300", 'D');
    form().ShowCreate();
    form().edtIpei->setText(QStringLiteral("00077 0000003"));
    form().edtLocalNo->setText(QStringLiteral("301"));
    form().cbLineType->setCurrentIndex(1);
    // Create() is called directly, not through the button.
    form().Create();
    ASSERT_TRUE(waitFor([&] { return !host.errors.isEmpty(); }));
    EXPECT_EQ(host.errors, QStringList {QStringLiteral("Error creating user: Invalid IPEI")});
    // Only the user from addUser remains; the refused create stored nothing.
    EXPECT_EQ(host.model.userDatabase.users().size(), 1u);
}

TEST_F(UsersPageTest, ChangingOnlyTheGainsSendsTheGainWriteAndTheUnchangedData)
{
    // An analogue user with a stored Lid, Card and Shelf, so the change form has a line position
    // to show.
    addUser(7, "00077 0000007", "700", 'A', {{Db::Lid, "2"}, {Db::Card, "2"}, {Db::Shelf, "1"}});
    page.ShowChange(rowOf(7));
    ASSERT_EQ(form().CurrentMode(), TCreateUserForm::Mode::Change);
    EXPECT_EQ(form().edtIpei->text(), QStringLiteral("00077 0000007"));
    // The stored Lid is "2" and the pair spin box shows 3, so the form displays the line one
    // higher than stored.
    EXPECT_EQ(form().sePair->value(), 3);
    form().seGainTx->setValue(-4);
    form().seGainRx->setValue(6);
    form().bbtnChange->click();
    ASSERT_TRUE(waitFor([&] { return page.Table().GetEntry(7).Gain.TxGain == -4; }));
    // Exactly one gain write and one data change go out, and no removal, because the IPEI is
    // unchanged.
    EXPECT_EQ(host.SentOf(GainSetting, UserGainWriteReq).size(), 1);
    EXPECT_EQ(host.SentOf(UserData, ChangeReq).size(), 1);
    EXPECT_TRUE(host.SentOf(UserData, RemoveReq).isEmpty());
    const Db::User &user = *host.model.userDatabase.find(7);
    EXPECT_EQ(user.txGain, -4);
    EXPECT_EQ(user.rxGain, 6);
    EXPECT_EQ(user.field(Db::Number), "700");
    EXPECT_EQ(user.field(Db::Ipei), "00077 0000007");
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

TEST_F(UsersPageTest, ChangeRefusesAnIncompleteIpeiAndSendsNothing)
{
    addUser(4, "00077 0000004", "400", 'D');
    page.ShowChange(rowOf(4));
    const qsizetype sentBefore = host.sent.size();
    // Two truncated IPEIs and an empty one. Each is refused locally with its own message.
    for (const QString &ipei : {QString("00077 000000"), QString("00077"), QString()}) {
        form().edtIpei->setText(ipei);
        form().Change();
    }
    EXPECT_EQ(host.errors, QStringList(3, QStringLiteral("Invalid IPEI!")));
    // Comparing the count of sent messages shows that none of the three attempts reached the
    // simulator.
    EXPECT_EQ(host.sent.size(), sentBefore);
}

TEST_F(UsersPageTest, NewIpeiWarnsThenRemovesAndCreatesOnlyAfterTheRemovalIsConfirmed)
{
    addUser(5, "00077 0000005", "500", 'D');
    page.ShowChange(rowOf(5));
    // A different IPEI makes Change() ask first, through IpeiChangeBox, instead of sending
    // anything.
    form().edtIpei->setText(QStringLiteral("00088 0000005"));
    form().Change();
    ASSERT_NE(box(QStringLiteral("IpeiChangeBox")), nullptr);
    EXPECT_TRUE(host.SentOf(UserData, RemoveReq).isEmpty());

    // While muted, the host records outgoing messages but does not answer them, so the removal
    // request can be held back.
    host.muted = true;
    box(QStringLiteral("IpeiChangeBox"))->button(QMessageBox::Ok)->click();
    // The removal request goes out as soon as Ok is clicked.
    ASSERT_EQ(host.SentOf(UserData, RemoveReq).size(), 1);
    processEvents();
    // Nothing answered the removal yet: no create.
    EXPECT_TRUE(host.SentOf(UserData, CreateReq).isEmpty());
    host.muted = false;
    // The held removal is now handed to the server. The create follows only once this removal is
    // confirmed.
    host.server.receiveNdu(host.SentOf(UserData, RemoveReq).front());

    ASSERT_TRUE(waitFor([&] { return simUserByIpei("00088 0000005") != nullptr; }));
    EXPECT_EQ(simUserByIpei("00077 0000005"), nullptr);
    // The new user's ppid is read from the simulator because the create assigns it; the test does
    // not assume it stays 5.
    const int newPpid = simUserByIpei("00088 0000005")->ppid;
    EXPECT_TRUE(waitFor([&] { return shows(newPpid); }));
    EXPECT_EQ(page.Table().GetEntry(newPpid).User.Ipei.toQString(), QStringLiteral("00088 0000005"));
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

TEST_F(UsersPageTest, RefusedCreateAfterAnIpeiChangeOffersTheOldRegistrationBack)
{
    // A SIP user with stored credentials, so the test can check that the restore brings them back.
    addUser(5, "00077 0000005", "500", 'S', {{Db::AuthUser, "auth5"}, {Db::AuthPassword, "pw5"}});
    // User 6 already holds the IPEI that user 5 is changed to below.
    addUser(6, "00077 0000006", "600", 'D');
    page.ShowChange(rowOf(5));
    // Another user holds the new IPEI: the server refuses the create.
    form().edtIpei->setText(QStringLiteral("00077 0000006"));
    // ChangeIpei() is called directly, so no IpeiChangeBox confirmation is needed.
    form().ChangeIpei();
    ASSERT_TRUE(waitFor([&] { return box(QStringLiteral("RestoreOldRegistrationBox")) != nullptr; }));
    // The old registration is already gone when the create is refused; that is why a restore is
    // offered.
    EXPECT_EQ(host.model.userDatabase.find(5), nullptr);
    EXPECT_EQ(host.errors, QStringList {QStringLiteral("Error creating user: Invalid IPEI")});

    box(QStringLiteral("RestoreOldRegistrationBox"))->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(waitFor([&] { return simUserByIpei("00077 0000005") != nullptr; }))
        << host.errors.join('\n').toStdString();
    const Db::User &restored = *simUserByIpei("00077 0000005");
    EXPECT_EQ(restored.field(Db::Number), "500");
    EXPECT_EQ(restored.field(Db::AuthUser), "auth5");
    // The password is restored even though the form never shows it, so the restore uses the
    // registration as it was before the change.
    EXPECT_EQ(restored.field(Db::AuthPassword), "pw5");
}

TEST_F(UsersPageTest, SipPasswordIsNeverShownAndAChangeWithoutTypingKeepsIt)
{
    addUser(9, "00077 0000009", "900", 'S', {{Db::AuthUser, "auth9"}, {Db::AuthPassword, "hidden"}});
    page.ShowChange(rowOf(9));
    EXPECT_EQ(form().cbLineType->currentText(), QStringLiteral("SIP"));
    EXPECT_EQ(form().edtAuthenticationUser->text(), QStringLiteral("auth9"));
    // The stored password is not loaded into the field; it stays empty and masked.
    EXPECT_TRUE(form().edtAuthenticationPassword->text().isEmpty());
    EXPECT_EQ(form().edtAuthenticationPassword->echoMode(), QLineEdit::Password);

    form().edtName->setText(QStringLiteral("Renamed"));
    form().Change();
    ASSERT_TRUE(waitFor([&] { return host.model.userDatabase.find(9)->field(Db::Name) == "Renamed"; }));
    EXPECT_EQ(host.model.userDatabase.find(9)->field(Db::AuthPassword), "hidden");
    // The first change request does not carry the stored password's text, yet the server keeps it
    // (line above), so an empty field means "leave unchanged".
    EXPECT_FALSE(host.SentOf(UserData, ChangeReq).front().contains("hidden"));

    // Once a password is typed, it is sent and replaces the stored one.
    form().edtAuthenticationPassword->setText(QStringLiteral("typed"));
    form().Change();
    EXPECT_TRUE(waitFor([&] { return host.model.userDatabase.find(9)->field(Db::AuthPassword) == "typed"; }));
}

TEST_F(UsersPageTest, RemoveAsksThenRemovesAndARefusedRemovalIsShown)
{
    addUser(11, "00077 0000011", "1100", 'D');
    page.AskRemove(rowOf(11));
    auto *question = page.findChild<QMessageBox *>(QStringLiteral("RemoveUserBox"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->text(), QStringLiteral("Remove PPID 11?"));
    question->button(QMessageBox::Ok)->click();
    ASSERT_TRUE(waitFor([&] { return !shows(11); }));
    EXPECT_EQ(host.model.userDatabase.find(11), nullptr);
    // After the removal, the table entry for 11 is no longer marked as registered.
    EXPECT_FALSE(page.Table().GetEntry(11).IsRegistered());

    // Removing the same ppid again, with no confirmation box, is refused by the simulator, and the
    // refusal reaches host.errors.
    page.Remove(11);
    ASSERT_TRUE(waitFor([&] { return !host.errors.isEmpty(); }));
    EXPECT_EQ(host.errors, QStringList {QStringLiteral("Could not remove user")});
}

TEST_F(UsersPageTest, ContextMenuOnlyOnUserRows)
{
    // Row 0 of an empty grid holds no user, so there is no menu.
    EXPECT_EQ(page.PopupFor(0), nullptr);
    addUser(12, "00077 0000012", "1200", 'D');
    EXPECT_NE(page.PopupFor(rowOf(12)), nullptr);
    // The row past the last one and -1 both give no menu.
    EXPECT_EQ(page.PopupFor(rowOf(12) + 1), nullptr);
    EXPECT_EQ(page.PopupFor(-1), nullptr);
}

TEST_F(UsersPageTest, UserJobReportsFillTheGridAndSingleReadsWaitForTheJob)
{
    // The entry is put straight into the page's table. The progress report below is what makes the
    // grid show it.
    TRegistrationEntry entry = TRegistrationData::ClearedEntry(20);
    entry.User.ErrorCode = 0;
    entry.User.Ipei.assign("00077 0000020");
    entry.User.LineType = 'D';
    page.Table().SetEntry(20, entry);
    emit host.Session().jobProgress(int(TJobKind::User),
                                    QVariant::fromValue(TUserReadProgress {20, 100, true}));
    EXPECT_TRUE(waitFor([&] { return shows(20); }));

    // A single-user read confirm while the job runs leaves the grid alone.
    Db::User other;
    other.ppid = 21;
    other.fields = {{Db::Ipei, "00077 0000021"}, {Db::Number, "2100"}, {Db::LineType, "D"}};
    ASSERT_EQ(host.model.userDatabase.add(other, host.model), Db::NoError);
    // A single-user read confirm that arrives while the user job runs must not add a row or an
    // entry.
    host.SendNdu(host.Session().Gateway().family<TUserDataEventGateway>().ReadUserDataReq(
        TUserDataEventGateway::TUserKey::ByPpid(21), UserField::UserReadFields));
    processEvents();
    EXPECT_FALSE(shows(21));
    EXPECT_FALSE(page.Table().GetEntry(21).IsRegistered());

    TJobResult result;
    result.Succeeded = true;
    // A successful finish reports "All users read" and keeps the rows the job's progress added.
    result.Outcome = QVariant::fromValue(TUserReadOutcome {100, 100, 1});
    emit host.Session().jobFinished(int(TJobKind::User), result);
    EXPECT_EQ(host.statusMessages.last(), QStringLiteral("All users read"));
    EXPECT_TRUE(shows(20));

    result.Succeeded = false;
    // A failed finish reports "User read error".
    result.Outcome = QVariant::fromValue(TUserReadOutcome {100, 40, 1});
    emit host.Session().jobFinished(int(TJobKind::User), result);
    EXPECT_EQ(host.statusMessages.last(), QStringLiteral("User read error"));
}

TEST_F(UsersPageTest, HeaderClicksToggleTheDirectionOnTheSameColumnOrWithinTheLocationGroup)
{
    struct Click
    {
        int column;
        bool ascending;
    };
    // From column 0 ascending.
    const Click clicks[] = {
        {0, false}, {0, true},  {3, true},   {3, false}, {2, false},
        {8, false}, {10, true}, {11, false}, {8, true},  {12, true},
    };
    for (const Click &click : clicks) {
        page.HeaderClicked(click.column);
        EXPECT_EQ(page.Model().SortColumn(), click.column);
        EXPECT_EQ(page.Model().IsAscending(), click.ascending) << "column " << click.column;
    }
}

TEST_F(UsersPageTest, GridSortsByTheClickedColumn)
{
    addUser(1, "00077 0000001", "103", 'D');
    addUser(2, "00077 0000002", "101", 'D');
    addUser(3, "00077 0000003", "102", 'D');
    // Local numbers 103, 101 and 102 for ppids 1, 2 and 3. The first click sorts them ascending
    // (2, 3, 1); the second click on the same column reverses the order (1, 3, 2).
    page.HeaderClicked(TRegistrationModel::ColLocalNumber);
    EXPECT_EQ((QList<int> {page.PpidOfRow(0), page.PpidOfRow(1), page.PpidOfRow(2)}), (QList<int> {2, 3, 1}));
    page.HeaderClicked(TRegistrationModel::ColLocalNumber);
    EXPECT_EQ((QList<int> {page.PpidOfRow(0), page.PpidOfRow(1), page.PpidOfRow(2)}), (QList<int> {1, 3, 2}));
}

TEST(UsersPageNextFreePosition, SearchesForwardAcrossCardsAndShelves)
{
    TRegistrationData table;
    TShelfCardTypes cardTypes {};
    // The index is (shelf-1)*8 + (card-1). For shelf 2 card 3 this is 10, and that slot gets a
    // card type of 1; every other slot stays 0.
    cardTypes[(2 - 1) * 8 + (3 - 1)] = 1;
    auto analogue = [&](int ppid, int shelf, int card, int lid) {
        TRegistrationEntry entry = TRegistrationData::ClearedEntry(ppid);
        entry.User.ErrorCode = 0;
        entry.User.LineType = 'A';
        entry.User.Shelf = std::uint8_t(shelf);
        entry.User.Card = std::uint8_t(card);
        entry.User.Lid = std::uint8_t(lid);
        entry.User.FieldMask = UserField::Mask(UserField::Lid) | UserField::Mask(UserField::Card)
            | UserField::Mask(UserField::Shelf) | UserField::Mask(UserField::LineType);
        table.SetEntry(ppid, entry);
    };
    // Lids 1, 2 and 15 on shelf 1 card 1 are taken.
    analogue(1, 1, 1, 1);
    analogue(2, 1, 1, 2);
    analogue(3, 1, 1, 15);
    using P = TCreateUserForm::TPosition;
    struct Case
    {
        P start;
        bool onCard;
        std::optional<P> found;
    };
    // The search starts after the start position. From 1/1/0, lids 1 and 2 are taken, so it finds
    // 1/1/3. From 1/1/14, lid 15 is taken, so it moves on to 1/2/0. From 1/8/15 it moves to the
    // next shelf, 2/1/0. With onCard, only the one typed card (2/3) counts, and nothing lies
    // beyond its lid 15. Nothing lies past 8/8/15 either.
    const Case cases[] = {
        {{1, 1, 0}, false, P {1, 1, 3}}, {{1, 1, 14}, false, P {1, 2, 0}}, {{1, 8, 15}, false, P {2, 1, 0}},
        {{1, 1, 0}, true, P {2, 3, 0}},  {{2, 3, 15}, true, std::nullopt}, {{8, 8, 15}, false, std::nullopt},
    };
    for (const Case &c : cases) {
        const auto found = TCreateUserForm::NextFreePosition(table, cardTypes, c.start, c.onCard);
        EXPECT_EQ(found, c.found) << c.start.Shelf << "/" << c.start.Card << "/" << c.start.Lid;
    }
}

TEST_F(UsersPageTest, LineTypeRulesEnableTheFieldsThatApply)
{
    form().SetSipOffered(true);
    form().ShowCreate();
    // Before any line type is chosen, Tx gain is disabled.
    EXPECT_FALSE(form().seGainTx->isEnabled());
    struct Case
    {
        int index;
        bool line, gainTx, gainRx, sip;
    };
    // Index 1 enables none of the fields. Index 2 (SIP) enables only Rx gain and shows the SIP
    // fields. Index 0 enables the line position fields and both gains.
    for (const Case &c : {Case {1, false, false, false, false}, Case {2, false, false, true, true},
                          Case {0, true, true, true, false}}) {
        form().cbLineType->setCurrentIndex(c.index);
        EXPECT_EQ(form().seShelfNumber->isEnabled(), c.line) << c.index;
        EXPECT_EQ(form().cbConnector->isEnabled(), c.line) << c.index;
        EXPECT_EQ(form().btnNextAny->isEnabled(), c.line) << c.index;
        EXPECT_EQ(form().seGainTx->isEnabled(), c.gainTx) << c.index;
        EXPECT_EQ(form().seGainRx->isEnabled(), c.gainRx) << c.index;
        EXPECT_EQ(form().edtSipUserName->isVisibleTo(&form()), c.sip) << c.index;
    }
    form().SetSipOffered(false);
    // When SIP is withdrawn, the combo drops back to two line types.
    EXPECT_EQ(form().cbLineType->count(), 2);
}

TEST_F(UsersPageTest, CsvExportWritesTheGridAsShownWithQuotedFields)
{
    // The name holds a comma and quotes, so the export must quote the field and double the quotes
    // inside it.
    addUser(1, "00077 0000001", "101", 'D', {{Db::Name, "Smith, \"Jo\""}});
    addUser(2, "00077 0000002", "102", 'D');
    // The lowercase filter still matches "Smith", and it hides user 2, so the export writes only
    // the rows the grid shows.
    page.findChild<QLineEdit *>(QStringLiteral("edtFilter"))->setText(QStringLiteral("smith"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("users.csv"));
    ASSERT_TRUE(page.ExportCsv(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("PPID,IPEI,Local Number (DN),Name,"));
    // The name comes out as "Smith, ""Jo""": the field is quoted and each inner quote is doubled.
    EXPECT_TRUE(lines[1].startsWith("1,00077 0000001,101,\"Smith, \"\"Jo\"\"\",")) << lines[1].toStdString();
    // Only the header and one row are written, with at most a trailing newline.
    EXPECT_TRUE(lines.size() == 2 || lines[2].isEmpty());
    // A path inside a folder that does not exist makes the export fail.
    EXPECT_FALSE(page.ExportCsv(dir.filePath(QStringLiteral("missing/users.csv"))));
}

TEST_F(UsersPageTest, CsvExportIntoAReadOnlyFolderFailsWithTheReasonAndKeepsTheFile)
{
    addUser(1, "00077 0000001", "101", 'D');
    // The folder starts with a users.csv whose content must survive the failed export.
    const ReadOnlyFolder folder(QStringLiteral("users.csv"));
    ASSERT_TRUE(folder.isValid());
    QString reason;
    EXPECT_FALSE(page.ExportCsv(folder.filePath(QStringLiteral("users.csv")), &reason));
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(folder.content(QStringLiteral("users.csv")), ReadOnlyFolder::KeptContent);
    // No extra entry is left behind in the folder.
    EXPECT_EQ(folder.entries(), QStringList {QStringLiteral("users.csv")});
}

} // namespace

namespace {

TEST(UserDataBackupMenuTest, EndOfTheJobSaysWhetherTheBackupOrTheRestoreFailedOrSucceeded)
{
    PageSimHost host;
    QWidget window;
    QMenu menu;
    TUserDataBackupMenu backupMenu(host, &window, &menu);
    // The backup menu adds two actions to the menu it is given.
    EXPECT_EQ(menu.actions().size(), 2);
    // Without a link nothing starts.
    EXPECT_FALSE(backupMenu.StartBackup(QStringLiteral("users.udb")));

    using Error = TUserDataBackup::Error;
    struct Case
    {
        bool restore;
        bool succeeded;
        Error failure;
        QString text;
    };
    // The message depends on both the direction, taken from the last progress report, and the
    // failure kind. Backup and restore give different texts for the same Error::File.
    const Case cases[] = {
        {false, true, Error::None, "User Data Backup Success"},
        {true, true, Error::None, "User Data Restore Success"},
        {true, false, Error::Refused, "An error occurred when trying to restore registrations from file."},
        {true, false, Error::CheckSum,
         "The system failed to restore registrations from file (\"CRC Error\")."},
        {true, false, Error::File, "Could not load the registration file."},
        {false, false, Error::File, "Could not write the registration file."},
        {false, false, Error::NoAnswer, "An error occurred when trying to back up registrations to file."},
    };
    for (const Case &c : cases) {
        // Errors are cleared before each case so the check below sees only that case's output.
        host.errors.clear();
        // The direction comes from the job's progress, as a running job reports it.
        emit host.Session().jobProgress(
            int(TJobKind::UserDataBackup),
            QVariant::fromValue(TUserDataBackup::Progress {
                c.restore ? TUserDataBackup::Mode::Restore : TUserDataBackup::Mode::Backup, 10}));
        // The same progress value of 10 reads as a percentage for a restore and as bytes received
        // for a backup.
        EXPECT_EQ(host.statusMessages.last(),
                  c.restore ? QStringLiteral("Restore progress: 10%") : QStringLiteral("10 bytes received"));
        TJobResult result;
        result.Succeeded = c.succeeded;
        TUserDataBackup::Outcome outcome;
        outcome.Succeeded = c.succeeded;
        outcome.Failure = c.failure;
        result.Outcome = QVariant::fromValue(outcome);
        emit host.Session().jobFinished(int(TJobKind::UserDataBackup), result);
        EXPECT_EQ(host.statusMessages.last(), c.text);
        // Only failures reach host.errors, with the same text as the status message.
        EXPECT_EQ(host.errors, c.succeeded ? QStringList() : QStringList {c.text});
    }
}

} // namespace
