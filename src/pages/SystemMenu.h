#pragma once

#include "pages/RfpUpdateForm.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

class QAction;
class QActionGroup;
class QMenu;
class QMessageBox;
class QWidget;
class TPageHost;
struct TCallBlockRWCfm;
struct TFeatureSwitches;
struct TMSFBetweenPPCfm;
struct TSubscrAllowReadCfm;

// The system actions of the main menu: subscriptions, restart and the RFP
// flash in "System", PP-to-PP messaging and call block in "Settings". The
// check marks show what the server confirmed, never only what was asked.
// The RFP management reports (hardware PCS, update progress) show here;
// the RFP update window takes the rest of the update's answers itself.
class TSystemMenu : public QObject
{
    Q_OBJECT

public:
    TSystemMenu(TPageHost &host, QWidget *window, QMenu *systemMenu, QMenu *settingsMenu);

    // After each installation summary; asks the server for the PP-to-PP and
    // call block states it supports.
    void ApplyFeatures(const TFeatureSwitches &features);

    // Asks first, as everything the handsets in reach may then do changes.
    void AllowSubscriptionsWithWildcard();
    // Asks first: the restart drops every call.
    void Restart();

    // Null while no question is open.
    QMessageBox *Question() const;

    // "Load RFP flash": creates the RFP update window on first use and
    // shows it; closing it destroys it.
    void ShowRfpUpdate();
    // Null while there is no RFP update window.
    TRfpUpdateForm *RfpUpdate() const { return m_rfpUpdate; }

signals:
    // "Configure E-Mail Report Interface": the window shows that page.
    void emailReportRequested();

private:
    QAction *addAction(QMenu *menu, const char *name, const QString &caption, QActionGroup *group = nullptr);
    void sendSubscription(std::uint8_t mode);
    void sendPpToPp(std::uint8_t selector);
    void sendCallBlock(std::uint8_t state);
    void onSubscription(const TSubscrAllowReadCfm &confirm);
    void onCallBlock(const TCallBlockRWCfm &confirm);
    void onPpToPp(const TMSFBetweenPPCfm &confirm);
    // Checks the action (none for null), unchecks the others of its group
    // and remembers it as confirmed.
    static void showChecked(QActionGroup *group, QAction *&confirmed, QAction *checked);
    void ask(const char *name, const QString &text, std::function<void()> onOk);

    TPageHost &m_host;
    QWidget *m_window;
    QActionGroup *m_subscriptions = nullptr;
    QActionGroup *m_ppToPp = nullptr;
    QActionGroup *m_callBlock = nullptr;
    QMenu *m_ppToPpMenu = nullptr;
    QMenu *m_callBlockMenu = nullptr;
    QAction *actSubscriptionsAllowed = nullptr;
    QAction *actSubscriptionsDisallowed = nullptr;
    QAction *actSubscriptionsAllowedWildcard = nullptr;
    QAction *actPp2PpMessagingEnabled = nullptr;
    QAction *actPp2PpMessagingDisabled = nullptr;
    QAction *actBlockStatus_NewCallsAllowed = nullptr;
    QAction *actBlockStatus_NewCallsBlocked = nullptr;
    QAction *actRestart = nullptr;
    QAction *actLoadRfpFlash = nullptr;
    QAction *actConfigureEmailReport = nullptr;
    // What the server confirmed last; a triggered action is unchecked again
    // until its confirm comes.
    QAction *m_confirmedSubscription = nullptr;
    QAction *m_confirmedPpToPp = nullptr;
    QAction *m_confirmedCallBlock = nullptr;
    // A confirm without a known state asks for the status once per request
    // the user (or the feature switches) started, so a server that never
    // tells does not keep the window asking.
    bool m_mayAskPpToPpStatus = false;
    QPointer<QMessageBox> m_question;
    QPointer<TRfpUpdateForm> m_rfpUpdate;
};
