/*
 * Shows and edits the server's phone book configuration, and uploads a CSV phone book file. Read
 * and Write send request NDUs through the host. The one confirmation handler, showConfiguration,
 * fills the radio groups and line edits from the answer's texts, and m_writePending decides
 * whether a refusal is reported. A CSV upload runs through m_upload: LoadCsvFile reads the file
 * and starts the upload, sendAll sends the requests that m_upload returns and arms a single-shot
 * timer, and each TLoadFileCfm on the upload's channel is fed to Receive. endUpload closes the
 * upload controls after completion, refusal, timeout or cancel.
 */
#include "pages/PhonebookConfigurationPage.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "widgets/PasswordField.h"

#include <QButtonGroup>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// This limit caps the length of every CSV and LDAP text edit.
constexpr int MaxPhoneBookText = int(TSystemOptionsEventGateway::MaxPhoneBookTextLength);

// Wire texts of the source and encoding buttons, in button order.
constexpr std::array<const char *, 3> SourceTexts {"Disabled", "csv", "ldap"};
// Index i in each array is button id i in its group, because NewRadio numbers the buttons in the
// order they are added. Write and SelectByText both rely on that match.
constexpr std::array<const char *, 3> EncodingTexts {"utf-8", "iso8859-1", "windows-1252"};

QLineEdit *NewEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

QRadioButton *NewRadio(QWidget *parent, const char *name, const QString &caption, QButtonGroup *group)
{
    auto *button = new QRadioButton(caption, parent);
    button->setObjectName(name);
    // The id is the number of buttons already in the group, so the first button gets 0, the second
    // 1 and the third 2. This follows the order of SourceTexts and EncodingTexts.
    group->addButton(button, group->buttons().size());
    return button;
}

// The button whose wire text matches, lower-cased; none leaves the choice.
void SelectByText(QButtonGroup *group, const std::array<const char *, 3> &texts, const QString &text)
{
    // The comparison ignores case: a server text of "LDAP" lowers to "ldap", matches index 2 and
    // checks the LDAP button.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (text.toLower() == QString::fromLatin1(texts[i]).toLower())
            group->button(int(i))->setChecked(true);
}

QString RefusalText(std::uint8_t action)
{
    // The three known transfer actions return their enumerator names, untranslated. Any other
    // value gets a translated message that carries the number.
    switch (action) {
    case lrfaFileStartIndicationWithFileTypeIdIsNotAcknowledged:
        return QStringLiteral("lrfaFileStartIndicationWithFileTypeIdIsNotAcknowledged");
    case lrfaFilePartIsNotAcknowledged:
        return QStringLiteral("lrfaFilePartIsNotAcknowledged");
    case lrfaTerminateTheFileTransfer:
        return QStringLiteral("lrfaTerminateTheFileTransfer");
    default:
        return Tr("The server did not take the CSV file (transfer action %1).").arg(action);
    }
}

} // namespace

