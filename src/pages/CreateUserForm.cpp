/*
 * A dialog that edits one user registration and sends create, change and remove requests through
 * the session's event gateways. ShowCreate and ShowChange reset the fields and set the mode.
 * applyLineTypeRules runs on each line type change: it enables the shelf, card, connector and pair
 * controls only for analogue users and shows the SIP fields only for SIP users, and applyColours
 * marks empty shelves and cards in red. recordFromFields builds a record and its field mask from
 * the widgets. An IPEI change is a staged exchange kept in m_stage: a removal is sent,
 * RemoveConfirmed sends the pending create, and CreateConfirmed ends the exchange and offers to
 * restore the old registration if the create was refused.
 */
#include "pages/CreateUserForm.h"

#include "data/RegistrationData.h"
#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/ServerSession.h"
#include "widgets/PasswordField.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Masks passed to recordFromFields. For non-analogue users LineNumberBits are removed from them,
// and for SIP users SipBits are added.
constexpr std::uint32_t CreateMask = 0x177F;
constexpr std::uint32_t ChangeMask = 0x177E;
constexpr std::uint32_t LineNumberBits = 0x0700;
constexpr std::uint32_t SipBits = 0x1E000;
// Service status is sent as one of these words. ShowChange compares the stored status with
// AllowText case-insensitively and treats any other value as disabled.
constexpr const char *AllowText = "allow";
constexpr const char *DisableText = "disable";
// Shelves and cards are numbered from 1, and a card-type table is indexed shelf by shelf, eight
// cards each. Lids 0 to MaxLid give 16 lines per card: 4 connectors with 4 pairs each.
constexpr int ShelfCount = 8;
constexpr int CardCount = 8;
constexpr int MaxLid = 15;

// With digitsOnly the edit accepts an empty text or any run of decimal digits. The validator is
// parented to the edit, so it is deleted together with it.
QLineEdit *NewEdit(QWidget *parent, const char *name, int maxLength, bool digitsOnly)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(maxLength);
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), edit));
    return edit;
}

QSpinBox *NewSpin(QWidget *parent, const char *name, int minimum, int maximum)
{
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(minimum, maximum);
    return spin;
}

std::string Latin1(const QLineEdit *edit)
{
    return edit->text().toStdString();
}
} // namespace

