/*
 * Declares the MSF Demo page, which holds a pointer to every control on its tab pages, one builder
 * per page, send methods for the buttons and show methods that take the MSF reply and indication
 * structs. Qt classes and message structs are only forward-declared, because the page keeps just
 * pointers and references to them. A single widget, m_shared, together with two layout slots,
 * serves the groups that the Format III and Vesk Plus pages have in common. The private apply,
 * refresh and edit methods update controls from other controls and send no messages.
 */
#pragma once

#include "pages/Page.h"

#include <array>
#include <cstdint>
#include <span>

// Forward declarations are enough here because each of these types appears only as a pointer or a
// reference, so files that include this header do not pull in the widget headers.
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QVBoxLayout;
class TSettingsFile;
struct TFeatureSwitches;
struct TAsciiStrCfm;
struct TExtHwInd;
struct TMSFClmsFixedCfm;
struct TPPStatusInd;
struct TSmsResponseInd;

// The MSF Demo page: messages to handsets built from the controls, one
// request per button, and every MSF answer or report written to the shared
// connection status log. The page keeps no protocol state.
class TMsfDemoPage : public TPage
{
    Q_OBJECT

public:
    explicit TMsfDemoPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    // The action-dependent controls start over.
    void Reset() override;

    // The send buttons of the normal and broadcast requests work only
    // while logged in.
    void SetLoggedIn(bool loggedIn);
    void ApplyFeatures(const TFeatureSwitches &features);

    // Missing keys give an empty text, 0 or false.
    void LoadSettings(const TSettingsFile &settings);
    void SaveSettings(TSettingsFile &settings) const;

    // The pickers take the PC's date and time.
    void GetPcDateAndTime();

    // One per button.
    void SendSetupRequest();
    void SendDisplayRequest();
    void SendConnectionResponse();
    void SendReleaseRequest();
    void SendBroadcast();
    void SendAsciiStringSetup();
    void SendMenuSelectSetup();
    void SendFormat3Sms();
    void SendFormat3CissRelease();
    void SendExtensionHardware();
    void SendExtensionHardwareRelease();
    void SendVeskPlusSms();
    void SendVeskPlusRelease();

protected:
    // These are the standard Qt overrides; returning true from eventFilter stops the event before
    // it reaches the watched object.
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each builder returns the widget for one page, so the caller decides where it goes;
    // buildSharedGroups returns the block that the two pages share.
    QWidget *buildNormalMsf();
    QWidget *buildFormat3();
    QWidget *buildBroadcast();
    QWidget *buildExtensionHardware();
    QWidget *buildVeskPlus();
    QWidget *buildSharedGroups();

    void log(const QString &line);
    void announce(const QPushButton *button);
    // The trimmed DN, or nothing after the error box.
    bool directNumber(std::string &dn);
    // Works like directNumber, with an out parameter and a bool result, and also takes the edit
    // and label to read from, so one method serves both receiver identifier fields.
    bool receiverIdentifier(const QLineEdit *edit, const QLabel *label, std::string &id);

    void applyDisplayTextRule();
    void applyFormat3TextLimit();
    void applyActionRule();
    void applyHardwareRule();
    void refreshTimeoutLabels();
    void applyVeskPlusShow();
    void subPageChanged(int index);
    // The shared block has a single parent at any time, so showing it on a second page means
    // re-parenting it into that page's slot.
    void moveSharedGroups(QWidget *page);
    void ledControlEdited();

    // Both byte builders are const, so they only read the controls; each result has to fit in
    // eight bits.
    std::uint8_t setupSpec1() const;
    std::uint8_t veskPlusLed() const;
    // False after the error box.
    bool sendSms(std::uint8_t ledControl, std::uint8_t colourControl);

    // The show methods take each message by const reference and only read it.
    void registerHandlers();
    void showPpStatus(const TPPStatusInd &status);
    void showStringReply(const TAsciiStrCfm &reply);
    void showSmsResponse(const TSmsResponseInd &response);
    void showExtensionHardware(const TExtHwInd &indication);
    void showBroadcastResult(const TMSFClmsFixedCfm &confirm);

    // m_extended starts true and m_cutting starts false.
    bool m_extended = true;
    bool m_cutting = false;

    // Like every widget pointer in this class, these start as nullptr and stay null until a
    // builder assigns them.
    QTabWidget *pcMsf = nullptr;
    QWidget *tsNormalMsf = nullptr;
    QWidget *tsMsfFormat3 = nullptr;
    QWidget *tsMsfBroadcast = nullptr;
    QWidget *tsExtenHw = nullptr;
    QWidget *tsVeskP = nullptr;
    QPlainTextEdit *reMsfRelease = nullptr;
    QPushButton *bbtnClear = nullptr;

