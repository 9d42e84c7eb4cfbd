/*
 * Edits the server's date and time and, where the server supports it, its NTP settings, with
 * controls that are filled by read confirms and sent back by Write. Open and Read mark the date
 * and time fields as waiting and send the read requests. The confirm handlers fill the fields only
 * while the form is visible, and the date and time only for a read that is still pending. NTP
 * settings are written only after an NTP read has filled them and while their group is shown. The
 * use-NTP check box enables or disables the NTP fields and their labels.
 */
#include "pages/TimeAndDateForm.h"

#include "events/EventMessagesGateway.h"
#include "events/IpAddressConversion.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "widgets/IpAddressEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The list index is the time zone index sent to and read from the server, so the order must not
// change. The 40 entries are 11 named zones, UTC at 11, GMT-14 to GMT-1 at 12 to 25, GMT at 26,
// GMT+1 to GMT+12 at 27 to 38, and "Posix string" at 39.
QStringList TimeZones()
{
    QStringList zones {Tr("Amsterdam, Barcelona, Berlin, Brussels, Copenhagen, Paris, Stockholm"),
                       Tr("Dublin, Lisbon, London"),
                       Tr("Athens, Helsinki"),
                       Tr("Moscow"),
                       Tr("Atlantic Time (USA & Canada)"),
                       Tr("Eastern Time (USA & Canada)"),
                       Tr("Central Time (USA & Canada)"),
                       Tr("Mountain Time (USA & Canada)"),
                       Tr("Pacific Time (USA & Canada)"),
                       Tr("Alaska Time (USA & Canada)"),
                       Tr("Hawai Time (USA & Canada)"),
                       QStringLiteral("UTC")};
    for (int hours = -14; hours <= -1; ++hours)
        zones << QStringLiteral("GMT%1").arg(hours);
    zones << QStringLiteral("GMT");
    for (int hours = 1; hours <= 12; ++hours)
        zones << QStringLiteral("GMT+%1").arg(hours);
    zones << Tr("Posix string");
    return zones;
}

} // namespace

TTimeAndDateForm::TTimeAndDateForm(TPageHost &host, QWidget *parent)
    : TSettingsForm(host, "TimeAndDateForm", Tr("Date and Time"), parent)
{
    // "&&" shows one literal ampersand in a Qt title instead of marking a shortcut.
    auto *dateGroup = new QGroupBox(Tr(" Date && Time "), this);
    auto *dateForm = new QFormLayout(dateGroup);
    dtpDate = new QDateEdit(dateGroup);
    dtpDate->setObjectName("dtpDate");
    dtpDate->setCalendarPopup(true);
    dtpTime = new QTimeEdit(dateGroup);
    dtpTime->setObjectName("dtpTime");
    dtpTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto *bbtnCurrentPcDateTime = new QPushButton(Tr("Current Time (PC)"), dateGroup);
    bbtnCurrentPcDateTime->setObjectName("bbtnCurrentPcDateTime");
    dateForm->addRow(Tr("Date"), dtpDate);
    dateForm->addRow(Tr("Time"), dtpTime);
    dateForm->addRow(bbtnCurrentPcDateTime);

    gbNtp = new QGroupBox(Tr(" NTP "), this);
    gbNtp->setObjectName("gbNtp");
    auto *ntpForm = new QFormLayout(gbNtp);
    chkUseNtp = new QCheckBox(Tr("Use NTP"), gbNtp);
    chkUseNtp->setObjectName("chkUseNtp");
    cbNtpTimeZone = new QComboBox(gbNtp);
    cbNtpTimeZone->setObjectName("cbNtpTimeZone");
    cbNtpTimeZone->addItems(TimeZones());
    jiaNtpServerIpAddress = new TIpAddressEdit("jiaNtpServerIpAddress", gbNtp);
    edtNtpPosixStr = new QLineEdit(gbNtp);
    edtNtpPosixStr->setObjectName("edtNtpPosixStr");
    edtNtpPosixStr->setMaxLength(64);
    ntpForm->addRow(chkUseNtp);
    ntpForm->addRow(Tr("Time Zone"), cbNtpTimeZone);
    ntpForm->addRow(Tr("Server"), jiaNtpServerIpAddress);
    ntpForm->addRow(Tr("Posix string"), edtNtpPosixStr);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dateGroup);
    layout->addWidget(gbNtp);
    layout->addLayout(NewButtonRow(true));
    // The fixed size constraint makes the form shrink when the NTP group is hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(bbtnCurrentPcDateTime, &QPushButton::clicked, this, [this] {
        const QDateTime now = QDateTime::currentDateTime();
        dtpDate->setDate(now.date());
        dtpTime->setTime(now.time());
    });
    connect(chkUseNtp, &QCheckBox::toggled, this, &TTimeAndDateForm::applyUseNtp);
    // Called once here so the fields start out matching the check box before any NTP read.
    applyUseNtp();

    host.EventHandlers().On<TDateAndTimeReadCfm>(this, [this](const TDateAndTimeReadCfm &time) {
        // The pending flag is cleared on the first matching confirm, so later confirms cannot
        // overwrite the user's edits.
        if (!isVisible() || !m_timeReadPending)
            return;
        m_timeReadPending = false;
        dtpDate->setDate(time.DateTime.date());
        dtpTime->setTime(time.DateTime.time());
        SetFieldState(dtpDate, FieldState::Normal);
        SetFieldState(dtpTime, FieldState::Normal);
    });
    host.EventHandlers().On<TNTPReadWriteCfm>(this, [this](const TNTPReadWriteCfm &ntp) {
        if (!isVisible() || ntp.Failed)
            return;
        chkUseNtp->setChecked(ntp.UseNtp);
        // An index beyond the list leaves no zone selected, and Write then refuses to write the
        // NTP settings.
        cbNtpTimeZone->setCurrentIndex(ntp.TimeZoneIndex < cbNtpTimeZone->count() ? ntp.TimeZoneIndex : -1);
        // A server text that is no address is reported by the handler's guard.
        jiaNtpServerIpAddress->SetAddress(IpAddressConversion::StrToIpAddress(ntp.Server.str()));
        edtNtpPosixStr->setText(ntp.PosixTimeZone.toQString());
        // From now on Write may send NTP settings, because the fields hold the server's values.
        m_ntpRead = true;
    });
}