TCreateUserForm::TCreateUserForm(TPageHost &host, const TRegistrationData &table,
                                 const TShelfCardTypes &cardTypes, QWidget *parent)
    : QDialog(parent), m_host(host), m_table(table), m_cardTypes(cardTypes)
{
    setObjectName(QStringLiteral("CreateUserForm"));
    setWindowTitle(Tr("Create or Change User"));

    // The IPEI validator accepts partial input while typing, such as "123", "12345 " or "12345
    // 67". IsValidIpei later requires the complete form.
    edtIpei = NewEdit(this, "edtIpei", int(TUserRecord::IpeiLength), false);
    // Five digits, a space, seven digits.
    edtIpei->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{0,5}|\\d{5} \\d{0,7}")), edtIpei));
    edtIpei->setPlaceholderText(QStringLiteral("00000 0000000"));
    edtLocalNo = NewEdit(this, "edtLocalNo", 12, true);
    edtName = NewEdit(this, "edtName", int(TUserRecord::ShortTextLength), false);
    edtAc = NewEdit(this, "edtAc", int(TUserRecord::AccessCodeLength), true);
    cbLineType = new QComboBox(this);
    cbLineType->setObjectName(QStringLiteral("cbLineType"));
    edtStandbyText = NewEdit(this, "edtStandbyText", int(TUserRecord::ShortTextLength), false);
    edtPresentationText = NewEdit(this, "edtPresentationText", int(TUserRecord::ShortTextLength), false);
    seShelfNumber = NewSpin(this, "seShelfNumber", 1, ShelfCount);
    seCardNumber = NewSpin(this, "seCardNumber", 1, CardCount);
    cbConnector = new QComboBox(this);
    cbConnector->setObjectName(QStringLiteral("cbConnector"));
    cbConnector->addItems({Tr("A (top)"), Tr("B"), Tr("C"), Tr("D (bottom)")});
    sePair = NewSpin(this, "sePair", 1, 4);
    seGainTx = NewSpin(this, "seGainTx", -12, 12);
    seGainRx = NewSpin(this, "seGainRx", -12, 12);
    edtAuthenticationUser = NewEdit(this, "edtAuthenticationUser", int(TUserRecord::LongTextLength), false);
    edtAuthenticationPassword
        = NewEdit(this, "edtAuthenticationPassword", int(TUserRecord::LongTextLength), false);
    PasswordField::AddShowToggle(edtAuthenticationPassword);
    edtSipUserName = NewEdit(this, "edtSipUserName", int(TUserRecord::LongTextLength), false);
    edtCfuNumber = NewEdit(this, "edtCfuNumber", int(TUserRecord::LongTextLength), false);
    cbServiceStatus = new QComboBox(this);
    cbServiceStatus->setObjectName(QStringLiteral("cbServiceStatus"));
    cbServiceStatus->addItems({Tr("Allow"), Tr("Disable")});

    btnNextAny = new QPushButton(Tr("Select next available connector/pair (any)"), this);
    btnNextAny->setObjectName(QStringLiteral("btnNextAny"));
    btnNextOnCard = new QPushButton(Tr("Select next available connector/pair (on existing card)"), this);
    btnNextOnCard->setObjectName(QStringLiteral("btnNextOnCard"));
    bbtnCreate = new QPushButton(Tr("Create"), this);
    bbtnCreate->setObjectName(QStringLiteral("bbtnCreate"));
    bbtnChange = new QPushButton(Tr("Change"), this);
    bbtnChange->setObjectName(QStringLiteral("bbtnChange"));
    bbtnClose = new QPushButton(Tr("Close"), this);
    bbtnClose->setObjectName(QStringLiteral("bbtnClose"));

    auto *form = new QFormLayout;
    form->addRow(Tr("IPEI"), edtIpei);
    form->addRow(Tr("Local Number (DN)"), edtLocalNo);
    form->addRow(Tr("Name"), edtName);
    form->addRow(Tr("Access Code"), edtAc);
    form->addRow(Tr("Line Type"), cbLineType);
    form->addRow(Tr("Standby Text"), edtStandbyText);
    form->addRow(Tr("Presentation Text"), edtPresentationText);
    lblShelf = new QLabel(Tr("Shelf Number"), this);
    form->addRow(lblShelf, seShelfNumber);
    lblCard = new QLabel(Tr("Card Number"), this);
    form->addRow(lblCard, seCardNumber);
    lblConnector = new QLabel(Tr("Connector"), this);
    form->addRow(lblConnector, cbConnector);
    lblPair = new QLabel(Tr("Pair"), this);
    form->addRow(lblPair, sePair);
    form->addRow(btnNextAny);
    form->addRow(btnNextOnCard);
    form->addRow(Tr("Gain Tx"), seGainTx);
    form->addRow(Tr("Gain Rx"), seGainRx);
    lblAuthenticationUser = new QLabel(Tr("Authentication User"), this);
    form->addRow(lblAuthenticationUser, edtAuthenticationUser);
    lblAuthenticationPassword = new QLabel(Tr("Authentication Password"), this);
    form->addRow(lblAuthenticationPassword, edtAuthenticationPassword);
    lblSipUserName = new QLabel(Tr("SIP User Name"), this);
    form->addRow(lblSipUserName, edtSipUserName);
    lblCfuNumber = new QLabel(Tr("CFU Number"), this);
    form->addRow(lblCfuNumber, edtCfuNumber);
    form->addRow(Tr("Service Status"), cbServiceStatus);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bbtnCreate);
    buttons->addWidget(bbtnChange);
    buttons->addWidget(bbtnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Fills the line type list with Analog and DECT to DECT before any signal is connected. During
    // this first fill, the direct applyLineTypeRules call is the only rule update.
    SetSipOffered(false);
    connect(cbLineType, &QComboBox::currentIndexChanged, this, [this] { applyLineTypeRules(); });
    connect(seShelfNumber, &QSpinBox::valueChanged, this, [this] { applyColours(); });
    connect(seCardNumber, &QSpinBox::valueChanged, this, [this] { applyColours(); });
    connect(btnNextAny, &QPushButton::clicked, this, [this] { selectNextFree(false); });
    connect(btnNextOnCard, &QPushButton::clicked, this, [this] { selectNextFree(true); });
    connect(bbtnCreate, &QPushButton::clicked, this, &TCreateUserForm::Create);
    connect(bbtnChange, &QPushButton::clicked, this, &TCreateUserForm::Change);
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Sets the default values now that the slots are connected.
    reset();
}

