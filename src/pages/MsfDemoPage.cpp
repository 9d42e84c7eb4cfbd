/*
 * Builds a test page that sends MSF messages to handsets and logs what comes back, with tabs for
 * normal MSF, Format III SMS, broadcast, extension hardware and Vesk Plus. The Format III and Vesk
 * Plus tabs share one container of groups (m_shared); moveSharedGroups reparents it into whichever
 * of the two is current, and both send its values through sendSms. Each Send method reads the
 * widgets, cuts texts to their wire lengths and passes the gateway's request to Host().SendNdu.
 * Incoming indications become lines in the status log. The action and hardware rules, and the tab
 * switch handler, do nothing until ApplyFeatures sets m_extended.
 */
#include "pages/MsfDemoPage.h"

#include "data/FeatureSwitches.h"
#include "events/EventMessagesGateway.h"
#include "events/SharedEventDataGateway.h"
#include "foundation/HalvoException.h"
#include "foundation/NumberConverting.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "settings/SettingsFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

// Display text limit while Text Call is checked; otherwise the gateway's DisplayLimit applies.
constexpr int TextCallLimit = 48;
constexpr int DisplayLimit = int(TMsfEventGateway::DisplayTextLength);
constexpr int Format3DisplayLimit = int(TMsfEventGateway::SmsDisplayTextLength);
constexpr int CallBackLimit = int(TMsfEventGateway::CallBackNumberLength);
constexpr int DnLimit = int(TMsfEventGateway::DnLength);
// Menu lines are limited to 14 characters both in the edit and again when sent.
constexpr int MenuLineLength = 14;
constexpr int BroadcastReceiverLimit = 12;
// Index of "Temperature sensor" in the hardware element list; it takes no configuration bytes.
constexpr int TemperatureSensor = 4;
// Index of "Write configuration" in the hardware action list, the only action that enables the
// action bytes.
constexpr int WriteConfiguration = 0;

// Section names in the settings file. LoadSettings and SaveSettings use the same section and key
// strings, so changing one breaks reading files written with the other.
const QString NormalSection = QStringLiteral("Normal MSF");
const QString BroadcastSection = QStringLiteral("MSF Broadcast");
const QString Format3Section = QStringLiteral("MSF III");
const QString HardwareSection = QStringLiteral("MSF III Hardware");

QCheckBox *NewCheck(QWidget *parent, const char *name, const QString &caption)
{
    auto *check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

QComboBox *NewCombo(QWidget *parent, const char *name, const QStringList &entries)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    combo->addItems(entries);
    return combo;
}

QSpinBox *NewSpin(QWidget *parent, const char *name, int maximum)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, maximum);
    return spin;
}

QLineEdit *NewEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    return edit;
}

QPushButton *NewButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

QLabel *NewLabel(QWidget *parent, const char *name, const QString &caption)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// The wire text: at most limit characters.
std::string Cut(const QString &text, int limit)
{
    return text.left(limit).toLatin1().toStdString();
}

// A combo with no selection (-1) yields 0, so an unselected list sends the value of its first
// entry.
std::uint8_t Index(const QComboBox *combo)
{
    return std::uint8_t(std::max(0, combo->currentIndex()));
}

// Two upper-case hex digits, zero padded: 10 gives "0A". Values above 255 give more digits.
QString Hex2(unsigned value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Each byte is followed by a space, so {1, 255} gives "01 FF ".
QString HexBytes(std::span<const std::uint8_t> bytes)
{
    QString text;
    for (std::uint8_t byte : bytes)
        text += Hex2(byte) + ' ';
    return text;
}

// setPlainText inside fires textChanged again, so callers raise m_cutting around this call to stop
// the handlers from re-entering. The cursor goes to the end so typing continues after the kept
// text.
void CutText(QPlainTextEdit *edit, int limit)
{
    const QString text = edit->toPlainText();
    if (text.size() <= limit)
        return;
    edit->setPlainText(text.left(limit));
    edit->moveCursor(QTextCursor::End);
}

// Eleven entries: index 0 is off, 1 to 9 are tones 1 to 9, and 10 uses the handset's own tone. The
// index is sent as the byte.
QStringList AlertToneEntries()
{
    QStringList entries {Tr("Alerting Off")};
    for (int tone = 1; tone <= 9; ++tone)
        entries << Tr("Tone %1").arg(tone);
    entries << Tr("Use tone chosen in PP");
    return entries;
}

QStringList AlertPatternEntries()
{
    return {Tr("Not Present"), Tr("Tone Continuos"), Tr("Internal Ringing in PP"),
            Tr("External Ringing in PP"), Tr("Alarm in time defined by Alert Timeout")};
}

QStringList ReceiverTypeEntries()
{
    return {Tr("All PP"), Tr("Single PP"), Tr("Group")};
}

// Action list index to the action code; nothing for an index off the list.
std::optional<std::uint8_t> ActionCode(int index)
{
    // Maps indices 0 to 4 to codes 1 to 5, e.g. index 4 gives 0x05.
    if (index >= 0 && index <= 4)
        return std::uint8_t(index + 1);
    // Indices 5 to 9 map to 0x10 to 0x14, e.g. index 6 gives 0x11; codes 6 to 0x0F are never
    // produced.
    if (index >= 5 && index <= 9)
        return std::uint8_t(index + 11);
    return std::nullopt;
}

// An indication the page cannot show; the handler's guard reports it.
class EMsfIndicationError : public EHalvoException
{
public:
    using EHalvoException::EHalvoException;
};

} // namespace

// The tabs are added before currentChanged is connected, so building them never calls
// subPageChanged. moveSharedGroups needs m_format3Slot, so it must come after buildFormat3.
TMsfDemoPage::TMsfDemoPage(TPageHost &host, QWidget *parent) : TPage(host, QStringLiteral("tsMsf"), parent)
{
    pcMsf = new QTabWidget(this);
    pcMsf->setObjectName("pcMsf");
    // Built first because the Format III and Vesk Plus tabs only hold a slot for it.
    m_shared = buildSharedGroups();
    pcMsf->addTab(buildNormalMsf(), Tr("Normal MSF"));
    pcMsf->addTab(buildFormat3(), Tr("MSF Format III"));
    pcMsf->addTab(buildBroadcast(), Tr("MSF Broadcast"));
    pcMsf->addTab(buildExtensionHardware(), Tr("PP Hardware Extension"));
    pcMsf->addTab(buildVeskPlus(), Tr("Vesk Plus"));
    // The shared groups start in the Format III tab.
    moveSharedGroups(tsMsfFormat3);
    connect(pcMsf, &QTabWidget::currentChanged, this, &TMsfDemoPage::subPageChanged);

    auto *status = new QGroupBox(Tr(" MSF Connection Status "), this);
    reMsfRelease = new QPlainTextEdit(status);
    reMsfRelease->setObjectName("reMsfRelease");
    reMsfRelease->setReadOnly(true);
    bbtnClear = NewButton(status, "bbtnClear", Tr("Clear"));
    connect(bbtnClear, &QPushButton::clicked, reMsfRelease, &QPlainTextEdit::clear);
    auto *statusLayout = new QVBoxLayout(status);
    statusLayout->addWidget(reMsfRelease);
    statusLayout->addWidget(bbtnClear, 0, Qt::AlignRight);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcMsf, 3);
    layout->addWidget(status, 1);

    // Send buttons start disabled until the host reports a login. The two rules that follow return
    // at once while m_extended is false.
    SetLoggedIn(false);
    applyDisplayTextRule();
    applyFormat3TextLimit();
    applyActionRule();
    applyHardwareRule();
    refreshTimeoutLabels();
    // Handlers come last, once every widget they write to exists.
    registerHandlers();
}

QString TMsfDemoPage::Caption() const
{
    return Tr("MSF Demo");
}

// Only the action rule is redone; field contents are kept.
void TMsfDemoPage::Reset()
{
    applyActionRule();
}