// The upload job is bound here, once, to the phone book channel and the CSV file type.
// uploadAnswered later drops confirmations for any other channel.
TPhonebookConfigurationPage::TPhonebookConfigurationPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsLdapPhonebook"), parent),
      m_upload(host.Session().Gateway().family<TSystemOptionsEventGateway>(), PhoneBookChannel,
               CsvPhoneBookType)
{
    auto *gbLdap = new QGroupBox(this);
    gbLdap->setObjectName("gbLdap");
    auto *form = new QFormLayout(gbLdap);

    m_source = new QButtonGroup(this);
    auto *sources = new QHBoxLayout;
    rbPhonebookDisabled = NewRadio(gbLdap, "rbPhonebookDisabled", Tr("Disabled"), m_source);
    rbPhonebookImportCsv = NewRadio(gbLdap, "rbPhonebookImportCsv", Tr("Imported CSV file"), m_source);
    rbPhonebookLdap = NewRadio(gbLdap, "rbPhonebookLdap", Tr("LDAP"), m_source);
    for (QAbstractButton *button : m_source->buttons())
        sources->addWidget(button);
    // Disabled and UTF-8 stay checked until a read confirmation selects other buttons.
    rbPhonebookDisabled->setChecked(true);
    form->addRow(sources);

    edtCsvNumberFields = NewEdit(gbLdap, "edtCsvNumberFields", MaxPhoneBookText);
    form->addRow(Tr("Number fields"), edtCsvNumberFields);
    auto *pnlCsvEncoding = new QWidget(gbLdap);
    pnlCsvEncoding->setObjectName("pnlCsvEncoding");
    auto *encodings = new QHBoxLayout(pnlCsvEncoding);
    encodings->setContentsMargins(0, 0, 0, 0);
    m_encoding = new QButtonGroup(this);
    rbCsvUtf8 = NewRadio(pnlCsvEncoding, "rbCsvUtf8", Tr("UTF-8"), m_encoding);
    rbCsvIsoIec8859_1 = NewRadio(pnlCsvEncoding, "rbCsvIsoIec8859_1", Tr("ISO/IEC 8859-1"), m_encoding);
    rbCsvWindows1252 = NewRadio(pnlCsvEncoding, "rbCsvWindows1252", Tr("Windows-1252"), m_encoding);
    for (QAbstractButton *button : m_encoding->buttons())
        encodings->addWidget(button);
    rbCsvUtf8->setChecked(true);
    form->addRow(pnlCsvEncoding);

    auto *import = new QHBoxLayout;
    edtCsvImport = NewEdit(gbLdap, "edtCsvImport", 32767);
    // The edit is filled only with the absolute path of the chosen file; it is never typed into.
    edtCsvImport->setReadOnly(true);
    bbtnCsvImport = new QPushButton(Tr("Load"), gbLdap);
    bbtnCsvImport->setObjectName("bbtnCsvImport");
    import->addWidget(edtCsvImport);
    import->addWidget(bbtnCsvImport);
    form->addRow(Tr("Import"), import);

    pnlCsvUpload = new QWidget(gbLdap);
    pnlCsvUpload->setObjectName("pnlCsvUpload");
    auto *upload = new QHBoxLayout(pnlCsvUpload);
    upload->setContentsMargins(0, 0, 0, 0);
    upload->addWidget(new QLabel(Tr("Please wait..."), pnlCsvUpload));
    pbCsvUpload = new QProgressBar(pnlCsvUpload);
    pbCsvUpload->setObjectName("pbCsvUpload");
    upload->addWidget(pbCsvUpload);
    bbtnCsvCancel = new QPushButton(Tr("Cancel"), pnlCsvUpload);
    bbtnCsvCancel->setObjectName("bbtnCsvCancel");
    upload->addWidget(bbtnCsvCancel);
    // The progress panel stays hidden until LoadCsvFile shows it, and endUpload hides it again.
    pnlCsvUpload->hide();
    form->addRow(pnlCsvUpload);

    // This order must be the wire order of the LDAP texts that start at PhoneBookText::LdapUri,
    // because Write and showConfiguration map m_ldap[i] to LdapUri + i. For example, m_ldap[2],
    // the bind password, is LdapUri + 2.
    const std::array<std::pair<const char *, QString>, 10> ldap {{
        {"edtLdapUri", Tr("URI *")},
        {"edtLdapBindUser", Tr("Bind user")},
        {"edtLdapBindPassword", Tr("Bind password")},
        {"edtLdapBase", Tr("Base *")},
        {"edtLdapFilter", Tr("Filter")},
        {"edtLdapAttributes", Tr("Attributes *")},
        {"edtLdapNumberAttributes", Tr("Number attributes")},
        {"edtLdapAttributeNames", Tr("Attribute names")},
        {"edtLdapPrefixes", Tr("Replace prefixes")},
        {"edtLdapInterval", Tr("Load interval *")},
    }};
    for (std::size_t i = 0; i < ldap.size(); ++i) {
        m_ldap[i] = NewEdit(gbLdap, ldap[i].first, MaxPhoneBookText);
        form->addRow(ldap[i].second, m_ldap[i]);
    }
    // The bind password is a secret: never shown.
    PasswordField::AddShowToggle(m_ldap[2]);
    form->addRow(new QLabel(Tr("*) Required field"), gbLdap));
    form->addRow(new QLabel(Tr("**) Require restart"), gbLdap));

    auto *buttons = new QHBoxLayout;
    bbtnLdapRead = new QPushButton(Tr("Read"), gbLdap);
    bbtnLdapRead->setObjectName("bbtnLdapRead");
    bbtnLdapWrite = new QPushButton(Tr("Write"), gbLdap);
    bbtnLdapWrite->setObjectName("bbtnLdapWrite");
    buttons->addWidget(bbtnLdapRead);
    buttons->addWidget(bbtnLdapWrite);
    buttons->addStretch();
    form->addRow(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbLdap);
    layout->addStretch();

    connect(bbtnLdapRead, &QPushButton::clicked, this, &TPhonebookConfigurationPage::Read);
    connect(bbtnLdapWrite, &QPushButton::clicked, this, &TPhonebookConfigurationPage::Write);
    connect(bbtnCsvImport, &QPushButton::clicked, this, &TPhonebookConfigurationPage::chooseCsvFile);
    connect(bbtnCsvCancel, &QPushButton::clicked, this, &TPhonebookConfigurationPage::CancelUpload);
    // The timer is single-shot, and sendAll restarts it after each batch while the upload runs. It
    // therefore measures the silence since the last batch, 10,000 ms by default.
    m_uploadTimer.setSingleShot(true);
    m_uploadTimer.setInterval(DefaultUploadTimeoutMs);
    connect(&m_uploadTimer, &QTimer::timeout, this, &TPhonebookConfigurationPage::uploadTimedOut);

    // One confirmation type answers both reads and writes, so the handler cannot tell them apart
    // without m_writePending.
    host.EventHandlers().On<TPhoneBookConfigurationReadWriteCfm>(
        this, [this](const TPhoneBookConfigurationReadWriteCfm &confirm) { showConfiguration(confirm); });
    host.EventHandlers().On<TLoadFileCfm>(this,
                                          [this](const TLoadFileCfm &confirm) { uploadAnswered(confirm); });
}

