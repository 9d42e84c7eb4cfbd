#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TCallConfigurationForm;
class TChangePasswordForm;
class TIpConfigForm;
class TOutgoingLinePrefixForm;
class TPageHost;
class TRingingModeForm;
class TTimeAndDateForm;
class TVoiceEncryptionForm;
struct TFeatureSwitches;

// The main window's "Settings" menu and the dialogs it opens. The dialogs
// are the window's children; the Outgoing Line Prefix and Change Password
// dialogs are made when their action finds none.
class TSettingsMenu : public QObject
{
    Q_OBJECT

public:
    // What the connected server supports, decided anew at each action.
    using Features = std::function<TFeatureSwitches()>;
    // The address the connection reaches the server at; empty on a serial line.
    using ConnectionAddress = std::function<QString()>;

    TSettingsMenu(TPageHost &host, QWidget *window, QMenu *menu, Features features,
                  ConnectionAddress address);

    // Switched by the server's features after each system summary.
    void ApplyFeatures(const TFeatureSwitches &features);

    TTimeAndDateForm *TimeAndDate() const { return m_timeAndDate; }
    TIpConfigForm *IpConfig() const { return m_ipConfig; }
    TVoiceEncryptionForm *VoiceEncryption() const { return m_voiceEncryption; }
    TRingingModeForm *RingingMode() const { return m_ringingMode; }
    TCallConfigurationForm *CallConfiguration() const { return m_callConfiguration; }
    // Null while none is open.
    TOutgoingLinePrefixForm *OutgoingLinePrefix() const;
    TChangePasswordForm *ChangePassword() const;

private:
    QAction *addAction(QMenu *menu, const char *name, const QString &caption, std::function<void()> run);

    TPageHost &m_host;
    QWidget *m_window;
    Features m_features;
    ConnectionAddress m_address;
    TTimeAndDateForm *m_timeAndDate;
    TIpConfigForm *m_ipConfig;
    TVoiceEncryptionForm *m_voiceEncryption;
    TRingingModeForm *m_ringingMode;
    TCallConfigurationForm *m_callConfiguration;
    QPointer<TOutgoingLinePrefixForm> m_outgoingLinePrefix;
    QPointer<TChangePasswordForm> m_changePassword;
    QAction *actRingingMode = nullptr;
    QAction *actClipPresentationConfiguration = nullptr;
};
