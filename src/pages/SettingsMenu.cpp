/*
 * Builds the Settings menu's actions and ties each one to the dialog it opens. The constructor
 * makes five dialogs as children of the window, while the Outgoing Line Prefix and Change Password
 * dialogs are made on first use and held in QPointer members. The Date and time and IP Address
 * actions call Open with the feature switches fetched at that moment, and Security and Ringing
 * Mode show their dialog and then ask it to Read. ApplyFeatures, called later, hides or shows two
 * actions and switches the IP dialog's extended fields.
 */
#include "pages/SettingsMenu.h"

#include "data/FeatureSwitches.h"
#include "foundation/Translation.h"
#include "pages/CallConfigurationForm.h"
#include "pages/ChangePasswordForm.h"
#include "pages/IpConfigForm.h"
#include "pages/OutgoingLinePrefixForm.h"
#include "pages/RingingModeForm.h"
#include "pages/TimeAndDateForm.h"
#include "pages/VoiceEncryptionForm.h"

#include <QAction>
#include <QMenu>

namespace {

// Shows a dialog that was made before and brings it to the front.
void ShowDialog(QWidget *dialog)
{
    // Showing comes first so that raise and activateWindow act on a visible window; a dialog that
    // is already open is only brought forward.
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

} // namespace

TSettingsMenu::TSettingsMenu(TPageHost &host, QWidget *window, QMenu *menu, Features features,
                             ConnectionAddress address)
    : QObject(window),
      m_host(host),
      m_window(window),
      m_features(std::move(features)),
      m_address(std::move(address)),
      m_timeAndDate(new TTimeAndDateForm(host, window)),
      m_ipConfig(new TIpConfigForm(host, window)),
      m_voiceEncryption(new TVoiceEncryptionForm(host, window)),
      m_ringingMode(new TRingingModeForm(host, window)),
      m_callConfiguration(new TCallConfigurationForm(host, window))
{
    // The features are fetched anew on each trigger, so a server change since the menu was built
    // is taken into account.
    addAction(menu, "actDateAndTime", Tr("Date and time"),
              [this] { m_timeAndDate->Open(m_features().ExtendedDialogs); });
    addAction(menu, "actIpConfig", Tr("IP Address"), [this] {
        // The address is also fetched at each trigger, so the dialog sees the current connection's
        // address.
        m_ipConfig->SetConnectionAddress(m_address());
        m_ipConfig->Open(m_features().ExtendedDialogs);
    });
    addAction(menu, "actVoiceEncryption", Tr("Security"), [this] {
        ShowDialog(m_voiceEncryption);
        // The dialog is shown before Read, so its fields can already show the waiting state while
        // the answers arrive through the host's handlers.
        m_voiceEncryption->Read();
    });
    actRingingMode = addAction(menu, "actRingingMode", Tr("Ringing Mode"), [this] {
        ShowDialog(m_ringingMode);
        m_ringingMode->Read();
    });
    addAction(menu, "actOutgoingLinePrefix", Tr("Outgoing line prefix"), [this] {
        // A QPointer turns null once its dialog is destroyed, so a dialog that has been deleted is
        // made again here rather than used after deletion.
        if (!m_outgoingLinePrefix)
            m_outgoingLinePrefix = new TOutgoingLinePrefixForm(m_host, m_window);
        ShowDialog(m_outgoingLinePrefix);
    });
    actClipPresentationConfiguration
        = addAction(menu, "actClipPresentationConfiguration", Tr("Call Configuration"),
                    [this] { ShowDialog(m_callConfiguration); });
    addAction(menu, "actChangePassword", Tr("Change password"), [this] {
        if (!m_changePassword)
            m_changePassword = new TChangePasswordForm(m_host, m_window);
        ShowDialog(m_changePassword);
    });
}

TOutgoingLinePrefixForm *TSettingsMenu::OutgoingLinePrefix() const
{
    return m_outgoingLinePrefix;
}

TChangePasswordForm *TSettingsMenu::ChangePassword() const
{
    return m_changePassword;
}

void TSettingsMenu::ApplyFeatures(const TFeatureSwitches &features)
{
    // Relies on the constructor having set both action pointers; it only hides the actions, and
    // the dialogs behind them stay alive.
    actRingingMode->setVisible(features.RingingMode);
    actClipPresentationConfiguration->setVisible(features.ClipPresentation);
    m_ipConfig->SetExtendedFields(features.Sip);
}

QAction *TSettingsMenu::addAction(QMenu *menu, const char *name, const QString &caption,
                                  std::function<void()> run)
{
    // The action belongs to the window. Passing this as the connection context drops the lambda if
    // the menu object is destroyed first.
    auto *action = new QAction(caption, m_window);
    action->setObjectName(name);
    connect(action, &QAction::triggered, this, std::move(run));
    menu->addAction(action);
    return action;
}