TCreateUserForm::~TCreateUserForm() = default;

// Rebuilds the list with signals blocked and keeps the previous choice when it still exists. For
// example, if SIP (index 2) is selected and offered is set to false, the index falls back to 0,
// Analog. applyLineTypeRules is called directly because the blocked combo box emits no change.
void TCreateUserForm::SetSipOffered(bool offered)
{
    m_sipOffered = offered;
    const int index = cbLineType->currentIndex();
    const QSignalBlocker block(cbLineType);
    cbLineType->clear();
    cbLineType->addItems({Tr("Analog"), Tr("DECT to DECT")});
    if (offered)
        cbLineType->addItem(Tr("SIP"));
    cbLineType->setCurrentIndex(index >= 0 && index < cbLineType->count() ? index : 0);
    applyLineTypeRules();
}

// Leaves the mode, PPID, stage and saved old entry untouched; the callers set those.
void TCreateUserForm::reset()
{
    for (QLineEdit *edit : {edtIpei, edtLocalNo, edtName, edtAc, edtStandbyText, edtPresentationText,
                            edtAuthenticationUser, edtAuthenticationPassword, edtSipUserName, edtCfuNumber})
        edit->clear();
    cbLineType->setCurrentIndex(0);
    cbConnector->setCurrentIndex(0);
    sePair->setValue(1);
    seCardNumber->setValue(1);
    seShelfNumber->setValue(1);
    seGainTx->setValue(0);
    seGainRx->setValue(0);
    cbServiceStatus->setCurrentIndex(0);
}

void TCreateUserForm::ShowCreate()
{
    reset();
    m_mode = Mode::Create;
    // For a create, PPID 0 goes into the record's Ppid.
    m_ppid = 0;
    bbtnCreate->show();
    bbtnChange->hide();
    // The gains are disabled after applyLineTypeRules, because that call would enable them again
    // for analogue lines.
    applyLineTypeRules();
    // A new user gets the server's default gains.
    seGainTx->setEnabled(false);
    seGainRx->setEnabled(false);
    show();
    raise();
}

