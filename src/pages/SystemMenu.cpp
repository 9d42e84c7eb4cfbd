/*
 * Builds the subscription, restart, RFP flash and e-mail report actions in the System menu and the
 * PP-to-PP messaging and call block choices in the Settings menu, and handles the server's
 * confirms for them. Each checkable choice sits in an optional-exclusive group. Triggering a
 * choice first puts the marks back to the last confirmed action and then sends the request, so the
 * mark moves only when the matching confirm arrives. Restart and wildcard subscriptions go through
 * a non-blocking warning box, and only its OK button runs the request. The RFP hardware PCS reads
 * and update progress reports are written to the trace and the status bar.
 */
#include "pages/SystemMenu.h"

#include "data/FeatureSwitches.h"
#include "events/EventMessagesGateway.h"
#include "events/SharedEventDataGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "widgets/TextFormat.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMessageBox>

TSystemMenu::TSystemMenu(TPageHost &host, QWidget *window, QMenu *systemMenu, QMenu *settingsMenu)
    : QObject(window), m_host(host), m_window(window)
{
    QMenu *subscriptions = systemMenu->addMenu(Tr("Subscriptions"));
    subscriptions->setObjectName("mnuSubscriptions");
    m_subscriptions = new QActionGroup(this);
    // ExclusiveOptional lets the group show no mark at all, which is the state until the server
    // confirms one.
    m_subscriptions->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    actSubscriptionsAllowed
        = addAction(subscriptions, "actSubscriptionsAllowed", Tr("Allowed"), m_subscriptions);
    // Each subscription choice sends its mode, and the marks follow only the read confirm that
    // comes back.
    connect(actSubscriptionsAllowed, &QAction::triggered, this,
            [this] { sendSubscription(TSubscrAllowReadCfm::Allowed); });
    actSubscriptionsDisallowed
        = addAction(subscriptions, "actSubscriptionsDisallowed", Tr("Disallowed"), m_subscriptions);
    connect(actSubscriptionsDisallowed, &QAction::triggered, this,
            [this] { sendSubscription(TSubscrAllowReadCfm::Disallowed); });
    actSubscriptionsAllowedWildcard = addAction(subscriptions, "actSubscriptionsAllowedWildcard",
                                                Tr("Allowed - wildcard"), m_subscriptions);
    connect(actSubscriptionsAllowedWildcard, &QAction::triggered, this,
            &TSystemMenu::AllowSubscriptionsWithWildcard);

    actRestart = addAction(systemMenu, "actRestart", Tr("Restart"));
    connect(actRestart, &QAction::triggered, this, &TSystemMenu::Restart);
    actLoadRfpFlash = addAction(systemMenu, "actLoadRfpFlash", Tr("Load RFP flash"));
    connect(actLoadRfpFlash, &QAction::triggered, this, &TSystemMenu::ShowRfpUpdate);
    actConfigureEmailReport
        = addAction(systemMenu, "actConfigureEmailReport", Tr("Configure E-Mail Report Interface"));
    // The menu only emits a signal here; the window that receives it shows the e-mail report page.
    connect(actConfigureEmailReport, &QAction::triggered, this, &TSystemMenu::emailReportRequested);

    m_ppToPpMenu = settingsMenu->addMenu(Tr("PP to PP messaging"));
    m_ppToPpMenu->setObjectName("mnuPp2PpMessaging");
    m_ppToPp = new QActionGroup(this);
    m_ppToPp->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    actPp2PpMessagingEnabled = addAction(m_ppToPpMenu, "actPp2PpMessagingEnabled", Tr("Enabled"), m_ppToPp);
    connect(actPp2PpMessagingEnabled, &QAction::triggered, this,
            [this] { sendPpToPp(TSystemOptionsEventGateway::MsfEnable); });
    actPp2PpMessagingDisabled
        = addAction(m_ppToPpMenu, "actPp2PpMessagingDisabled", Tr("Disabled"), m_ppToPp);
    connect(actPp2PpMessagingDisabled, &QAction::triggered, this,
            [this] { sendPpToPp(TSystemOptionsEventGateway::MsfDisable); });

    m_callBlockMenu = settingsMenu->addMenu(Tr("Call Block"));
    m_callBlockMenu->setObjectName("mnuCallBlock");
    m_callBlock = new QActionGroup(this);
    m_callBlock->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    actBlockStatus_NewCallsAllowed
        = addAction(m_callBlockMenu, "actBlockStatus_NewCallsAllowed", Tr("New calls allowed"), m_callBlock);
    connect(actBlockStatus_NewCallsAllowed, &QAction::triggered, this,
            [this] { sendCallBlock(TCallBlockRWCfm::CallsAllowed); });
    actBlockStatus_NewCallsBlocked
        = addAction(m_callBlockMenu, "actBlockStatus_NewCallsBlocked", Tr("New calls blocked"), m_callBlock);
    connect(actBlockStatus_NewCallsBlocked, &QAction::triggered, this,
            [this] { sendCallBlock(TCallBlockRWCfm::CallsBlocked); });

    TEventHandlers &handlers = host.EventHandlers();
    handlers.On<TSubscrAllowReadCfm>(this,
                                     [this](const TSubscrAllowReadCfm &confirm) { onSubscription(confirm); });
    handlers.On<TCallBlockRWCfm>(this, [this](const TCallBlockRWCfm &confirm) { onCallBlock(confirm); });
    handlers.On<TMSFBetweenPPCfm>(this, [this](const TMSFBetweenPPCfm &confirm) { onPpToPp(confirm); });

    // The rest of the family belongs to the RFP jobs.
    handlers.SetFamily<TRfpManagementEventGateway>(QStringLiteral("ProcessRfpManagementNdu"),
                                                   TEventHandlers::Unlisted::Ignored);
    handlers.On<TRFPHwPcsReadCfm>(this, [this](const TRFPHwPcsReadCfm &read) {
        m_host.AddTraceLine(FormatText(Tr("RFP: %d - HW PCS: %s (Error Code: %s)"),
                                       {QString::number(read.Rfp), read.Pcs.toQString(),
                                        SharedEventDataGateway::RfpManagementStatusToStr(read.Status)}));
    });
    handlers.On<TUpdateRfpSwProgressInd>(this, [this](const TUpdateRfpSwProgressInd &progress) {
        // Only in-progress reports that do not end the update reach the status bar; the others are
        // left to the update window.
        if (progress.UpdateStatus != RfpUpdateProgress || progress.EndsUpdate())
            return;
        // After formatting, the replace turns any "%%" left in the text into a single "%". For
        // example, RFP 3 at 40 percent reads "RFP 3: 40%".
        m_host.ShowStatusMessage(
            FormatText(Tr("RFP %d: %d%%"), {QString::number(progress.Rfp), QString::number(progress.Percent)})
                .replace(QLatin1String("%%"), QLatin1String("%")),
            TPageHost::ToStatusBar);
    });
}