QWidget *TMsfDemoPage::buildNormalMsf()
{
    tsNormalMsf = new QWidget(this);
    tsNormalMsf->setObjectName("tsNormalMsf");
    QWidget *page = tsNormalMsf;

    auto *message = new QGroupBox(Tr("Message"), page);
    auto *messageForm = new QFormLayout(message);
    // Numbers may be long in the edit; they are cut to the wire lengths only when sent.
    edtMsfLocalNumber = NewEdit(message, "edtMsfLocalNumber", 32767);
    messageForm->addRow(Tr("DN"), edtMsfLocalNumber);
    edtMsfCallbackNumber = NewEdit(message, "edtMsfCallbackNumber", 32767);
    messageForm->addRow(Tr("Callback Number"), edtMsfCallbackNumber);
    lblMsfDisplayText = NewLabel(message, "lblMsfDisplayText", QString());
    reMsfDisplayText = new QPlainTextEdit(message);
    reMsfDisplayText->setObjectName("reMsfDisplayText");
    messageForm->addRow(lblMsfDisplayText, reMsfDisplayText);
    // Re-checks the limit on every edit, so pasted text longer than the limit is cut at once.
    connect(reMsfDisplayText, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_cutting)
            applyDisplayTextRule();
    });

    auto *spec1 = new QGroupBox(Tr("Setup Spec 1"), page);
    auto *spec1Layout = new QVBoxLayout(spec1);
    chkTc = NewCheck(spec1, "chkTc", Tr("Text Call (stay connected)"));
    chkDra = NewCheck(spec1, "chkDra", Tr("Display Right Arrow"));
    chkDla = NewCheck(spec1, "chkDla", Tr("Display Left Arrow"));
    chkRae = NewCheck(spec1, "chkRae", Tr("Right Arrow Key Enable"));
    chkLae = NewCheck(spec1, "chkLae", Tr("Left Arrow Key Enable"));
    // The index becomes bits 0 to 2 of setup spec 1 in setupSpec1, so these eight entries use all
    // three bits.
    cbMsfAlertType
        = NewCombo(spec1, "cbMsfAlertType",
                   {Tr("Silence"), Tr("Tone 9 in PP"), Tr("Tone 6 in PP"), Tr("Tone 7 in PP"),
                    Tr("KeyBeep in PP"), Tr("KeyClick in PP"), Tr("Accept Tone in PP"), Tr("Vibrate")});
    for (QWidget *w :
         std::initializer_list<QWidget *> {chkTc, chkDra, chkDla, chkRae, chkLae, cbMsfAlertType})
        spec1Layout->addWidget(w);

    auto *spec2 = new QGroupBox(Tr("Setup Spec 2"), page);
    auto *spec2Layout = new QVBoxLayout(spec2);
    chkSis = NewCheck(spec2, "chkSis", Tr("Save in Stack"));
    chkNa = NewCheck(spec2, "chkNa", Tr("No Acknowledge"));
    spec2Layout->addWidget(chkSis);
    spec2Layout->addWidget(chkNa);
    // A text call stays connected; a message saved in the stack does not.
    connect(chkTc, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            chkSis->setChecked(false);
        applyDisplayTextRule();
    });
    // Both handlers listen to clicked, not toggled, so only user clicks make Text Call and Save in
    // Stack exclude each other; setChecked from LoadSettings does not. Each also re-applies the
    // display limit, since Text Call changes it.
    connect(chkSis, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            chkTc->setChecked(false);
        applyDisplayTextRule();
    });

    auto *spec3 = new QGroupBox(Tr("Setup Spec 3"), page);
    auto *spec3Layout = new QVBoxLayout(spec3);
    // The index becomes bits 5 to 7 of setup spec 3 in SendSetupRequest; eight entries fill the
    // three bits.
    cbMsfFunctions
        = NewCombo(spec3, "cbMsfFunctions",
                   {Tr("None"), Tr("Turn off the LED"), Tr("Turn on the LED"), Tr("Start flashing the LED"),
                    Tr("Turn off the Mail Icon"), Tr("Turn on the Mail Icon"),
                    Tr("Start flashing the Mail Icon"), Tr("Release LED and Icon")});
    chkVt = NewCheck(spec3, "chkVt", Tr("Vibrate / Tone"));
    chkAa = NewCheck(spec3, "chkAa", Tr("Alert Always"));
    chkVa = NewCheck(spec3, "chkVa", Tr("Vibrate Always"));
    chkMu = NewCheck(spec3, "chkMu", Tr("MSF Up"));
    for (QWidget *w : std::initializer_list<QWidget *> {cbMsfFunctions, chkVt, chkAa, chkVa, chkMu})
        spec3Layout->addWidget(w);

    auto *spec4 = new QGroupBox(Tr("Setup Spec 4"), page);
    auto *spec4Layout = new QVBoxLayout(spec4);
    chkNic = NewCheck(spec4, "chkNic", Tr("Not in (voice) Call"));
    chkRvc = NewCheck(spec4, "chkRvc", Tr("Release Voice Call"));
    spec4Layout->addWidget(chkNic);
    spec4Layout->addWidget(chkRvc);

    auto *tone = new QGroupBox(Tr("Tone and Timeout"), page);
    auto *toneForm = new QFormLayout(tone);
    cbMsfAlertPattern = NewCombo(tone, "cbMsfAlertPattern", AlertPatternEntries());
    toneForm->addRow(Tr("Alert Pattern"), cbMsfAlertPattern);
    cbMsfAlertTone = NewCombo(tone, "cbMsfAlertTone", AlertToneEntries());
    toneForm->addRow(Tr("Alert Tone"), cbMsfAlertTone);
    // Timeouts from 0 to 255 are sent as raw bytes.
    UpDownAlertTimeout = NewSpin(tone, "UpDownAlertTimeout", 255);
    toneForm->addRow(Tr("Alert Timeout"), UpDownAlertTimeout);
    UpDownDisplayTimeout = NewSpin(tone, "UpDownDisplayTimeout", 255);
    toneForm->addRow(Tr("Display Timeout"), UpDownDisplayTimeout);

    auto *dateTime = new QGroupBox(Tr("Date and Time"), page);
    auto *dateTimeLayout = new QVBoxLayout(dateTime);
    chkMsfSendDateTime = NewCheck(dateTime, "chkMsfSendDateTime", Tr("Send Date and Time"));
    dtpMsfDate = new QDateEdit(dateTime);
    dtpMsfDate->setObjectName("dtpMsfDate");
    dtpMsfTime = new QTimeEdit(dateTime);
    dtpMsfTime->setObjectName("dtpMsfTime");
    dtpMsfTime->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    btnGetPcTime = NewButton(dateTime, "btnGetPcTime", Tr("Get PC Date and Time"));
    connect(btnGetPcTime, &QPushButton::clicked, this, &TMsfDemoPage::GetPcDateAndTime);
    for (QWidget *w :
         std::initializer_list<QWidget *> {chkMsfSendDateTime, dtpMsfDate, dtpMsfTime, btnGetPcTime})
        dateTimeLayout->addWidget(w);

    auto *buttons = new QHBoxLayout;
    bbtnMsfSetupReq = NewButton(page, "bbtnMsfSetupReq", Tr("Setup Request"));
    bbtnMsfDispReq = NewButton(page, "bbtnMsfDispReq", Tr("Display Request"));
    bbtnMsfConRes = NewButton(page, "bbtnMsfConRes", Tr("Connection Response"));
    bbtnMsfRelReq = NewButton(page, "bbtnMsfRelReq", Tr("Release Request"));
    connect(bbtnMsfSetupReq, &QPushButton::clicked, this, &TMsfDemoPage::SendSetupRequest);
    connect(bbtnMsfDispReq, &QPushButton::clicked, this, &TMsfDemoPage::SendDisplayRequest);
    connect(bbtnMsfConRes, &QPushButton::clicked, this, &TMsfDemoPage::SendConnectionResponse);
    connect(bbtnMsfRelReq, &QPushButton::clicked, this, &TMsfDemoPage::SendReleaseRequest);
    for (QPushButton *b : {bbtnMsfSetupReq, bbtnMsfDispReq, bbtnMsfConRes, bbtnMsfRelReq})
        buttons->addWidget(b);

    auto *ascii = new QGroupBox(Tr("ASCII String Setup"), page);
    auto *asciiForm = new QFormLayout(ascii);
    // The index is sent as the mode byte.
    cbAsciiMode
        = NewCombo(ascii, "cbAsciiMode", {Tr("Letters and ciphers allow"), Tr("Only ciphers allowed")});
    asciiForm->addRow(Tr("Mode"), cbAsciiMode);
    seAsciiStrSetupMinStrLen = NewSpin(ascii, "seAsciiStrSetupMinStrLen", 255);
    asciiForm->addRow(Tr("Min Length"), seAsciiStrSetupMinStrLen);
    seAsciiStrSetupMaxStrLen = NewSpin(ascii, "seAsciiStrSetupMaxStrLen", 255);
    asciiForm->addRow(Tr("Max Length"), seAsciiStrSetupMaxStrLen);
    edtPromptString = NewEdit(ascii, "edtPromptString", int(TMsfEventGateway::PromptLength));
    asciiForm->addRow(Tr("Prompt"), edtPromptString);
    bbtnAsciiStrSetup = NewButton(ascii, "bbtnAsciiStrSetup", Tr("ASCII String Setup"));
    connect(bbtnAsciiStrSetup, &QPushButton::clicked, this, &TMsfDemoPage::SendAsciiStringSetup);
    asciiForm->addRow(bbtnAsciiStrSetup);

    auto *menu = new QGroupBox(Tr("Menu Select Setup"), page);
    auto *menuForm = new QFormLayout(menu);
    // The edits are named and labelled from 1, e.g. "edtMenuSelectSetupLine1" for index 0.
    for (std::size_t i = 0; i < edtMenuSelectSetupLine.size(); ++i) {
        const QByteArray name = "edtMenuSelectSetupLine" + QByteArray::number(int(i + 1));
        edtMenuSelectSetupLine[i] = NewEdit(menu, name.constData(), MenuLineLength);
        menuForm->addRow(Tr("Line %1").arg(i + 1), edtMenuSelectSetupLine[i]);
    }
    bbtnMenuSelectSetup = NewButton(menu, "bbtnMenuSelectSetup", Tr("Menu Select Setup"));
    connect(bbtnMenuSelectSetup, &QPushButton::clicked, this, &TMsfDemoPage::SendMenuSelectSetup);
    menuForm->addRow(bbtnMenuSelectSetup);

    auto *grid = new QGridLayout(page);
    grid->addWidget(message, 0, 0, 1, 2);
    grid->addWidget(tone, 0, 2);
    grid->addWidget(dateTime, 0, 3);
    grid->addWidget(spec1, 1, 0);
    grid->addWidget(spec2, 1, 1);
    grid->addWidget(spec3, 1, 2);
    grid->addWidget(spec4, 1, 3);
    grid->addLayout(buttons, 2, 0, 1, 4);
    grid->addWidget(ascii, 3, 0, 1, 2);
    grid->addWidget(menu, 3, 2, 1, 2);
    return page;
}