// Fills the fields from a registration entry. It also remembers the entry's PPID, its IPEI and a
// copy of the whole entry, which ChangeIpei, RemoveConfirmed and RestoreOldRegistration use later.
void TCreateUserForm::ShowChange(int ppid, const TRegistrationEntry &entry)
{
    reset();
    m_mode = Mode::Change;
    bbtnCreate->hide();
    bbtnChange->show();
    const TUserRecord &user = entry.User;
    edtIpei->setText(user.Ipei.toQString());
    edtLocalNo->setText(user.LocalNumber.toQString());
    edtName->setText(user.Name.toQString());
    edtAc->setText(user.AccessCode.toQString());
    edtStandbyText->setText(user.StandbyText.toQString());
    edtPresentationText->setText(user.PresentationText.toQString());
    switch (user.LineType) {
    case UserLineType::DectToDect:
        cbLineType->setCurrentIndex(1);
        break;
    case UserLineType::Sip:
        // A SIP user is still shown when SIP is not offered: the list is extended first, so index
        // 2 exists.
        if (!m_sipOffered)
            SetSipOffered(true);
        cbLineType->setCurrentIndex(2);
        // The password is never shown: it is sent only when typed again.
        edtAuthenticationUser->setText(user.AuthenticationUser.toQString());
        edtSipUserName->setText(user.SipUserName.toQString());
        edtCfuNumber->setText(user.CfuNumber.toQString());
        break;
    default:
        cbLineType->setCurrentIndex(0);
        break;
    }
    // The lid is masked to 0..15 and split into a connector and a pair. For example, lid 9 gives
    // connector index 2 (C) and pair 9 % 4 + 1 = 2.
    const int lid = user.Lid & MaxLid;
    cbConnector->setCurrentIndex(lid / 4);
    sePair->setValue(lid % 4 + 1);
    // Shelf or card values out of range are clamped into 1..8 rather than rejected.
    seShelfNumber->setValue(std::clamp(int(user.Shelf), 1, ShelfCount));
    seCardNumber->setValue(std::clamp(int(user.Card), 1, CardCount));
    seGainTx->setValue(entry.Gain.TxGain);
    seGainRx->setValue(entry.Gain.RxGain);
    cbServiceStatus->setCurrentIndex(
        user.ServiceStatus.toQString().compare(QLatin1String(AllowText), Qt::CaseInsensitive) == 0 ? 0 : 1);
    m_ppid = ppid;
    m_ipei = user.Ipei.toQString();
    m_oldEntry = std::make_unique<TRegistrationEntry>(entry);
    // Runs again once every value is set, so enabling and colours follow the loaded line type and
    // position.
    applyLineTypeRules();
    show();
    raise();
}

// Maps the combo index to a line type code. Any index other than 1 or 2, including -1 for an empty
// list, counts as analogue.
char TCreateUserForm::lineType() const
{
    switch (cbLineType->currentIndex()) {
    case 1:
        return UserLineType::DectToDect;
    case 2:
        return UserLineType::Sip;
    default:
        return UserLineType::Analogue;
    }
}

// Tx gain is editable only for analogue lines, and Rx gain for analogue and SIP lines; DECT to
// DECT leaves both disabled.
void TCreateUserForm::applyLineTypeRules()
{
    const bool analogue = lineType() == UserLineType::Analogue;
    const bool sip = lineType() == UserLineType::Sip;
    for (QWidget *widget :
         std::initializer_list<QWidget *> {cbConnector, sePair, seShelfNumber, seCardNumber, btnNextAny,
                                           btnNextOnCard, lblShelf, lblCard, lblConnector, lblPair})
        widget->setEnabled(analogue);
    for (QWidget *widget : std::initializer_list<QWidget *> {
             edtAuthenticationUser, edtAuthenticationPassword, edtSipUserName, edtCfuNumber,
             lblAuthenticationUser, lblAuthenticationPassword, lblSipUserName, lblCfuNumber})
        widget->setVisible(sip);
    seGainTx->setEnabled(analogue);
    seGainRx->setEnabled(analogue || sip);
    applyColours();
}

// Returns 0, the same as an empty slot, for positions outside 1..8, so callers treat them as
// having no card. For example, shelf 2, card 3 reads index (2-1)*8 + 3-1 = 10.
std::uint8_t TCreateUserForm::CardType(const TShelfCardTypes &cardTypes, int shelf, int card)
{
    if (shelf < 1 || shelf > ShelfCount || card < 1 || card > CardCount)
        return 0;
    return cardTypes[std::size_t((shelf - 1) * CardCount + card - 1)];
}