QAction *TSystemMenu::addAction(QMenu *menu, const char *name, const QString &caption, QActionGroup *group)
{
    // The action is parented to the window rather than to the menu, and it is made checkable only
    // when it joins a group.
    auto *action = new QAction(caption, m_window);
    action->setObjectName(name);
    if (group) {
        action->setCheckable(true);
        group->addAction(action);
    }
    menu->addAction(action);
    return action;
}

QMessageBox *TSystemMenu::Question() const
{
    // m_question is a QPointer, so this returns null once the box has closed and deleted itself.
    return m_question;
}

void TSystemMenu::ShowRfpUpdate()
{
    // Because of WA_DeleteOnClose, closing the window deletes it and the QPointer becomes null, so
    // the next call builds a fresh one.
    if (!m_rfpUpdate) {
        m_rfpUpdate = new TRfpUpdateForm(m_host, m_window);
        m_rfpUpdate->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_rfpUpdate->show();
    m_rfpUpdate->raise();
    m_rfpUpdate->activateWindow();
}

void TSystemMenu::ApplyFeatures(const TFeatureSwitches &features)
{
    // Hidden actions and submenus still exist; only their visibility follows the switches.
    actSubscriptionsAllowedWildcard->setVisible(features.SubscriptionsWildcard);
    actLoadRfpFlash->setVisible(features.LoadRfpFlash);
    m_ppToPpMenu->menuAction()->setVisible(features.PpToPpMessaging);
    m_callBlockMenu->menuAction()->setVisible(features.CallBlock);
    // Reading the PP-to-PP state through sendPpToPp also allows one extra status request if the
    // confirm carries no known state.
    if (features.PpToPpMessaging)
        sendPpToPp(TSystemOptionsEventGateway::MsfStatus);
    if (features.CallBlock)
        m_host.SendNdu(m_host.Session().Gateway().family<TSystemOptionsEventGateway>().CallBlockRWReq());
}

// The check marks stay with the state the server confirmed.
void TSystemMenu::sendSubscription(std::uint8_t mode)
{
    // Qt has already checked the triggered action; showing the confirmed action again undoes that
    // until the server answers.
    showChecked(m_subscriptions, m_confirmedSubscription, m_confirmedSubscription);
    const auto &options = m_host.Session().Gateway().family<TSystemOptionsEventGateway>();
    m_host.SendNdu(options.SubscrAllowWriteReq(mode));
    // The write has no confirm of its own; the read's confirm sets the marks.
    m_host.SendNdu(options.SubscrAllowReadReq());
}

void TSystemMenu::AllowSubscriptionsWithWildcard()
{
    // The marks are reset before the question, so cancelling leaves the last confirmed mode
    // checked.
    showChecked(m_subscriptions, m_confirmedSubscription, m_confirmedSubscription);
    ask("WildcardQuestion",
        Tr("With subscriptions allowed with wildcard, any handset in reach can subscribe to the system. "
           "Do you wish to continue?"),
        [this] { sendSubscription(TSubscrAllowReadCfm::AllowedWithWildcard); });
}

void TSystemMenu::Restart()
{
    ask("RestartQuestion",
        Tr("All outgoing calls are dropped and the system is restarted! Do you wish to continue?"), [this] {
            m_host.ShowStatusMessage(Tr("Restarting system"), TPageHost::ToStatusBar);
            m_host.SendNdu(
                m_host.Session().Gateway().family<TSystemOptionsEventGateway>().SystemRestartReq());
        });
}

// Not waited for: the answer arrives while the window goes on.
void TSystemMenu::ask(const char *name, const QString &text, std::function<void()> onOk)
{
    // Only one question is open at a time; a new one closes the old one first.
    if (m_question)
        m_question->close();
    auto *box = new QMessageBox(QMessageBox::Warning, m_window->windowTitle(), text,
                                QMessageBox::Ok | QMessageBox::Cancel, m_window);
    box->setObjectName(name);
    box->setDefaultButton(QMessageBox::Cancel);
    // The box deletes itself on close and m_question is a QPointer, so no other code has to free
    // it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The callback is moved into the slot, and only the Ok result runs it; Cancel, the default
    // button, does nothing.
    connect(box, &QMessageBox::finished, this, [onOk = std::move(onOk)](int answer) {
        if (answer == QMessageBox::Ok)
            onOk();
    });
    m_question = box;
    // open() shows the box window-modal and returns at once, so the answer arrives later through
    // finished.
    box->open();
}

void TSystemMenu::sendPpToPp(std::uint8_t selector)
{
    showChecked(m_ppToPp, m_confirmedPpToPp, m_confirmedPpToPp);
    // Each sent request, including a status request, allows one follow-up status request from
    // onPpToPp.
    m_mayAskPpToPpStatus = true;
    m_host.SendNdu(m_host.Session().Gateway().family<TSystemOptionsEventGateway>().MSFBetweenPPReq(selector));
}

void TSystemMenu::sendCallBlock(std::uint8_t state)
{
    showChecked(m_callBlock, m_confirmedCallBlock, m_confirmedCallBlock);
    m_host.SendNdu(m_host.Session().Gateway().family<TSystemOptionsEventGateway>().CallBlockRWReq(state));
}

void TSystemMenu::showChecked(QActionGroup *group, QAction *&confirmed, QAction *checked)
{
    // The confirmed pointer is stored before the loop, so passing the current confirmed action
    // re-applies the old marks, and passing null clears all of them.
    confirmed = checked;
    for (QAction *action : group->actions())
        action->setChecked(action == checked);
}

void TSystemMenu::onSubscription(const TSubscrAllowReadCfm &confirm)
{
    switch (confirm.Mode) {
    case TSubscrAllowReadCfm::Allowed:
        showChecked(m_subscriptions, m_confirmedSubscription, actSubscriptionsAllowed);
        break;
    case TSubscrAllowReadCfm::Disallowed:
        showChecked(m_subscriptions, m_confirmedSubscription, actSubscriptionsDisallowed);
        break;
    case TSubscrAllowReadCfm::AllowedWithWildcard:
        showChecked(m_subscriptions, m_confirmedSubscription, actSubscriptionsAllowedWildcard);
        break;
    default:
        break;
    }
}

void TSystemMenu::onCallBlock(const TCallBlockRWCfm &confirm)
{
    switch (confirm.State) {
    case TCallBlockRWCfm::CallsAllowed:
        showChecked(m_callBlock, m_confirmedCallBlock, actBlockStatus_NewCallsAllowed);
        break;
    case TCallBlockRWCfm::CallsBlocked:
        showChecked(m_callBlock, m_confirmedCallBlock, actBlockStatus_NewCallsBlocked);
        break;
    default:
        // An unknown state leaves the marks on the last confirmed choice and only reports on the
        // status bar.
        m_host.ShowStatusMessage(Tr("BlockStatus: Value out of range!"), TPageHost::ToStatusBar);
        break;
    }
}

void TSystemMenu::onPpToPp(const TMSFBetweenPPCfm &confirm)
{
    // A failed confirm changes nothing, not even the permission to ask for the status.
    if (confirm.Failed)
        return;
    switch (confirm.State) {
    case TMSFBetweenPPCfm::Enabled:
        showChecked(m_ppToPp, m_confirmedPpToPp, actPp2PpMessagingEnabled);
        break;
    case TMSFBetweenPPCfm::Disabled:
        showChecked(m_ppToPp, m_confirmedPpToPp, actPp2PpMessagingDisabled);
        break;
    default:
        // std::exchange clears the flag as it reads it, so an unknown state asks for the status at
        // most once per request. For example, Enable followed by an unknown state sends one status
        // request, and a second unknown answer sends nothing.
        if (std::exchange(m_mayAskPpToPpStatus, false))
            m_host.SendNdu(m_host.Session().Gateway().family<TSystemOptionsEventGateway>().MSFBetweenPPReq(
                TSystemOptionsEventGateway::MsfStatus));
        break;
    }
}
