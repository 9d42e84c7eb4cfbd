/*
 * Modem dialing dialog. Dial Number builds an AT command from the fields and sends it through the
 * m_transmit callback; every received chunk passed to InputBytes is shown as lines in the memo.
 * Hang Up is delegated to TModemHangUp, which sends through the same Transmit and sees each chunk
 * first. While it runs, all buttons are disabled, and Cancel or closing waits for its finished
 * signal before rejecting. Until SetTransmit gives a path, Dial Number and Hang Up stay disabled
 * and Cancel rejects at once.
 */
#include "DialerForm.h"

#include "FieldValidators.h"
#include "TextFormat.h"
#include "foundation/Translation.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

Q_LOGGING_CATEGORY(lcDialer, "halvo.widgets.dialer")

namespace {

QPushButton *NewButton(const char *objectName, const QString &text)
{
    auto *button = new QPushButton(text);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

} // namespace

TDialerForm::TDialerForm(QWidget *parent) : QDialog(parent)
{
    setObjectName("DialerForm");
    setWindowTitle(Tr("Modem Connection"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    edtPbxPrefix = NewConnectionField("edtPbxPrefix", TConnectionData::MaxDialTextLength);
    edtPhoneNumber = NewConnectionField("edtPhoneNumber", TConnectionData::MaxDialTextLength);
    edtExtension = NewConnectionField("edtExtension", TConnectionData::MaxDialTextLength);
    edtWaitPause = NewConnectionField("edtWaitPause", TConnectionData::MaxDialTextLength);
    chkPulseDialing = new QCheckBox;
    chkPulseDialing->setObjectName("chkPulseDialing");
    auto *data = new QGroupBox;
    auto *fields = new QFormLayout(data);
    fields->addRow(Tr("PBX Prefix:"), edtPbxPrefix);
    fields->addRow(Tr("Phone Number:"), edtPhoneNumber);
    fields->addRow(Tr("Extension:"), edtExtension);
    fields->addRow(Tr("Wait / Pause:"), edtWaitPause);
    fields->addRow(Tr("Pulse Dialing:"), chkPulseDialing);

    memConnectionStatus = new QPlainTextEdit;
    memConnectionStatus->setObjectName("memConnectionStatus");
    memConnectionStatus->setReadOnly(true);

    btnDialNumber = NewButton("btnDialNumber", Tr("Dial Number"));
    btnHangUp = NewButton("btnHangUp", Tr("Hang Up"));
    btnProceed = NewButton("btnProceed", Tr("Proceed"));
    btnCancel = NewButton("btnCancel", Tr("Cancel"));
    connect(btnDialNumber, &QPushButton::clicked, this, &TDialerForm::btnDialNumberClick);
    connect(btnHangUp, &QPushButton::clicked, this, &TDialerForm::btnHangUpClick);
    connect(btnProceed, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TDialerForm::btnCancelClick);
    // The hang-up sends through Transmit, so a missing path is logged instead of being called.
    m_hangUp = new TModemHangUp([this](const QByteArray &bytes) { Transmit(bytes); }, this);
    connect(m_hangUp, &TModemHangUp::sent, this, &TDialerForm::HangUpSent);
    connect(m_hangUp, &TModemHangUp::finished, this, &TDialerForm::HangUpFinished);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {btnDialNumber, btnHangUp, btnProceed, btnCancel})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(data);
    layout->addWidget(new QLabel(Tr("Connection Status :")));
    layout->addWidget(memConnectionStatus);
    layout->addLayout(buttons);
    EnableButtons();
}

void TDialerForm::SetTransmit(TransmitPath transmit)
{
    m_transmit = std::move(transmit);
    EnableButtons();
}

void TDialerForm::SetHangUpTimings(const TModemHangUp::Timings &timings)
{
    m_hangUp->SetTimings(timings);
}

bool TDialerForm::IsHangingUp() const
{
    return m_hangUp->IsRunning();
}

void TDialerForm::EnableButtons()
{
    // Dialing needs the transmit path; nothing else may go out while the
    // hang-up keeps the line silent.
    const bool idle = !m_hangUp->IsRunning();
    // An empty std::function converts to false, which keeps these two buttons disabled.
    btnDialNumber->setEnabled(idle && m_transmit);
    btnHangUp->setEnabled(idle && m_transmit);
    btnProceed->setEnabled(idle);
    btnCancel->setEnabled(idle);
}

void TDialerForm::LoadRecord(const TConnectionData &record)
{
    edtPbxPrefix->setText(record.PbxPrefix);
    edtPhoneNumber->setText(record.PhoneNumber);
    edtExtension->setText(record.Extension);
    edtWaitPause->setText(record.WaitPause);
    chkPulseDialing->setChecked(record.PulseDialing);
}

// For example, prefix "0", wait ",", number "12345" and extension "67" with tone dialing give
// "ATDT0,12345,,67\r\n". The wait text is only used together with a prefix. toLatin1 turns
// characters it cannot represent into '?'.
QByteArray TDialerForm::DialCommand() const
{
    if (edtPhoneNumber->text().isEmpty())
        return {};
    QByteArray command = chkPulseDialing->isChecked() ? "ATDP" : "ATDT";
    if (!edtPbxPrefix->text().isEmpty())
        command += (edtPbxPrefix->text() + edtWaitPause->text()).toLatin1();
    command += edtPhoneNumber->text().toLatin1();
    if (!edtExtension->text().isEmpty())
        command += ",," + edtExtension->text().toLatin1();
    return command + "\r\n";
}

void TDialerForm::btnDialNumberClick()
{
    // The memo is cleared even when there is no number, in which case nothing is sent.
    m_lines.clear();
    ShowLines();
    const QByteArray command = DialCommand();
    if (command.isEmpty())
        return;
    AddLine(FormatText(Tr("Dialing %s: [%s]"),
                       {edtPbxPrefix->text() + edtPhoneNumber->text() + edtExtension->text(),
                        QString::fromLatin1(command.chopped(2))}));
    // The empty line gives the modem's answer its own line, since InputBytes appends to the last
    // line.
    AddLine(QString());
    Transmit(command);
}

void TDialerForm::btnHangUpClick()
{
    // A second click while the hang-up runs is ignored.
    if (m_hangUp->IsRunning())
        return;
    m_hangUp->Start();
    EnableButtons();
}

void TDialerForm::btnCancelClick()
{
    // Without a transmit path no hang-up can go out, so the dialog closes straight away.
    if (!m_transmit) {
        reject();
        return;
    }
    m_closeAfterHangUp = true;
    btnHangUpClick();
}

void TDialerForm::HangUpSent(const QByteArray &command)
{
    AddLine(FormatText(Tr("Closing Modem Connection: [%s]"), {QString::fromLatin1(command)}));
    AddLine(QString());
}

void TDialerForm::HangUpFinished()
{
    EnableButtons();
    // std::exchange reads and clears the flag, so a later finish does not close the dialog again.
    // The base reject is called because the override would check the hang-up state again.
    if (std::exchange(m_closeAfterHangUp, false))
        QDialog::reject();
}

void TDialerForm::reject()
{
    // Escape or the close button during a hang-up only marks the dialog to close when the hang-up
    // finishes.
    if (m_hangUp->IsRunning()) {
        m_closeAfterHangUp = true;
        return;
    }
    QDialog::reject();
}

void TDialerForm::Transmit(const QByteArray &bytes)
{
    if (!m_transmit) {
        qCCritical(lcDialer) << "no transmit path; nothing sent";
        return;
    }
    m_transmit(bytes);
}

// The hang-up gets each chunk before the memo does. LF is dropped and CR ends a line; other bytes
// below 0x20 show as '.', and the rest show as Latin-1 characters. Text left over without a CR
// also ends the line. For example, the chunk "OK\r\n" appends "OK" to the last line and opens an
// empty one.
void TDialerForm::InputBytes(const QByteArray &chunk)
{
    m_hangUp->InputBytes(chunk);
    // This makes sure last() has a line to append to.
    if (m_lines.isEmpty())
        m_lines.append(QString());
    QString pending;
    for (const char byte : chunk) {
        const auto c = static_cast<unsigned char>(byte);
        if (c == '\n')
            continue;
        if (c == '\r') {
            m_lines.last() += pending;
            m_lines.append(QString());
            pending.clear();
        } else {
            pending += c >= 0x20 ? QChar(c) : QLatin1Char('.');
        }
    }
    if (!pending.isEmpty()) {
        m_lines.last() += pending;
        m_lines.append(QString());
    }
    ShowLines();
}

void TDialerForm::AddLine(const QString &line)
{
    m_lines.append(line);
    ShowLines();
}

void TDialerForm::ShowLines()
{
    // The memo is rewritten in full each time, and the cursor moves to the end so the newest line
    // stays in view.
    memConnectionStatus->setPlainText(m_lines.join(QLatin1Char('\n')));
    memConnectionStatus->moveCursor(QTextCursor::End);
}
