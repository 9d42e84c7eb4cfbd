#pragma once

#include "data/RegistrationModel.h"
#include "pages/CreateUserForm.h"
#include "pages/Page.h"

#include <memory>

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class TRegistrationData;
struct TChangeUserDataCfm;
struct TCreateUserDataCfm;
struct TReadUserDataCfm;
struct TRemoveUserDataCfm;
struct TUserGainCfm;
struct TUserReadOutcome;
struct TUserReadProgress;
struct TJobResult;

// The Users page: the registrations of the server in one grid, read with the
// user job, created, changed and removed through "Create or Change User" and
// the grid's context menu.
class TUsersPage : public TPage
{
    Q_OBJECT

public:
    explicit TUsersPage(TPageHost &host, QWidget *parent = nullptr);
    ~TUsersPage() override;

    QString Caption() const override;
    void Reset() override;

    // Starts the user job; ignored while one runs or without a link.
    void Read();
    void CancelRead();
    void ShowCreate();
    // The dialog in change mode for the user of a grid row.
    void ShowChange(int row);
    // Asks before removing the user of a grid row.
    void AskRemove(int row);
    void AskRemoveByPpid(int ppid);
    void Remove(int ppid);
    // Writes the grid as shown (filtered and sorted) as CSV through a
    // temporary file; false, with the reason, when it cannot be written.
    bool ExportCsv(const QString &fileName, QString *errorText = nullptr) const;

    // A header click: the sort column, the direction toggle and the arrow.
    void HeaderClicked(int column);
    void SetCardType(int shelf, int card, std::uint8_t type);
    void SetSipOffered(bool offered);

    // The user job's reports, as the session relays them.
    void UserReadProgress(const TUserReadProgress &progress);
    void UserReadFinished(const TJobResult &result, const TUserReadOutcome &outcome);

    const TRegistrationData &Table() const { return *m_data; }
    TRegistrationData &Table() { return *m_data; }
    TRegistrationModel &Model() { return m_model; }
    TCreateUserForm *CreateUserForm() const { return m_form; }
    QTableView *Grid() const { return esgRegistration; }
    // The PPID of a grid row (as the view shows it), 0 for none.
    int PpidOfRow(int row) const;
    // The context menu for a grid row; none for a row without a user.
    QMenu *PopupFor(int row);

private:
    void registerHandlers();
    bool userJobRunning() const;
    void reReadUser(int ppid);
    void redrawAll();
    void onCreateConfirm(const TCreateUserDataCfm &confirm);
    void onReadConfirm(const TReadUserDataCfm &confirm);
    void onChangeConfirm(const TChangeUserDataCfm &confirm);
    void onRemoveConfirm(const TRemoveUserDataCfm &confirm);
    void onGainConfirm(const TUserGainCfm &confirm);
    void showReading(bool reading);
    void updateHeaderArrows();

    // Before the model, which reads it.
    std::unique_ptr<TRegistrationData> m_data;
    TRegistrationModel m_model;
    TShelfCardTypes m_cardTypes {};
    TCreateUserForm *m_form = nullptr;
    QSortFilterProxyModel *m_filter = nullptr;
    QTableView *esgRegistration = nullptr;
    QPushButton *bbtnRegistration_Read = nullptr;
    QPushButton *bbtnRegistration_Create = nullptr;
    QPushButton *bbtnCancelRead = nullptr;
    QPushButton *bbtnExportCsv = nullptr;
    QProgressBar *pbRead = nullptr;
    QLabel *lblRead = nullptr;
    QLineEdit *edtFilter = nullptr;
    QMenu *PopupMenuRegistration = nullptr;
    int m_popupPpid = 0;
    // A user job runs (started here, or reporting).
    bool m_reading = false;
};