// Every group is parented to one container, so moving the container takes all of them between tabs
// together.
QWidget *TMsfDemoPage::buildSharedGroups()
{
    auto *shared = new QWidget(this);
    shared->setObjectName("MsfSharedGroups");

    auto *receive = new QGroupBox(Tr("Receive"), shared);
    auto *receiveForm = new QFormLayout(receive);
    lblPpReceiverIdType = NewLabel(receive, "lblPpReceiverIdType", Tr("PP Receiver ID Type"));
    cbPpReceiverIdType = NewCombo(receive, "cbPpReceiverIdType", ReceiverTypeEntries());
    receiveForm->addRow(lblPpReceiverIdType, cbPpReceiverIdType);
    lblPpReceiverIdentifier = NewLabel(receive, "lblPpReceiverIdentifier", Tr("PP Receiver Identifier"));
    edtPpReceiverIdentifier
        = NewEdit(receive, "edtPpReceiverIdentifier", int(TMsfEventGateway::SmsReceiverLength));
    receiveForm->addRow(lblPpReceiverIdentifier, edtPpReceiverIdentifier);
    seAreaReceiverIdentifier = NewSpin(receive, "seAreaReceiverIdentifier", 255);
    receiveForm->addRow(Tr("Area Receiver Identifier"), seAreaReceiverIdentifier);
    // Repetitions from 0 to 5.
    seMsfFormat3Repeat = NewSpin(receive, "seMsfFormat3Repeat", 5);
    receiveForm->addRow(Tr("Repetitions"), seMsfFormat3Repeat);

    auto *message = new QGroupBox(Tr("Message"), shared);
    auto *messageForm = new QFormLayout(message);
    // Range 0 to 65535, which fits the 16-bit message ID in sendSms.
    seMessageId = NewSpin(message, "seMessageId", 65535);
    messageForm->addRow(Tr("Message ID"), seMessageId);
    edtMsf3CallBackNumber = NewEdit(message, "edtMsf3CallBackNumber", CallBackLimit);
    messageForm->addRow(Tr("Call Back Number"), edtMsf3CallBackNumber);

    auto *display = new QGroupBox(Tr("Display"), shared);
    auto *displayForm = new QFormLayout(display);
    reMsf3DisplayText = new QPlainTextEdit(display);
    reMsf3DisplayText->setObjectName("reMsf3DisplayText");
    displayForm->addRow(Tr("Display Text (max %1 characters)").arg(Format3DisplayLimit), reMsf3DisplayText);
    // Same guard as the normal display text: the cut inside applyFormat3TextLimit must not trigger
    // it again.
    connect(reMsf3DisplayText, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_cutting)
            applyFormat3TextLimit();
    });
    seMsf3IconNumber = NewSpin(display, "seMsf3IconNumber", 255);
    displayForm->addRow(Tr("Icon Number"), seMsf3IconNumber);
    seMsf3ColorControl = NewSpin(display, "seMsf3ColorControl", 255);
    displayForm->addRow(Tr("Colour Control"), seMsf3ColorControl);

    // "&&" shows one ampersand instead of marking a shortcut key.
    gbActionResponse = new QGroupBox(Tr(" Action && Response "), shared);
    gbActionResponse->setObjectName("gbActionResponse");
    auto *actionLayout = new QVBoxLayout(gbActionResponse);
    cbAction = NewCombo(
        gbActionResponse, "cbAction",
        {Tr("New normal SMS "), Tr("New alarm SMS and put in front. "),
         Tr("New alarms SMS and add to rolling list "),
         Tr("Hide alarm SMS from rolling list (Last byte is Response enabler/mask)"),
         Tr("Put alarm SMS into rolling list again (Last byte is Response enabler/mask)"),
         Tr("Ask for status (Last byte is Response enabler/mask) (if Sms doesn't exist, then PP will return "
            "deleted "
            "sms)"),
         Tr("Degrade alarm SMS to normal SMS and put into stack ((Last byte is Response enabler/mask)"),
         Tr("Delete message (Last byte is Response enabler/mask)"),
         Tr("LED control only (Last byte is LED Control)"),
         Tr("Icon number only (Last byte is Colour Control)")});
    // Every action change re-runs the mask rule, which also clears the bits the new action does
    // not use.
    connect(cbAction, &QComboBox::currentIndexChanged, this, [this] { applyActionRule(); });
    actionLayout->addWidget(cbAction);
    gbResponseEnablerMask = new QGroupBox(Tr(" Response Enabler Mask "), gbActionResponse);
    gbResponseEnablerMask->setObjectName("gbResponseEnablerMask");
    auto *maskLayout = new QVBoxLayout(gbResponseEnablerMask);
    // One box per mask bit, bit 0 first; applyActionRule gives them their captions and enabled
    // state.
    for (std::size_t bit = 0; bit < cbMsf3ResponsEnablerMaskBit.size(); ++bit) {
        const QByteArray name = "cbMsf3ResponsEnablerMaskBit" + QByteArray::number(int(bit));
        cbMsf3ResponsEnablerMaskBit[bit] = NewCheck(gbResponseEnablerMask, name.constData(), QString());
        maskLayout->addWidget(cbMsf3ResponsEnablerMaskBit[bit]);
    }
    actionLayout->addWidget(gbResponseEnablerMask);

    auto *spec = new QGroupBox(Tr("Setup Spec 1"), shared);
    auto *specLayout = new QVBoxLayout(spec);
    // Captions for setup spec bits 0 to 5, in bit order.
    const std::array<QString, 6> specCaptions {Tr("SIS - Save in stack"),
                                               Tr("LV - Use local Alert Volume"),
                                               Tr("AV - Always vibrate"),
                                               Tr("IC - Ignore SMS if PP in Charger"),
                                               Tr("IIVC - Ignore SMS if PP in voice call"),
                                               Tr("SIC - Silent if PP if Charger")};
    for (std::size_t bit = 0; bit < chkMsf3SetupSpec1Bit.size(); ++bit) {
        const QByteArray name = "chkMsf3SetupSpec1Bit" + QByteArray::number(int(bit));
        chkMsf3SetupSpec1Bit[bit] = NewCheck(spec, name.constData(), specCaptions[bit]);
        specLayout->addWidget(chkMsf3SetupSpec1Bit[bit]);
    }

    auto *tone = new QGroupBox(Tr("Tone and Timeout"), shared);
    auto *toneForm = new QGridLayout(tone);
    cbMsf3AlertTone = NewCombo(tone, "cbMsf3AlertTone", AlertToneEntries());
    cbMsf3Alertpattern = NewCombo(tone, "cbMsf3Alertpattern", AlertPatternEntries());
    // Ten entries, so the index equals the volume, 0 to 9.
    QStringList volumes {Tr("0 (Silent)"), Tr("1 (Lowest non silent level)")};
    for (int volume = 2; volume <= 9; ++volume)
        volumes << QString::number(volume);
    cbMsf3AlertVolume = NewCombo(tone, "cbMsf3AlertVolume", volumes);
    udMsf3AlertTimeout = NewSpin(tone, "udMsf3AlertTimeout", 255);
    udMsf3DisplayTimeout = NewSpin(tone, "udMsf3DisplayTimeout", 255);
    // Read-only echoes of the timeouts in seconds, filled by refreshTimeoutLabels.
    ledtMsf3AlertTimeout = NewEdit(tone, "ledtMsf3AlertTimeout", 16);
    ledtMsf3AlertTimeout->setReadOnly(true);
    ledtMsf3DisplayTimeout = NewEdit(tone, "ledtMsf3DisplayTimeout", 16);
    ledtMsf3DisplayTimeout->setReadOnly(true);
    connect(udMsf3AlertTimeout, &QSpinBox::valueChanged, this, &TMsfDemoPage::refreshTimeoutLabels);
    connect(udMsf3DisplayTimeout, &QSpinBox::valueChanged, this, &TMsfDemoPage::refreshTimeoutLabels);
    toneForm->addWidget(new QLabel(Tr("Alert Tone"), tone), 0, 0);
    toneForm->addWidget(cbMsf3AlertTone, 0, 1, 1, 2);
    toneForm->addWidget(new QLabel(Tr("Alert Pattern"), tone), 1, 0);
    toneForm->addWidget(cbMsf3Alertpattern, 1, 1, 1, 2);
    toneForm->addWidget(new QLabel(Tr("Alert Volume"), tone), 2, 0);
    toneForm->addWidget(cbMsf3AlertVolume, 2, 1, 1, 2);
    toneForm->addWidget(new QLabel(Tr("Alert Timeout (s)"), tone), 3, 0);
    toneForm->addWidget(udMsf3AlertTimeout, 3, 1);
    toneForm->addWidget(ledtMsf3AlertTimeout, 3, 2);
    toneForm->addWidget(new QLabel(Tr("Display Timeout (s)"), tone), 4, 0);
    toneForm->addWidget(udMsf3DisplayTimeout, 4, 1);
    toneForm->addWidget(ledtMsf3DisplayTimeout, 4, 2);

    auto *grid = new QGridLayout(shared);
    // No margins, since the container sits inside another tab's layout.
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(receive, 0, 0);
    grid->addWidget(message, 0, 1);
    grid->addWidget(display, 0, 2);
    grid->addWidget(gbActionResponse, 1, 0, 2, 1);
    grid->addWidget(spec, 1, 1);
    grid->addWidget(tone, 1, 2);
    return shared;
}

QWidget *TMsfDemoPage::buildFormat3()
{
    tsMsfFormat3 = new QWidget(this);
    tsMsfFormat3->setObjectName("tsMsfFormat3");
    auto *layout = new QVBoxLayout(tsMsfFormat3);
    // An empty slot that moveSharedGroups fills with the shared container.
    m_format3Slot = new QVBoxLayout;
    layout->addLayout(m_format3Slot, 1);

    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(Tr("LED Control (hex)"), tsMsfFormat3));
    // Two hex digits; the event filter clears it on Escape, and ledControlEdited turns any other
    // character into '0'.
    edtMsf3LedControl = NewEdit(tsMsfFormat3, "edtMsf3LedControl", 2);
    edtMsf3LedControl->installEventFilter(this);
    // textEdited fires only for typing, so the setText in ledControlEdited does not call it again.
    // Text set by LoadSettings is not filtered.
    connect(edtMsf3LedControl, &QLineEdit::textEdited, this, &TMsfDemoPage::ledControlEdited);
    row->addWidget(edtMsf3LedControl);
    row->addStretch();
    bbtnSendMsfFormat3 = NewButton(tsMsfFormat3, "bbtnSendMsfFormat3", Tr("SMS Setup Request"));
    connect(bbtnSendMsfFormat3, &QPushButton::clicked, this, &TMsfDemoPage::SendFormat3Sms);
    bbtnMsf3ConnectionCissRelease
        = NewButton(tsMsfFormat3, "bbtnMsf3ConnectionCissRelease", Tr("Connection CISS Release"));
    connect(bbtnMsf3ConnectionCissRelease, &QPushButton::clicked, this,
            &TMsfDemoPage::SendFormat3CissRelease);
    row->addWidget(bbtnSendMsfFormat3);
    row->addWidget(bbtnMsf3ConnectionCissRelease);
    layout->addLayout(row);
    return tsMsfFormat3;
}

QWidget *TMsfDemoPage::buildBroadcast()
{
    tsMsfBroadcast = new QWidget(this);
    tsMsfBroadcast->setObjectName("tsMsfBroadcast");
    auto *form = new QFormLayout(tsMsfBroadcast);
    cbBroadcastType = NewCombo(tsMsfBroadcast, "cbBroadcastType", ReceiverTypeEntries());
    form->addRow(Tr("Type"), cbBroadcastType);
    // Repetitions from 0 to 8.
    seBroadcastRepetitions = NewSpin(tsMsfBroadcast, "seBroadcastRepetitions", 8);
    form->addRow(Tr("Repetitions"), seBroadcastRepetitions);
    ledtBroadcastPpReceiverId = NewEdit(tsMsfBroadcast, "ledtBroadcastPpReceiverId", BroadcastReceiverLimit);
    form->addRow(Tr("PP Receiver Id"), ledtBroadcastPpReceiverId);
    QStringList discriminators {Tr("Text is displayed and PP is silent")};
    for (int pattern = 2; pattern <= 7; ++pattern)
        discriminators << Tr("Text is displayed and PP is alerting with pattern %1").arg(pattern);
    discriminators << Tr("Text is displayed and PP is vibrating only");
    // Eight entries: index 0 is silent, indices 1 to 6 are patterns 2 to 7, and 7 is vibrate only.
    // SendBroadcast sends 0x80 plus the index.
    cbBroadcastDiscriminator = NewCombo(tsMsfBroadcast, "cbBroadcastDiscriminator", discriminators);
    form->addRow(Tr("Discriminator"), cbBroadcastDiscriminator);
    ledtBroadcastText
        = NewEdit(tsMsfBroadcast, "ledtBroadcastText", int(TMsfEventGateway::BroadcastTextLength));
    form->addRow(Tr("Text"), ledtBroadcastText);
    bbtnCreateBroadcast = NewButton(tsMsfBroadcast, "bbtnCreateBroadcast", Tr("Broadcast Request"));
    connect(bbtnCreateBroadcast, &QPushButton::clicked, this, &TMsfDemoPage::SendBroadcast);
    form->addRow(bbtnCreateBroadcast);

    // All handsets need no receiver.
    const auto typeChanged = [this] {
        // The combo index is compared with the gateway's AllHandsets value, so ReceiverTypeEntries
        // must keep "All PP" at that index.
        const bool all = cbBroadcastType->currentIndex() == TMsfEventGateway::AllHandsets;
        if (all)
            ledtBroadcastPpReceiverId->clear();
        ledtBroadcastPpReceiverId->setEnabled(!all);
    };
    connect(cbBroadcastType, &QComboBox::currentIndexChanged, this, typeChanged);
    // Run once so the receiver field matches the initial type before any change.
    typeChanged();
    return tsMsfBroadcast;
}

