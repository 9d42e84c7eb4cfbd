/*
 * A startup dialog whose progress bar moves one step per timer tick and accepts with Continue when
 * it reaches ProgressSteps. The user can end it sooner with the configuration button, or with Esc
 * once the guard time has passed. The timer starts only when the dialog is shown and stops in
 * done(). Finish stores the Result before calling done(), so StartupResult can be read after the
 * dialog returns. m_result stays ClosedByUser when the dialog is closed without Finish.
 */
#include "StartupForm.h"

#include "foundation/Translation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int WindowWidth = 360;
constexpr int Margin = 10;
constexpr int LogoHeight = 80;

} // namespace

TStartupForm::TStartupForm(QWidget *parent) : QDialog(parent), m_timer(new QTimer(this))
{
    // Starts the clock that keyPressEvent compares with the Esc guard.
    m_created.start();
    setObjectName("StartupForm");
    setWindowTitle(Tr("Welcome (Press ESC to continue ..)"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    // Placed by hand: the window's height follows the info lines.
    imgLogo = new QLabel(this);
    imgLogo->setObjectName("imgLogo");
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setText(QStringLiteral("Halvo"));
    QFont logoFont = imgLogo->font();
    logoFont.setPointSize(logoFont.pointSize() * 3);
    logoFont.setBold(true);
    imgLogo->setFont(logoFont);
    // Example: a window 360 wide with margins of 10 gives a logo 340 wide at (10, 10), 80 high.
    // Each widget below starts Margin under the bottom of the one above.
    imgLogo->setGeometry(Margin, Margin, WindowWidth - 2 * Margin, LogoHeight);

    btnChangeCommunicationsConfiguration = new QPushButton(Tr("Change Communications Configuration"), this);
    btnChangeCommunicationsConfiguration->setObjectName("btnChangeCommunicationsConfiguration");
    btnChangeCommunicationsConfiguration->setGeometry(Margin, imgLogo->geometry().bottom() + Margin,
                                                      WindowWidth - 2 * Margin, 30);
    connect(btnChangeCommunicationsConfiguration, &QPushButton::clicked, this,
            [this] { Finish(ChangeConfiguration); });

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName("ProgressBar");
    // With 150 steps of 25 ms the countdown lasts about 3.75 s, unless SetTickInterval changes the
    // step.
    ProgressBar->setRange(0, ProgressSteps);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    ProgressBar->setGeometry(Margin, btnChangeCommunicationsConfiguration->geometry().bottom() + Margin,
                             WindowWidth - 2 * Margin, 12);

    lblName = new QLabel(this);
    lblName->setObjectName("lblName");
    lblName->hide();
    lblDevice = new QLabel(this);
    lblDevice->setObjectName("lblDevice");
    lblDevice->hide();

    m_timer->setInterval(TickMs);
    connect(m_timer, &QTimer::timeout, this, &TStartupForm::Tick);
    // Until SetInfo runs, the window ends LineGap below the progress bar.
    setFixedSize(WindowWidth, ProgressBar->geometry().bottom() + LineGap);
}

void TStartupForm::SetInfo(const QString &device, const QString &name)
{
    // Info lines start InfoGap below the bar.
    const int top = ProgressBar->geometry().bottom() + InfoGap;
    const auto place = [this](QLabel *label, const QString &text, int y) {
        label->setText(text);
        label->adjustSize();
        label->move((width() - label->width()) / 2, y);
        label->show();
    };
    lblName->hide();
    lblDevice->hide();
    // Both labels go back to the top row first. The final height still measures lblDevice's
    // geometry even when it is hidden, so a label left empty must not keep a lower position from
    // an earlier call.
    lblName->move(lblName->x(), top);
    lblDevice->move(lblDevice->x(), top);
    int bottom = top;
    // Below the progress bar, which sits under the button.
    if (!name.isEmpty()) {
        place(lblName, name, top);
        bottom = lblName->geometry().bottom() + 1;
    }
    if (!device.isEmpty()) {
        // The device line goes under the name, with LineGap between them, or on the first row when
        // there is no name.
        place(lblDevice, device, name.isEmpty() ? top : bottom + LineGap);
        bottom = lblDevice->geometry().bottom() + 1;
    }
    // The height is the lowest label bottom plus LineGap; the width stays as the constructor set
    // it.
    setFixedSize(width(), std::max(bottom, lblDevice->geometry().bottom() + 1) + LineGap);
}

void TStartupForm::SetTickInterval(int ms)
{
    m_timer->setInterval(ms);
}

void TStartupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Starting the timer here, not in the constructor, means the countdown runs only once the
    // dialog is visible.
    m_timer->start();
}

void TStartupForm::Tick()
{
    ProgressBar->setValue(ProgressBar->value() + 1);
    // Running out the countdown counts as Continue.
    if (ProgressBar->value() >= ProgressSteps)
        Finish(Continue);
}

void TStartupForm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // An early Esc is swallowed: returning without calling QDialog::keyPressEvent keeps
        // QDialog from rejecting.
        if (m_created.elapsed() >= m_escGuardMs)
            Finish(Continue);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TStartupForm::Finish(Result result)
{
    m_result = result;
    // Only ClosedByUser maps to Rejected; the other two results both accept.
    done(result == ClosedByUser ? QDialog::Rejected : QDialog::Accepted);
}

void TStartupForm::done(int code)
{
    // Every ending passes here, including a reject from QDialog itself, so the timer cannot tick
    // into Finish after the dialog has closed.
    m_timer->stop();
    QDialog::done(code);
}
