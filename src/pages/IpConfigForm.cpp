/*
 * Edits the address, DHCP and DNS settings of one card, picked by shelf and card number, and shows
 * what the card reports back. Read clears the fields and sends a config read request, plus a
 * status request when the report pane is shown. The read confirmation fills the config, status and
 * DNS fields and the window title. Write checks the address fields and asks first when the card
 * carries the current connection; sendConfiguration then packs every widget into one set request.
 * The two mode check boxes decide which fields are enabled through applyDhcp, which always ends in
 * applyAutomaticDns.
 */
#include "pages/IpConfigForm.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "widgets/IpAddressEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Each status confirmation adds at most this many characters to the report pane; longer texts are
// cut, not refused. For example, a 1500-character text appends only its first 1000.
constexpr int MaxStatusText = 1000;

// Sets the range before the value, so a value outside the range is clamped rather than lost to an
// earlier, narrower range.
QSpinBox *NewSpin(QWidget *parent, const char *name, int minimum, int maximum, int value)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(minimum, maximum);
    spin->setValue(value);
    return spin;
}

// Status fields are read-only and are filled only by the read confirmation, so they always show
// what the card last reported.
QLineEdit *NewStatusField(QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    return field;
}

// Wire fields are 8-bit text; characters outside Latin-1 cannot survive toLatin1 unchanged.
std::string Latin1(const QString &text)
{
    return text.toLatin1().toStdString();
}

} // namespace