QWidget *TMsfDemoPage::buildExtensionHardware()
{
    tsExtenHw = new QWidget(this);
    tsExtenHw->setObjectName("tsExtenHw");
    auto *form = new QFormLayout(tsExtenHw);
    cbMsf3ExtenHwPpReceiverIdType
        = NewCombo(tsExtenHw, "cbMsf3ExtenHwPpReceiverIdType", ReceiverTypeEntries());
    form->addRow(Tr("PP Receiver ID Type"), cbMsf3ExtenHwPpReceiverIdType);
    lblMsf3ExtenHwPpReceiverIdentifier
        = NewLabel(tsExtenHw, "lblMsf3ExtenHwPpReceiverIdentifier", Tr("PP Receiver Identifier"));
    edtMsf3ExtenHwPpReceiverIdentifier = NewEdit(tsExtenHw, "edtMsf3ExtenHwPpReceiverIdentifier",
                                                 int(TMsfEventGateway::HardwareReceiverLength));
    form->addRow(lblMsf3ExtenHwPpReceiverIdentifier, edtMsf3ExtenHwPpReceiverIdentifier);
    seMsf3ExtenHwAreaReceiverIdentifier = NewSpin(tsExtenHw, "seMsf3ExtenHwAreaReceiverIdentifier", 255);
    form->addRow(Tr("Area Receiver Identifier"), seMsf3ExtenHwAreaReceiverIdentifier);
    // Repetitions from 0 to 5.
    seMsf3ExtenHwRepetitions = NewSpin(tsExtenHw, "seMsf3ExtenHwRepetitions", 5);
    form->addRow(Tr("Repetitions"), seMsf3ExtenHwRepetitions);
    // Both lists are sent 1-based in SendExtensionHardware, so "Tear off sensor" goes out as 1.
    cbMsf3ExtenHwHardwareElement
        = NewCombo(tsExtenHw, "cbMsf3ExtenHwHardwareElement",
                   {Tr("Tear off sensor"), Tr("Motion sensor - no move"), Tr("Motion sensor - fast run"),
                    Tr("Motion sensor - not vertical"), Tr("Temperature sensor")});
    form->addRow(Tr("Hardware Element"), cbMsf3ExtenHwHardwareElement);
    cbMsf3ExtenHwAction = NewCombo(tsExtenHw, "cbMsf3ExtenHwAction",
                                   {Tr("Write configuration"), Tr("Read configuration"),
                                    Tr("Read sensor values."), Tr("Activate"), Tr("Deactivate")});
    form->addRow(Tr("Action"), cbMsf3ExtenHwAction);
    // Caption and limits of the action bytes follow the element through applyHardwareRule.
    lblFirstActionByte = NewLabel(tsExtenHw, "lblFirstActionByte", Tr("Pre Alarm Time"));
    seFirstActionByte = NewSpin(tsExtenHw, "seFirstActionByte", 255);
    form->addRow(lblFirstActionByte, seFirstActionByte);
    lblSecondActionByte = NewLabel(tsExtenHw, "lblSecondActionByte", Tr("Nothing to configure"));
    seSecondActionByte = NewSpin(tsExtenHw, "seSecondActionByte", 255);
    form->addRow(lblSecondActionByte, seSecondActionByte);
    connect(cbMsf3ExtenHwHardwareElement, &QComboBox::currentIndexChanged, this,
            [this] { applyHardwareRule(); });
    connect(cbMsf3ExtenHwAction, &QComboBox::currentIndexChanged, this, [this] { applyHardwareRule(); });

    auto *buttons = new QHBoxLayout;
    bbtnExtenHwReq = NewButton(tsExtenHw, "bbtnExtenHwReq", Tr("Extension Hardware Request"));
    connect(bbtnExtenHwReq, &QPushButton::clicked, this, &TMsfDemoPage::SendExtensionHardware);
    bbtnMsf3ExtenHwReleaseCissConnection
        = NewButton(tsExtenHw, "bbtnMsf3ExtenHwReleaseCissConnection", Tr("Release CISS Connection"));
    connect(bbtnMsf3ExtenHwReleaseCissConnection, &QPushButton::clicked, this,
            &TMsfDemoPage::SendExtensionHardwareRelease);
    buttons->addWidget(bbtnExtenHwReq);
    buttons->addWidget(bbtnMsf3ExtenHwReleaseCissConnection);
    form->addRow(buttons);
    return tsExtenHw;
}

QWidget *TMsfDemoPage::buildVeskPlus()
{
    tsVeskP = new QWidget(this);
    tsVeskP->setObjectName("tsVeskP");
    auto *layout = new QVBoxLayout(tsVeskP);
    // Same role as m_format3Slot: the shared container lands here on the Vesk Plus tab.
    m_veskSlot = new QVBoxLayout;
    layout->addLayout(m_veskSlot, 1);

    auto *led = new QGroupBox(Tr("LED Control"), tsVeskP);
    auto *ledLayout = new QHBoxLayout(led);
    cbVeskPLedControlgnore = NewCheck(led, "cbVeskPLedControlgnore", Tr("Do not control LED's"));
    cbVeskLedRed = NewCheck(led, "cbVeskLedRed", Tr("Red"));
    cbVeskLedGreen = NewCheck(led, "cbVeskLedGreen", Tr("Green"));
    cbVeskLedBlue = NewCheck(led, "cbVeskLedBlue", Tr("Blue"));
    cbVeskPLedAction = NewCombo(
        led, "cbVeskPLedAction",
        {Tr("On"), Tr("Slow flashing"), Tr("Fast flashing"), Tr("Switch slow"), Tr("Switch fast")});
    // No LED action is selected at first; subPageChanged picks "On" when the tab is first shown.
    cbVeskPLedAction->setCurrentIndex(-1);
    for (QWidget *w : std::initializer_list<QWidget *> {cbVeskPLedControlgnore, cbVeskLedRed, cbVeskLedGreen,
                                                        cbVeskLedBlue, cbVeskPLedAction})
        ledLayout->addWidget(w);
    layout->addWidget(led);

    auto *buttons = new QHBoxLayout;
    bbtnVeskPSmsSetupRequest = NewButton(tsVeskP, "bbtnVeskPSmsSetupRequest", Tr("SMS Setup Request"));
    connect(bbtnVeskPSmsSetupRequest, &QPushButton::clicked, this, &TMsfDemoPage::SendVeskPlusSms);
    bbtnVeskPReleaseRequest = NewButton(tsVeskP, "bbtnVeskPReleaseRequest", Tr("Release Request"));
    connect(bbtnVeskPReleaseRequest, &QPushButton::clicked, this, &TMsfDemoPage::SendVeskPlusRelease);
    buttons->addStretch();
    buttons->addWidget(bbtnVeskPSmsSetupRequest);
    buttons->addWidget(bbtnVeskPReleaseRequest);
    layout->addLayout(buttons);
    return tsVeskP;
}

// Only the normal MSF buttons and the broadcast button follow the login; the other send buttons
// keep their state.
void TMsfDemoPage::SetLoggedIn(bool loggedIn)
{
    for (QPushButton *button :
         {bbtnCreateBroadcast, bbtnMsfSetupReq, bbtnMsfDispReq, bbtnMsfConRes, bbtnMsfRelReq})
        button->setEnabled(loggedIn);
}

// The Vesk Plus tab is visible only with the development page switch. The rules are re-run only
// when turning the extended features on, since they return early otherwise.
void TMsfDemoPage::ApplyFeatures(const TFeatureSwitches &features)
{
    m_extended = features.MsfExtended;
    pcMsf->setTabVisible(pcMsf->indexOf(tsVeskP), features.DevelopmentPage);
    tsMsfFormat3->setEnabled(m_extended);
    tsExtenHw->setEnabled(m_extended);
    m_shared->setEnabled(m_extended);
    lblPpReceiverIdType->setEnabled(m_extended);
    if (m_extended) {
        applyActionRule();
        applyHardwareRule();
    }
}

// Every time the page is shown, the date and time are reset to now and the display limit is
// applied again.
void TMsfDemoPage::showEvent(QShowEvent *event)
{
    TPage::showEvent(event);
    GetPcDateAndTime();
    applyDisplayTextRule();
}

// Escape in the LED edit clears it and is consumed; every other event goes to the base class.
bool TMsfDemoPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtMsf3LedControl && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        edtMsf3LedControl->clear();
        return true;
    }
    return TPage::eventFilter(watched, event);
}

// Local time, not UTC.
void TMsfDemoPage::GetPcDateAndTime()
{
    const QDateTime now = QDateTime::currentDateTime();
    dtpMsfDate->setDate(now.date());
    dtpMsfTime->setTime(now.time());
}

void TMsfDemoPage::log(const QString &line)
{
    reMsfRelease->appendPlainText(line);
}

// Logs the button's caption, so the log names the request in the user's language.
void TMsfDemoPage::announce(const QPushButton *button)
{
    log(Tr("Sending %1").arg(button->text()));
}

// Leading and trailing spaces are dropped. An empty number shows an error and returns false, and
// the caller must then send nothing.
bool TMsfDemoPage::directNumber(std::string &dn)
{
    const QString trimmed = edtMsfLocalNumber->text().trimmed();
    if (trimmed.isEmpty()) {
        Host().ShowError(Tr("Direct Number is empty!"));
        return false;
    }
    dn = Cut(trimmed, DnLimit);
    return true;
}

// The label's current text names the field in the error, so the message matches what the user
// sees.
bool TMsfDemoPage::receiverIdentifier(const QLineEdit *edit, const QLabel *label, std::string &id)
{
    const QString trimmed = edit->text().trimmed();
    if (trimmed.isEmpty()) {
        Host().ShowError(Tr("\"%1\" is empty!").arg(label->text()));
        return false;
    }
    // It travels as a direct number.
    id = Cut(trimmed, DnLimit);
    return true;
}

void TMsfDemoPage::applyDisplayTextRule()
{
    // 48 while Text Call is checked, else DisplayLimit. For example, checking Text Call with 60
    // characters present keeps the first 48.
    const int limit = chkTc->isChecked() ? TextCallLimit : DisplayLimit;
    lblMsfDisplayText->setText(Tr("Display Text (max %1 characters)").arg(limit));
    // Raised so the cut's own textChanged does not call this rule again.
    m_cutting = true;
    CutText(reMsfDisplayText, limit);
    m_cutting = false;
}