QString TPhonebookConfigurationPage::Caption() const
{
    return Tr("Phonebook Configuration");
}

void TPhonebookConfigurationPage::Read()
{
    // Cleared here so that the answer to this read is never reported as a refused write, even if a
    // write was still pending.
    m_writePending = false;
    Host().SendNdu(
        Host().Session().Gateway().family<TSystemOptionsEventGateway>().PhoneBookConfigurationReadReq());
}

void TPhonebookConfigurationPage::Write()
{
    TSystemOptionsEventGateway::TPhoneBookConfiguration configuration;
    // checkedId is -1 when no button is checked, and that text is then left as it was constructed.
    if (m_source->checkedId() >= 0)
        configuration[std::size_t(PhoneBookText::Mode)] = SourceTexts[std::size_t(m_source->checkedId())];
    if (m_encoding->checkedId() >= 0)
        configuration[std::size_t(PhoneBookText::CsvCharacterSet)]
            = EncodingTexts[std::size_t(m_encoding->checkedId())];
    // Like the other texts, it is sent as Latin-1, where characters outside Latin-1 become '?'.
    configuration[std::size_t(PhoneBookText::CsvNumberFields)]
        = edtCsvNumberFields->text().toLatin1().toStdString();
    for (std::size_t i = 0; i < m_ldap.size(); ++i)
        configuration[std::size_t(PhoneBookText::LdapUri) + i] = m_ldap[i]->text().toLatin1().toStdString();
    // Building the request can throw. The message then goes to the non-blocking error box, and
    // m_writePending stays false, so no refusal is reported later.
    try {
        Host().SendNdu(
            Host().Session().Gateway().family<TSystemOptionsEventGateway>().PhoneBookConfigurationWriteReq(
                configuration));
        m_writePending = true;
    } catch (const std::exception &error) {
        Host().ShowError(QString::fromLocal8Bit(error.what()));
    }
}

void TPhonebookConfigurationPage::showConfiguration(const TPhoneBookConfigurationReadWriteCfm &confirm)
{
    // Reads the pending flag and clears it in one step, so each confirmation uses it only once.
    const bool wasWrite = std::exchange(m_writePending, false);
    // A failed read is silent. A failed write is reported to both the status bar and the trace,
    // and the fields keep what the user typed.
    if (confirm.Failed) {
        if (wasWrite)
            Host().ShowStatusMessage(Tr("The server refused the phone book configuration."),
                                     TPageHost::ToBoth);
        return;
    }
    SelectByText(m_source, SourceTexts, confirm.text(PhoneBookText::Mode).toQString());
    SelectByText(m_encoding, EncodingTexts, confirm.text(PhoneBookText::CsvCharacterSet).toQString());
    edtCsvNumberFields->setText(confirm.text(PhoneBookText::CsvNumberFields).toQString());
    for (std::size_t i = 0; i < m_ldap.size(); ++i)
        m_ldap[i]->setText(confirm.Texts[std::size_t(PhoneBookText::LdapUri) + i].toQString());
}

