/*
 * A dialog that edits one connection record on three tab pages (null-modem cable, modem, telnet),
 * with the name and COM port above them. LoadRecord keeps the record and fills the fields from it.
 * FieldsRecord rebuilds a record from the kept one plus the fields of the page shown. OK stores
 * that record and accepts. "Test connection" runs TConnectionTest on the same rebuilt record with
 * a one-time password, shows its steps and outcome in a label, and turns into a stop button while
 * the test runs. Call LoadRecord before showing the dialog, so fields that are not on the form
 * keep their loaded values.
 */
#include "EditConnectionForm.h"

#include "FieldValidators.h"
#include "PasswordField.h"
#include "foundation/Translation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TEditConnectionForm::TEditConnectionForm(const SerialPortDiscovery::TPresenceList &presence, QWidget *parent)
    : QDialog(parent)
{
    setObjectName("EditConnectionForm");
    edtName = NewConnectionField("edtName", TConnectionData::MaxNameLength);
    cbComPort = new QComboBox;
    cbComPort->setObjectName("cbComPort");
    // Entry i of the combo stands for COM port i + 1. LoadRecord and FieldsRecord convert in both
    // directions.
    cbComPort->addItems(SerialPortDiscovery::ComPortLabels(presence));

    // Name and COM port are shared by the pages; the COM port only matters
    // for the serial ones.
    auto *common = new QFormLayout;
    common->addRow(Tr("Name"), edtName);
    auto *comLabel = new QLabel(Tr("Com Port"));
    common->addRow(comLabel, cbComPort);

    pcConnection = new QTabWidget;
    pcConnection->setObjectName("pcConnection");
    tsNullModem = new QWidget;
    tsNullModem->setObjectName("tsNullModem");
    tsModem = new QWidget;
    tsModem->setObjectName("tsModem");
    tsTelnet = new QWidget;
    tsTelnet->setObjectName("tsTelnet");

    edtPbxPrefix = NewConnectionField("edtPbxPrefix", TConnectionData::MaxDialTextLength);
    edtPhoneNumber = NewConnectionField("edtPhoneNumber", TConnectionData::MaxDialTextLength);
    edtExtension = NewConnectionField("edtExtension", TConnectionData::MaxDialTextLength);
    edtWaitPause = NewConnectionField("edtWaitPause", TConnectionData::MaxDialTextLength);
    chkPulseDialing = new QCheckBox(Tr("Pulse Dialing"));
    chkPulseDialing->setObjectName("chkPulseDialing");
    auto *modem = new QFormLayout(tsModem);
    modem->addRow(Tr("PBX Prefix"), edtPbxPrefix);
    modem->addRow(Tr("Phone Number"), edtPhoneNumber);
    modem->addRow(Tr("Extension"), edtExtension);
    modem->addRow(Tr("Wait / Pause"), edtWaitPause);
    modem->addRow(chkPulseDialing);

    edtIpAddress = NewConnectionField("edtIpAddress", MaxIpAddressLength);
    edtIpAddress->setPlaceholderText(Tr("(ex. 192.168.0.1)"));
    edtPort = NewConnectionField("edtPort", MaxPortLength);
    edtPort->setPlaceholderText(Tr("(ex. 10000)"));
    auto *telnet = new QFormLayout(tsTelnet);
    telnet->addRow(Tr("IP Address"), edtIpAddress);
    telnet->addRow(Tr("Port"), edtPort);
    new QVBoxLayout(tsNullModem);

    pcConnection->addTab(tsNullModem, Tr("Null Modem Cable"));
    pcConnection->addTab(tsModem, Tr("Modem"));
    pcConnection->addTab(tsTelnet, Tr("Telnet"));
    // Telnet does not use a serial port, so its page hides the COM row. This runs only on a change
    // of page, so the first page shown keeps the row visible.
    connect(pcConnection, &QTabWidget::currentChanged, this, [this, comLabel](int page) {
        const bool serial = pcConnection->widget(page) != tsTelnet;
        comLabel->setVisible(serial);
        cbComPort->setVisible(serial);
    });

    bbtnOk = new QPushButton(Tr("OK"));
    bbtnOk->setObjectName("bbtnOk");
    // OK is the default, so Enter accepts. The test button is not auto-default, so Enter never
    // starts a test by accident.
    bbtnOk->setDefault(true);
    bbtnCancel = new QPushButton(Tr("Cancel"));
    bbtnCancel->setObjectName("bbtnCancel");
    connect(bbtnOk, &QPushButton::clicked, this, &TEditConnectionForm::bbtnOkClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    bbtnTest = new QPushButton(Tr("Test connection"));
    bbtnTest->setObjectName("bbtnTest");
    bbtnTest->setAutoDefault(false);
    connect(bbtnTest, &QPushButton::clicked, this, &TEditConnectionForm::bbtnTestClick);
    lblTestResult = new QLabel;
    lblTestResult->setObjectName("lblTestResult");
    lblTestResult->setWordWrap(true);
    lblTestResult->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Not part of the record: used for one test and cleared.
    edtTestPassword = new QLineEdit;
    edtTestPassword->setObjectName("edtTestPassword");
    edtTestPassword->setPlaceholderText(Tr("Password for the test"));
    PasswordField::AddShowToggle(edtTestPassword);
    // Parented to the dialog, so the test object is deleted along with it.
    m_test = new TConnectionTest(this);
    connect(m_test, &TConnectionTest::stepChanged, lblTestResult, &QLabel::setText);
    connect(m_test, &TConnectionTest::finished, this, &TEditConnectionForm::TestFinished);
    // Leaving the editor stops a test in progress.
    connect(this, &QDialog::finished, m_test, &TConnectionTest::Cancel);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbtnTest);
    buttons->addWidget(edtTestPassword);
    buttons->addStretch();
    buttons->addWidget(bbtnOk);
    buttons->addWidget(bbtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(common);
    layout->addWidget(pcConnection);
    layout->addWidget(lblTestResult);
    layout->addLayout(buttons);
}

TConnectionTest &TEditConnectionForm::ConnectionTest()
{
    return *m_test;
}

void TEditConnectionForm::bbtnTestClick()
{
    // The same button both starts and stops a test: while a test runs, a click cancels it.
    // TestFinished then puts the caption back.
    if (m_test->IsRunning()) {
        m_test->Cancel();
        return;
    }
    lblTestResult->setText(Tr("Testing the connection..."));
    bbtnTest->setText(Tr("Stop test"));
    // The password is taken and the field emptied before the test starts, so the text does not
    // stay in the window during or after the test.
    const QByteArray password = edtTestPassword->text().toLatin1();
    edtTestPassword->clear();
    // The test uses the fields as shown, unsaved edits included, not the last stored record.
    m_test->Start(FieldsRecord(), password);
}

void TEditConnectionForm::TestFinished(TConnectionTest::Outcome outcome, const QString &reason)
{
    bbtnTest->setText(Tr("Test connection"));
    lblTestResult->setText(TConnectionTest::OutcomeText(outcome, reason));
}

void TEditConnectionForm::LoadRecord(const TConnectionData &record)
{
    // The whole record is kept, so members without a field and the fields of other pages survive
    // in FieldsRecord.
    m_record = record;
    edtName->setText(record.Name);
    // Every field is reset first, so a page that the record does not use never shows values from a
    // record loaded earlier. The Wait / Pause field starts at ",".
    cbComPort->setCurrentIndex(0);
    edtPbxPrefix->clear();
    edtPhoneNumber->clear();
    edtExtension->clear();
    edtWaitPause->setText(QStringLiteral(","));
    chkPulseDialing->setChecked(false);
    edtIpAddress->clear();
    edtPort->clear();
    switch (record.ConnectionType) {
    case ConnectionType::NullModemCable:
        pcConnection->setCurrentWidget(tsNullModem);
        // ComPort is 1-based: port 3 selects combo entry 2.
        cbComPort->setCurrentIndex(record.ComPort - 1);
        break;
    case ConnectionType::Modem:
        pcConnection->setCurrentWidget(tsModem);
        cbComPort->setCurrentIndex(record.ComPort - 1);
        edtPbxPrefix->setText(record.PbxPrefix);
        edtPhoneNumber->setText(record.PhoneNumber);
        edtExtension->setText(record.Extension);
        edtWaitPause->setText(record.WaitPause);
        chkPulseDialing->setChecked(record.PulseDialing);
        break;
    case ConnectionType::Telnet:
        pcConnection->setCurrentWidget(tsTelnet);
        edtIpAddress->setText(record.IpAddress);
        edtPort->setText(QString::number(record.TcpPort));
        break;
    // Offline has no page: the tab stays where it was, with its fields cleared.
    case ConnectionType::Offline:
        break;
    }
}

void TEditConnectionForm::bbtnOkClick()
{
    // Any test still running is cancelled before the record is taken and the dialog closes.
    m_test->Cancel();
    m_record = FieldsRecord();
    accept();
}

TConnectionData TEditConnectionForm::FieldsRecord() const
{
    // Starts from the loaded record, so only the members of the page shown are replaced.
    TConnectionData record = m_record;
    record.Name = edtName->text();
    QWidget *page = pcConnection->currentWidget();
    // On the null-modem page only the type and COM port change. The modem dial fields keep their
    // loaded values.
    if (page == tsNullModem || page == tsModem) {
        record.ConnectionType = page == tsModem ? ConnectionType::Modem : ConnectionType::NullModemCable;
        // Combo entry 2 gives ComPort 3.
        record.ComPort = static_cast<std::uint8_t>(cbComPort->currentIndex() + 1);
    }
    if (page == tsModem) {
        record.PbxPrefix = edtPbxPrefix->text();
        record.PhoneNumber = edtPhoneNumber->text();
        record.Extension = edtExtension->text();
        record.WaitPause = edtWaitPause->text();
        record.PulseDialing = chkPulseDialing->isChecked();
    } else if (page == tsTelnet) {
        record.ConnectionType = ConnectionType::Telnet;
        record.IpAddress = edtIpAddress->text();
        bool ok = false;
        const uint port = edtPort->text().toUInt(&ok, 10);
        // "23" gives 23. "70000" passes toUInt but is over 65535, and "", "abc" or "-1" fail it;
        // all three give FallbackTcpPort, 100.
        record.TcpPort = ok && port <= 0xFFFF ? static_cast<std::uint16_t>(port) : FallbackTcpPort;
    }
    return record.CutToLimits();
}
