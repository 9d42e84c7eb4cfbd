#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the server's login password. It never blocks its caller: Prompt()
// shows it and returns, and the answer comes back as a signal. Only "OK"
// hands a password over; closing it any other way sends nothing, because
// every password sent uses up one of the server's tries. The field is
// emptied once its text is handed over and at every new prompt, so the
// secret does not stay in the window.
class TEnterPasswordForm : public QDialog
{
    Q_OBJECT

public:
    // What the password request can carry.
    static constexpr int MaxPasswordLength = 20;

    explicit TEnterPasswordForm(QWidget *parent = nullptr);

    // Shows the dialog with an empty field (modal to its parent window, not
    // to the caller) and returns at once.
    void Prompt();
    // Takes the dialog away without an answer, e.g. when the connection goes.
    void Withdraw();

signals:
    // "OK": the typed password as the request's 8-bit characters.
    void passwordEntered(const QByteArray &password);
    // "Close", the close box or Escape: nothing is to be sent.
    void dismissed();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void ShowNotAccepted();

    QLabel *lblPassword;
    QLineEdit *ledtPassword;
    QLabel *lblPasswordNotAccepted;
    QPushButton *bbtnOk;
    QPushButton *bbtnClose;
};