// The caption is kept apart so each read can rebuild the title as caption plus MAC, instead of
// appending to a title that already holds an older MAC.
TIpConfigForm::TIpConfigForm(TPageHost &host, QWidget *parent)
    : TSettingsForm(host, "IpConfigForm", Tr("IP Address"), parent), m_baseCaption(Tr("IP Address"))
{
    auto *target = new QGroupBox(Tr(" Shelf and card to read/write "), this);
    auto *targetRow = new QFormLayout(target);
    // Shelves count from 1 and cards from 0, both up to 8; the byte casts in Read and
    // sendConfiguration rely on these small ranges.
    seShelf = NewSpin(target, "seShelf", 1, 8, 1);
    seCard = NewSpin(target, "seCard", 0, 8, 0);
    targetRow->addRow(Tr("Shelf"), seShelf);
    targetRow->addRow(Tr("Card"), seCard);

    auto *tabs = new QTabWidget(this);
    // Created without a parent; addTab reparents the page into the tab widget, which then owns it.
    auto *config = new QGroupBox(Tr(" Address / Mask "));
    auto *configForm = new QFormLayout(config);
    jiaIpAddress = new TIpAddressEdit("jiaIpAddress", config);
    jiaGateway = new TIpAddressEdit("jiaGateway", config);
    jiaSubnetMask = new TIpAddressEdit("jiaSubnetMask", config);
    chkIpModeDhcp = new QCheckBox(Tr("DHCP"), config);
    chkIpModeDhcp->setObjectName("chkIpModeDhcp");
    // DHCP and automatic DNS start checked, so the applyDhcp call below starts with the address
    // and DNS fields disabled and empty.
    chkIpModeDhcp->setChecked(true);
    configForm->addRow(Tr("IP address"), jiaIpAddress);
    configForm->addRow(Tr("Gateway"), jiaGateway);
    configForm->addRow(Tr("Subnet mask"), jiaSubnetMask);
    configForm->addRow(chkIpModeDhcp);
    tabs->addTab(config, Tr("Config"));
    auto *status = new QWidget;
    auto *statusForm = new QFormLayout(status);
    jiaStatusIpAddress = NewStatusField(status, "jiaStatusIpAddress");
    jiaStatusGateway = NewStatusField(status, "jiaStatusGateway");
    jiaStatusSubnetMask = NewStatusField(status, "jiaStatusSubnetMask");
    statusForm->addRow(Tr("IP address"), jiaStatusIpAddress);
    statusForm->addRow(Tr("Gateway"), jiaStatusGateway);
    statusForm->addRow(Tr("Subnet mask"), jiaStatusSubnetMask);
    tabs->addTab(status, Tr("Status"));

    gbDns = new QGroupBox(Tr(" DNS "), this);
    gbDns->setObjectName("gbDns");
    auto *dnsForm = new QFormLayout(gbDns);
    chkDnsModeAutomatic = new QCheckBox(Tr("Automatic"), gbDns);
    chkDnsModeAutomatic->setObjectName("chkDnsModeAutomatic");
    chkDnsModeAutomatic->setChecked(true);
    edtDnsDomain = new QLineEdit(gbDns);
    edtDnsDomain->setObjectName("edtDnsDomain");
    // Domain names longer than 50 characters cannot be typed; sendConfiguration sends the text as
    // it stands.
    edtDnsDomain->setMaxLength(50);
    jiaDnsPrimary = new TIpAddressEdit("jiaDnsPrimary", gbDns);
    jiaDnsSecondary = new TIpAddressEdit("jiaDnsSecondary", gbDns);
    dnsForm->addRow(chkDnsModeAutomatic);
    dnsForm->addRow(Tr("DNS Domain"), edtDnsDomain);
    dnsForm->addRow(Tr("Preferred DNS server"), jiaDnsPrimary);
    dnsForm->addRow(Tr("Alternate DNS server"), jiaDnsSecondary);

    reStatus = new QPlainTextEdit(this);
    reStatus->setObjectName("reStatus");
    reStatus->setReadOnly(true);

    auto *left = new QVBoxLayout;
    left->addWidget(target);
    left->addWidget(tabs);
    left->addWidget(gbDns);
    left->addLayout(NewButtonRow(false));
    auto *columns = new QHBoxLayout(this);
    columns->addLayout(left);
    // The report pane gets all spare width; the left column keeps its natural size.
    columns->addWidget(reStatus, 1);

    // toggled fires for changes made in code as well, so the read confirmation and
    // SetExtendedFields also re-run the enable rules whenever they flip a box.
    connect(chkIpModeDhcp, &QCheckBox::toggled, this, &TIpConfigForm::applyDhcp);
    connect(chkDnsModeAutomatic, &QCheckBox::toggled, this, &TIpConfigForm::applyAutomaticDns);
    // Brings the enabled state in line with the initial check boxes, since no toggled signal has
    // fired yet.
    applyDhcp();

    // The status goes to showIpStatus first; on any failure the handler stops, so the fields keep
    // the empty state Read left them in.
    host.EventHandlers().On<TIPConfigReadCfm>(this, [this](const TIPConfigReadCfm &read) {
        showIpStatus(read.Status);
        if (read.Status != IpStatusSuccess)
            return;
        seShelf->setValue(read.Shelf);
        seCard->setValue(read.Card);
        // Mode 1 means DHCP. If this changes the box, toggled runs applyDhcp, which clears the DNS
        // fields too; that is why DNS is filled only further down, after this line.
        chkIpModeDhcp->setChecked(read.IpMode == 1);
        // Under DHCP the editable fields stay empty and the addresses the card holds go only to
        // the Status tab below.
        if (chkIpModeDhcp->isChecked()) {
            jiaIpAddress->clear();
            jiaGateway->clear();
            jiaSubnetMask->clear();
        } else {
            jiaIpAddress->setText(read.IpAddress.toQString());
            jiaGateway->setText(read.Gateway.toQString());
            jiaSubnetMask->setText(read.SubnetMask.toQString());
        }
        jiaStatusIpAddress->setText(read.IpAddress.toQString());
        jiaStatusGateway->setText(read.Gateway.toQString());
        jiaStatusSubnetMask->setText(read.SubnetMask.toQString());
        chkDnsModeAutomatic->setChecked(read.DnsMode == 1);
        edtDnsDomain->setText(read.DnsDomain.toQString());
        jiaDnsPrimary->setText(read.PreferredDns.toQString());
        jiaDnsSecondary->setText(read.AlternateDns.toQString());
        // Rebuilt from the fixed caption each time, e.g. "IP Address - MAC: " followed by the
        // reported MAC.
        setWindowTitle(Tr("%1 - MAC: %2").arg(m_baseCaption, read.MacAddress.toQString()));
    });
    // A write only reports its status; the fields are not reread.
    host.EventHandlers().On<TIPConfigSetCfm>(
        this, [this](const TIPConfigSetCfm &set) { showIpStatus(set.Status); });
    // Reports that arrive while the dialog is hidden are dropped, not buffered.
    host.EventHandlers().On<TIPStatusCfm>(this, [this](const TIPStatusCfm &status) {
        if (!isVisible())
            return;
        // Appended right after the existing text with no separator, so successive reports run
        // together unless the server ends them with a newline.
        reStatus->setPlainText(reStatus->toPlainText() + status.Text.toQString().left(MaxStatusText));
    });
}

