/*
 * A login password prompt laid out by hand from the constants below. Its height is fixed from the
 * bottom of the buttons. Prompt empties the field and opens the dialog without blocking. The done
 * override takes the text, empties the field, and signals passwordEntered on OK or dismissed
 * otherwise. Withdraw closes the dialog without either signal. After the first answer, the
 * "Incorrect Password!" line stays visible at every later showing.
 */
#include "EnterPasswordForm.h"

#include "foundation/Translation.h"
#include "widgets/PasswordField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

constexpr int WindowWidth = 280;
constexpr int Margin = 10;
constexpr int FieldLeft = 80;
constexpr int RowHeight = 24;
constexpr int ButtonWidth = 80;

} // namespace

TEnterPasswordForm::TEnterPasswordForm(QWidget *parent) : QDialog(parent)
{
    setObjectName("EnterPasswordForm");
    setWindowTitle(Tr("Password"));

    lblPassword = new QLabel(Tr("Password:"), this);
    lblPassword->setObjectName("lblPassword");
    lblPassword->setGeometry(Margin, Margin, FieldLeft - Margin, RowHeight);

    ledtPassword = new QLineEdit(this);
    ledtPassword->setObjectName("ledtPassword");
    PasswordField::AddShowToggle(ledtPassword);
    ledtPassword->setMaxLength(MaxPasswordLength);
    // The request carries 8-bit characters: what cannot be sent cannot be typed.
    ledtPassword->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[\\x{1}-\\x{FF}]*")), ledtPassword));
    ledtPassword->setGeometry(FieldLeft, Margin, WindowWidth - FieldLeft - Margin, RowHeight);
    lblPassword->setBuddy(ledtPassword);

    lblPasswordNotAccepted = new QLabel(Tr("Incorrect Password!"), this);
    lblPasswordNotAccepted->setObjectName("lblPasswordNotAccepted");
    lblPasswordNotAccepted->adjustSize();
    // Placed half a margin under the field row: y = 10 + 24 + 5 = 39.
    lblPasswordNotAccepted->move(Margin, Margin + RowHeight + Margin / 2);
    lblPasswordNotAccepted->hide();

    // 39 + 24 + 5 = 68.
    const int buttonsTop = lblPasswordNotAccepted->y() + RowHeight + Margin / 2;
    bbtnOk = new QPushButton(Tr("OK"), this);
    bbtnOk->setObjectName("bbtnOk");
    bbtnOk->setDefault(true);
    // OK starts at 140 - 5 - 80 = 55 and Close at 145, so the two buttons sit 10 pixels apart
    // around the centre of the window.
    bbtnOk->setGeometry(WindowWidth / 2 - Margin / 2 - ButtonWidth, buttonsTop, ButtonWidth, RowHeight + 4);
    connect(bbtnOk, &QPushButton::clicked, this, &QDialog::accept);

    bbtnClose = new QPushButton(Tr("&Close"), this);
    bbtnClose->setObjectName("bbtnClose");
    bbtnClose->setAutoDefault(false);
    bbtnClose->setGeometry(WindowWidth / 2 + Margin / 2, buttonsTop, ButtonWidth, RowHeight + 4);
    connect(bbtnClose, &QPushButton::clicked, this, &QDialog::reject);

    // OK's bottom is 68 + 28 - 1 = 95, so the window is 280 x 106.
    setFixedSize(WindowWidth, bbtnOk->geometry().bottom() + 1 + Margin);
}

void TEnterPasswordForm::Prompt()
{
    // setText, unlike clear(), also drops the undo history.
    ledtPassword->setText(QString());
    // An open prompt is only brought to the front, not opened a second time.
    if (isVisible()) {
        activateWindow();
        ledtPassword->setFocus();
        return;
    }
    open();
}

void TEnterPasswordForm::Withdraw()
{
    ledtPassword->setText(QString());
    // The qualified call skips this class's done override, so a withdrawal emits no signal and
    // sends no password.
    if (isVisible())
        QDialog::done(Rejected);
}

void TEnterPasswordForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ledtPassword->setFocus();
}

void TEnterPasswordForm::done(int result)
{
    // The cut is applied again here on top of the field's setMaxLength. The validator keeps the
    // text within Latin-1, so toLatin1 loses nothing.
    const QByteArray password = ledtPassword->text().toLatin1().left(MaxPasswordLength);
    ledtPassword->setText(QString());
    // Any answer, OK or not, means a later showing is a retry, so the refusal line is shown from
    // now on.
    ShowNotAccepted();
    QDialog::done(result);
    // The signals come after QDialog::done, so the dialog is already hidden when receivers run and
    // may call Prompt again.
    if (result == Accepted)
        emit passwordEntered(password);
    else
        emit dismissed();
}

// The next showing follows a refusal, or a new login after one.
void TEnterPasswordForm::ShowNotAccepted()
{
    // Centred across the current width, keeping its row.
    lblPasswordNotAccepted->move((width() - lblPasswordNotAccepted->width()) / 2,
                                 lblPasswordNotAccepted->y());
    lblPasswordNotAccepted->show();
}
