/*
 * Builds the SIP configuration page and moves every SIP setting between its controls and the
 * server. Read sends one read request per key, plus a feature-codes read when enabled, and fills
 * the controls as the confirms arrive. Save validates the ranges, builds every write up front and
 * then sends them one at a time, each after the previous confirm. begin, step and end keep the
 * exchange state, progress bar, buttons and a timeout timer together; the timer ends an exchange
 * that stalls. The value read for each key and its shown form are both kept, so an untouched field
 * is written back exactly as the server sent it.
 */
#include "pages/SipConfigurationPage.h"

#include "data/FeatureSwitches.h"
#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "widgets/PasswordField.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Codec numbers and their entries; "None" stands for no codec.
struct Codec
{
    int number;
    const char *name;
};
// The codec number is stored as each entry's item data. Number 0 is reserved for the "None" entry,
// and shownValue stops at the first box holding it.
constexpr std::array<Codec, 3> Codecs {{{1, "PCMU/8000"}, {2, "PCMA/8000"}, {64, "G726-32/8000"}}};
// Only marked for translation here; the text is translated where the entry is added to each box.
constexpr const char *NoCodec = TrNoop("None");

// showValue matches a read value against these texts exactly. A value not in this list leaves the
// box blank.
constexpr std::array<const char *, 3> PacketDurations {"10", "20", "40"};
// Wire texts of the transport entries, in list order.
constexpr std::array<const char *, 2> Transports {"Proxy_UDPonly", "Proxy_DNSsrv"};

// The keys of proxy i are found by adding i to the first proxy's keys (see Offset), which relies
// on each group of four keys being consecutive.
constexpr int ProxyCount = 4;
constexpr int MaxFeatureCode = int(TSystemOptionsEventGateway::MaxFeatureCodeLength);
// Boolean settings travel as these texts. A check box is checked only on exactly "true", so any
// other text shows as unchecked.
constexpr const char *True = "true";
constexpr const char *False = "false";

// Fields the save checks, in the order it checks them.
struct Range
{
    TSipKey key;
    int min;
    int max;
};
// Save stops at the first range that fails and reports only that one.
constexpr std::array<Range, 10> ScalarRanges {{
    {SipDtmfDuration, 31, 999},
    {SipDtmfRtpPayloadType, 96, 127},
    {SipLocalPort, 1, 65534},
    {SipMaxForwards, 2, 99},
    {SipMediaPort, 1, 65535},
    {SipMediaTos, 0, 255},
    {SipMwiExpire, 60, 9999},
    // The proxies' weights are checked here; see validate.
    {SipProxyWeight, 0, 100},
    {SipRegistrationExpire, 60, 9999},
    {SipTos, 0, 255},
}};

// For example, Offset(SipProxyWeight, 2) gives the key two places after the first proxy weight,
// which is the third proxy's weight.
TSipKey Offset(TSipKey key, int by)
{
    return TSipKey(int(key) + by);
}

// Used in status and error messages, and as the name of a pending write.
QString KeyName(TSipKey key)
{
    return QString::fromLatin1(SharedEventDataGateway::SipKeyToStr(key));
}

// Digits only; an empty text or a sign is no decimal integer here.
bool InRange(const QString &text, int min, int max)
{
    // At most nine digits keeps toInt within int: 999999999 fits. "-5", "+5", " 5" and "" are all
    // refused, while "0100" passes as 100.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int value = text.toInt();
    return value >= min && value <= max;
}

std::string WireText(const QString &text)
{
    return text.toLatin1().toStdString();
}

// QLineEdit truncates setText to the maximum length as well, so a longer value read from the
// server shows cut short.
QLineEdit *NewEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

QCheckBox *NewCheck(QWidget *parent, const char *name, const QString &caption)
{
    auto *check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

// A caption with the static mark beside the field ("*" required, "**"
// restart required).
QString Marked(const QString &caption, const char *mark)
{
    // For example, Marked("Local port", "**") gives "Local port **".
    return caption + QLatin1Char(' ') + QLatin1String(mark);
}

} // namespace