// Starts from the dialog's palette on every call, so a red mark clears when the position becomes
// valid or the line type leaves analogue. A shelf turns red when none of its eight cards has a
// type, and a card turns red when its own slot has none.
void TCreateUserForm::applyColours()
{
    QPalette shelfPalette = palette();
    QPalette cardPalette = palette();
    if (lineType() == UserLineType::Analogue) {
        const int shelf = seShelfNumber->value();
        bool shelfHasCard = false;
        for (int card = 1; card <= CardCount; ++card)
            shelfHasCard = shelfHasCard || CardType(m_cardTypes, shelf, card) != 0;
        if (!shelfHasCard)
            shelfPalette.setColor(QPalette::Text, Qt::red);
        if (CardType(m_cardTypes, shelf, seCardNumber->value()) == 0)
            cardPalette.setColor(QPalette::Text, Qt::red);
    }
    seShelfNumber->setPalette(shelfPalette);
    seCardNumber->setPalette(cardPalette);
}

// Advances before testing, so start itself is never returned. The lid counts up to 15, then the
// card, then the shelf; for example, from shelf 1, card 8, lid 15 the next candidate is shelf 2,
// card 1, lid 0. The search returns nullopt once the shelf passes 8 and does not wrap to shelf 1,
// so positions before start are not searched.
std::optional<TCreateUserForm::TPosition> TCreateUserForm::NextFreePosition(const TRegistrationData &table,
                                                                            const TShelfCardTypes &cardTypes,
                                                                            TPosition start,
                                                                            bool onExistingCard)
{
    TPosition position = start;
    for (;;) {
        if (++position.Lid > MaxLid) {
            position.Lid = 0;
            if (++position.Card > CardCount) {
                position.Card = 1;
                ++position.Shelf;
            }
        }
        if (position.Shelf > ShelfCount)
            return std::nullopt;
        // Lines already taken in the registration table are skipped. With onExistingCard,
        // positions on cards without a type are skipped too.
        if (table.IsLineInUse(position.Shelf, position.Card, position.Lid))
            continue;
        if (onExistingCard && CardType(cardTypes, position.Shelf, position.Card) == 0)
            continue;
        return position;
    }
}

void TCreateUserForm::selectNextFree(bool onExistingCard)
{
    // Rebuilds the start lid from the connector and pair, the reverse of the split in ShowChange.
    // For example, connector D (index 3) with pair 4 gives lid 15.
    const TPosition start {seShelfNumber->value(), seCardNumber->value(),
                           cbConnector->currentIndex() * 4 + sePair->value() - 1};
    const auto found = NextFreePosition(m_table, m_cardTypes, start, onExistingCard);
    // The message opens without blocking and deletes itself when closed.
    if (!found) {
        auto *box
            = new QMessageBox(QMessageBox::Information, windowTitle(),
                              Tr("All connector/pair (from search start position and forward) are in use!"),
                              QMessageBox::Ok, this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return;
    }
    seShelfNumber->setValue(found->Shelf);
    seCardNumber->setValue(found->Card);
    cbConnector->setCurrentIndex(found->Lid / 4);
    sePair->setValue(found->Lid % 4 + 1);
}

// Requires exactly five digits, one space and seven digits, e.g. "12345 1234567". The partial
// forms the edit accepts while typing fail here.
bool TCreateUserForm::IsValidIpei(const QString &ipei)
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{5} \\d{7}$"));
    return pattern.match(ipei).hasMatch();
}

