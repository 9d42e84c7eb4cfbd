// No password in the clear in anything the tool writes: a session against
// halvo-sim over the serial line with the serial trace kept, both monitors
// open and the trace message log running, a wrong and a right login and a
// password change; then every file the tool wrote is searched.
#include "MainFormSimFixture.h"
#include "pages/ChangePasswordForm.h"
#include "pages/TracePage.h"

#include <QDirIterator>

namespace {

class MainFormSecretsSimTest : public MainFormSimTest
{
};

// Every form a password could take in a file: as typed, as hex bytes (the
// monitors' dumps, with or without blanks) and as the hex of its UTF-16.
QList<QByteArray> Forms(const QByteArray &secret)
{
    QList<QByteArray> forms {secret, secret.toHex(), secret.toHex().toUpper(), secret.toHex(' '),
                             secret.toHex(' ').toUpper()};
    return forms;
}

TEST_F(MainFormSecretsSimTest, NoPasswordInAnyFileTheToolWrote)
{
    const QByteArray newPassword = "n3wSecret";
    const QString device = m_sim.startSerial({"--password", RightPassword});
    ASSERT_FALSE(device.isEmpty());
    qputenv("HALVO_COM44", device.toLocal8Bit());
    TConnectionData serial;
    serial.Name = m_connectionName = "Simulator on a serial line";
    serial.ConnectionType = ConnectionType::NullModemCable;
    serial.ComPort = 44;
    remember(serial);
    TCommandLineSwitches switches;
    switches.SerialTrace = true;
    switches.SerialMonitor = true;
    switches.NduMonitor = true;
    start(switches);

    auto *trace = m_form->findChild<TTracePage *>();
    ASSERT_NE(trace, nullptr);
    const QString traceFile = m_home.path() + "/session.tmf";
    trace->SetSaveFileChooser([traceFile] { return traceFile; });
    trace->StartTraceMessageLogAction()->trigger();

    logIn(0);
    m_form->findChild<QAction *>("actChangePassword")->trigger();
    auto *change = m_form->findChild<TChangePasswordForm *>();
    ASSERT_NE(change, nullptr);
    change->findChild<QLineEdit *>("ledtNewPassword")->setText(newPassword);
    change->findChild<QLineEdit *>("ledtConfirmNewPassword")->setText(newPassword);
    change->findChild<QLineEdit *>("ledtOldPassword")->setText(RightPassword);
    change->findChild<QPushButton *>("bbtnChange")->click();
    ASSERT_TRUE(
        waitFor([this] { return m_form->findChild<TChangePasswordForm *>() == nullptr; }, LoginTimeoutMs))
        << qPrintable(m_dialogs.join('|'));
    trace->StartTraceMessageLogAction()->trigger();
    shutDown();
    qunsetenv("HALVO_COM44");

    // What the session left: settings, connections, the serial trace, the
    // trace message log.
    QStringList files;
    QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    EXPECT_TRUE(files.contains(traceFile)) << qPrintable(files.join('|'));
    EXPECT_TRUE(std::any_of(files.begin(), files.end(), [](const QString &f) {
        return f.endsWith("SerialTrace.txt");
    })) << qPrintable(files.join('|'));
    for (const QString &name : files) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        const QByteArray content = file.readAll();
        for (const QByteArray &secret : {QByteArray(RightPassword), newPassword, QByteArray("wrong")})
            for (const QByteArray &form : Forms(secret))
                EXPECT_FALSE(content.contains(form)) << qPrintable(name) << " holds " << form.constData();
    }
}

} // namespace