void TTimeAndDateForm::Open(bool ntpSupported)
{
    // Without NTP support the group is hidden and no NTP read is sent, which also keeps Write from
    // writing NTP settings.
    gbNtp->setVisible(ntpSupported);
    show();
    raise();
    activateWindow();
    readTime();
    if (ntpSupported)
        Send([this] { return SystemOptions().NTPReadReq(); });
}

void TTimeAndDateForm::Read()
{
    readTime();
    // Unlike Open, this always asks for the NTP settings.
    Send([this] { return SystemOptions().NTPReadReq(); });
}

void TTimeAndDateForm::readTime()
{
    SetFieldState(dtpDate, FieldState::Waiting);
    SetFieldState(dtpTime, FieldState::Waiting);
    // Only a confirm that arrives while this flag is set fills the date and time fields.
    m_timeReadPending = true;
    Send([this] { return SystemOptions().DateAndTimeReadReq(); });
}

void TTimeAndDateForm::Write()
{
    // The date and time are always written, even when the NTP part below is skipped.
    Send([this] { return SystemOptions().DateAndTimeWriteReq(QDateTime(dtpDate->date(), dtpTime->time())); });
    if (!m_ntpRead || gbNtp->isHidden())
        return;
    // No zone selected or an invalid server address blocks the NTP write, but the date and time
    // write above has already been sent.
    if (cbNtpTimeZone->currentIndex() < 0 || !jiaNtpServerIpAddress->IsValid()) {
        Host().ShowError(Tr("The NTP settings are not complete and were not written."));
        return;
    }
    TSystemOptionsEventGateway::TNtpSettings ntp;
    ntp.UseNtp = chkUseNtp->isChecked();
    // The index is at least 0 here and the list has 40 entries, so it fits in a byte.
    ntp.TimeZoneIndex = std::uint8_t(cbNtpTimeZone->currentIndex());
    ntp.Server = jiaNtpServerIpAddress->DottedText().toStdString();
    // The POSIX text is converted to Latin-1 and is at most 64 characters, the edit's limit.
    ntp.PosixTimeZone = edtNtpPosixStr->text().toLatin1().toStdString();
    Send([this, &ntp] { return SystemOptions().NTPWriteReq(ntp); });
}

void TTimeAndDateForm::applyUseNtp()
{
    const bool on = chkUseNtp->isChecked();
    for (QWidget *field :
         {static_cast<QWidget *>(cbNtpTimeZone), static_cast<QWidget *>(jiaNtpServerIpAddress),
          static_cast<QWidget *>(edtNtpPosixStr)}) {
        field->setEnabled(on);
        // Each field's form label is enabled or disabled with it, so the labels of disabled fields
        // also look inactive.
        if (QWidget *label = qobject_cast<QFormLayout *>(gbNtp->layout())->labelForField(field))
            label->setEnabled(on);
    }
}