// Cuts the Format III text to its fixed limit; no label depends on it.
void TMsfDemoPage::applyFormat3TextLimit()
{
    m_cutting = true;
    CutText(reMsf3DisplayText, Format3DisplayLimit);
    m_cutting = false;
}

// Codes 0x02 to 0x05 offer mask bits 1 to 6 with bits 0 and 7 off; codes 0x11 and 0x12 offer bits
// 0 to 6 with bit 7 off. Any other code hides the group and clears all eight bits.
void TMsfDemoPage::applyActionRule()
{
    if (!m_extended)
        return;
    cbAction->setToolTip(cbAction->currentText());
    // An index off the list gives code 0, which falls to the last branch.
    const std::uint8_t code = ActionCode(cbAction->currentIndex()).value_or(0);
    // The captions depend on the current tab, so subPageChanged must re-run this rule after a
    // switch.
    const bool vesk = pcMsf->currentWidget() == tsVeskP;
    const std::array<QString, 6> veskCaptions {
        Tr("Enable Action 0x81: Alarm accept request 0x81"),
        Tr("Enable Action 0x82: Alarm accept request hook key 0x82"),
        Tr("Enable Action 0x83: Alarm rejected. Request 0x83"),
        Tr("Enable Action 0x84: Started on task (User is starting/have started on the assigned task; set "
           "state = 04)"),
        Tr("Enable Action 0x85: Task almost completed (User is ready for a new job in a few moments; state = "
           "05)"),
        Tr("Enable Action 0x86: Task completed. (User has finished the assigned task; state = 06)")};
    // Unchecks as well as disabling, so a bit the action does not use never reaches the mask built
    // in sendSms.
    const auto off = [](QCheckBox *box) {
        box->setChecked(false);
        box->setText(QString());
        box->setEnabled(false);
    };
    if (code >= 0x02 && code <= 0x05) {
        gbResponseEnablerMask->setVisible(true);
        off(cbMsf3ResponsEnablerMaskBit[0]);
        off(cbMsf3ResponsEnablerMaskBit[7]);
        for (std::size_t bit = 1; bit <= 6; ++bit) {
            cbMsf3ResponsEnablerMaskBit[bit]->setEnabled(true);
            // Off the Vesk Plus tab, bit 3 reads "Enable Action 0x83". On it, bits 1 to 6 take the
            // six task captions in order.
            cbMsf3ResponsEnablerMaskBit[bit]->setText(vesk ? veskCaptions[bit - 1]
                                                           : Tr("Enable Action 0x8%1").arg(bit));
        }
    } else if (code == 0x11 || code == 0x12) {
        gbResponseEnablerMask->setVisible(true);
        for (std::size_t bit = 0; bit <= 6; ++bit) {
            cbMsf3ResponsEnablerMaskBit[bit]->setEnabled(true);
            // Bit 0 reads "state 0x00" and bit 6 reads "state 0x06".
            cbMsf3ResponsEnablerMaskBit[bit]->setText(Tr("Do action if SMS is in state 0x0%1").arg(bit));
        }
        off(cbMsf3ResponsEnablerMaskBit[7]);
    } else {
        gbResponseEnablerMask->setVisible(false);
        for (QCheckBox *box : cbMsf3ResponsEnablerMaskBit)
            off(box);
    }
    // Tooltips repeat the captions so long texts can still be read; disabled bits get empty
    // tooltips.
    for (QCheckBox *box : cbMsf3ResponsEnablerMaskBit)
        box->setToolTip(box->text());
}

// Element 0 has no second setting (limit 255); the motion sensors 1 to 3 take a sensitivity up to
// 10. Lowering the maximum clamps the current value, so 200 becomes 10.
void TMsfDemoPage::applyHardwareRule()
{
    if (!m_extended)
        return;
    const int element = cbMsf3ExtenHwHardwareElement->currentIndex();
    // The temperature sensor leaves the label and limit as they were, since its bytes are disabled
    // below anyway.
    if (element == 0) {
        lblSecondActionByte->setText(Tr("Nothing to configure"));
        seSecondActionByte->setMaximum(255);
    } else if (element >= 1 && element <= 3) {
        lblSecondActionByte->setText(Tr("Sensitivity"));
        seSecondActionByte->setMaximum(10);
    }
    // The action bytes are enabled only when writing configuration and the element is not the
    // temperature sensor.
    const bool configurable
        = cbMsf3ExtenHwAction->currentIndex() == WriteConfiguration && element != TemperatureSensor;
    for (QWidget *w : std::initializer_list<QWidget *> {lblFirstActionByte, seFirstActionByte,
                                                        lblSecondActionByte, seSecondActionByte})
        w->setEnabled(configurable);
}

// One step is half a second: 0 shows "Disabled", 3 shows "1.5".
void TMsfDemoPage::refreshTimeoutLabels()
{
    const auto text = [](int position) {
        return position == 0 ? Tr("Disabled") : QString::number(position * 0.5, 'f', 1);
    };
    ledtMsf3AlertTimeout->setText(text(udMsf3AlertTimeout->value()));
    ledtMsf3DisplayTimeout->setText(text(udMsf3DisplayTimeout->value()));
}

void TMsfDemoPage::moveSharedGroups(QWidget *page)
{
    QVBoxLayout *slot = page == tsVeskP ? m_veskSlot : m_format3Slot;
    // Already in place: nothing to move, and the colour state stays as set.
    if (m_shared->parentWidget() == page)
        return;
    // Adding to the other slot reparents the container, which removes it from the tab it was in.
    slot->addWidget(m_shared);
    // The colour travels only in a Format III SMS.
    seMsf3ColorControl->setEnabled(page == tsMsfFormat3);
}

// Only the Format III, hardware and Vesk Plus tabs need work, and only with the extended features.
void TMsfDemoPage::subPageChanged(int index)
{
    if (!m_extended)
        return;
    QWidget *page = pcMsf->widget(index);
    // Re-cuts the text and re-applies the action captions, since the Vesk Plus tab may have
    // changed them.
    if (page == tsMsfFormat3) {
        moveSharedGroups(tsMsfFormat3);
        applyFormat3TextLimit();
        applyActionRule();
        refreshTimeoutLabels();
    } else if (page == tsExtenHw) {
        applyHardwareRule();
    } else if (page == tsVeskP) {
        // The first visit selects "On", so the LED byte never comes from an empty selection.
        if (cbVeskPLedAction->currentIndex() < 0)
            cbVeskPLedAction->setCurrentIndex(0);
        moveSharedGroups(tsVeskP);
        applyActionRule();
        refreshTimeoutLabels();
    }
}

// Keeps the length and the cursor and turns each non-hex character into '0', so "G1" becomes "01".
void TMsfDemoPage::ledControlEdited()
{
    QString text = edtMsf3LedControl->text();
    bool changed = false;
    for (QChar &c : text) {
        // Non-Latin-1 characters become 0 under toLatin1 and fail the test; the second check also
        // rejects anything above ASCII.
        if (!std::isxdigit(static_cast<unsigned char>(c.toLatin1())) || c.unicode() > 0x7F) {
            c = QLatin1Char('0');
            changed = true;
        }
    }
    // Only rewrites when something changed, so the cursor stays put during normal typing.
    if (changed) {
        const int position = edtMsf3LedControl->cursorPosition();
        edtMsf3LedControl->setText(text);
        edtMsf3LedControl->setCursorPosition(position);
    }
}

// Bits 0 to 2 hold the alert type; 0x08 and 0x10 enable the left and right arrow keys, and 0x20
// and 0x40 show the left and right arrows. For example, alert index 2 with the right arrow shown
// and the left key enabled gives 0x4A; Text Call adds the gateway's flag.
std::uint8_t TMsfDemoPage::setupSpec1() const
{
    std::uint8_t spec = Index(cbMsfAlertType) & 0x07;
    if (chkTc->isChecked())
        spec |= TMsfEventGateway::TextCall;
    if (chkDra->isChecked())
        spec |= 0x40;
    if (chkDla->isChecked())
        spec |= 0x20;
    if (chkRae->isChecked())
        spec |= 0x10;
    if (chkLae->isChecked())
        spec |= 0x08;
    return spec;
}

// "Do not control" gives 0x80 alone. Otherwise the action index goes into bits 3 to 5 and red,
// green and blue into bits 0 to 2: "Fast flashing" with red and blue gives 0x15.
std::uint8_t TMsfDemoPage::veskPlusLed() const
{
    if (cbVeskPLedControlgnore->isChecked())
        return 0x80;
    std::uint8_t led = std::uint8_t((Index(cbVeskPLedAction) & 0x07) << 3);
    if (cbVeskLedRed->isChecked())
        led |= 0x01;
    if (cbVeskLedGreen->isChecked())
        led |= 0x02;
    if (cbVeskLedBlue->isChecked())
        led |= 0x04;
    return led;
}

// Nothing is sent or logged without a direct number. The date and time block is filled only when
// its box is checked.
void TMsfDemoPage::SendSetupRequest()
{
    TMsfEventGateway::TSetup setup;
    if (!directNumber(setup.Dn))
        return;
    setup.SetupSpec1 = setupSpec1();
    setup.SetupSpec2 = std::uint8_t((chkSis->isChecked() ? 0x01 : 0) | (chkNa->isChecked() ? 0x02 : 0));
    // For example, function index 5 with only Vibrate / Tone checked gives 0xA0 | 0x08 = 0xA8.
    setup.SetupSpec3 = std::uint8_t(((Index(cbMsfFunctions) & 0x07) << 5) | (chkVt->isChecked() ? 0x08 : 0)
                                    | (chkAa->isChecked() ? 0x04 : 0) | (chkVa->isChecked() ? 0x02 : 0)
                                    | (chkMu->isChecked() ? 0x01 : 0));
    setup.SetupSpec4 = std::uint8_t((chkNic->isChecked() ? 0x01 : 0) | (chkRvc->isChecked() ? 0x02 : 0));
    setup.AlertPattern = Index(cbMsfAlertPattern);
    setup.AlertTone = Index(cbMsfAlertTone);
    setup.AlertTimeout = std::uint8_t(UpDownAlertTimeout->value());
    setup.DisplayTimeout = std::uint8_t(UpDownDisplayTimeout->value());
    // Cut again with the limit that matches Text Call at send time.
    setup.DisplayText
        = Cut(reMsfDisplayText->toPlainText(), chkTc->isChecked() ? TextCallLimit : DisplayLimit);
    setup.CallBackNumber = Cut(edtMsfCallbackNumber->text().trimmed(), CallBackLimit);
    if (chkMsfSendDateTime->isChecked())
        setup.DateTime = TMsfEventGateway::DateTimeBlock(QDateTime(dtpMsfDate->date(), dtpMsfTime->time()));
    announce(bbtnMsfSetupReq);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().MSFSetupReq(setup));
}

