#pragma once

#include <QDialog>

class QLineEdit;
class TPageHost;

// "Change Password": the administrator password, judged by the server. The
// fields are masked and emptied once sent; the dialog goes once the server
// accepts.
class TChangePasswordForm : public QDialog
{
    Q_OBJECT

public:
    explicit TChangePasswordForm(TPageHost &host, QWidget *parent = nullptr);

    void Change();

private:
    TPageHost &m_host;
    QLineEdit *ledtNewPassword = nullptr;
    QLineEdit *ledtConfirmNewPassword = nullptr;
    QLineEdit *ledtOldPassword = nullptr;
};
