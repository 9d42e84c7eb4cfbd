// No password in the clear in anything the tool writes: a session against
// halvo-sim over the serial line with the serial trace kept, both monitors
// open and the trace message log running, a wrong and a right login, a
// password change, the SMTP, SIP and LDAP passwords written and the latter
// two read back, a configuration export and a support bundle; then every
// file the tool wrote is searched.
#include "MainFormSimFixture.h"
#include "pages/ChangePasswordForm.h"
#include "pages/ConfigFileMenu.h"
#include "pages/EmailReportPage.h"
#include "pages/PhonebookConfigurationPage.h"
#include "pages/SipConfigurationPage.h"
#include "pages/TracePage.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// Unusual enough that no other text of the run holds them by chance.
constexpr const char *SmtpPassword = "Qz7smtpWx";
constexpr const char *SipPassword = "Vy4sipKjQ";
constexpr const char *LdapPassword = "Jx9ldapPq";
constexpr int ConfigurationReadTimeoutMs = 60000;

class MainFormSecretsSimTest : public MainFormSimTest
{
protected:
    template<class Widget> Widget *child(const QObject &parent, const char *name) const
    {
        auto *widget = parent.findChild<Widget *>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Runs a File menu step to its end; its outcome.
    std::pair<bool, QString> runFileStep(const std::function<bool(TConfigFileMenu &)> &start)
    {
        std::optional<std::pair<bool, QString>> outcome;
        const QObject receiver;
        QObject::connect(m_form->ConfigFileMenu(), &TConfigFileMenu::finished, &receiver,
                         [&outcome](bool succeeded, const QString &text) {
                             outcome = {succeeded, text};
                         });
        if (!start(*m_form->ConfigFileMenu()))
            return {false, "not started"};
        if (!waitFor([&outcome] { return outcome.has_value(); }, ConfigurationReadTimeoutMs))
            return {false, "no end"};
        return *outcome;
    }

    // The simulator's record of what it received: secret fields starred.
    QString receivedRecord() const
    {
        QFile file(m_simFiles.filePath("record.txt"));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    QTemporaryDir m_simFiles;
};

// Every form a password could take in a file: as typed, as hex bytes (the
// monitors' dumps, with or without blanks), and as UTF-16 text and its hex.
QList<QByteArray> Forms(const QByteArray &secret)
{
    const QString text = QString::fromLatin1(secret);
    const QByteArray utf16(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    QList<QByteArray> forms;
    for (const QByteArray &bytes : {secret, utf16})
        forms << bytes << bytes.toHex() << bytes.toHex().toUpper() << bytes.toHex(' ')
              << bytes.toHex(' ').toUpper();
    return forms;
}

TEST_F(MainFormSecretsSimTest, NoPasswordInAnyFileTheToolWrote)
{
    const QByteArray newPassword = "n3wSecret";
    ASSERT_TRUE(m_simFiles.isValid());
    // A software with the SIP and LDAP settings.
    const QString config = m_simFiles.filePath("sim.ini");
    QFile ini(config);
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[software]\npcs=PCS04G\n");
    ini.close();
    const QString device = m_sim.startSerial(
        {"--password", RightPassword, "--config", config, "--record", m_simFiles.filePath("record.txt")});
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
    // Untrimmed, so that the saved serial trace holds the whole session.
    auto *maxLines = m_form->SerialMonitor()->findChild<QSpinBox *>("seMaxLines");
    ASSERT_NE(maxLines, nullptr);
    maxLines->setValue(0);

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

    auto *pages = m_form->findChild<QTabWidget *>("PageControl");
    ASSERT_NE(pages, nullptr);

    // The SMTP password cannot be read back: the simulator's record shows
    // its write arrived, starred, with data as long as it and its end byte.
    auto *email = m_form->findChild<TEmailReportPage *>();
    ASSERT_NE(email, nullptr);
    pages->setCurrentWidget(email);
    child<QLineEdit>(*email, "edtEMailReport_SmtpPassword")->setText(SmtpPassword);
    child<QPushButton>(*email, "bbtnEMailReport_WriteSmtpPassword")->click();
    const int smtpData = int(qstrlen(SmtpPassword)) + 1;
    const QString smtpWrite
        = QString("rx 34 26 %1 00").arg(QString::number(smtpData, 16).toUpper(), 2, QChar('0'))
        + QString(" **").repeated(smtpData) + '\n';
    ASSERT_TRUE(waitFor([&] { return receivedRecord().contains(smtpWrite); }, LoginTimeoutMs))
        << qPrintable(receivedRecord().right(2000));

    // The SIP default password: saved, cleared here, and read back.
    auto *sip = m_form->findChild<TSipConfigurationPage *>();
    ASSERT_NE(sip, nullptr);
    // Shown once the server's software is known to have SIP.
    ASSERT_TRUE(waitFor([&] { return pages->isTabVisible(pages->indexOf(sip)); }, LoginTimeoutMs));
    pages->setCurrentWidget(sip);
    ASSERT_TRUE(waitFor([sip] { return !sip->IsBusy(); }, LoginTimeoutMs));
    auto *sipPassword = child<QLineEdit>(*sip, "edtSipDefaultPassword");
    sipPassword->setText(SipPassword);
    child<QPushButton>(*sip, "bbtnSipSave")->click();
    ASSERT_TRUE(waitFor([sip] { return !sip->IsBusy(); }, LoginTimeoutMs));
    sipPassword->clear();
    child<QPushButton>(*sip, "bbtnSipRead")->click();
    ASSERT_TRUE(waitFor([sip] { return !sip->IsBusy(); }, LoginTimeoutMs));
    EXPECT_EQ(sipPassword->text(), SipPassword);

    // The LDAP bind password: written with the directory, read back.
    auto *phonebook = m_form->findChild<TPhonebookConfigurationPage *>();
    ASSERT_NE(phonebook, nullptr);
    pages->setCurrentWidget(phonebook);
    child<QRadioButton>(*phonebook, "rbPhonebookLdap")->setChecked(true);
    child<QLineEdit>(*phonebook, "edtLdapUri")->setText("ldap://directory.example");
    auto *bindPassword = child<QLineEdit>(*phonebook, "edtLdapBindPassword");
    bindPassword->setText(LdapPassword);
    child<QPushButton>(*phonebook, "bbtnLdapWrite")->click();
    bindPassword->clear();
    child<QPushButton>(*phonebook, "bbtnLdapRead")->click();
    ASSERT_TRUE(waitFor([bindPassword] { return bindPassword->text() == LdapPassword; }, LoginTimeoutMs))
        << qPrintable(m_dialogs.join('|'));

    // Both read the whole configuration, the two passwords with it.
    const QString exportFile = m_home.path() + "/site.json";
    auto [ok, text] = runFileStep([&](TConfigFileMenu &menu) { return menu.StartExport(exportFile, false); });
    ASSERT_TRUE(ok) << qPrintable(text);
    QFile exported(exportFile);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QJsonObject json = QJsonDocument::fromJson(exported.readAll()).object();
    EXPECT_FALSE(json["secretsIncluded"].toBool());
    // The export read the LDAP settings (just without the password).
    EXPECT_EQ(json["settings"].toObject()["phonebook"].toObject()["ldapUri"].toString(),
              "ldap://directory.example");
    const QString bundleFile = m_home.path() + "/support.zip";
    std::tie(ok, text)
        = runFileStep([&](TConfigFileMenu &menu) { return menu.StartSupportBundle(bundleFile); });
    ASSERT_TRUE(ok) << qPrintable(text);
    EXPECT_TRUE(m_dialogs.isEmpty()) << qPrintable(m_dialogs.join('|'));

    trace->StartTraceMessageLogAction()->trigger();
    shutDown();
    qunsetenv("HALVO_COM44");

    // What the session left: settings, connections, the serial trace, the
    // trace message log, the configuration file and the support bundle.
    QStringList files;
    QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    for (const QString &written : {traceFile, exportFile, bundleFile})
        EXPECT_TRUE(files.contains(written)) << qPrintable(written) << " in " << qPrintable(files.join('|'));
    // The search below tells something only if the serial trace holds the
    // requests that carried the passwords: there, their lengths starred.
    const auto serialTrace = std::find_if(files.begin(), files.end(),
                                          [](const QString &f) { return f.endsWith("SerialTrace.txt"); });
    ASSERT_NE(serialTrace, files.end()) << qPrintable(files.join('|'));
    QFile serialTraceFile(*serialTrace);
    ASSERT_TRUE(serialTraceFile.open(QIODevice::ReadOnly));
    const QByteArray lineTrace = serialTraceFile.readAll();
    const QByteArrayList maskedRequests {
        "20 25 2A 2A", // login
        "24 3A 2A 2A", // password change
        "34 26 2A 2A", // SMTP password
        "37 20 2A 2A " + QByteArray("sip.auth.password").toHex(' ').toUpper(),
        "24 55 2A 2A", // phone book configuration
    };
    for (const QByteArray &request : maskedRequests)
        EXPECT_TRUE(lineTrace.contains(request)) << request.constData();
    const QByteArrayList secrets {RightPassword, newPassword, "wrong",
                                  SmtpPassword,  SipPassword, LdapPassword};
    for (const QString &name : files) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(name);
        const QByteArray content = file.readAll();
        for (const QByteArray &secret : secrets)
            for (const QByteArray &form : Forms(secret))
                EXPECT_FALSE(content.contains(form)) << qPrintable(name) << " holds " << form.constData();
    }
}

} // namespace