// A shorter request than the setup request: spec 1, text and callback number only.
void TMsfDemoPage::SendDisplayRequest()
{
    TMsfEventGateway::TDisplay display;
    if (!directNumber(display.Dn))
        return;
    display.SetupSpec1 = setupSpec1();
    display.DisplayText
        = Cut(reMsfDisplayText->toPlainText(), chkTc->isChecked() ? TextCallLimit : DisplayLimit);
    display.CallBackNumber = Cut(edtMsfCallbackNumber->text().trimmed(), CallBackLimit);
    announce(bbtnMsfDispReq);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().MSFDispReq(display));
}

void TMsfDemoPage::SendConnectionResponse()
{
    std::string dn;
    if (!directNumber(dn))
        return;
    announce(bbtnMsfConRes);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().MSFConRes(dn));
}

void TMsfDemoPage::SendReleaseRequest()
{
    std::string dn;
    if (!directNumber(dn))
        return;
    announce(bbtnMsfRelReq);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().MSFRelReq(dn, 0));
}

// No login check and no receiver check here. The receiver is sent only for a type other than all
// handsets.
void TMsfDemoPage::SendBroadcast()
{
    TMsfEventGateway::TBroadcast broadcast;
    broadcast.Type = Index(cbBroadcastType);
    if (broadcast.Type != TMsfEventGateway::AllHandsets)
        broadcast.ReceiverId = Cut(ledtBroadcastPpReceiverId->text(), BroadcastReceiverLimit);
    broadcast.Repetitions = std::uint8_t(seBroadcastRepetitions->value());
    // For example, "vibrating only" (index 7) gives 0x87.
    broadcast.Discriminator = std::uint8_t(0x80 + (Index(cbBroadcastDiscriminator) & 0x07));
    broadcast.Text = Cut(ledtBroadcastText->text(), int(TMsfEventGateway::BroadcastTextLength));
    announce(bbtnCreateBroadcast);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().MSFClmsFixedReq(broadcast));
}

// The lengths are sent as set; nothing checks that the minimum is at most the maximum.
void TMsfDemoPage::SendAsciiStringSetup()
{
    TMsfEventGateway::TAsciiString request;
    if (!directNumber(request.Dn))
        return;
    request.Mode = Index(cbAsciiMode);
    request.MinLength = std::uint8_t(seAsciiStrSetupMinStrLen->value());
    request.MaxLength = std::uint8_t(seAsciiStrSetupMaxStrLen->value());
    request.Prompt = Cut(edtPromptString->text(), int(TMsfEventGateway::PromptLength));
    announce(bbtnAsciiStrSetup);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().AsciiStrReq(request));
}

void TMsfDemoPage::SendMenuSelectSetup()
{
    std::string dn;
    if (!directNumber(dn))
        return;
    // Empty fields before the last filled one are lines too.
    std::size_t count = edtMenuSelectSetupLine.size();
    // Only trailing empty lines are dropped: "A", "", "B", "" sends three lines. With every line
    // empty, an empty list is sent.
    while (count > 0 && edtMenuSelectSetupLine[count - 1]->text().isEmpty())
        --count;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(Cut(edtMenuSelectSetupLine[i]->text(), MenuLineLength));
    announce(bbtnMenuSelectSetup);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().MenuSelectReq(dn, lines));
}

// The action is checked again here as a guard; both callers have already checked it before
// logging.
bool TMsfDemoPage::sendSms(std::uint8_t ledControl, std::uint8_t colourControl)
{
    const auto action = ActionCode(cbAction->currentIndex());
    if (!action) {
        Host().ShowError(Tr("MSF III - Action out of range!"));
        return false;
    }
    TMsfEventGateway::TSmsSetup sms;
    sms.ReceiverType = Index(cbPpReceiverIdType);
    sms.ReceiverId = Cut(edtPpReceiverIdentifier->text(), int(TMsfEventGateway::SmsReceiverLength));
    sms.AreaReceiverId = std::uint8_t(seAreaReceiverIdentifier->value());
    sms.Repetitions = std::uint8_t(seMsfFormat3Repeat->value());
    sms.MessageId = std::uint16_t(seMessageId->value());
    sms.ActionCode = *action;
    // Mask bit n is set for checked box n: boxes 1 and 3 give 0x0A. Boxes the action rule disabled
    // are unchecked, so they add nothing.
    sms.ResponseEnablerMask = 0;
    for (std::size_t bit = 0; bit < cbMsf3ResponsEnablerMaskBit.size(); ++bit)
        if (cbMsf3ResponsEnablerMaskBit[bit]->isChecked())
            sms.ResponseEnablerMask |= std::uint8_t(1u << bit);
    sms.LedControl = ledControl;
    sms.IconNumber = std::uint8_t(seMsf3IconNumber->value());
    sms.ColourControl = colourControl;
    // Setup spec bits 0 to 5 are built the same way from their boxes.
    sms.SetupSpec = 0;
    for (std::size_t bit = 0; bit < chkMsf3SetupSpec1Bit.size(); ++bit)
        if (chkMsf3SetupSpec1Bit[bit]->isChecked())
            sms.SetupSpec |= std::uint8_t(1u << bit);
    sms.AlertTone = Index(cbMsf3AlertTone);
    sms.AlertPattern = Index(cbMsf3Alertpattern);
    sms.AlertVolume = Index(cbMsf3AlertVolume);
    sms.AlertTimeout = std::uint8_t(udMsf3AlertTimeout->value());
    sms.DisplayTimeout = std::uint8_t(udMsf3DisplayTimeout->value());
    sms.DisplayText = Cut(reMsf3DisplayText->toPlainText(), Format3DisplayLimit);
    sms.CallBackNumber = Cut(edtMsf3CallBackNumber->text(), CallBackLimit);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().SmsSetupReq(sms));
    return true;
}

// The LED text is parsed first; a parse failure is shown from the exception text and nothing is
// sent or logged.
void TMsfDemoPage::SendFormat3Sms()
{
    std::uint8_t led = 0;
    try {
        led = NumberConverting::Hex2Dec(edtMsf3LedControl->text().toStdString());
    } catch (const EHalvoException &error) {
        Host().ShowError(QString::fromStdString(error.what()));
        return;
    }
    // Checked before the announcement, so a refused request leaves no "Sending" line in the log.
    if (!ActionCode(cbAction->currentIndex())) {
        Host().ShowError(Tr("MSF III - Action out of range!"));
        return;
    }
    announce(bbtnSendMsfFormat3);
    sendSms(led, std::uint8_t(seMsf3ColorControl->value()));
}

// Releases the connection addressed by the shared PP receiver identifier.
void TMsfDemoPage::SendFormat3CissRelease()
{
    std::string dn;
    if (!receiverIdentifier(edtPpReceiverIdentifier, lblPpReceiverIdentifier, dn))
        return;
    announce(bbtnMsf3ConnectionCissRelease);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().MSFRelReq(dn, 0));
}

void TMsfDemoPage::SendExtensionHardware()
{
    TMsfEventGateway::TExtensionHardware request;
    request.ReceiverType = Index(cbMsf3ExtenHwPpReceiverIdType);
    request.ReceiverId
        = Cut(edtMsf3ExtenHwPpReceiverIdentifier->text(), int(TMsfEventGateway::HardwareReceiverLength));
    request.AreaReceiverId = std::uint8_t(seMsf3ExtenHwAreaReceiverIdentifier->value());
    request.Repetitions = std::uint8_t(seMsf3ExtenHwRepetitions->value());
    // Both list indices are sent 1-based.
    request.HardwareElement = std::uint8_t(Index(cbMsf3ExtenHwHardwareElement) + 1);
    request.Action = std::uint8_t(Index(cbMsf3ExtenHwAction) + 1);
    // Both bytes are sent even when disabled; they then hold whatever values they had.
    request.ActionData
        = {std::uint8_t(seFirstActionByte->value()), std::uint8_t(seSecondActionByte->value())};
    announce(bbtnExtenHwReq);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().ExtenHwReq(request));
}

// Uses the hardware tab's own receiver field and label for the check and the error.
void TMsfDemoPage::SendExtensionHardwareRelease()
{
    std::string dn;
    if (!receiverIdentifier(edtMsf3ExtenHwPpReceiverIdentifier, lblMsf3ExtenHwPpReceiverIdentifier, dn))
        return;
    announce(bbtnMsf3ExtenHwReleaseCissConnection);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().MSFRelReq(dn, 0));
}

void TMsfDemoPage::SendVeskPlusSms()
{
    if (!ActionCode(cbAction->currentIndex())) {
        Host().ShowError(Tr("MSF III - Action out of range!"));
        return;
    }
    announce(bbtnVeskPSmsSetupRequest);
    // Same shared fields as Format III, but the LED byte comes from the Vesk Plus boxes and the
    // colour is always 0.
    sendSms(veskPlusLed(), 0);
}

// Checks the same shared field as Format III, with a fixed field name in the error instead of the
// label.
void TMsfDemoPage::SendVeskPlusRelease()
{
    const QString id = edtPpReceiverIdentifier->text().trimmed();
    if (id.isEmpty()) {
        Host().ShowError(Tr("\"PP Receiver ID\" is empty!"));
        return;
    }
    announce(bbtnVeskPReleaseRequest);
    Host().SendNdu(Host().Session().Gateway().family<TMsfEventGateway>().MSFRelReq(Cut(id, DnLimit), 0));
}

