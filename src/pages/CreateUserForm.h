#pragma once

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TPageHost;
class TRegistrationData;
struct TRegistrationEntry;
struct TUserRecord;

// The card type of every shelf and card position (shelf 1-8, card 1-8):
// non-zero where an analogue line card was reported.
using TShelfCardTypes = std::array<std::uint8_t, 64>;

// "Create or Change User": builds the create, change and remove requests
// for one user. A change of the IPEI removes the old registration and, once
// the removal is confirmed, creates the new one; the old record stays in
// memory so a refused create can put it back.
class TCreateUserForm : public QDialog
{
    Q_OBJECT

public:
    enum class Mode { Create, Change };

    struct TPosition
    {
        int Shelf = 1;
        int Card = 1;
        int Lid = 0;
        bool operator==(const TPosition &) const = default;
    };

    // The table and card types must outlive the dialog.
    TCreateUserForm(TPageHost &host, const TRegistrationData &table, const TShelfCardTypes &cardTypes,
                    QWidget *parent = nullptr);
    ~TCreateUserForm() override;

    void SetSipOffered(bool offered);
    // Empty dialog in create mode.
    void ShowCreate();
    // Filled from a registered user, in change mode.
    void ShowChange(int ppid, const TRegistrationEntry &entry);

    Mode CurrentMode() const { return m_mode; }
    int Ppid() const { return m_ppid; }

    void Create();
    // Asks first when the IPEI was edited; ChangeIpei is the answer.
    void Change();
    // Removes the registration by its old IPEI; the create follows its
    // confirm.
    void ChangeIpei();
    // The next position after start that no user takes (and, when asked, on
    // a known card); nothing when every one up to shelf 8, card 8, LID 15 is
    // taken.
    static std::optional<TPosition> NextFreePosition(const TRegistrationData &table,
                                                     const TShelfCardTypes &cardTypes, TPosition start,
                                                     bool onExistingCard);
    static std::uint8_t CardType(const TShelfCardTypes &cardTypes, int shelf, int card);

    // The page hands on the confirms that continue an IPEI change.
    void RemoveConfirmed(bool removed);
    void CreateConfirmed(bool created);
    bool IpeiChangePending() const { return m_stage != Stage::Idle; }
    // Creates the registration the IPEI change removed, as it was.
    void RestoreOldRegistration();

    static bool IsValidIpei(const QString &ipei);

private:
    enum class Stage { Idle, AwaitRemove, AwaitCreate };

    void reset();
    void applyLineTypeRules();
    void applyColours();
    void selectNextFree(bool onExistingCard);
    char lineType() const;
    TUserRecord recordFromFields(std::uint32_t mask) const;
    void sendCreate(const TUserRecord &user);
    void offerRestore();

    TPageHost &m_host;
    const TRegistrationData &m_table;
    const TShelfCardTypes &m_cardTypes;
    Mode m_mode = Mode::Create;
    int m_ppid = 0;
    QString m_ipei;
    bool m_sipOffered = false;
    Stage m_stage = Stage::Idle;
    // The registration an IPEI change removes, and what replaces it.
    std::unique_ptr<TRegistrationEntry> m_oldEntry;
    std::unique_ptr<TUserRecord> m_pendingCreate;

public:
    QLineEdit *edtIpei = nullptr;
    QLineEdit *edtLocalNo = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtAc = nullptr;
    QComboBox *cbLineType = nullptr;
    QLineEdit *edtStandbyText = nullptr;
    QLineEdit *edtPresentationText = nullptr;
    QSpinBox *seShelfNumber = nullptr;
    QSpinBox *seCardNumber = nullptr;
    QComboBox *cbConnector = nullptr;
    QSpinBox *sePair = nullptr;
    QSpinBox *seGainTx = nullptr;
    QSpinBox *seGainRx = nullptr;
    QLineEdit *edtAuthenticationUser = nullptr;
    QLineEdit *edtAuthenticationPassword = nullptr;
    QLineEdit *edtSipUserName = nullptr;
    QLineEdit *edtCfuNumber = nullptr;
    QComboBox *cbServiceStatus = nullptr;
    QPushButton *btnNextAny = nullptr;
    QPushButton *btnNextOnCard = nullptr;
    QPushButton *bbtnCreate = nullptr;
    QPushButton *bbtnChange = nullptr;
    QPushButton *bbtnClose = nullptr;

private:
    QLabel *lblShelf = nullptr;
    QLabel *lblCard = nullptr;
    QLabel *lblConnector = nullptr;
    QLabel *lblPair = nullptr;
    QLabel *lblAuthenticationUser = nullptr;
    QLabel *lblAuthenticationPassword = nullptr;
    QLabel *lblSipUserName = nullptr;
    QLabel *lblCfuNumber = nullptr;
};
