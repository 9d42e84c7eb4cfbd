// What the main window does with every NDU and every job notification.
#include "app/MainForm.h"

#include "foundation/Translation.h"
#include "jobs/JobNotification.h"
#include "widgets/EnterPasswordForm.h"
#include "widgets/NduMonitorForm.h"

#include <QLabel>
#include <QLocale>

#include <span>
#include <stdexcept>

namespace {

// A family handler met a sub-event it does not know.
class ESubEventNotSupported : public std::runtime_error
{
public:
    ESubEventNotSupported() : std::runtime_error(Tr("SubEvent not supported!").toStdString()) { }
};

enum FamilyCode : std::uint8_t { ControlEvent = 0x20, SystemOptionsEvent = 0x24, CommandModeEvent = 0x31 };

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
        if (event->Error) {
            ShowStatusMessage(Tr("Application Error -> ") + event->ErrorText, ToBoth);
            return;
        }
        switch (event->Event) {
        case ControlEvent:
            Guarded("ProcessControlNdu", *event, &TMainForm::ProcessControlNdu);
            break;
        case CommandModeEvent:
            Guarded("ProcessCommandModeNdu", *event, &TMainForm::ProcessCommandModeNdu);
            break;
        case SystemOptionsEvent:
            Guarded("ProcessSystemOptionsNdu", *event, &TMainForm::ProcessSystemOptionsNdu);
            break;
        default:
            // The other families reach only the jobs and the monitors.
            break;
        }
    } catch (const std::exception &error) {
        ShowStatusMessage(
            Tr("Application Error -> OnNduTxRx Exception: ") + QString::fromLocal8Bit(error.what()), ToBoth);
    }
}

void TMainForm::Guarded(const char *name, const TDecodedEvent &event, FamilyHandler handler)
{
    try {
        (this->*handler)(event);
    } catch (const std::exception &error) {
        const QString subEvent = QStringLiteral("%1").arg(event.SubEvent, 2, 16, QChar('0')).toUpper();
        ShowStatusMessage(QStringLiteral("%1 Exception (SubEvent 0x%2): %3")
                              .arg(QLatin1String(name), subEvent, QString::fromStdString(error.what())),
                          ToBoth);
    }
}

void TMainForm::ProcessControlNdu(const TDecodedEvent &event)
{
    if (const auto *confirm = event.As<TEnterPassWordCfm>()) {
        // No password of ours awaits it: left over from before, not the
        // server's answer.
        if (m_session.IsStaleConfirm(event)) {
            qCInfo(lcMainForm) << "password confirm without a password sent, ignored";
            return;
        }
        // The communication test takes its state from the same confirm.
        switch (confirm->Status) {
        case TEnterPassWordCfm::NotAccepted:
            AddTraceLine(Tr("Password not accepted!"));
            PromptPassword();
            break;
        case TEnterPassWordCfm::Accepted:
            AddTraceLine(Tr("Password accepted!"));
            InitCcfpStartSettings();
            break;
        case TEnterPassWordCfm::AllTriesUsed:
            AddTraceLine(Tr("Password not accepted! All tries used!"));
            break;
        default:
            AddTraceLine(Tr("SE_CONTROL_ENTERPASSWORDCFM_GATEWAY: Unknown status"));
            break;
        }
    } else if (event.As<TEnterPassWordInd>()) {
        AddTraceLine(Tr("Password needed!"));
        PromptPassword();
    } else if (const auto *illegal = event.As<TCfmOnIlLegalRequest>()) {
        // The date and time read is refused until the login: the answer the
        // communication test expects meanwhile, not an error.
        if (m_session.IsRefusalBeforeLogin(event))
            return;
        AddTraceLine(RefusalLine(
            Tr("Error: Illegal Request (Event: 0x%.2X, Subevent: 0x%.2X, Capability State: 0x%.2X)"),
            *illegal));
    } else if (const auto *unknown = event.As<TCfmOnUnKnownRequest>()) {
        AddTraceLine(RefusalLine(
            Tr("Error: Unknown Request (Event: 0x%.2X, Subevent: 0x%.2X, Capability State: 0x%.2X)"),
            *unknown));
    } else {
        throw ESubEventNotSupported();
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

void TMainForm::ProcessCommandModeNdu(const TDecodedEvent &event)
{
    const auto *text = event.As<TTxtString>();
    if (!text)
        throw ESubEventNotSupported();
    AddTraceLine(text->Text.toQString());
}

// Only the current time for now; the rest of the family is the jobs'.
void TMainForm::ProcessSystemOptionsNdu(const TDecodedEvent &event)
{
    if (const auto *time = event.As<TDateAndTimeReadCfm>()) {
        lblSystemConfiguration_CurrentTime->setText(
            Tr("Current Time: %s").replace("%s", QLocale().toString(time->DateTime, QLocale::ShortFormat)));
    }
}

void TMainForm::ProcessJobNotification(int number, int code, int value)
{
    switch (number) {
    case JobNotification::WM_STARTUP_TEST_DONE:
        CloseWaitMessage();
        if (code != JobNotification::Success) {
            qCWarning(lcMainForm) << "communication test posted unknown code" << code;
            return;
        }
        if (value != 0)
            ShowError(Tr("Communication test error!"));
        else
            RequestSystemInformation();
        break;
    default:
        qCInfo(lcMainForm) << "no window handles job notification" << Qt::hex << number;
        break;
    }
}