// The mask passed in is adjusted to the line type. Non-analogue records lose LineNumberBits and
// carry no position, while SIP records gain SipBits and the SIP texts. Fields that do not belong
// to the line type keep their TUserRecord defaults.
TUserRecord TCreateUserForm::recordFromFields(std::uint32_t mask) const
{
    TUserRecord user;
    user.Ppid = std::uint16_t(m_ppid);
    user.Ipei.assign(Latin1(edtIpei));
    user.LocalNumber.assign(Latin1(edtLocalNo));
    user.Name.assign(Latin1(edtName));
    user.StandbyText.assign(Latin1(edtStandbyText));
    user.PresentationText.assign(Latin1(edtPresentationText));
    user.AccessCode.assign(Latin1(edtAc));
    user.LineType = lineType();
    user.ServiceStatus.assign(cbServiceStatus->currentIndex() == 0 ? AllowText : DisableText);
    if (user.LineType == UserLineType::Analogue) {
        user.Lid = std::uint8_t(cbConnector->currentIndex() * 4 + sePair->value() - 1);
        user.Card = std::uint8_t(seCardNumber->value());
        user.Shelf = std::uint8_t(seShelfNumber->value());
    } else {
        mask &= ~LineNumberBits;
    }
    if (user.LineType == UserLineType::Sip) {
        mask |= SipBits;
        user.AuthenticationUser.assign(Latin1(edtAuthenticationUser));
        user.SipUserName.assign(Latin1(edtSipUserName));
        user.CfuNumber.assign(Latin1(edtCfuNumber));
        // Only a password typed here goes out; the field is never filled.
        if (edtAuthenticationPassword->text().isEmpty())
            mask &= ~UserField::Mask(UserField::AuthenticationPassword);
        else
            user.AuthenticationPassword.assign(Latin1(edtAuthenticationPassword));
    }
    user.FieldMask = mask;
    return user;
}

void TCreateUserForm::sendCreate(const TUserRecord &user)
{
    try {
        m_host.SendNdu(m_host.Session().Gateway().family<TUserDataEventGateway>().CreateUserDataReq(user));
    } catch (const ERequestError &error) {
        m_host.ShowError(QString::fromStdString(error.what()));
    }
}

// Sends straight away, with no IPEI check, unlike Change.
void TCreateUserForm::Create()
{
    sendCreate(recordFromFields(CreateMask));
}

