/*
 * Shows a non-modal, always-on-top dialog with three masked password fields, each limited to 15
 * characters. Change copies the fields into a password change request, empties them and sends it.
 * The server's confirmation either posts a status message and destroys the dialog, or shows an
 * error and leaves it open for another try. Close only hides the dialog.
 */
#include "pages/ChangePasswordForm.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "widgets/PasswordField.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int MaxPassword = 15;

QLineEdit *NewPasswordField(QWidget *parent, const char *name)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(name);
    PasswordField::AddShowToggle(field);
    field->setMaxLength(MaxPassword);
    return field;
}

} // namespace

TChangePasswordForm::TChangePasswordForm(TPageHost &host, QWidget *parent) : QDialog(parent), m_host(host)
{
    setObjectName("ChangePasswordForm");
    setWindowTitle(Tr("Change Password"));
    setModal(false);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *form = new QFormLayout;
    ledtNewPassword = NewPasswordField(this, "ledtNewPassword");
    ledtConfirmNewPassword = NewPasswordField(this, "ledtConfirmNewPassword");
    ledtOldPassword = NewPasswordField(this, "ledtOldPassword");
    form->addRow(Tr("New Password:"), ledtNewPassword);
    form->addRow(Tr("Confirm New Password:"), ledtConfirmNewPassword);
    form->addRow(Tr("Old Password:"), ledtOldPassword);
    auto *bbtnChange = new QPushButton(Tr("Change"), this);
    bbtnChange->setObjectName("bbtnChange");
    bbtnChange->setDefault(true);
    auto *bbtnClose = new QPushButton(Tr("Close"), this);
    bbtnClose->setObjectName("bbtnClose");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnChange);
    buttons->addWidget(bbtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    connect(bbtnChange, &QPushButton::clicked, this, &TChangePasswordForm::Change);
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::hide);

    host.EventHandlers().On<TChangePassWordCfm>(this, [this](const TChangePassWordCfm &changed) {
        if (changed.Accepted) {
            m_host.ShowStatusMessage(Tr("New password accepted"), TPageHost::ToStatusBar);
            // The dialog is deleted later, not at once, because this code is still running inside
            // the dialog's own handler.
            deleteLater();
        } else {
            m_host.ShowError(Tr("The new password was not accepted!"));
        }
    });
}

void TChangePasswordForm::Change()
{
    TSystemOptionsEventGateway::TPasswordChange change;
    // The texts are converted to Latin-1 for the request. The fields are emptied before sending,
    // so a request that fails to send or is refused leaves them blank, and they must be typed
    // again.
    change.NewPassword = ledtNewPassword->text().toLatin1().toStdString();
    change.NewPasswordRepeated = ledtConfirmNewPassword->text().toLatin1().toStdString();
    change.OldPassword = ledtOldPassword->text().toLatin1().toStdString();
    // Secrets stay on screen no longer than needed.
    for (QLineEdit *field : {ledtNewPassword, ledtConfirmNewPassword, ledtOldPassword})
        field->clear();
    // Building or sending the request may throw; the message is shown as an error and the dialog
    // stays open.
    try {
        m_host.SendNdu(
            m_host.Session().Gateway().family<TSystemOptionsEventGateway>().ChangePassWordReq(change));
    } catch (const std::exception &error) {
        m_host.ShowError(QString::fromLocal8Bit(error.what()));
    }
}
