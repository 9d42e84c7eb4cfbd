/*
 * Lets the user pick a stored connection and adjust it before connecting. Fill lists the serial
 * ports and connection names and applies the one at index; ApplyName copies that connection into
 * m_connection and loads its type and COM port or Telnet address into the controls; ApplyType
 * shows only the fields of the selected type. OK writes the edited fields back into m_connection
 * and finishes with Ok, while Edit and Cancel end without accepting; callers then read
 * ChooserResult and Connection.
 */
#include "ComForm.h"

#include "FieldValidators.h"
#include "foundation/BufferTextHandling.h"
#include "foundation/Translation.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr char SampleHostName[] = "server.example.com";
constexpr char SamplePort[] = "655350";
// Frame and margins of a line edit around its text.
constexpr int FieldPadding = 16;

// The port number in a COM list entry such as "COM5 (not found)"; 0 when
// the entry has no digits.
int ComNumberOf(const QString &entry)
{
    try {
        return BufferTextHandling::DigitsToInt(entry.toStdString());
    } catch (const std::invalid_argument &) {
        return 0;
    }
}

} // namespace

TComForm::TComForm(QWidget *parent) : QDialog(parent)
{
    setObjectName("ComForm");
    setWindowTitle(Tr("Connection"));
    // The hints ask for a title bar without title-bar buttons, so the dialog is left through its
    // own buttons or the Escape key, which calls reject.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    cbNamedConnection = new QComboBox;
    cbNamedConnection->setObjectName("cbNamedConnection");
    cbConnectionType = new QComboBox;
    cbConnectionType->setObjectName("cbConnectionType");
    // Item positions must follow the order of ConnectionType's values, since SelectedType and
    // ApplyName convert between the two by casting.
    cbConnectionType->addItems({Tr("Null Modem Cable"), Tr("Modem"), Tr("Telnet"), Tr("Offline")});
    cbComport = new QComboBox;
    cbComport->setObjectName("cbComport");
    edtTelnetAddress = NewConnectionField("edtTelnetAddress", MaxAddressLength);
    edtTelnetAddress->setText(QStringLiteral("192.168.0.1"));
    edtTelnetPort = NewConnectionField("edtTelnetPort", MaxPortLength);
    edtTelnetPort->setText(QStringLiteral("10000"));
    lblPortNumber = new QLabel(Tr("Port"));
    lblPortNumber->setObjectName("lblPortNumber");
    lblDeviceAddress = new QLabel;
    lblDeviceAddress->setObjectName("lblDeviceAddress");
    lblOfflineMessage = new QLabel(Tr("Note: Limited functionality"));
    lblOfflineMessage->setObjectName("lblOfflineMessage");

    bbtnEditConnection = new QPushButton(Tr("Edit"));
    bbtnEditConnection->setObjectName("bbtnEditConnection");
    bbtnOK = new QPushButton(Tr("OK"));
    bbtnOK->setObjectName("bbtnOK");
    bbtnOK->setDefault(true);
    bbtnCancel = new QPushButton(Tr("Cancel"));
    bbtnCancel->setObjectName("bbtnCancel");
    // Edit ends the dialog without accepting, with EditConfigurations as the result.
    connect(bbtnEditConnection, &QPushButton::clicked, this, [this] { Finish(EditConfigurations); });
    connect(bbtnOK, &QPushButton::clicked, this, &TComForm::bbtnOKClick);
    connect(bbtnCancel, &QPushButton::clicked, this, &TComForm::reject);
    // activated fires only for the user's choice, so Fill's setCurrentIndex does not trigger
    // ApplyName; Fill calls it directly.
    connect(cbNamedConnection, &QComboBox::activated, this, &TComForm::ApplyName);
    // currentIndexChanged fires for programmatic changes too, so ApplyName's setCurrentIndex also
    // refreshes the visible fields.
    connect(cbConnectionType, &QComboBox::currentIndexChanged, this, &TComForm::ApplyType);

    // Room for a typical host name and any port number.
    edtTelnetAddress->setMinimumWidth(
        edtTelnetAddress->fontMetrics().horizontalAdvance(QLatin1String(SampleHostName)) + FieldPadding);
    edtTelnetPort->setMinimumWidth(edtTelnetPort->fontMetrics().horizontalAdvance(QLatin1String(SamplePort))
                                   + FieldPadding);

    // The COM list and the Telnet address share the device row; only the
    // fields of the chosen type are shown.
    auto *device = new QHBoxLayout;
    device->addWidget(cbComport, 1);
    device->addWidget(edtTelnetAddress, 1);
    device->addWidget(lblPortNumber);
    device->addWidget(edtTelnetPort);
    auto *fields = new QGridLayout;
    fields->addWidget(new QLabel(Tr("Name")), 0, 0);
    fields->addWidget(cbNamedConnection, 0, 1);
    fields->addWidget(new QLabel(Tr("Type")), 1, 0);
    fields->addWidget(cbConnectionType, 1, 1);
    fields->addWidget(lblDeviceAddress, 2, 0);
    fields->addLayout(device, 2, 1);
    fields->addWidget(lblOfflineMessage, 3, 0, 1, 2);
    fields->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbtnEditConnection);
    buttons->addStretch();
    buttons->addWidget(bbtnOK);
    buttons->addWidget(bbtnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    // Shows the fields of the first type before any connection is filled in.
    ApplyType();
}