void TMsfDemoPage::registerHandlers()
{
    TEventHandlers &handlers = Host().EventHandlers();
    handlers.SetFamily<TMsfEventGateway>(QStringLiteral("ProcessMsfNdu"),
                                         TEventHandlers::Unlisted::NotSupported);
    // A function number made only of digits is shown as it is; otherwise its first character is
    // shown in hex. An empty number counts as all digits, so front() is never reached for it.
    handlers.On<TMSFSetupInd>(this, [this](const TMSFSetupInd &setup) {
        const QString number = setup.FunctionNumber.toQString();
        const bool digits = std::all_of(number.begin(), number.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        if (digits)
            log(Tr("DN %1 is setting up MSF Call with Function Number %2").arg(setup.Dn.toQString(), number));
        else
            log(Tr("DN %1 is setting up MSF Call with Function Number %2 hex")
                    .arg(setup.Dn.toQString(), Hex2(number.front().unicode())));
    });
    handlers.On<TMSFKeyPadInd>(this, [this](const TMSFKeyPadInd &key) {
        QString text;
        // The OK key gets its name, codes from FirstCharacter up are shown as characters, and
        // anything lower is shown as hex, e.g. "0D Hex".
        if (key.KeyCode == TMSFKeyPadInd::OkKey)
            text = QStringLiteral("OK");
        else if (key.KeyCode >= TMSFKeyPadInd::FirstCharacter)
            text = QString(QChar::fromLatin1(char(key.KeyCode)));
        else
            text = Hex2(key.KeyCode) + QStringLiteral(" Hex");
        log(Tr("DN %1 sends key %2").arg(key.Dn.toQString(), text));
    });
    handlers.On<TMSFRelInd>(this, [this](const TMSFRelInd &release) {
        log(Tr("Released DN %1 with reason: %2")
                .arg(release.Dn.toQString(), SharedEventDataGateway::MsfReleaseReasonToStr(release.Reason)));
    });
    handlers.On<TMSFConCfm>(this, [this](const TMSFConCfm &confirm) {
        log(Tr("Connection Confirmation from DN %1").arg(confirm.Dn.toQString()));
    });
    handlers.On<TMSFOutgMessageInd>(this, [this](const TMSFOutgMessageInd &mail) {
        log(Tr("Mail from DN %1 to DN %2 with text \"%3\"")
                .arg(mail.OriginatingDn.toQString(), mail.Destination.toQString(), mail.Text.toQString()));
    });
    // Busy and the other results come back one by one; showBroadcastResult maps any unknown code
    // to "Unknown error".
    handlers.On<TMSFClmsFixedCfm>(this,
                                  [this](const TMSFClmsFixedCfm &confirm) { showBroadcastResult(confirm); });
    handlers.On<TPPStatusInd>(this, [this](const TPPStatusInd &status) { showPpStatus(status); });
    handlers.On<TAsciiStrCfm>(this, [this](const TAsciiStrCfm &reply) { showStringReply(reply); });
    // The menu selection's confirm: the choice arrives as a key.
    handlers.Add(TMsfEventGateway::EventCode, TMsfEventGateway::MenuSelectCfmCode, this,
                 [](const TDecodedEvent &) {});
    // Each response is logged as several indented lines, one per field group.
    handlers.On<TSmsResponseInd>(this,
                                 [this](const TSmsResponseInd &response) { showSmsResponse(response); });
    handlers.On<TExtHwInd>(this, [this](const TExtHwInd &indication) { showExtensionHardware(indication); });
}

void TMsfDemoPage::showBroadcastResult(const TMSFClmsFixedCfm &confirm)
{
    QString text;
    switch (confirm.ResultCode) {
    case TMSFClmsFixedCfm::Sent:
        text = Tr("OK - message sent to PP(s)");
        break;
    case TMSFClmsFixedCfm::Busy:
        text = Tr("Busy - (probably sent a MSFClmsFixedReq before a MSFClmsFixedCfm is received.");
        break;
    case TMSFClmsFixedCfm::FormatError:
        text = Tr("Format error of  MSFClmsFixedReq");
        break;
    case TMSFClmsFixedCfm::UserUnknown:
        text = Tr("User does not exist (only with broadcast type = 1)");
        break;
    case TMSFClmsFixedCfm::GroupOutOfRange:
        text = Tr("PP group out of range (only 0-255 is allowed)");
        break;
    default:
        text = Tr("Unknown error");
        break;
    }
    // The raw code is logged next to its text, so unknown codes can still be told apart.
    log(Tr("Receiver Id \"%1\" returned code %2: %3")
            .arg(confirm.ReceiverId.toQString())
            .arg(confirm.ResultCode)
            .arg(text));
}

// Charger status needs exactly one byte, 1 for in and 2 for out; alarm key status needs at least
// one byte, 0 for released and 1 for pressed. Anything else throws and nothing is logged. Other
// status types are logged in hex with all their bytes.
void TMsfDemoPage::showPpStatus(const TPPStatusInd &status)
{
    const QString dn = status.Dn.toQString();
    const auto data = status.Status();
    if (status.StatusType == TPPStatusInd::ChargerType) {
        if (data.size() != 1)
            throw EMsfIndicationError("Msf.PpStatusInd.DataByteCount != 1");
        if (data[0] == 1)
            log(Tr("Handset (DN %1): In charger").arg(dn));
        else if (data[0] == 2)
            log(Tr("Handset (DN %1): Out of charger").arg(dn));
        else
            throw EMsfIndicationError(Tr("In/Out Charger: Unrecognized data").toStdString());
    } else if (status.StatusType == TPPStatusInd::AlarmKeyType) {
        if (data.empty())
            throw EMsfIndicationError("Msf.PpStatusInd.DataByteCount < 1");
        if (data[0] == 0)
            log(Tr("Handset (DN %1): Alarm key released by user").arg(dn));
        else if (data[0] == 1)
            log(Tr("Handset (DN %1): Alarm key pressed by user").arg(dn));
        else
            throw EMsfIndicationError(Tr("Alarm: Unrecognized data").toStdString());
    } else {
        log(Tr("Handset status from DN %1: Status Type (Hex) %2 - Status Bytes (Hex) %3")
                .arg(dn, Hex2(status.StatusType), HexBytes(data)));
    }
}

void TMsfDemoPage::showStringReply(const TAsciiStrCfm &reply)
{
    QString text;
    // Only the Replied status carries text; codes 1 to 4 are known key interruptions and any other
    // code is shown in hex.
    switch (reply.Status) {
    case TAsciiStrCfm::Replied:
        text = reply.Reply.toQString();
        break;
    case 1:
        text = Tr("Error: Hook key pressed interference!");
        break;
    case 2:
        text = Tr("Error: Internal hook key pressed interference!");
        break;
    case 3:
        text = Tr("Error: Menu key pressed interference!");
        break;
    case 4:
        text = Tr("Error: R key pressed!");
        break;
    default:
        text = Tr("Error code 0x%1").arg(Hex2(reply.Status));
        break;
    }
    log(Tr("Direct number %1 replied with: ").arg(reply.Dn.toQString()) + text);
}

void TMsfDemoPage::showSmsResponse(const TSmsResponseInd &response)
{
    using namespace SharedEventDataGateway;
    log(Tr("SMS Response Indicator:"));
    log(Tr(" Direct number %1, base station number %2, message ID %3")
            .arg(response.Dn.toQString())
            .arg(response.BaseStation)
            .arg(response.MessageId));
    log(Tr(" Action %1").arg(SmsStatusToStr(response.Action)));
    log(Tr(" Enhanced status 1: %1").arg(PpStatus1ToStr(response.EnhancedStatus1)));
    log(Tr(" Enhanced status 2: %1").arg(PpStatus2ToStr(response.EnhancedStatus2)));
    log(Tr(" Current RPN %1, RSSI %2").arg(response.CurrentRpn).arg(response.CurrentRssi));
    // Neighbours are numbered from 1, and a slot is skipped when it has no RPN or an RSSI of 0.
    for (std::size_t i = 0; i < response.Neighbours.size(); ++i) {
        const auto &neighbour = response.Neighbours[i];
        if (neighbour.Rpn != TSmsResponseInd::NoRpn && neighbour.Rssi != 0)
            log(Tr(" RPN(%1) %2, RSSI(%1) %3").arg(i + 1).arg(neighbour.Rpn).arg(neighbour.Rssi));
    }
    log(Tr(" Optional data descriptor: %1").arg(response.OptionalDataDescriptor));
    // The length and the data follow only when the descriptor is not 0, and the data only when the
    // length is not 0.
    if (response.OptionalDataDescriptor != 0) {
        log(Tr(" Optional data length: %1").arg(response.OptionalDataLength));
        if (response.OptionalDataLength != 0)
            log(Tr(" Optional data (hex): ") + HexBytes(response.Optional()));
    }
}

void TMsfDemoPage::showExtensionHardware(const TExtHwInd &indication)
{
    log(Tr("Extention Hardware Indicator:"));
    log(Tr(" Direct number %1").arg(indication.Dn.toQString()));
    log(Tr(" Hardware element: %1").arg(SharedEventDataGateway::SensorTypeToStr(indication.HardwareElement)));
    log(Tr(" Action: %1").arg(SharedEventDataGateway::ExtHwTypeToStr(indication.Action)));
    log(Tr(" Optional data length: %1").arg(indication.OptionalDataLength));
    // The data is shown only when the length is not 0.
    if (indication.OptionalDataLength != 0)
        log(Tr(" Optional data (hex): ") + HexBytes(indication.Optional()));
}

// Missing keys give an empty text, 0 or false. Order matters in three places: Text Call before the
// display text, the broadcast type before its receiver, and the action before its mask bits.
void TMsfDemoPage::LoadSettings(const TSettingsFile &settings)
{
    const auto text = [&](const QString &section, const QString &key) {
        return settings.ReadString(section, key, QString());
    };
    const auto number
        = [&](const QString &section, const QString &key) { return settings.ReadInteger(section, key, 0); };
    const auto flag
        = [&](const QString &section, const QString &key) { return settings.ReadBool(section, key, false); };
    const QString &n = NormalSection;
    edtMsfLocalNumber->setText(text(n, "Message - DN"));
    edtMsfCallbackNumber->setText(text(n, "Message - Callback Number"));
    UpDownAlertTimeout->setValue(number(n, "Tone and Timeout - Alert Timeout"));
    UpDownDisplayTimeout->setValue(number(n, "Tone and Timeout - Display Timeout"));
    cbMsfAlertTone->setCurrentIndex(number(n, "Tone and Timeout - Alert Tone"));
    cbMsfAlertPattern->setCurrentIndex(number(n, "Tone and Timeout - Alert Pattern"));
    chkMsfSendDateTime->setChecked(flag(n, "Date and Time - Send"));
    chkTc->setChecked(flag(n, "Setup Spec 1 - Text Call"));
    chkDra->setChecked(flag(n, "Setup Spec 1 - Display Right Arrow"));
    chkDla->setChecked(flag(n, "Setup Spec 1 - Display Left Arrow"));
    chkRae->setChecked(flag(n, "Setup Spec 1 - Right Arrow Key Enabled"));
    chkLae->setChecked(flag(n, "Setup Spec 1 - Left Arrow Key Enabled"));
    cbMsfAlertType->setCurrentIndex(number(n, "Setup Spec 1 - Alert Type"));
    chkNa->setChecked(flag(n, "Setup Spec 2 - No Ack"));
    chkSis->setChecked(flag(n, "Setup Spec 2 - Save in Stack"));
    cbMsfFunctions->setCurrentIndex(number(n, "Setup Spec 3 - Functions"));
    chkVt->setChecked(flag(n, "Setup Spec 3 - Vibrate Tone"));
    chkAa->setChecked(flag(n, "Setup Spec 3 - Alert Always"));
    chkVa->setChecked(flag(n, "Setup Spec 3 - Vibrate Always"));
    chkMu->setChecked(flag(n, "Setup Spec 3 - MSF Up"));
    chkRvc->setChecked(flag(n, "Setup Spec 4 - Release Voice Call"));
    chkNic->setChecked(flag(n, "Setup Spec 4 - Not in Voice Call"));
    // After Text Call, so the text gets its limit.
    reMsfDisplayText->setPlainText(text(n, "Message - Display Text"));
    // setPlainText with m_cutting clear already cuts through the textChanged handler; this call
    // also updates the label.
    applyDisplayTextRule();
    edtPromptString->setText(text(n, "Ascii String Setup - Prompt"));
    seAsciiStrSetupMinStrLen->setValue(number(n, "Ascii String Setup - Min Str Length"));
    seAsciiStrSetupMaxStrLen->setValue(number(n, "Ascii String Setup - Max Str Length"));
    cbAsciiMode->setCurrentIndex(number(n, "Ascii String Setup - Ascii Mode"));
    for (std::size_t i = 0; i < edtMenuSelectSetupLine.size(); ++i)
        edtMenuSelectSetupLine[i]->setText(text(n, QStringLiteral("Menu Select Setup - Line %1").arg(i + 1)));

    const QString &b = BroadcastSection;
    // Setting the type runs typeChanged, so the receiver field below is enabled only if the loaded
    // type needs one.
    cbBroadcastType->setCurrentIndex(number(b, "Type"));
    seBroadcastRepetitions->setValue(number(b, "Repetitions"));
    cbBroadcastDiscriminator->setCurrentIndex(number(b, "Discriminator"));
    ledtBroadcastText->setText(text(b, "Text"));
    // For all handsets the stored receiver is not loaded, and the field stays empty.
    if (ledtBroadcastPpReceiverId->isEnabled())
        ledtBroadcastPpReceiverId->setText(text(b, "PP Receiver Id"));

    const QString &f = Format3Section;
    reMsf3DisplayText->setPlainText(text(f, "Message"));
    edtMsf3CallBackNumber->setText(text(f, "Call Back Number"));
    seMsf3IconNumber->setValue(number(f, "Icon Number"));
    seMsf3ColorControl->setValue(number(f, "Color Control"));
    cbPpReceiverIdType->setCurrentIndex(number(f, "PP Receiver ID"));
    seMsfFormat3Repeat->setValue(number(f, "Repetitions"));
    edtPpReceiverIdentifier->setText(text(f, "PP Receiver Identifier"));
    seAreaReceiverIdentifier->setValue(number(f, "Area Receiver Identifier"));
    seMessageId->setValue(number(f, "Message ID"));
    // A changed index runs the rule through currentIndexChanged; the explicit call covers an index
    // that did not change.
    cbAction->setCurrentIndex(number(f, "Action"));
    applyActionRule();
    // Only the bits the loaded action enables are restored; the others stay clear.
    for (std::size_t bit = 0; bit < cbMsf3ResponsEnablerMaskBit.size(); ++bit) {
        QCheckBox *box = cbMsf3ResponsEnablerMaskBit[bit];
        // A bit the action does not use stays clear.
        if (box->isEnabled())
            box->setChecked(flag(f, QStringLiteral("Response Enabler Bit %1").arg(bit)));
    }
    for (std::size_t bit = 0; bit < chkMsf3SetupSpec1Bit.size(); ++bit)
        chkMsf3SetupSpec1Bit[bit]->setChecked(flag(f, QStringLiteral("Setup Spec Bit %1").arg(bit)));
    cbMsf3AlertTone->setCurrentIndex(number(f, "Alert Tone"));
    cbMsf3Alertpattern->setCurrentIndex(number(f, "Alert Pattern"));
    cbMsf3AlertVolume->setCurrentIndex(number(f, "Alert Volume"));
    udMsf3AlertTimeout->setValue(number(f, "Alert Timeout"));
    udMsf3DisplayTimeout->setValue(number(f, "Display Timeout"));
    // Limited to two characters because setText bypasses the edit's hex filter.
    edtMsf3LedControl->setText(text(f, "LED Control").left(2));

    const QString &h = HardwareSection;
    cbMsf3ExtenHwPpReceiverIdType->setCurrentIndex(number(h, "PP Receiver ID Type"));
    seMsf3ExtenHwRepetitions->setValue(number(h, "Repetitions"));
    edtMsf3ExtenHwPpReceiverIdentifier->setText(text(h, "PP Receiver Identifier"));
    seMsf3ExtenHwAreaReceiverIdentifier->setValue(number(h, "Area Receiver Identifier"));
    cbMsf3ExtenHwHardwareElement->setCurrentIndex(number(h, "Hardware Element"));
    cbMsf3ExtenHwAction->setCurrentIndex(number(h, "Action"));
    // Brings the action byte labels and limits in line with the loaded element and action.
    applyHardwareRule();
}

// Writes every key that LoadSettings reads, disabled fields included, so a load then a save keeps
// the file's key set.
void TMsfDemoPage::SaveSettings(TSettingsFile &settings) const
{
    const QString &n = NormalSection;
    settings.WriteString(n, "Message - DN", edtMsfLocalNumber->text());
    settings.WriteString(n, "Message - Callback Number", edtMsfCallbackNumber->text());
    settings.WriteString(n, "Message - Display Text", reMsfDisplayText->toPlainText());
    settings.WriteInteger(n, "Tone and Timeout - Alert Timeout", UpDownAlertTimeout->value());
    settings.WriteInteger(n, "Tone and Timeout - Display Timeout", UpDownDisplayTimeout->value());
    settings.WriteInteger(n, "Tone and Timeout - Alert Tone", cbMsfAlertTone->currentIndex());
    settings.WriteInteger(n, "Tone and Timeout - Alert Pattern", cbMsfAlertPattern->currentIndex());
    settings.WriteBool(n, "Date and Time - Send", chkMsfSendDateTime->isChecked());
    settings.WriteBool(n, "Setup Spec 1 - Text Call", chkTc->isChecked());
    settings.WriteBool(n, "Setup Spec 1 - Display Right Arrow", chkDra->isChecked());
    settings.WriteBool(n, "Setup Spec 1 - Display Left Arrow", chkDla->isChecked());
    settings.WriteBool(n, "Setup Spec 1 - Right Arrow Key Enabled", chkRae->isChecked());
    settings.WriteBool(n, "Setup Spec 1 - Left Arrow Key Enabled", chkLae->isChecked());
    settings.WriteInteger(n, "Setup Spec 1 - Alert Type", cbMsfAlertType->currentIndex());
    settings.WriteBool(n, "Setup Spec 2 - No Ack", chkNa->isChecked());
    settings.WriteBool(n, "Setup Spec 2 - Save in Stack", chkSis->isChecked());
    settings.WriteInteger(n, "Setup Spec 3 - Functions", cbMsfFunctions->currentIndex());
    settings.WriteBool(n, "Setup Spec 3 - Vibrate Tone", chkVt->isChecked());
    settings.WriteBool(n, "Setup Spec 3 - Alert Always", chkAa->isChecked());
    settings.WriteBool(n, "Setup Spec 3 - Vibrate Always", chkVa->isChecked());
    settings.WriteBool(n, "Setup Spec 3 - MSF Up", chkMu->isChecked());
    settings.WriteBool(n, "Setup Spec 4 - Release Voice Call", chkRvc->isChecked());
    settings.WriteBool(n, "Setup Spec 4 - Not in Voice Call", chkNic->isChecked());
    settings.WriteString(n, "Ascii String Setup - Prompt", edtPromptString->text());
    settings.WriteInteger(n, "Ascii String Setup - Min Str Length", seAsciiStrSetupMinStrLen->value());
    settings.WriteInteger(n, "Ascii String Setup - Max Str Length", seAsciiStrSetupMaxStrLen->value());
    settings.WriteInteger(n, "Ascii String Setup - Ascii Mode", cbAsciiMode->currentIndex());
    for (std::size_t i = 0; i < edtMenuSelectSetupLine.size(); ++i)
        settings.WriteString(n, QStringLiteral("Menu Select Setup - Line %1").arg(i + 1),
                             edtMenuSelectSetupLine[i]->text());

    const QString &b = BroadcastSection;
    settings.WriteInteger(b, "Type", cbBroadcastType->currentIndex());
    settings.WriteInteger(b, "Repetitions", seBroadcastRepetitions->value());
    settings.WriteInteger(b, "Discriminator", cbBroadcastDiscriminator->currentIndex());
    settings.WriteString(b, "Text", ledtBroadcastText->text());
    // Written even when the field is disabled; LoadSettings then skips it while the type is all
    // handsets.
    settings.WriteString(b, "PP Receiver Id", ledtBroadcastPpReceiverId->text());

    const QString &f = Format3Section;
    settings.WriteString(f, "Message", reMsf3DisplayText->toPlainText());
    settings.WriteString(f, "Call Back Number", edtMsf3CallBackNumber->text());
    settings.WriteInteger(f, "Icon Number", seMsf3IconNumber->value());
    settings.WriteInteger(f, "Color Control", seMsf3ColorControl->value());
    settings.WriteInteger(f, "PP Receiver ID", cbPpReceiverIdType->currentIndex());
    settings.WriteInteger(f, "Repetitions", seMsfFormat3Repeat->value());
    settings.WriteString(f, "PP Receiver Identifier", edtPpReceiverIdentifier->text());
    settings.WriteInteger(f, "Area Receiver Identifier", seAreaReceiverIdentifier->value());
    settings.WriteInteger(f, "Message ID", seMessageId->value());
    settings.WriteInteger(f, "Action", cbAction->currentIndex());
    // All eight bits are written, unused ones as false.
    for (std::size_t bit = 0; bit < cbMsf3ResponsEnablerMaskBit.size(); ++bit)
        settings.WriteBool(f, QStringLiteral("Response Enabler Bit %1").arg(bit),
                           cbMsf3ResponsEnablerMaskBit[bit]->isChecked());
    for (std::size_t bit = 0; bit < chkMsf3SetupSpec1Bit.size(); ++bit)
        settings.WriteBool(f, QStringLiteral("Setup Spec Bit %1").arg(bit),
                           chkMsf3SetupSpec1Bit[bit]->isChecked());
    settings.WriteInteger(f, "Alert Tone", cbMsf3AlertTone->currentIndex());
    settings.WriteInteger(f, "Alert Pattern", cbMsf3Alertpattern->currentIndex());
    settings.WriteInteger(f, "Alert Volume", cbMsf3AlertVolume->currentIndex());
    settings.WriteInteger(f, "Alert Timeout", udMsf3AlertTimeout->value());
    settings.WriteInteger(f, "Display Timeout", udMsf3DisplayTimeout->value());
    settings.WriteString(f, "LED Control", edtMsf3LedControl->text());

    const QString &h = HardwareSection;
    settings.WriteInteger(h, "PP Receiver ID Type", cbMsf3ExtenHwPpReceiverIdType->currentIndex());
    settings.WriteInteger(h, "Repetitions", seMsf3ExtenHwRepetitions->value());
    settings.WriteString(h, "PP Receiver Identifier", edtMsf3ExtenHwPpReceiverIdentifier->text());
    settings.WriteInteger(h, "Area Receiver Identifier", seMsf3ExtenHwAreaReceiverIdentifier->value());
    settings.WriteInteger(h, "Hardware Element", cbMsf3ExtenHwHardwareElement->currentIndex());
    settings.WriteInteger(h, "Action", cbMsf3ExtenHwAction->currentIndex());
}
