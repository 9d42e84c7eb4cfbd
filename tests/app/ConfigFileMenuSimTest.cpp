// The real main window against halvo-sim: the File menu's configuration
// file export, compare and apply, with progress and read-back.
#include "AppTestSupport.h"
#include "SimProcess.h"
#include "WaitFor.h"
#include "app/MainForm.h"
#include "pages/ConfigFileMenu.h"
#include "settings/ConnectionConfig.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "settings/UserSettings.h"
#include "widgets/ConfigDiffForm.h"
#include "widgets/EnterPasswordForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Used both to start the simulator and to answer the login prompt, so the two must match.
constexpr const char *Password = "opensesame";
constexpr int LoginTimeoutMs = 15000;

// Each test gets a simulator that asks for a password, and a temporary data folder holding one
// Telnet connection to it, chosen as the user's connection. It also gets a main window that has
// logged in and read the installation.
class ConfigFileMenuSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Error boxes are noted and closed, so a failure shows as a text.
        QObject::connect(&m_dialogWatch, &QTimer::timeout, [this] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(window);
                if (box && box->isVisible() && !m_seen.contains(box)) {
                    m_seen << box;
                    m_dialogs << box->text();
                    box->done(QMessageBox::Cancel);
                }
            }
        });
        m_dialogWatch.start(20);

        // A port of 0 means the simulator did not start; its error output is shown.
        const quint16 port = m_sim.startTcp({"--password", Password});
        ASSERT_NE(port, 0) << qPrintable(m_sim.errors());
        const QString folder = m_home.path() + "/Halvo/";
        QDir().mkpath(folder);
        TConnectionData connection;
        connection.Name = "Simulator";
        connection.ConnectionType = ConnectionType::Telnet;
        connection.IpAddress = "127.0.0.1";
        connection.TcpPort = port;
        TConnectionConfig store;
        store.AddConnection(connection);
        ASSERT_TRUE(store.SaveConnections(folder + TConnectionConfig::DefaultFileName));
        TSettingsFile settings(DataFolder::SettingsFileName(folder));
        // Stores the connection saved above, by the same name, as the user's connection.
        settings.WriteString(UserSettings::Section, UserSettings::ConnectionNameKey, connection.Name);
        ASSERT_TRUE(settings.Save());

        TCommandLineSwitches switches;
        // Set directly rather than parsed, as if the skip-welcome switch had been given.
        switches.SkipWelcome = true;
        m_form = std::make_unique<TMainForm>(switches, FastTimings());
        m_form->Start();
        auto *prompt = m_form->findChild<TEnterPasswordForm *>();
        // The prompt pointer is taken once, right after Start. If the prompt was not there yet,
        // the pointer stays null and the wait times out.
        ASSERT_TRUE(waitFor([prompt] { return prompt && prompt->isVisible(); }, LoginTimeoutMs));
        prompt->findChild<QLineEdit *>("ledtPassword")->setText(Password);
        prompt->findChild<QPushButton *>("bbtnOk")->click();
        // Login counts as done once the installation summary reports at least one shelf. On a
        // timeout the form's trace is shown.
        ASSERT_TRUE(waitFor([this] { return m_form->InstallationSummary().ShelfCount > 0; }, LoginTimeoutMs))
            << qPrintable(m_form->TraceText());
    }

    // Runs a step to its end; its outcome.
    std::pair<bool, QString> run(const std::function<bool()> &start)
    {
        // The spy exists before the step starts, so a finished signal sent during the start is
        // still counted.
        QSignalSpy done(menu(), &TConfigFileMenu::finished);
        if (!start())
            return {false, "not started"};
        if (!waitFor([&] { return done.count() > 0; }, 60000))
            return {false, "no end"};
        // The arguments of the first finished signal: the success flag and the text.
        return {done[0][0].toBool(), done[0][1].toString()};
    }

    TConfigFileMenu *menu() const { return m_form->ConfigFileMenu(); }
    QString path(const char *name) const { return m_dir.filePath(name); }

    TempDataHome m_home;
    QTemporaryDir m_dir;
    SimProcess m_sim;
    QTimer m_dialogWatch;
    QStringList m_dialogs;
    QList<QWidget *> m_seen;
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(ConfigFileMenuSimTest, ExportCompareAndApplyThroughTheMenu)
{
    auto [ok, text] = run([&] { return menu()->StartExport(path("site.json"), false); });
    ASSERT_TRUE(ok) << qPrintable(text);
    QFile file(path("site.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    // StartExport was given false as its second argument, and the file records that secrets were
    // left out.
    EXPECT_FALSE(json["secretsIncluded"].toBool());

    // The same server: nothing differs.
    std::tie(ok, text) = run([&] { return menu()->StartCompare(path("site.json")); });
    ASSERT_TRUE(ok) << qPrintable(text);
    ASSERT_NE(menu()->DiffForm(), nullptr);
    EXPECT_EQ(menu()->DiffForm()->VisibleRows(), 0);
    // Closed so that the later wait for a visible diff form is only met by the form the apply
    // opens.
    menu()->DiffForm()->close();

    // A file with another prefix and one the server refuses.
    QJsonObject settings = json["settings"].toObject();
    // Two changes: a new prefix, and a band for RFP 14 that the simulator refuses. Together they
    // make two differing rows.
    settings["system/prefix"] = QJsonObject {{"prefix", "7"}};
    settings["rfp/14"] = QJsonObject {{"band", 1}};
    json["settings"] = settings;
    QFile edited(path("edited.json"));
    ASSERT_TRUE(edited.open(QIODevice::WriteOnly));
    edited.write(QJsonDocument(json).toJson());
    edited.close();

    // The spy is made before StartApply, so a finished signal at any point is caught.
    QSignalSpy done(menu(), &TConfigFileMenu::finished);
    ASSERT_TRUE(menu()->StartApply(path("edited.json")));
    // The differences are shown and wait for the user.
    ASSERT_TRUE(waitFor([&] { return menu()->DiffForm() && menu()->DiffForm()->isVisible(); }, 60000));
    EXPECT_EQ(menu()->DiffForm()->VisibleRows(), 2);
    // No finished signal yet: the apply waits on the diff form's Apply button.
    EXPECT_EQ(done.count(), 0);
    menu()->DiffForm()->findChild<QPushButton *>("btnApply")->click();
    ASSERT_TRUE(waitFor([&] { return done.count() > 0; }, 60000));
    // One refused setting makes the whole apply report failure, yet the report names only the
    // refused key.
    EXPECT_FALSE(done[0][0].toBool());
    const QString report = done[0][1].toString();
    EXPECT_TRUE(report.contains("rfp/14: refused: frequency band")) << qPrintable(report);
    EXPECT_FALSE(report.contains("system/prefix")) << qPrintable(report);

    // The prefix took: only the refused band still differs.
    std::tie(ok, text) = run([&] { return menu()->StartCompare(path("edited.json")); });
    ASSERT_TRUE(ok) << qPrintable(text);
    // One row is left: the prefix was written, and only the refused band still differs.
    EXPECT_EQ(menu()->DiffForm()->VisibleRows(), 1);
    EXPECT_TRUE(menu()->DiffForm()->VisibleCsv().contains("rfp/14.band"));
}

} // namespace