void TPhonebookConfigurationPage::chooseCsvFile()
{
    // The path is empty when the dialog is cancelled, and then nothing happens.
    const QString path
        = QFileDialog::getOpenFileName(this, QString(), QString(), Tr("comma-separated values file (*.csv)"));
    if (!path.isEmpty())
        LoadCsvFile(path);
}

void TPhonebookConfigurationPage::LoadCsvFile(const QString &path)
{
    // A second file is ignored while an upload is still running.
    if (m_upload.IsRunning())
        return;
    edtCsvImport->clear();
    QFile file(path);
    QByteArray contents;
    // If the open fails, contents stays empty and the file records the error, so the check below
    // reports it as a load failure.
    if (file.open(QIODevice::ReadOnly))
        contents = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Host().ShowError(Tr("Could not load CSV file!"));
        return;
    }
    // An empty file would open a transfer that never ends.
    if (contents.isEmpty()) {
        Host().ShowError(Tr("The CSV file is empty!"));
        return;
    }
    // Load is disabled so that no second upload can start; endUpload enables it again.
    bbtnCsvImport->setEnabled(false);
    // The bar counts bytes. A 2,048-byte file gives a range of 0 to 2,048, and uploadAnswered
    // moves the value to BytesHeld.
    pbCsvUpload->setRange(0, int(contents.size()));
    pbCsvUpload->setValue(0);
    pnlCsvUpload->show();
    edtCsvImport->setText(QFileInfo(path).absoluteFilePath());
    // Start returns the opening requests, and sendAll sends them and arms the timer.
    sendAll(m_upload.Start(std::move(contents)));
}

void TPhonebookConfigurationPage::sendAll(TFileUpload::Requests requests)
{
    for (TEventNduPtr &request : requests)
        Host().SendNdu(std::move(request));
    // The timer is armed only while the upload is still running, so an upload that ends at once
    // leaves it idle.
    if (m_upload.IsRunning())
        m_uploadTimer.start();
}

void TPhonebookConfigurationPage::uploadAnswered(const TLoadFileCfm &confirm)
{
    // Confirmations are dropped when no upload runs, for example a late answer after a cancel, and
    // when they belong to another channel.
    if (!m_upload.IsRunning() || confirm.Channel != m_upload.Channel())
        return;
    // Any follow-up requests are sent first, which restarts the timer if the upload goes on;
    // endUpload below stops it if the upload has ended.
    sendAll(m_upload.Receive(confirm));
    pbCsvUpload->setValue(int(m_upload.BytesHeld()));
    switch (m_upload.CurrentState()) {
    case TFileUpload::State::Complete:
        endUpload();
        Host().ShowStatusMessage(Tr("CSV file loaded."), TPageHost::ToStatusBar);
        break;
    case TFileUpload::State::Refused:
    case TFileUpload::State::Failed:
        endUpload();
        Host().ShowError(RefusalText(m_upload.RefusalAction()));
        break;
    // Any other state means the upload continues, and the timer restarted by sendAll waits for the
    // next answer.
    default:
        break;
    }
}

// Reached only when the timer expires, and endUpload, CancelUpload and the other endings stop the
// timer.
void TPhonebookConfigurationPage::uploadTimedOut()
{
    m_upload.Abort();
    endUpload();
    Host().ShowError(Tr("The server did not answer the CSV upload."));
}

void TPhonebookConfigurationPage::CancelUpload()
{
    // Does nothing when idle, so a click with no upload running reports no cancellation.
    if (!m_upload.IsRunning())
        return;
    m_upload.Abort();
    endUpload();
    Host().ShowStatusMessage(Tr("CSV upload cancelled."), TPageHost::ToStatusBar);
}

void TPhonebookConfigurationPage::endUpload()
{
    // Stopping the timer here keeps a late timeout from reporting an upload that has already
    // ended.
    m_uploadTimer.stop();
    pnlCsvUpload->hide();
    bbtnCsvImport->setEnabled(true);
}
