/*
 * Drives the real TMainForm against a simulator process. It writes a stored connection and
 * settings into a temporary data home, builds the form, starts it and waits for startFinished. It
 * then types passwords into the password form, and finally closes the window and waits for
 * shutdownFinished. A 20 ms timer started in SetUp records the text of each visible QMessageBox
 * and cancels it, so tests compare m_dialogs instead of hanging. Calls go in this order: remember
 * before create or start, then logIn, then shutDown, which also reads back what was saved. Each
 * wait polls through waitFor for at most LoginTimeoutMs.
 */
#pragma once

// The real main window against halvo-sim: start, log in, shut down.
#include "AppTestSupport.h"
#include "SimProcess.h"
#include "StuckListener.h"
#include "WaitFor.h"
#include "app/MainForm.h"
#include "settings/ConnectionConfig.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "settings/UserSettings.h"
#include "widgets/ComForm.h"
#include "widgets/DialerForm.h"
#include "widgets/EnterPasswordForm.h"
#include "widgets/NduMonitorForm.h"
#include "widgets/NduMonitorModel.h"
#include "widgets/SerialMonitorForm.h"
#include "widgets/SerialMonitorModel.h"
#include "widgets/WaitForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

// Given to the simulator with --password; logIn types it only after a wrong one has been refused.
constexpr const char *RightPassword = "opensesame";
// Upper bound for every waitFor in these tests: 15 seconds.
constexpr int LoginTimeoutMs = 15000;

// Acts on the modal window of a class once the start shows it.
template<class Window> void WhenShown(QTimer &watch, std::function<void(Window &)> action)
{
    // A timer is used because a modal window runs its own event loop inside the call that shows
    // it, and timers still fire there. The action runs on every tick while a window of that class
    // is the active modal one, not just once; qobject_cast yields null for any other class, so
    // other windows are passed over.
    QObject::connect(&watch, &QTimer::timeout, [action] {
        if (auto *window = qobject_cast<Window *>(QApplication::activeModalWidget()))
            action(*window);
    });
    // Not stopped here: it keeps firing until the caller's QTimer is destroyed.
    watch.start(20);
}

class MainFormSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Any error dialog is noted and answered, so a failure shows as a
        // text rather than a hung test.
        QObject::connect(&m_dialogWatch, &QTimer::timeout, [this] {
            // Every tick walks all top-level widgets, so a box shown from inside another box's
            // answer is still found on a later tick.
            for (QWidget *window : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QMessageBox *>(window);
                // m_answered holds guarded pointers, so a box whose deferred done() has not run
                // yet is not recorded a second time.
                if (!box || !box->isVisible() || m_answered.contains(box))
                    continue;
                m_dialogs << box->text();
                m_answered << box;
                // Out of this handler, so that what the answer starts can
                // show dialogs of its own.
                if (box->objectName() == "ReconnectOffer" && m_leaveReconnectOffer)
                    continue; // the test answers it
                // The box is the context object, so the deferred answer is dropped if the box is
                // deleted first.
                QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Cancel); });
            }
        });
        m_dialogWatch.start(20);
    }

    // Stores the connection as the one used last, as a previous run would.
    void remember(const TConnectionData &connection)
    {
        // The same "<home>/Halvo/" path is read back later for the connection file and for
        // SerialTrace.txt.
        const QString folder = m_home.path() + "/Halvo/";
        QDir().mkpath(folder);
        TConnectionConfig store;
        store.AddConnection(connection);
        // A failed ASSERT here returns only from remember, not from the calling test.
        ASSERT_TRUE(store.SaveConnections(folder + TConnectionConfig::DefaultFileName));
        // Kept so that shutDown can reopen the file and check that the connection name survived.
        m_settingsFile = DataFolder::SettingsFileName(folder);
        TSettingsFile settings(m_settingsFile);
        settings.WriteString(UserSettings::Section, UserSettings::ConnectionNameKey, connection.Name);
        ASSERT_TRUE(settings.Save());
    }

    void create(TCommandLineSwitches switches = {}, const TMainForm::Timings &timings = FastTimings())
    {
        // Set on every create, so the start goes straight to the stored connection; tests that
        // need the welcome window build TMainForm themselves.
        switches.SkipWelcome = true;
        m_form = std::make_unique<TMainForm>(switches, timings);
    }

    // Starts and waits for the outcome: whether the window was shown.
    bool runStart()
    {
        // Empty means not finished yet, which differs from a finished start that showed nothing.
        std::optional<bool> shown;
        // A local receiver drops the connection when runStart returns, so no later startFinished
        // writes into the dead local.
        const QObject receiver;
        QObject::connect(m_form.get(), &TMainForm::startFinished, &receiver,
                         [&shown](bool outcome) { shown = outcome; });
        m_form->Start();
        // A timeout reports false, just as a start that ends without showing the window does.
        if (!waitFor([&shown] { return shown.has_value(); }, LoginTimeoutMs))
            return false;
        EXPECT_EQ(m_form->isVisible(), *shown);
        return *shown;
    }

    void start(TCommandLineSwitches switches = {})
    {
        create(switches);
        // The recorded dialog texts, joined with '|', become the failure message.
        ASSERT_TRUE(runStart()) << qPrintable(m_dialogs.join('|'));
        EXPECT_TRUE(m_form->isVisible());
    }

    // Every cell of a monitor, without blanks, in lower case.
    static QString ModelText(const QAbstractItemModel &model)
    {
        QString text;
        // Row by row, each cell followed by '|': cells "Telnet Connected" and "OK" give
        // "telnetconnected|ok|".
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column)
                text += model.index(row, column).data().toString().remove(' ').toLower() + '|';
        }
        return text;
    }

    TConnectionData telnetTo(quint16 port, const QString &name)
    {
        TConnectionData connection;
        connection.Name = m_connectionName = name;
        connection.ConnectionType = ConnectionType::Telnet;
        connection.IpAddress = "127.0.0.1";
        connection.TcpPort = port;
        return connection;
    }

    // The server killed under a logged-in window: said plainly everywhere,
    // the current time cleared, and reconnecting offered.
    void serverKilledIsShown(const QString &description, const QString &reason = {})
    {
        auto *time = m_form->findChild<QLabel *>("lblSystemConfiguration_CurrentTime");
        // A non-empty time before the kill proves that clearing it afterwards is caused by the
        // loss.
        EXPECT_FALSE(time->text().isEmpty());
        m_sim.stop();
        // First the form must notice the closed line, then the watch must have caught at least one
        // dialog.
        ASSERT_TRUE(waitFor([this] { return !m_form->IsConnected(); }, LoginTimeoutMs));
        ASSERT_TRUE(waitFor([this] { return !m_dialogs.isEmpty(); }, LoginTimeoutMs));
        const QString lost
            = "Connection lost: " + description + (reason.isEmpty() ? QString() : " (" + reason + ")");
        EXPECT_EQ(m_form->StatusPanelText(0), "Disconnected");
        EXPECT_EQ(m_form->StatusPanelText(6), lost);
        EXPECT_EQ(m_form->StatusPanelText(4), "Unknown Mode");
        EXPECT_TRUE(m_form->TraceText().contains("**** " + lost + " ")) << qPrintable(m_form->TraceText());
        EXPECT_TRUE(time->text().isEmpty());
        EXPECT_EQ(m_form->ConnectAction()->text(), "Connect to Halvo");
        EXPECT_FALSE(m_form->Session().HasLink());
        // Exactly one dialog is expected: the offer to connect again, naming m_connectionName.
        EXPECT_EQ(
            m_dialogs,
            QStringList {QString("The connection to \"%1\" was lost. Connect again?").arg(m_connectionName)});
        if (m_form->SerialMonitor()) {
            // Rows reach the model in batches, so Flush brings in the latest ones; the expected
            // text is lower-cased and stripped of spaces to match ModelText.
            m_form->SerialMonitor()->model()->Flush();
            EXPECT_TRUE(ModelText(*m_form->SerialMonitor()->model()).contains(lost.toLower().remove(' ')));
        }
    }

    TEnterPasswordForm *passwordForm() const { return m_form->findChild<TEnterPasswordForm *>(); }
    // Both match whole trace lines exactly, not substrings.
    bool traced(const QString &line) const { return m_form->TraceText().split('\n').contains(line); }
    int tracedCount(const QString &line) const { return int(m_form->TraceText().split('\n').count(line)); }

    void typePassword(const QString &password)
    {
        // Waiting for visibility also covers the second password prompt after a refusal; the field
        // must then be empty again.
        ASSERT_TRUE(waitFor([this] { return passwordForm() && passwordForm()->isVisible(); }, LoginTimeoutMs))
            << qPrintable(m_form->TraceText());
        auto *field = passwordForm()->findChild<QLineEdit *>("ledtPassword");
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->text().isEmpty());
        field->setText(password);
        passwordForm()->findChild<QPushButton *>("bbtnOk")->click();
    }

    // Wrong password, then the right one, then the communication test.
    void logIn(int acceptedBefore)
    {
        typePassword("wrong");
        // The refusal must be traced before the right password is typed, otherwise the second
        // typePassword could hit the same prompt.
        ASSERT_TRUE(waitFor([this] { return traced("Password not accepted!"); }, LoginTimeoutMs))
            << qPrintable(m_form->TraceText());
        typePassword(RightPassword);
        // Counting accepted lines lets logIn run again in the same trace: with acceptedBefore 1 it
        // waits for the second "Password accepted!".
        ASSERT_TRUE(
            waitFor([&] { return tracedCount("Password accepted!") == acceptedBefore + 1; }, LoginTimeoutMs))
            << qPrintable(m_form->TraceText());
        communicationTestPasses();
    }

    void communicationTestPasses()
    {
        auto *time = m_form->findChild<QLabel *>("lblSystemConfiguration_CurrentTime");
        // The "Current Time: " prefix appears once the communication test has had its answer; the
        // test must also have stopped running before the caller moves on.
        ASSERT_TRUE(waitFor([&] { return time->text().startsWith("Current Time: "); }, LoginTimeoutMs))
            << qPrintable(m_form->TraceText());
        ASSERT_TRUE(
            waitFor([this] { return !m_form->Session().IsCommunicationTestRunning(); }, LoginTimeoutMs));
        EXPECT_TRUE(m_dialogs.isEmpty()) << qPrintable(m_dialogs.join('|'));
    }

    // The server asks a new client for the password again: over Telnet, and
    // on the pseudo-terminal once the tool has closed and reopened it.
    void disconnectAndReconnect()
    {
        QAction *action = m_form->ConnectAction();
        EXPECT_EQ(action->text(), "Disconnect from Halvo");
        action->trigger();
        // The caption and the disabled state change right inside trigger, before any event is
        // processed.
        EXPECT_EQ(action->text(), "Disconnecting...");
        EXPECT_FALSE(action->isEnabled());
        ASSERT_TRUE(waitFor([action] { return action->text() == "Connect to Halvo"; }, LoginTimeoutMs));
        EXPECT_FALSE(m_form->IsConnected());
        EXPECT_FALSE(m_form->findChild<QAction *>("actLoadFlash")->isEnabled());
        EXPECT_TRUE(action->isEnabled());
        EXPECT_FALSE(m_form->Session().HasLink());

        action->trigger();
        ASSERT_TRUE(waitFor([this] { return m_form->IsConnected(); }, LoginTimeoutMs));
        EXPECT_EQ(action->text(), "Disconnect from Halvo");
        // The trace already holds one accepted password from the first login.
        logIn(1);
    }

    void shutDown()
    {
        bool finished = false;
        // The connection needs no context object because the form is reset below, before the local
        // flag goes out of scope.
        QObject::connect(m_form.get(), &TMainForm::shutdownFinished, [&finished] { finished = true; });
        m_form->close();
        // A modem is hung up first. Finishing at all means the shutdown ended
        // by itself: the kill guard would have ended this process instead.
        EXPECT_TRUE(waitFor([&finished] { return finished; }, LoginTimeoutMs));
        EXPECT_FALSE(m_form->IsConnected());
        // Destroyed before the settings file is read, so the check sees the file as the form left
        // it.
        m_form.reset();
        const TSettingsFile settings(m_settingsFile);
        EXPECT_EQ(UserSettings::ConnectionName(settings), m_connectionName);
        EXPECT_TRUE(settings.SectionExists("MainForm"));
    }

    // Temporary data home that remember and shutDown both use.
    TempDataHome m_home;
    SimProcess m_sim;
    QTimer m_dialogWatch;
    // Texts of the caught dialogs, in the order they were seen.
    QStringList m_dialogs;
    QList<QPointer<QMessageBox>> m_answered;
    // When set, the watch records the "ReconnectOffer" box but leaves it open for the test to
    // answer.
    bool m_leaveReconnectOffer = false;
    QString m_settingsFile;
    // Set by telnetTo or by the test; compared with the dialog text and with the saved setting.
    QString m_connectionName;
    std::unique_ptr<TMainForm> m_form;
};