// The pane's visibility is set before Read because Read asks for the status report only when the
// pane is not hidden.
void TIpConfigForm::Open(bool statusReport)
{
    reStatus->setVisible(statusReport);
    show();
    raise();
    activateWindow();
    adjustSize();
    Read();
}

// When on is false, DHCP and automatic DNS are unchecked and locked, so only static settings can
// be edited or sent.
void TIpConfigForm::SetExtendedFields(bool on)
{
    chkIpModeDhcp->setEnabled(on);
    chkIpModeDhcp->setChecked(on);
    gbDns->setEnabled(on);
    chkDnsModeAutomatic->setEnabled(on);
    chkDnsModeAutomatic->setChecked(on);
    // Called directly because setChecked emits no toggled signal when the state does not change,
    // and the enable rules must still run.
    applyDhcp();
}

// Automatic DNS needs DHCP: a static address forces static DNS and locks its box. Switching to
// DHCP clears every address and DNS field, so stale static values are not sent.
void TIpConfigForm::applyDhcp()
{
    const bool dhcp = chkIpModeDhcp->isChecked();
    for (TIpAddressEdit *field : {jiaIpAddress, jiaGateway, jiaSubnetMask})
        field->setEnabled(!dhcp);
    if (dhcp) {
        // The automatic-DNS box is offered again only if the DNS group is enabled, that is, on
        // servers with the extended fields.
        chkDnsModeAutomatic->setEnabled(gbDns->isEnabled());
        for (QLineEdit *field :
             {static_cast<QLineEdit *>(jiaIpAddress), static_cast<QLineEdit *>(jiaGateway),
              static_cast<QLineEdit *>(jiaSubnetMask), edtDnsDomain, static_cast<QLineEdit *>(jiaDnsPrimary),
              static_cast<QLineEdit *>(jiaDnsSecondary)})
            field->clear();
    } else {
        // Unchecking may not emit toggled if the box is already clear, so applyAutomaticDns is
        // called in every case below.
        chkDnsModeAutomatic->setEnabled(false);
        chkDnsModeAutomatic->setChecked(false);
    }
    applyAutomaticDns();
}

void TIpConfigForm::applyAutomaticDns()
{
    const bool automatic = chkDnsModeAutomatic->isChecked();
    for (QWidget *field : {static_cast<QWidget *>(edtDnsDomain), static_cast<QWidget *>(jiaDnsPrimary),
                           static_cast<QWidget *>(jiaDnsSecondary)})
        field->setEnabled(!automatic);
}

// DHCP goes back to checked only where the box is enabled; without the extended fields the form
// stays static. DNS is reset only where its group is enabled.
void TIpConfigForm::Read()
{
    reStatus->clear();
    if (chkIpModeDhcp->isEnabled())
        chkIpModeDhcp->setChecked(true);
    jiaIpAddress->clear();
    jiaGateway->clear();
    jiaSubnetMask->clear();
    if (gbDns->isEnabled()) {
        chkDnsModeAutomatic->setChecked(true);
        edtDnsDomain->clear();
        jiaDnsPrimary->clear();
        jiaDnsSecondary->clear();
    }
    jiaStatusIpAddress->clear();
    jiaStatusGateway->clear();
    jiaStatusSubnetMask->clear();
    // Taken once so both requests address the same card, even if the spin boxes change in between.
    const auto shelf = std::uint8_t(seShelf->value());
    const auto card = std::uint8_t(seCard->value());
    Send([&] { return SystemOptions().IPConfigReadReq(shelf, card); });
    // The status request goes out only when Open showed the report pane.
    if (!reStatus->isHidden())
        Send([&] { return SystemOptions().IPStatusReq(shelf, card); });
}

