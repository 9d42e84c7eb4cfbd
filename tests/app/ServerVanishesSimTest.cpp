// The server goes away in the middle of a window's job, on the paced serial
// line where a job lasts long enough to be caught half-way: the job ends
// with its error, its waiting shows close, what the user had stays, and the
// window goes on (reads again, connects again).
#include "MainFormSimFixture.h"
#include "jobs/JobHost.h"
#include "pages/ConfigurationReportMenu.h"
#include "pages/UserDataBackupMenu.h"
#include "pages/UsersPage.h"

#include <QProgressBar>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Guards against a hung test only; the jobs end within about 6 s.
constexpr int JobGuardMs = 60000;
constexpr int ComPort = 44;
constexpr const char *OldFile = "written last week";

class ServerVanishesSimTest : public MainFormSimTest
{
protected:
    void SetUp() override
    {
        MainFormSimTest::SetUp();
        ASSERT_TRUE(m_files.isValid());
        QFile config(m_files.filePath("sim.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        // Enough users that reading or backing them up takes seconds.
        config.write("[installation]\nusers=600\n[users]\nfill=500\n");
    }

    void TearDown() override { qunsetenv("HALVO_COM44"); }

    void startLoggedIn()
    {
        const QString device = m_sim.startSerial(
            {"--pace", "--password", RightPassword, "--config", m_files.filePath("sim.ini")});
        ASSERT_FALSE(device.isEmpty());
        qputenv("HALVO_COM44", device.toLocal8Bit());
        TConnectionData connection;
        connection.Name = m_connectionName = "Serial simulator that goes away";
        connection.ConnectionType = ConnectionType::NullModemCable;
        connection.ComPort = ComPort;
        remember(connection);
        start();
        typePassword(RightPassword);
        communicationTestPasses();
    }

    QString oldFile(const QString &name) const
    {
        const QString path = m_files.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(OldFile);
        return path;
    }

    static QByteArray content(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    TUsersPage *usersPage() const { return m_form->findChild<TUsersPage *>(); }
    int usersShown() const { return usersPage()->Grid()->model()->rowCount(); }
    QPushButton *readButton() const { return m_form->findChild<QPushButton *>("bbtnRegistration_Read"); }

    // The line is lost: said once, and connecting offered again.
    void lossIsOffered()
    {
        ASSERT_TRUE(waitFor([this] { return !m_form->IsConnected(); }, JobGuardMs));
        ASSERT_TRUE(waitFor(
            [this] {
                return m_dialogs.contains(
                    QString("The connection to \"%1\" was lost. Connect again?").arg(m_connectionName));
            },
            JobGuardMs))
            << qPrintable(m_dialogs.join('|'));
        EXPECT_EQ(m_form->ConnectAction()->text(), "Connect to Halvo");
        EXPECT_TRUE(m_form->ConnectAction()->isEnabled());
    }

    QTemporaryDir m_files;
};

// A server that stops answering (SIGSTOP) half-way through a users read:
// the read ends with its error and keeps the users it had read; once the
// server answers again, the next read gets them all.
TEST_F(ServerVanishesSimTest, UsersReadOnAStoppedServerKeepsTheUsersReadAndReadsAgain)
{
    startLoggedIn();
    ASSERT_NE(usersPage(), nullptr);
    readButton()->click();
    ASSERT_TRUE(waitFor([this] { return usersShown() >= 20; }, JobGuardMs));
    m_sim.suspend();
    ASSERT_TRUE(waitFor([this] { return readButton()->isEnabled(); }, JobGuardMs));
    const int kept = usersShown();
    EXPECT_GE(kept, 20);
    EXPECT_LT(kept, 500);
    EXPECT_EQ(m_form->StatusPanelText(6), "User read error");
    EXPECT_FALSE(m_form->findChild<QProgressBar *>("pbRead")->isVisible());
    EXPECT_FALSE(m_form->Session().Jobs()->IsActive(TJobKind::User));

    m_sim.resume();
    ASSERT_TRUE(m_form->IsConnected());
    readButton()->click();
    ASSERT_TRUE(waitFor([this] { return readButton()->isEnabled(); }, JobGuardMs));
    EXPECT_EQ(m_form->StatusPanelText(6), "All users read");
    EXPECT_EQ(usersShown(), 500);
    shutDown();
}

// The server crashes (SIGKILL) during a backup: its end of the line closes.
// The backup fails and the file of last week stays; the window offers to
// connect again and, with a server back, reads again.
TEST_F(ServerVanishesSimTest, BackupOnAKilledServerKeepsTheOldFileAndTheWindowConnectsAgain)
{
    m_leaveReconnectOffer = true;
    startLoggedIn();
    auto *menu = m_form->findChild<TUserDataBackupMenu *>();
    ASSERT_NE(menu, nullptr);
    const QString file = oldFile("site.udb");
    ASSERT_TRUE(menu->StartBackup(file));
    ASSERT_TRUE(
        waitFor([this] { return m_form->StatusPanelText(6).endsWith(" bytes received"); }, JobGuardMs))
        << qPrintable(m_form->StatusPanelText(6));
    m_sim.kill();
    ASSERT_TRUE(waitFor(
        [this] {
            return !m_form->Session().Jobs() || !m_form->Session().Jobs()->IsActive(TJobKind::UserDataBackup);
        },
        JobGuardMs));
    lossIsOffered();
    EXPECT_EQ(content(file), OldFile);
    ASSERT_TRUE(waitFor(
        [this] {
            return m_dialogs.contains("An error occurred when trying to back up registrations to file.");
        },
        JobGuardMs))
        << qPrintable(m_dialogs.join('|'));
    m_dialogs.clear();

    // A server on a new line: the window connects and reads.
    const QString device
        = m_sim.startSerial({"--pace", "--password", RightPassword, "--config", m_files.filePath("sim.ini")});
    ASSERT_FALSE(device.isEmpty());
    qputenv("HALVO_COM44", device.toLocal8Bit());
    m_form->ConnectAction()->trigger();
    ASSERT_TRUE(waitFor([this] { return m_form->IsConnected(); }, LoginTimeoutMs));
    typePassword(RightPassword);
    ASSERT_TRUE(waitFor([this] { return tracedCount("Password accepted!") == 2; }, LoginTimeoutMs))
        << qPrintable(m_form->TraceText());
    communicationTestPasses();
    readButton()->click();
    ASSERT_TRUE(waitFor([this] { return readButton()->isEnabled(); }, JobGuardMs));
    EXPECT_EQ(m_form->StatusPanelText(6), "All users read");
    EXPECT_EQ(usersShown(), 500);
    shutDown();
}

// The report's wait box closes when the server falls silent, the error is
// told, and a report written before stays. (The report goes on past a read
// without an answer; the silent line, taken for dead, ends it.)
TEST_F(ServerVanishesSimTest, ReportOnAStoppedServerClosesTheWaitBoxAndKeepsTheOldReport)
{
    startLoggedIn();
    auto *menu = m_form->findChild<TConfigurationReportMenu *>();
    ASSERT_NE(menu, nullptr);
    const QString file = oldFile("site.txt");
    menu->SetFileChooser([&file](std::function<void(const QString &)> chosen) { chosen(file); });
    menu->SaveAsText();
    const auto waitBox = [this] {
        auto *box = m_form->findChild<TWaitForm *>();
        return box && box->isVisible();
    };
    ASSERT_TRUE(waitFor(waitBox, JobGuardMs));
    m_sim.suspend();
    ASSERT_TRUE(waitFor([&] { return !waitBox(); }, JobGuardMs));
    ASSERT_TRUE(
        waitFor([this] { return !m_dialogs.filter("The report was not written: ").isEmpty(); }, JobGuardMs))
        << qPrintable(m_dialogs.join('|'));
    EXPECT_FALSE(m_form->Session().Jobs() && m_form->Session().Jobs()->IsActive(TJobKind::SystemConfig));
    EXPECT_EQ(content(file), OldFile);
    m_sim.resume();
    shutDown();
}

} // namespace