    // Normal MSF
    QLineEdit *edtMsfLocalNumber = nullptr;
    QLineEdit *edtMsfCallbackNumber = nullptr;
    QPlainTextEdit *reMsfDisplayText = nullptr;
    QLabel *lblMsfDisplayText = nullptr;
    QCheckBox *chkTc = nullptr;
    QCheckBox *chkDra = nullptr;
    QCheckBox *chkDla = nullptr;
    QCheckBox *chkRae = nullptr;
    QCheckBox *chkLae = nullptr;
    QComboBox *cbMsfAlertType = nullptr;
    QCheckBox *chkSis = nullptr;
    QCheckBox *chkNa = nullptr;
    QComboBox *cbMsfFunctions = nullptr;
    QCheckBox *chkVt = nullptr;
    QCheckBox *chkAa = nullptr;
    QCheckBox *chkVa = nullptr;
    QCheckBox *chkMu = nullptr;
    QCheckBox *chkNic = nullptr;
    QCheckBox *chkRvc = nullptr;
    QComboBox *cbMsfAlertPattern = nullptr;
    QComboBox *cbMsfAlertTone = nullptr;
    QSpinBox *UpDownAlertTimeout = nullptr;
    QSpinBox *UpDownDisplayTimeout = nullptr;
    QCheckBox *chkMsfSendDateTime = nullptr;
    QDateEdit *dtpMsfDate = nullptr;
    QTimeEdit *dtpMsfTime = nullptr;
    QPushButton *btnGetPcTime = nullptr;
    QPushButton *bbtnMsfSetupReq = nullptr;
    QPushButton *bbtnMsfDispReq = nullptr;
    QPushButton *bbtnMsfConRes = nullptr;
    QPushButton *bbtnMsfRelReq = nullptr;
    QComboBox *cbAsciiMode = nullptr;
    QSpinBox *seAsciiStrSetupMinStrLen = nullptr;
    QSpinBox *seAsciiStrSetupMaxStrLen = nullptr;
    QLineEdit *edtPromptString = nullptr;
    QPushButton *bbtnAsciiStrSetup = nullptr;
    // Seven menu line edits, each null after the empty-brace initialiser until the builder creates
    // it.
    std::array<QLineEdit *, 7> edtMenuSelectSetupLine {};
    QPushButton *bbtnMenuSelectSetup = nullptr;

    // Broadcast
    QComboBox *cbBroadcastType = nullptr;
    QSpinBox *seBroadcastRepetitions = nullptr;
    QLineEdit *ledtBroadcastPpReceiverId = nullptr;
    QComboBox *cbBroadcastDiscriminator = nullptr;
    QLineEdit *ledtBroadcastText = nullptr;
    QPushButton *bbtnCreateBroadcast = nullptr;

    // Shared between MSF Format III and Vesk Plus
    QWidget *m_shared = nullptr;
    // There are two slots and one shared widget, which sits in whichever slot it was last moved
    // into.
    QVBoxLayout *m_format3Slot = nullptr;
    QVBoxLayout *m_veskSlot = nullptr;
    QComboBox *cbPpReceiverIdType = nullptr;
    QLabel *lblPpReceiverIdType = nullptr;
    QLabel *lblPpReceiverIdentifier = nullptr;
    QLineEdit *edtPpReceiverIdentifier = nullptr;
    QSpinBox *seAreaReceiverIdentifier = nullptr;
    QSpinBox *seMsfFormat3Repeat = nullptr;
    QSpinBox *seMessageId = nullptr;
    QGroupBox *gbActionResponse = nullptr;
    QComboBox *cbAction = nullptr;
    QGroupBox *gbResponseEnablerMask = nullptr;
    // Eight boxes, matching the eight bits of a one-byte mask.
    std::array<QCheckBox *, 8> cbMsf3ResponsEnablerMaskBit {};
    QSpinBox *seMsf3IconNumber = nullptr;
    QSpinBox *seMsf3ColorControl = nullptr;
    // Six boxes feed setupSpec1, so only six of its eight bits come from here.
    std::array<QCheckBox *, 6> chkMsf3SetupSpec1Bit {};
    QComboBox *cbMsf3AlertTone = nullptr;
    QComboBox *cbMsf3Alertpattern = nullptr;
    QComboBox *cbMsf3AlertVolume = nullptr;
    QSpinBox *udMsf3AlertTimeout = nullptr;
    QSpinBox *udMsf3DisplayTimeout = nullptr;
    // These line edits sit next to the timeout spin boxes above and are separate controls, so
    // keeping them in step with the spin boxes takes explicit code.
    QLineEdit *ledtMsf3AlertTimeout = nullptr;
    QLineEdit *ledtMsf3DisplayTimeout = nullptr;
    QPlainTextEdit *reMsf3DisplayText = nullptr;
    QLineEdit *edtMsf3CallBackNumber = nullptr;

    // MSF Format III
    QLineEdit *edtMsf3LedControl = nullptr;
    QPushButton *bbtnSendMsfFormat3 = nullptr;
    QPushButton *bbtnMsf3ConnectionCissRelease = nullptr;

    // PP Hardware Extension
    QComboBox *cbMsf3ExtenHwPpReceiverIdType = nullptr;
    // The hardware extension page has its own receiver controls apart from the shared ones, so it
    // can be filled in without affecting the Format III and Vesk Plus fields.
    QLabel *lblMsf3ExtenHwPpReceiverIdentifier = nullptr;
    QLineEdit *edtMsf3ExtenHwPpReceiverIdentifier = nullptr;
    QSpinBox *seMsf3ExtenHwAreaReceiverIdentifier = nullptr;
    QSpinBox *seMsf3ExtenHwRepetitions = nullptr;
    QComboBox *cbMsf3ExtenHwHardwareElement = nullptr;
    QComboBox *cbMsf3ExtenHwAction = nullptr;
    QLabel *lblFirstActionByte = nullptr;
    QSpinBox *seFirstActionByte = nullptr;
    QLabel *lblSecondActionByte = nullptr;
    QSpinBox *seSecondActionByte = nullptr;
    QPushButton *bbtnExtenHwReq = nullptr;
    QPushButton *bbtnMsf3ExtenHwReleaseCissConnection = nullptr;

    // Vesk Plus
    QCheckBox *cbVeskPLedControlgnore = nullptr;
    QCheckBox *cbVeskLedRed = nullptr;
    QCheckBox *cbVeskLedGreen = nullptr;
    QCheckBox *cbVeskLedBlue = nullptr;
    QComboBox *cbVeskPLedAction = nullptr;
    QPushButton *bbtnVeskPSmsSetupRequest = nullptr;
    QPushButton *bbtnVeskPReleaseRequest = nullptr;
};