// Checks the IPEI format and that no IPEI change is pending. A different IPEI goes through a
// confirmation box and then ChangeIpei. The same IPEI sends the gain write and then the change
// request.
void TCreateUserForm::Change()
{
    const QString ipei = edtIpei->text();
    if (!IsValidIpei(ipei)) {
        m_host.ShowError(Tr("Invalid IPEI!"));
        return;
    }
    if (m_stage != Stage::Idle) {
        m_host.ShowError(Tr("The previous IPEI change is not finished yet."));
        return;
    }
    if (ipei != m_ipei) {
        auto *box = new QMessageBox(
            QMessageBox::Warning, windowTitle(),
            Tr("Changing the IPEI removes the registration of IPEI %1 and creates a new one. Continue?")
                .arg(m_ipei),
            QMessageBox::Ok | QMessageBox::Cancel, this);
        box->setObjectName(QStringLiteral("IpeiChangeBox"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        connect(box, &QMessageBox::finished, this, [this](int result) {
            if (result == QMessageBox::Ok)
                ChangeIpei();
        });
        box->open();
        return;
    }
    // The gain write is sent first; if it throws, the data change is not sent either.
    auto &userData = m_host.Session().Gateway().family<TUserDataEventGateway>();
    try {
        TUserGain gain;
        gain.Ppid = std::uint16_t(m_ppid);
        gain.TxGain = std::int8_t(seGainTx->value());
        gain.RxGain = std::int8_t(seGainRx->value());
        m_host.SendNdu(m_host.Session().Gateway().family<TGainSettingEventGateway>().UserGainWriteReq(gain));
        m_host.SendNdu(userData.ChangeUserDataReq(recordFromFields(ChangeMask)));
    } catch (const ERequestError &error) {
        m_host.ShowError(QString::fromStdString(error.what()));
    }
}

// Checks again because it runs later, when the box closes, and the IPEI field or the stage may
// have changed in the meantime.
void TCreateUserForm::ChangeIpei()
{
    const QString ipei = edtIpei->text();
    if (!IsValidIpei(ipei) || ipei == m_ipei || m_stage != Stage::Idle)
        return;
    // Uses CreateMask, because this record goes out as a new registration rather than as a change.
    TUserRecord user = recordFromFields(CreateMask);
    // A password not typed again stays what the old registration had.
    if (user.LineType == UserLineType::Sip && !user.Has(UserField::AuthenticationPassword) && m_oldEntry
        && m_oldEntry->User.Has(UserField::AuthenticationPassword)) {
        user.AuthenticationPassword = m_oldEntry->User.AuthenticationPassword;
        user.FieldMask |= UserField::Mask(UserField::AuthenticationPassword);
    }
    try {
        // The old registration is removed by the IPEI remembered in m_ipei.
        m_host.SendNdu(m_host.Session().Gateway().family<TUserDataEventGateway>().RemoveUserDataReq(
            TUserDataEventGateway::TUserKey::ByIpei(m_ipei.toStdString())));
    } catch (const ERequestError &error) {
        m_host.ShowError(QString::fromStdString(error.what()));
        return;
    }
    // The new registration is created only once the removal is confirmed.
    m_pendingCreate = std::make_unique<TUserRecord>(user);
    // Stage and IPEI change only after the removal was sent; if it threw, both stay as they were.
    // From now on m_ipei holds the new IPEI.
    m_stage = Stage::AwaitRemove;
    m_ipei = ipei;
}

void TCreateUserForm::RemoveConfirmed(bool removed)
{
    // Ignored unless a removal is awaited, so a stray confirmation does nothing.
    if (m_stage != Stage::AwaitRemove)
        return;
    if (!removed) {
        // Nothing was removed: the old registration stands.
        m_stage = Stage::Idle;
        m_pendingCreate.reset();
        // Restores the old IPEI that ChangeIpei replaced.
        if (m_oldEntry)
            m_ipei = m_oldEntry->User.Ipei.toQString();
        return;
    }
    // The record kept since ChangeIpei is sent now; CreateConfirmed then ends the exchange.
    m_stage = Stage::AwaitCreate;
    sendCreate(*m_pendingCreate);
}

void TCreateUserForm::CreateConfirmed(bool created)
{
    // Returns to Idle whether or not the create succeeded. On failure, a restore is offered when
    // an old entry is saved, because that registration is already removed.
    if (m_stage != Stage::AwaitCreate)
        return;
    m_stage = Stage::Idle;
    m_pendingCreate.reset();
    if (!created && m_oldEntry)
        offerRestore();
}

void TCreateUserForm::offerRestore()
{
    auto *box = new QMessageBox(QMessageBox::Question, windowTitle(),
                                Tr("The new registration was refused and the old one (IPEI %1) is removed. "
                                   "Restore the old registration?")
                                    .arg(m_oldEntry->User.Ipei.toQString()),
                                QMessageBox::Yes | QMessageBox::No, this);
    box->setObjectName(QStringLiteral("RestoreOldRegistrationBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::finished, this, [this](int result) {
        if (result == QMessageBox::Yes)
            RestoreOldRegistration();
    });
    box->open();
}

// Sends the saved entry again as a create. Its mask is limited to the gateway's create fields and
// loses LineNumberBits for non-analogue lines, as in recordFromFields. The IPEI field and m_ipei
// go back to the old IPEI.
void TCreateUserForm::RestoreOldRegistration()
{
    if (!m_oldEntry)
        return;
    TUserRecord user = m_oldEntry->User;
    user.FieldMask &= TUserDataEventGateway::CreateFields;
    if (user.LineType != UserLineType::Analogue)
        user.FieldMask &= ~LineNumberBits;
    m_ipei = user.Ipei.toQString();
    edtIpei->setText(m_ipei);
    sendCreate(user);
}