TSipConfigurationPage::TSipConfigurationPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsSip"), parent)
{
    // Text fields: key, name, caption, most characters. A field without a
    // limit of its own takes what the write request can carry.
    struct TextField
    {
        TSipKey key;
        const char *name;
        QString caption;
        int maxLength;
    };
    // The longest value a write request can carry for the key. It bounds the default domain
    // (together with 200) and every proxy field.
    const auto fits = [](TSipKey key) { return int(TSipSettingsEventGateway::MaxValueLength(key)); };

    auto *general = new QGroupBox(Tr("General"), this);
    auto *generalForm = new QFormLayout(general);
    const std::array<TextField, 7> generalFields {{
        {SipAuthUsername, "edtSipDefaultUser", Tr("Default User"), 50},
        {SipAuthPassword, "edtSipDefaultPassword", Tr("Default Password"), 50},
        {SipDefaultDomain, "edtDefaultDomain", Tr("Default domain"), std::min(200, fits(SipDefaultDomain))},
        {SipLocalPort, "edtSipLocalPort", Tr("Local port"), 5},
        {SipMaxForwards, "edtSipMaxForwards", Tr("Max forwards"), 2},
        {SipRegistrationExpire, "edtSipRegstrationExpire", Tr("Regstration expire (sec)"), 4},
        {SipTos, "edtSipSipTypeOfService", Tr("SIP type of service (TOS/Diffserv)"), 3},
    }};
    // Each key gets its edit and its unmarked caption; validate uses the caption in its error
    // text. Local port is marked as needing a restart, and default domain as required.
    for (const TextField &field : generalFields) {
        m_edits[field.key] = NewEdit(general, field.name, field.maxLength);
        m_captions[field.key] = field.caption;
        const bool restart = field.key == SipLocalPort;
        const bool required = field.key == SipDefaultDomain;
        generalForm->addRow(restart        ? Marked(field.caption, "**")
                                : required ? Marked(field.caption, "*")
                                           : field.caption,
                            m_edits[field.key]);
    }
    // The default password is a secret: never shown.
    PasswordField::AddShowToggle(m_edits[SipAuthPassword]);
    m_checks[SipSendToCurrentRegistrar] = NewCheck(general, "chkSipSendAllMessagesToCurrentRegistrar",
                                                   Tr("Send all messages to current registrar"));
    m_checks[SipSeparateEndpointPorts] = NewCheck(general, "chkSipRegisterEachEndportOnSeparatePort",
                                                  Tr("Register each endport on separate port"));
    m_checks[SipShowStatusText]
        = NewCheck(general, "chkSipDisplayStatusMessages", Tr("Display status messages"));
    m_checks[SipCallWaiting] = NewCheck(general, "chkSipCallWaiting", Tr("Call waiting"));
    m_checks[SipOnHoldTone] = NewCheck(general, "chkSipPlayOnHoldTone", Tr("Play on-hold tone"));
    m_checks[SipPoundDialsOverlap]
        = NewCheck(general, "chkSipFenceKeyEndsOverlapDialing", Tr("\"#\" key ends overlap dialing"));
    // The check boxes follow the text rows, in this order.
    for (TSipKey key : {SipSendToCurrentRegistrar, SipSeparateEndpointPorts, SipShowStatusText,
                        SipCallWaiting, SipOnHoldTone, SipPoundDialsOverlap})
        generalForm->addRow(m_checks[key]);

    auto *dtmf = new QGroupBox(Tr("DTMF"), this);
    auto *dtmfForm = new QFormLayout(dtmf);
    // Three characters is enough for the whole accepted range of 31 to 999.
    m_edits[SipDtmfDuration] = NewEdit(dtmf, "edtSipToneDuration", 3);
    m_captions[SipDtmfDuration] = Tr("Tone duration (msec)");
    dtmfForm->addRow(m_captions[SipDtmfDuration], m_edits[SipDtmfDuration]);
    m_checks[SipDtmfInfo] = NewCheck(dtmf, "chkSipSendAsSipInfo", Tr("Send as SIP INFO"));
    dtmfForm->addRow(m_checks[SipDtmfInfo]);
    m_checks[SipDtmfRtp] = NewCheck(dtmf, "chkSipSendAsRtp", Tr("Send as RTP (rfc2833)"));
    dtmfForm->addRow(m_checks[SipDtmfRtp]);
    m_edits[SipDtmfRtpPayloadType] = NewEdit(dtmf, "edtSipOfferedRfc2833PayloadType", 3);
    m_captions[SipDtmfRtpPayloadType] = Tr("Offered rfc2833 payload type");
    dtmfForm->addRow(m_captions[SipDtmfRtpPayloadType], m_edits[SipDtmfRtpPayloadType]);

    auto *media = new QGroupBox(Tr("Media"), this);
    auto *mediaForm = new QFormLayout(media);
    // Two rows of three, in priority order.
    auto *codecs = new QGridLayout;
    // Boxes fill rows of three: box i = 4 goes to row 1, column 1.
    for (int i = 0; i < CodecBoxes; ++i) {
        auto *box = new QComboBox(media);
        box->setObjectName(QStringLiteral("cbSipCodecPriority%1").arg(i + 1));
        for (const Codec &codec : Codecs)
            box->addItem(QString::fromLatin1(codec.name), codec.number);
        box->addItem(Tr(NoCodec), 0);
        // Every box starts on "None", which is the last entry.
        box->setCurrentIndex(box->count() - 1);
        codecs->addWidget(box, i / 3, i % 3);
        m_codecs[std::size_t(i)] = box;
    }
    mediaForm->addRow(Tr("Codec priority"), codecs);
    cbSipPacketDuration = new QComboBox(media);
    cbSipPacketDuration->setObjectName("cbSipPacketDuration");
    for (const char *duration : PacketDurations)
        cbSipPacketDuration->addItem(QString::fromLatin1(duration));
    // Index -1 leaves the box blank until a read, and shownValue then returns empty text.
    cbSipPacketDuration->setCurrentIndex(-1);
    mediaForm->addRow(Tr("Packet duration"), cbSipPacketDuration);
    m_edits[SipMediaPort] = NewEdit(media, "edtSipPortRangeStart", 5);
    m_captions[SipMediaPort] = Tr("Port range start");
    mediaForm->addRow(Marked(m_captions[SipMediaPort], "**"), m_edits[SipMediaPort]);
    m_edits[SipMediaTos] = NewEdit(media, "edtSipMediaTypeOfService", 3);
    m_captions[SipMediaTos] = Tr("Media type of service (TOS/Diffserv)");
    mediaForm->addRow(m_captions[SipMediaTos], m_edits[SipMediaTos]);
    m_checks[SipMediaSymmetric] = NewCheck(media, "chkSipRequireSymmetricRtp", Tr("Require symmetric RTP"));
    mediaForm->addRow(m_checks[SipMediaSymmetric]);

    auto *mwi = new QGroupBox(Tr("Message waiting"), this);
    auto *mwiForm = new QFormLayout(mwi);
    m_checks[SipMwiEnable] = NewCheck(mwi, "chkSipEnableIndication", Tr("Enable indication"));
    mwiForm->addRow(m_checks[SipMwiEnable]);
    m_checks[SipMwiSubscribe] = NewCheck(mwi, "chkSipEnableSubscription", Tr("Enable subscription"));
    mwiForm->addRow(m_checks[SipMwiSubscribe]);
    m_edits[SipMwiExpire] = NewEdit(mwi, "edtSipSubscriptionExpire", 4);
    m_captions[SipMwiExpire] = Tr("Subscription expire (sec)");
    mwiForm->addRow(m_captions[SipMwiExpire], m_edits[SipMwiExpire]);

    auto *proxies = new QGroupBox(Tr("Proxies"), this);
    auto *proxyGrid = new QGridLayout(proxies);
    auto *lblSipUri = new QLabel(Tr("URI"), proxies);
    lblSipUri->setObjectName("lblSipUri");
    auto *lblSipPriority = new QLabel(Tr("Priority"), proxies);
    lblSipPriority->setObjectName("lblSipPriority");
    lblSipWeight = new QLabel(Tr("Weight"), proxies);
    lblSipWeight->setObjectName("lblSipWeight");
    proxyGrid->addWidget(lblSipUri, 0, 1);
    proxyGrid->addWidget(lblSipPriority, 0, 2);
    proxyGrid->addWidget(lblSipWeight, 0, 3);
    for (int i = 0; i < ProxyCount; ++i) {
        const QString number = QString::number(i + 1);
        m_proxyLabels[std::size_t(i)] = new QLabel(Tr("Proxy %1").arg(number), proxies);
        m_proxyLabels[std::size_t(i)]->setObjectName(QStringLiteral("lblSipProxy") + number);
        const TSipKey uri = Offset(SipProxyDomain, i);
        const TSipKey priority = Offset(SipProxyPriority, i);
        const TSipKey weight = Offset(SipProxyWeight, i);
        // The name is set afterwards because it contains the proxy number. Widths come from what a
        // write can carry.
        m_edits[uri] = NewEdit(proxies, "", fits(uri));
        m_edits[uri]->setObjectName(QStringLiteral("edtSipProxy%1Uri").arg(number));
        m_edits[priority] = NewEdit(proxies, "", fits(priority));
        m_edits[priority]->setObjectName(QStringLiteral("edtSipProxy%1Priority").arg(number));
        m_edits[weight] = NewEdit(proxies, "", fits(weight));
        m_edits[weight]->setObjectName(QStringLiteral("edtSipProxy%1Weight").arg(number));
        proxyGrid->addWidget(m_proxyLabels[std::size_t(i)], i + 1, 0);
        proxyGrid->addWidget(m_edits[uri], i + 1, 1);
        proxyGrid->addWidget(m_edits[priority], i + 1, 2);
        proxyGrid->addWidget(m_edits[weight], i + 1, 3);
    }
    proxyGrid->setColumnStretch(1, 1);
    cbSipTransport = new QComboBox(proxies);
    cbSipTransport->setObjectName("cbSipTransport");
    cbSipTransport->addItem(Tr("UDP only"));
    cbSipTransport->addItem(Tr("DNS SRV"));
    // No transport is selected until a read, so an unread page sends empty text for it.
    cbSipTransport->setCurrentIndex(-1);
    proxyGrid->addWidget(new QLabel(Tr("Transport"), proxies), ProxyCount + 1, 0);
    proxyGrid->addWidget(cbSipTransport, ProxyCount + 1, 1);

    // Visible only when the server supports call forwarding (see ApplyFeatures).
    pnlFeatureCodes = new QGroupBox(this);
    pnlFeatureCodes->setObjectName("pnlFeatureCodes");
    auto *featureForm = new QFormLayout(pnlFeatureCodes);
    auto *lblCfu = new QLabel(Tr("Call forwarding"), pnlFeatureCodes);
    lblCfu->setObjectName("lblCfu");
    featureForm->addRow(lblCfu);
    // The check box has no caption of its own; its label sits in the form's label column.
    chkFeatureCodesEnable = NewCheck(pnlFeatureCodes, "chkFeatureCodesEnable", QString());
    auto *lblFeatureCodesEnable = new QLabel(Tr("Feature Codes Enabled"), pnlFeatureCodes);
    lblFeatureCodesEnable->setObjectName("lblFeatureCodesEnable");
    featureForm->addRow(lblFeatureCodesEnable, chkFeatureCodesEnable);
    edtCfuEnable = NewEdit(pnlFeatureCodes, "edtCfuEnable", MaxFeatureCode);
    auto *lblCfuEnable = new QLabel(Tr("CFU Enable"), pnlFeatureCodes);
    lblCfuEnable->setObjectName("lblCfuEnable");
    featureForm->addRow(lblCfuEnable, edtCfuEnable);
    edtCfuDisable = NewEdit(pnlFeatureCodes, "edtCfuDisable", MaxFeatureCode);
    auto *lblCfuDisable = new QLabel(Tr("CFU Disable"), pnlFeatureCodes);
    lblCfuDisable->setObjectName("lblCfuDisable");
    featureForm->addRow(lblCfuDisable, edtCfuDisable);

    auto *buttons = new QHBoxLayout;
    bbtnSipRead = new QPushButton(Tr("Read"), this);
    bbtnSipRead->setObjectName("bbtnSipRead");
    bbtnSipSave = new QPushButton(Tr("Save"), this);
    bbtnSipSave->setObjectName("bbtnSipSave");
    buttons->addWidget(bbtnSipRead);
    buttons->addWidget(bbtnSipSave);
    // Hidden until begin starts an exchange; it also holds the Cancel button.
    pnlSipProgress = new QWidget(this);
    pnlSipProgress->setObjectName("pnlSipProgress");
    auto *progress = new QHBoxLayout(pnlSipProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    lblSipProgress = new QLabel(pnlSipProgress);
    lblSipProgress->setObjectName("lblSipProgress");
    pbSip = new QProgressBar(pnlSipProgress);
    pbSip->setObjectName("pbSip");
    bbtnSipCancel = new QPushButton(Tr("Cancel"), pnlSipProgress);
    bbtnSipCancel->setObjectName("bbtnSipCancel");
    progress->addWidget(lblSipProgress);
    progress->addWidget(pbSip);
    progress->addWidget(bbtnSipCancel);
    pnlSipProgress->hide();
    buttons->addWidget(pnlSipProgress);
    buttons->addStretch();

    auto *columns = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(general);
    left->addWidget(mwi);
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(dtmf);
    right->addWidget(media);
    right->addWidget(proxies);
    right->addWidget(pnlFeatureCodes);
    right->addStretch();
    // The left and right columns share the width in a 2 to 3 ratio.
    columns->addLayout(left, 2);
    columns->addLayout(right, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    auto *notes = new QHBoxLayout;
    notes->addWidget(new QLabel(Tr("*) Required field"), this));
    notes->addWidget(new QLabel(Tr("**) Required restart"), this));
    notes->addStretch();
    layout->addLayout(notes);
    layout->addLayout(buttons);

    connect(bbtnSipRead, &QPushButton::clicked, this, &TSipConfigurationPage::Read);
    connect(bbtnSipSave, &QPushButton::clicked, this, &TSipConfigurationPage::Save);
    connect(bbtnSipCancel, &QPushButton::clicked, this, &TSipConfigurationPage::Cancel);
    // The timer is single-shot and restarted by begin and by each step. It fires only when no
    // awaited confirm arrives within the interval.
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(DefaultTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &TSipConfigurationPage::timedOut);
    // Only an accepted login resets the page; refused logins leave the controls as they are.
    connect(&host.Session(), &TServerSession::loginResult, this,
            [this](TServerSession::LoginOutcome outcome, int) {
                if (outcome == TServerSession::LoginOutcome::Accepted)
                    loggedIn();
            });

    // Confirms reach the page through the host's handlers whether or not it is visible. Each
    // handler checks for itself whether its confirm is awaited.
    host.EventHandlers().SetFamily<TSipSettingsEventGateway>(QStringLiteral("ProcessSipSettingsNdu"),
                                                             TEventHandlers::Unlisted::Ignored);
    host.EventHandlers().On<TSipReadServerSettingCfm>(
        this, [this](const TSipReadServerSettingCfm &confirm) { readAnswered(confirm); });
    host.EventHandlers().On<TSipWriteServerSettingCfm>(
        this, [this](const TSipWriteServerSettingCfm &confirm) { writeAnswered(confirm); });
    host.EventHandlers().On<TFeatureCodesReadWriteCfm>(
        this, [this](const TFeatureCodesReadWriteCfm &confirm) { featureCodesAnswered(confirm); });
}

QString TSipConfigurationPage::Caption() const
{
    return Tr("SIP Configuration");
}

void TSipConfigurationPage::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    // std::exchange returns the old value. The first show always reads. A later show reads only if
    // a login happened while the page was hidden, and that flag is cleared here.
    if (!std::exchange(m_shownOnce, true) || std::exchange(m_readOnShow, false))
        Read();
}

void TSipConfigurationPage::ApplyFeatures(const TFeatureSwitches &features)
{
    // Decides whether Read and Save include the feature-codes request. A change takes effect at
    // the next exchange.
    m_featureCodes = features.CallForwarding;
    pnlFeatureCodes->setVisible(m_featureCodes);
}

// Port keys are read and stored but have no control and are never written.
TSipConfigurationPage::Kind TSipConfigurationPage::KindOf(TSipKey key)
{
    switch (key) {
    case SipDtmfInfo:
    case SipDtmfRtp:
    case SipMediaSymmetric:
    case SipMwiEnable:
    case SipMwiSubscribe:
    case SipOnHoldTone:
    case SipPoundDialsOverlap:
    case SipSendToCurrentRegistrar:
    case SipSeparateEndpointPorts:
    case SipShowStatusText:
    case SipCallWaiting:
        return Kind::Boolean;
    case SipMediaCodecs:
        return Kind::Codecs;
    case SipMediaPtime:
        return Kind::PacketDuration;
    case SipProxyTransport:
        return Kind::Transport;
    case SipProxyPort:
    case SipProxyPort2:
    case SipProxyPort3:
    case SipProxyPort4:
        return Kind::NotShown;
    default:
        return Kind::Text;
    }
}

QString TSipConfigurationPage::shownValue(TSipKey key) const
{
    switch (KindOf(key)) {
    case Kind::Text:
        return m_edits[key]->text();
    case Kind::Boolean:
        return QLatin1String(m_checks[key]->isChecked() ? True : False);
    case Kind::Codecs: {
        // In order up to the first box without a codec.
        QStringList numbers;
        for (const QComboBox *box : m_codecs) {
            const int number = box->currentData().toInt();
            if (number == 0)
                break;
            numbers << QString::number(number);
        }
        return numbers.join(QLatin1Char(','));
    }
    case Kind::PacketDuration:
        return cbSipPacketDuration->currentText();
    case Kind::Transport: {
        const int index = cbSipTransport->currentIndex();
        return index < 0 ? QString() : QLatin1String(Transports[std::size_t(index)]);
    }
    case Kind::NotShown:
        break;
    }
    return {};
}

void TSipConfigurationPage::showValue(TSipKey key, const QString &value)
{
    switch (KindOf(key)) {
    case Kind::Text:
        m_edits[key]->setText(value);
        break;
    case Kind::Boolean:
        m_checks[key]->setChecked(value == QLatin1String(True));
        break;
    case Kind::Codecs: {
        // For example, "1,64" shows PCMU and then G726, with None in the other boxes. An empty
        // value splits into one empty text, which fails toInt, so every box shows None. An unknown
        // number such as 99 shows None.
        const QStringList numbers = value.split(QLatin1Char(','));
        for (int i = 0; i < CodecBoxes; ++i) {
            QComboBox *box = m_codecs[std::size_t(i)];
            bool ok = false;
            const int number = i < numbers.size() ? numbers[i].toInt(&ok) : 0;
            const int index = ok ? box->findData(number) : -1;
            // A missing, unparsable or unknown number shows no codec.
            box->setCurrentIndex(index >= 0 ? index : box->count() - 1);
        }
        break;
    }
    case Kind::PacketDuration:
        // findText gives -1 for a text not in the list, which blanks the box.
        cbSipPacketDuration->setCurrentIndex(cbSipPacketDuration->findText(value, Qt::MatchExactly));
        break;
    case Kind::Transport: {
        // An unknown transport text leaves index -1, so the box is blank. The recorded shown form
        // is then empty too, so valueToWrite still returns the text that was read.
        int index = -1;
        for (std::size_t i = 0; i < Transports.size(); ++i)
            if (value == QLatin1String(Transports[i]))
                index = int(i);
        cbSipTransport->setCurrentIndex(index);
        break;
    }
    case Kind::NotShown:
        break;
    }
}

// An untouched field is written back as the server sent it, even when the control could not show
// it. For example, a Boolean read as "yes" shows unchecked, shownValue gives "false", which
// matches the recorded form, so "yes" is written back.
QString TSipConfigurationPage::valueToWrite(TSipKey key) const
{
    const QString shown = shownValue(key);
    if (m_readValues[key] && shown == m_shownAtRead[key])
        return *m_readValues[key];
    return shown;
}

// Drops the read records too, so the next save writes what the controls show. The feature codes
// have no key and are cleared on their own.
void TSipConfigurationPage::clearValues()
{
    for (int k = 0; k < SipKeyCount; ++k) {
        const auto key = TSipKey(k);
        if (KindOf(key) != Kind::NotShown)
            showValue(key, QString());
        m_readValues[key].reset();
        m_shownAtRead[key].clear();
    }
    chkFeatureCodesEnable->setChecked(false);
    edtCfuEnable->clear();
    edtCfuDisable->clear();
}

// Cancel comes first, so confirms from an exchange with the old server are ignored. A hidden page
// reads on its next show, but only if it has been shown before, since the first show reads anyway.
void TSipConfigurationPage::loggedIn()
{
    // Another server (or the same one changed meanwhile): nothing shown
    // before the login is current.
    Cancel();
    clearValues();
    if (isVisible())
        Read();
    else
        m_readOnShow = m_shownOnce;
}

// Returns at once while IsBusy reports an exchange running, so a second Read never overlaps the
// first.
void TSipConfigurationPage::Read()
{
    if (IsBusy())
        return;
    m_refused.clear();
    // Every key awaits a confirm. The progress range is one step per key, plus one for the feature
    // codes.
    m_pendingReads.set();
    m_featureCodesPending = m_featureCodes;
    begin(Exchange::Reading, SipKeyCount + (m_featureCodes ? 1 : 0));
    Host().ShowStatusMessage(Tr("Reading SIP settings..."), TPageHost::ToStatusBar);
    auto &sip = Host().Session().Gateway().family<TSipSettingsEventGateway>();
    // The loop checks IsBusy, so no more requests go out once the exchange has ended.
    for (int k = 0; k < SipKeyCount && IsBusy(); ++k)
        Host().SendNdu(sip.SipReadServerSettingReq(TSipKey(k)));
    if (m_featureCodes && IsBusy())
        Host().SendNdu(Host().Session().Gateway().family<TSystemOptionsEventGateway>().FeatureCodesReadReq());
}

void TSipConfigurationPage::readAnswered(const TSipReadServerSettingCfm &confirm)
{
    // Only the reads this page waits for: a late confirm must not overwrite
    // what the user typed since.
    if (m_exchange != Exchange::Reading || confirm.Key >= SipKeyCount || !m_pendingReads.test(confirm.Key))
        return;
    m_pendingReads.reset(confirm.Key);
    // Status 0 means accepted. The raw value and the control's form of it are both stored for
    // valueToWrite; the form is taken after showValue, so truncation and unknown entries are
    // included.
    if (confirm.Status == 0) {
        const QString value = confirm.Value.toQString();
        if (KindOf(confirm.Key) != Kind::NotShown)
            showValue(confirm.Key, value);
        m_readValues[confirm.Key] = value;
        m_shownAtRead[confirm.Key] = shownValue(confirm.Key);
    } else {
        // A refused key still counts as answered; it is listed when the read finishes.
        m_refused << KeyName(confirm.Key);
        Host().ShowStatusMessage(Tr("SIP reply error \"Invalid string key\" on \"") + KeyName(confirm.Key)
                                     + QLatin1Char('"'),
                                 TPageHost::ToBoth);
    }
    readStepDone();
}

void TSipConfigurationPage::featureCodesAnswered(const TFeatureCodesReadWriteCfm &confirm)
{
    // One confirm type serves both the read and the write. A write is recognised by the last
    // request sent being the feature-codes write.
    const bool reading = m_exchange == Exchange::Reading && m_featureCodesPending;
    const bool writing
        = m_exchange == Exchange::Writing && m_nextWrite > 0 && m_writes[m_nextWrite - 1].featureCodes;
    // As the reads: only an awaited confirm changes the controls.
    if (!reading && !writing)
        return;
    // On failure the controls keep their content. On success they show what the server confirmed,
    // also after a write.
    if (confirm.Failed) {
        m_refused << Tr("Feature codes");
    } else {
        chkFeatureCodesEnable->setChecked(confirm.Enabled);
        edtCfuEnable->setText(confirm.EnableCode.toQString());
        edtCfuDisable->setText(confirm.DisableCode.toQString());
    }
    if (reading) {
        m_featureCodesPending = false;
        readStepDone();
    } else {
        // During a write, the confirm moves on to the next queued request.
        step();
        sendNextWrite();
    }
}

// Finishes once every key and the feature codes have been answered, whether accepted or refused.
void TSipConfigurationPage::readStepDone()
{
    step();
    if (m_pendingReads.any() || m_featureCodesPending)
        return;
    end();
    if (m_refused.isEmpty())
        Host().ShowStatusMessage(Tr("Done reading SIP settings!"), TPageHost::ToStatusBar);
    else
        Host().ShowStatusMessage(Tr("Done reading SIP settings! Not read: %1").arg(m_refused.join(", ")),
                                 TPageHost::ToBoth);
}

// Lists what is still awaited, for the timeout message; it must be called before end clears the
// pending state.
QStringList TSipConfigurationPage::unansweredReads() const
{
    QStringList names;
    for (int k = 0; k < SipKeyCount; ++k)
        if (m_pendingReads.test(std::size_t(k)))
            names << KeyName(TSipKey(k));
    if (m_featureCodesPending)
        names << Tr("Feature codes");
    return names;
}

// For example, a local port of "65535" fails 1 to 65534 and shows "Local port: Accepted values:
// 1-65534." A bad weight names the proxy row, e.g. "Proxy 2 - Weight: …".
bool TSipConfigurationPage::validate()
{
    for (const Range &range : ScalarRanges) {
        const QString accepted = Tr(": Accepted values: %1-%2.").arg(range.min).arg(range.max);
        if (range.key == SipProxyWeight) {
            for (int i = 0; i < ProxyCount; ++i) {
                if (!InRange(m_edits[Offset(SipProxyWeight, i)]->text(), range.min, range.max)) {
                    Host().ShowError(m_proxyLabels[std::size_t(i)]->text() + QStringLiteral(" - ")
                                     + lblSipWeight->text() + accepted);
                    return false;
                }
            }
            continue;
        }
        if (!InRange(m_edits[range.key]->text(), range.min, range.max)) {
            Host().ShowError(m_captions[range.key] + accepted);
            return false;
        }
    }
    return true;
}

void TSipConfigurationPage::Save()
{
    if (IsBusy() || !validate())
        return;
    // Every request is built before the first goes out, so a value the
    // request cannot carry stops the whole save.
    std::vector<PendingWrite> writes;
    auto &sip = Host().Session().Gateway().family<TSipSettingsEventGateway>();
    try {
        for (int k = 0; k < SipKeyCount; ++k) {
            const auto key = TSipKey(k);
            if (KindOf(key) == Kind::NotShown)
                continue;
            const QString value = valueToWrite(key);
            // The password goes out only when the user changed it.
            if (key == SipAuthPassword && value == m_readValues[key].value_or(QString()))
                continue;
            // A value read back unchanged that a write cannot carry stays
            // as the server holds it.
            if (m_readValues[key] && value == *m_readValues[key]
                && std::size_t(value.toLatin1().size()) > TSipSettingsEventGateway::MaxValueLength(key))
                continue;
            // The write is queued with its key name, for messages, and false, because it is not
            // the feature-codes write.
            writes.push_back({KeyName(key), sip.SipWriteServerSettingReq(key, WireText(value)), false});
        }
        if (m_featureCodes) {
            TSystemOptionsEventGateway::TFeatureCodes codes;
            codes.Enabled = chkFeatureCodesEnable->isChecked();
            // The feature codes are cut to the longest length the request carries rather than
            // refused.
            codes.EnableCode = WireText(edtCfuEnable->text().left(MaxFeatureCode));
            codes.DisableCode = WireText(edtCfuDisable->text().left(MaxFeatureCode));
            writes.push_back(
                {Tr("Feature codes"),
                 Host().Session().Gateway().family<TSystemOptionsEventGateway>().FeatureCodesWriteReq(codes),
                 true});
        }
    } catch (const std::exception &error) {
        // A failed build stops the save before anything has been sent, and the page keeps its
        // state.
        Host().ShowError(QString::fromLocal8Bit(error.what()));
        return;
    }
    m_refused.clear();
    m_writes = std::move(writes);
    m_nextWrite = 0;
    // If every key was skipped and there are no feature codes, sendNextWrite finds nothing to send
    // and reports done at once.
    begin(Exchange::Writing, int(m_writes.size()));
    Host().ShowStatusMessage(Tr("Writing SIP settings..."), TPageHost::ToStatusBar);
    sendNextWrite();
}

void TSipConfigurationPage::sendNextWrite()
{
    // Returns if the exchange has already ended, for example through Cancel or a timeout, so no
    // further write goes out.
    if (m_exchange != Exchange::Writing)
        return;
    // Every queued write has been answered, and refused writes are listed in one error.
    if (m_nextWrite == m_writes.size()) {
        end();
        if (m_refused.isEmpty()) {
            Host().ShowStatusMessage(Tr("Done writing SIP settings!"), TPageHost::ToStatusBar);
        } else {
            Host().ShowStatusMessage(Tr("Writing SIP settings failed!"), TPageHost::ToBoth);
            Host().ShowError(
                Tr("The server did not accept these SIP settings: %1").arg(m_refused.join(", ")));
        }
        return;
    }
    // One at a time: the write confirm does not name its key.
    Host().SendNdu(std::move(m_writes[m_nextWrite++].request));
}

void TSipConfigurationPage::writeAnswered(const TSipWriteServerSettingCfm &confirm)
{
    // A feature-codes write is answered through featureCodesAnswered; a SIP confirm arriving at
    // that moment is ignored.
    if (m_exchange != Exchange::Writing || m_nextWrite == 0 || m_writes[m_nextWrite - 1].featureCodes)
        return;
    if (confirm.Status != 0)
        m_refused << m_writes[m_nextWrite - 1].name;
    step();
    sendNextWrite();
}

void TSipConfigurationPage::timedOut()
{
    // The state is copied and the names are collected before end clears them.
    const Exchange exchange = m_exchange;
    if (exchange == Exchange::Reading) {
        const QStringList missing = unansweredReads();
        end();
        Host().ShowStatusMessage(Tr("Reading SIP settings failed!"), TPageHost::ToBoth);
        Host().ShowError(
            Tr("The server did not answer reading these SIP settings: %1").arg(missing.join(", ")));
    } else if (exchange == Exchange::Writing) {
        QStringList notWritten = m_refused;
        // The write awaiting its confirm and every one not yet sent count as not written. For
        // example, with five writes and m_nextWrite = 3, writes 2, 3 and 4 are listed after the
        // refused ones.
        for (std::size_t i = m_nextWrite == 0 ? 0 : m_nextWrite - 1; i < m_writes.size(); ++i)
            notWritten << m_writes[i].name;
        end();
        Host().ShowStatusMessage(Tr("Writing SIP settings failed!"), TPageHost::ToBoth);
        Host().ShowError(Tr("The server did not answer writing the SIP settings. Not written: %1")
                             .arg(notWritten.join(", ")));
    }
}

// Requests already sent are not recalled. Their confirms are ignored because end sets the exchange
// to None.
void TSipConfigurationPage::Cancel()
{
    const Exchange exchange = m_exchange;
    if (exchange == Exchange::None)
        return;
    end();
    Host().ShowStatusMessage(exchange == Exchange::Reading ? Tr("Reading SIP settings cancelled.")
                                                           : Tr("Writing SIP settings cancelled."),
                             TPageHost::ToStatusBar);
}

// The Read and Save buttons stay disabled until end, so only one exchange runs at a time.
void TSipConfigurationPage::begin(Exchange exchange, int steps)
{
    m_exchange = exchange;
    lblSipProgress->setText(exchange == Exchange::Reading ? Tr("Reading...") : Tr("Writing..."));
    pbSip->setRange(0, steps);
    pbSip->setValue(0);
    pnlSipProgress->show();
    bbtnSipRead->setEnabled(false);
    bbtnSipSave->setEnabled(false);
    m_timeout.start();
}

// The timeout is restarted on each step, so it measures silence between confirms rather than the
// whole exchange.
void TSipConfigurationPage::step()
{
    pbSip->setValue(pbSip->value() + 1);
    m_timeout.start();
}

// Every handler checks m_exchange, so after this any late confirm changes nothing.
void TSipConfigurationPage::end()
{
    m_exchange = Exchange::None;
    m_timeout.stop();
    m_pendingReads.reset();
    m_featureCodesPending = false;
    m_writes.clear();
    m_nextWrite = 0;
    pnlSipProgress->hide();
    bbtnSipRead->setEnabled(true);
    bbtnSipSave->setEnabled(true);
}