// Every address field, DNS included, must pass IsValid; the first one that fails is named in the
// error and nothing is sent.
void TIpConfigForm::Write()
{
    for (const TIpAddressEdit *field :
         {jiaIpAddress, jiaGateway, jiaSubnetMask, jiaDnsPrimary, jiaDnsSecondary}) {
        if (!field->IsValid()) {
            Host().ShowError(Tr("\"%1\" is not a valid IP address!").arg(field->text()));
            return;
        }
    }
    // Changing the card the connection runs through ends the connection.
    if (!m_connectionAddress.isEmpty() && jiaStatusIpAddress->text() == m_connectionAddress) {
        // The question is opened window-modal with open(), not exec(), so Write returns at once;
        // only a Yes answer, arriving through finished, sends. The box deletes itself on close. No
        // question is asked when the connection address is empty or differs from the card's
        // reported address.
        auto *question = new QMessageBox(
            QMessageBox::Warning, windowTitle(),
            Tr("The connection to the server runs through this card. Writing its IP settings may end the "
               "connection. Write anyway?"),
            QMessageBox::Yes | QMessageBox::No, this);
        question->setObjectName("IpChangeQuestion");
        question->setAttribute(Qt::WA_DeleteOnClose);
        connect(question, &QMessageBox::finished, this, [this](int answer) {
            if (answer == QMessageBox::Yes)
                sendConfiguration();
        });
        question->open();
        return;
    }
    sendConfiguration();
}

// Reads every widget at send time, so a delayed Yes from Write sends the values shown at the
// moment of the answer.
void TIpConfigForm::sendConfiguration()
{
    TSystemOptionsEventGateway::TIpConfiguration configuration;
    configuration.Shelf = std::uint8_t(seShelf->value());
    configuration.Card = std::uint8_t(seCard->value());
    configuration.IpAddress = Latin1(jiaIpAddress->TextOrEmpty());
    configuration.Gateway = Latin1(jiaGateway->TextOrEmpty());
    configuration.SubnetMask = Latin1(jiaSubnetMask->TextOrEmpty());
    // Modes travel as words, not as the 0 and 1 the read confirmation uses.
    configuration.IpMode = chkIpModeDhcp->isChecked() ? "DHCP" : "STATIC";
    configuration.DnsMode = chkDnsModeAutomatic->isChecked() ? "AUTOMATIC" : "STATIC";
    // The domain is a plain line edit, so it is sent as typed, even when its field is disabled and
    // empty.
    configuration.DnsDomain = Latin1(edtDnsDomain->text());
    configuration.PreferredDns = Latin1(jiaDnsPrimary->TextOrEmpty());
    configuration.AlternateDns = Latin1(jiaDnsSecondary->TextOrEmpty());
    Send([&] { return SystemOptions().IPConfigSetReq(configuration); });
}

// Shared by the read and set confirmations. Success shows nothing; each known code has its own
// message; any other value gives "Unspecified error".
void TIpConfigForm::showIpStatus(std::uint8_t status)
{
    switch (status) {
    case IpStatusSuccess:
        return;
    case IpStatusWrongFormat:
        return Host().ShowError(Tr("Wrong format"));
    case IpStatusNotAllowed:
        return Host().ShowError(Tr("Not allowed in/on specific shelf and/or card"));
    case IpStatusOtherError:
        return Host().ShowError(Tr("Other error"));
    case IpStatusNoData:
        return Host().ShowError(Tr("Data for IP Config does not exist"));
    default:
        return Host().ShowError(Tr("Unspecified error"));
    }
}
