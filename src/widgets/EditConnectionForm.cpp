#include "EditConnectionForm.h"

#include "FieldValidators.h"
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
    connect(pcConnection, &QTabWidget::currentChanged, this, [this, comLabel](int page) {
        const bool serial = pcConnection->widget(page) != tsTelnet;
        comLabel->setVisible(serial);
        cbComPort->setVisible(serial);
    });

    bbtnOk = new QPushButton(Tr("OK"));
    bbtnOk->setObjectName("bbtnOk");
    bbtnOk->setDefault(true);
    bbtnCancel = new QPushButton(Tr("Cancel"));
    bbtnCancel->setObjectName("bbtnCancel");
    connect(bbtnOk, &QPushButton::clicked, this, &TEditConnectionForm::bbtnOkClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnOk);
    buttons->addWidget(bbtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(common);
    layout->addWidget(pcConnection);
    layout->addLayout(buttons);
}

void TEditConnectionForm::LoadRecord(const TConnectionData &record)
{
    m_record = record;
    edtName->setText(record.Name);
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
    case ConnectionType::Offline:
        break;
    }
}

void TEditConnectionForm::bbtnOkClick()
{
    m_record.Name = edtName->text();
    QWidget *page = pcConnection->currentWidget();
    if (page == tsNullModem || page == tsModem) {
        m_record.ConnectionType = page == tsModem ? ConnectionType::Modem : ConnectionType::NullModemCable;
        m_record.ComPort = static_cast<std::uint8_t>(cbComPort->currentIndex() + 1);
    }
    if (page == tsModem) {
        m_record.PbxPrefix = edtPbxPrefix->text();
        m_record.PhoneNumber = edtPhoneNumber->text();
        m_record.Extension = edtExtension->text();
        m_record.WaitPause = edtWaitPause->text();
        m_record.PulseDialing = chkPulseDialing->isChecked();
    } else if (page == tsTelnet) {
        m_record.ConnectionType = ConnectionType::Telnet;
        m_record.IpAddress = edtIpAddress->text();
        bool ok = false;
        const uint port = edtPort->text().toUInt(&ok, 10);
        m_record.TcpPort = ok && port <= 0xFFFF ? static_cast<std::uint16_t>(port) : FallbackTcpPort;
    }
    m_record = m_record.CutToLimits();
    accept();
}