void TComForm::Fill(const TConnectionConfig &config, int index)
{
    Fill(config, index, SerialPortDiscovery::ListSerialPorts());
}

void TComForm::Fill(const TConnectionConfig &config, int index,
                    const SerialPortDiscovery::TPresenceList &presence)
{
    // Only the pointer is kept: ApplyName reads the config again whenever the user picks a name,
    // so it must outlive that use.
    m_config = &config;
    cbComport->clear();
    cbComport->addItems(SerialPortDiscovery::ComPortLabels(presence));
    // Entry 0 is the fallback when the chosen connection's COM port is not in the list.
    cbComport->setCurrentIndex(0);
    cbNamedConnection->clear();
    for (int i = 0; i < config.ConnectionCount(); ++i)
        cbNamedConnection->addItem(config.GetConnection(i).Name);
    cbNamedConnection->setCurrentIndex(index);
    ApplyName(index);
}

void TComForm::ApplyName(int index)
{
    // Nothing changes for an index outside the list, including -1 from an empty name box, or
    // before Fill.
    if (!m_config || index < 0 || index >= m_config->ConnectionCount())
        return;
    m_connection = m_config->GetConnection(index);
    cbConnectionType->setCurrentIndex(static_cast<int>(m_connection.ConnectionType));
    switch (m_connection.ConnectionType) {
    case ConnectionType::NullModemCable:
    case ConnectionType::Modem:
        // Picks the first entry whose digits equal the stored port; without a match the COM list
        // keeps its current entry.
        for (int i = 0; i < cbComport->count(); ++i) {
            if (ComNumberOf(cbComport->itemText(i)) == m_connection.ComPort) {
                cbComport->setCurrentIndex(i);
                break;
            }
        }
        break;
    case ConnectionType::Telnet:
        edtTelnetAddress->setText(m_connection.IpAddress);
        edtTelnetPort->setText(QString::number(m_connection.TcpPort));
        break;
    case ConnectionType::Offline:
        break;
    }
    ApplyType();
}

ConnectionType TComForm::SelectedType() const
{
    // An empty type box reports -1, which is read as the first type.
    return static_cast<ConnectionType>(std::max(cbConnectionType->currentIndex(), 0));
}

void TComForm::ApplyType()
{
    const ConnectionType type = SelectedType();
    const bool telnet = type == ConnectionType::Telnet;
    const bool serial = type == ConnectionType::NullModemCable || type == ConnectionType::Modem;
    edtTelnetAddress->setVisible(telnet);
    edtTelnetPort->setVisible(telnet);
    lblPortNumber->setVisible(telnet);
    cbComport->setVisible(serial);
    lblDeviceAddress->setVisible(type != ConnectionType::Offline);
    lblDeviceAddress->setText(telnet ? Tr("IP Address") : Tr("Serial Device"));
    lblOfflineMessage->setVisible(type == ConnectionType::Offline);
}

void TComForm::bbtnOKClick()
{
    const ConnectionType type = SelectedType();
    // Only the fields of the chosen type are overwritten; the name and the other type's fields
    // stay as the stored connection had them.
    switch (type) {
    case ConnectionType::NullModemCable:
    case ConnectionType::Modem:
        m_connection.ConnectionType = type;
        m_connection.ComPort = static_cast<std::uint8_t>(ComNumberOf(cbComport->currentText()));
        break;
    case ConnectionType::Telnet: {
        bool ok = false;
        // toUInt fails on empty or non-numeric text; a number above 65535, such as 70000, is
        // refused below.
        const uint port = edtTelnetPort->text().toUInt(&ok, 10);
        if (!ok || port > 0xFFFF) {
            // A port that does not fit would otherwise be cut silently.
            auto *box = new QMessageBox(
                QMessageBox::Critical, windowTitle(),
                Tr("'%s' is not a valid integer value").replace(QLatin1String("%s"), edtTelnetPort->text()),
                QMessageBox::Ok, this);
            box->setObjectName("PortError");
            box->setAttribute(Qt::WA_DeleteOnClose);
            // open shows the message window-modal without blocking; the dialog stays open for a
            // correction, and the box deletes itself when closed.
            box->open();
            return;
        }
        m_connection.ConnectionType = type;
        m_connection.IpAddress = edtTelnetAddress->text().left(TConnectionData::MaxIpAddressLength);
        m_connection.TcpPort = static_cast<std::uint16_t>(port);
        break;
    }
    case ConnectionType::Offline:
        m_connection.ConnectionType = type;
        break;
    }
    Finish(Ok);
}

void TComForm::reject()
{
    // Cancel and the Escape key both arrive here, so either sets the Cancelled result.
    m_result = Cancelled;
    QDialog::reject();
}

void TComForm::Finish(Result result)
{
    m_result = result;
    // Only Ok accepts; other results end with Rejected, so a caller must read ChooserResult to
    // tell Edit from Cancel. Going through done rather than reject keeps EditConfigurations from
    // being overwritten with Cancelled.
    if (result == Ok)
        accept();
    else
        done(QDialog::Rejected);
}
