// What the main window does with every NDU and every job notification.
#include "app/MainForm.h"

#include "foundation/Translation.h"
#include "jobs/JobNotification.h"
#include "pages/TracePage.h"
#include "widgets/EnterPasswordForm.h"
#include "widgets/NduMonitorForm.h"

#include <span>

namespace {

// The windows show this much of a decoder's error text.
constexpr qsizetype MaxApplicationErrorText = 71;

// The format is a translated text with three "0x%.2X".
QString RefusalLine(const QString &format, const TRefusedRequest &refused)
{
    return QString::asprintf(qPrintable(format), unsigned(refused.RequestEvent),
                             unsigned(refused.RequestSubEvent), unsigned(refused.CapabilityState));
}

} // namespace

void TMainForm::OnNduTxRx(const QByteArray &ndu, bool sent)
{
    if (!m_nduMonitor)
        return;
    try {
        m_nduMonitor->LogNdu(
            sent ? QStringLiteral("TX") : QStringLiteral("RX"),
            std::span(reinterpret_cast<const std::uint8_t *>(ndu.constData()), std::size_t(ndu.size())));
    } catch (...) {
    }
}

void TMainForm::ProcessReceivedEvent(const std::shared_ptr<const TDecodedEvent> &event)
{
    try {
        // A message without a decoder yet is no error of the NDU: its family
        // handler decides, as for any sub-event it does not handle.
        if (event->Error && !event->NoDecoder) {
            ShowStatusMessage(Tr("Application Error -> ") + event->ErrorText.left(MaxApplicationErrorText),
                              ToBoth);
            return;
        }
        m_handlers.Dispatch(*event);
    } catch (const std::exception &error) {
        ShowStatusMessage(
            Tr("Application Error -> OnNduTxRx Exception: ") + QString::fromLocal8Bit(error.what()), ToBoth);
    }
}

void TMainForm::RegisterControlHandlers()
{
    m_handlers.SetFamily<TControlEventGateway>(QStringLiteral("ProcessControlNdu"),
                                               TEventHandlers::Unlisted::NotSupported);
    // The session follows the login handshake (and drops confirms it never
    // asked for); the window reacts to passwordNeeded and loginResult.
    m_handlers.On<TEnterPassWordCfm>(this, [](const TEnterPassWordCfm &) {});
    m_handlers.On<TEnterPassWordInd>(this, [](const TEnterPassWordInd &) {});
    m_handlers.On<TCfmOnIlLegalRequest>(this, [this](const TCfmOnIlLegalRequest &illegal) {
        // The date and time read is refused until the login: the answer the
        // communication test expects meanwhile, not an error.
        if (m_session.IsRefusalBeforeLogin(illegal))
            return;
        AddTraceLine(RefusalLine(
            Tr("Error: Illegal Request (Event: 0x%.2X, Subevent: 0x%.2X, Capability State: 0x%.2X)"),
            illegal));
    });
    m_handlers.On<TCfmOnUnKnownRequest>(this, [this](const TCfmOnUnKnownRequest &unknown) {
        AddTraceLine(RefusalLine(
            Tr("Error: Unknown Request (Event: 0x%.2X, Subevent: 0x%.2X, Capability State: 0x%.2X)"),
            unknown));
    });
}

void TMainForm::PasswordNeeded()
{
    AddTraceLine(Tr("Password needed!"));
    PromptPassword();
}

// The communication test takes its state from the same confirm.
void TMainForm::LoginResult(TServerSession::LoginOutcome outcome)
{
    switch (outcome) {
    case TServerSession::LoginOutcome::NotAccepted:
        AddTraceLine(Tr("Password not accepted!"));
        PromptPassword();
        break;
    case TServerSession::LoginOutcome::Accepted:
        AddTraceLine(Tr("Password accepted!"));
        InitCcfpStartSettings();
        break;
    case TServerSession::LoginOutcome::AllTriesUsed:
        AddTraceLine(Tr("Password not accepted! All tries used!"));
        break;
    case TServerSession::LoginOutcome::UnknownStatus:
        AddTraceLine(Tr("SE_CONTROL_ENTERPASSWORDCFM_GATEWAY: Unknown status"));
        break;
    }
}

// The prompt never blocks the NDU's delivery: the answer arrives later as
// passwordEntered, and closing it sends nothing.
void TMainForm::PromptPassword()
{
    m_passwordForm->Prompt();
}

void TMainForm::SendPassword(const QByteArray &password)
{
    try {
        m_session.SendPassword(password);
    } catch (const std::exception &error) {
        ShowStatusMessage(QString::fromStdString(error.what()), ToBoth);
    }
}

void TMainForm::ProcessJobNotification(int number, int code, int value)
{
    switch (number) {
    case JobNotification::WM_STARTUP_TEST_DONE:
        CloseWaitMessage();
        if (code != JobNotification::Success) {
            // The test itself failed: no more is known about the server.
            ShowError(Tr("Communication test error!"));
            return;
        }
        if (value != 0)
            ShowError(Tr("Communication test error!"));
        else
            RequestSystemInformation();
        break;
    case JobNotification::WM_FLASH_LOADER:
        // The "Load Flash" dialog follows its own transfer.
        break;
    case JobNotification::WM_RFP_CONFIG:
    case JobNotification::WM_RFP_WRITE_CONFIG:
    case JobNotification::WM_ANALOGUE_CONFIG:
        // The Base Stations and Analogue Settings pages follow their jobs.
        break;
    default:
        qCInfo(lcMainForm) << "no window handles job notification" << Qt::hex << number;
        break;
    }
}
