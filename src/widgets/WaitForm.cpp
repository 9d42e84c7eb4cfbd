/*
 * A frameless, always-on-top tool window with a message label and an optional Cancel button that
 * forwards its click as cancelled. SetMessage and SetCancellable both end in Arrange. Arrange
 * sizes the window to its content and centres it over the owner's frame, or over the primary
 * screen when there is no owner. SetMessage shows the window and repaints it at once, so the text
 * appears even while the caller keeps the event loop busy.
 */
#include "WaitForm.h"

#include "foundation/Translation.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

TWaitForm::TWaitForm(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      lblMsg(new QLabel(this)),
      btnCancel(new QPushButton(Tr("Cancel"), this))
{
    setObjectName("WaitForm");
    lblMsg->setObjectName("lblMsg");
    btnCancel->setObjectName("btnCancel");
    // The button stays hidden until SetCancellable(true); IsCancellable reads this flag.
    btnCancel->hide();
    connect(btnCancel, &QPushButton::clicked, this, &TWaitForm::cancelled);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, BackColor);
    setPalette(colours);
    setAutoFillBackground(true);
    resize(200, PlainHeight);
}

void TWaitForm::SetCancellable(bool cancellable)
{
    btnCancel->setVisible(cancellable);
    Arrange();
}

bool TWaitForm::IsCancellable() const
{
    // isHidden is used rather than isVisible, so the answer is right before the form itself is
    // shown.
    return !btnCancel->isHidden();
}

void TWaitForm::SetMessage(const QString &text)
{
    // Bold and italic are switched off on every call, so the message always shows in the regular
    // style.
    QFont regular = lblMsg->font();
    regular.setBold(false);
    regular.setItalic(false);
    lblMsg->setFont(regular);
    lblMsg->setText(text);
    lblMsg->adjustSize();
    Arrange();
    show();
    // repaint paints immediately instead of queuing the update, which matters when the caller
    // blocks right afterwards.
    repaint();
}

void TWaitForm::Arrange()
{
    const bool cancellable = IsCancellable();
    const int contentWidth
        = cancellable ? std::max(lblMsg->width(), btnCancel->sizeHint().width()) : lblMsg->width();
    // Example: a 150-wide message without Cancel gives a 180 × 60 window; with Cancel it is 100
    // high.
    resize(contentWidth + ExtraWidth, cancellable ? PlainHeight + CancelHeight : PlainHeight);
    lblMsg->move((width() - lblMsg->width()) / 2, (PlainHeight - lblMsg->height()) / 2);
    if (cancellable) {
        btnCancel->resize(btnCancel->sizeHint());
        btnCancel->move((width() - btnCancel->width()) / 2,
                        PlainHeight + (CancelHeight - btnCancel->height()) / 2);
    }

    const QWidget *owner = parentWidget();
    const QRect area = owner
        ? owner->frameGeometry()
        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                            : QRect(0, 0, width(), height()));
    // rect().center() is in the window's own coordinates, so subtracting it from the area's centre
    // gives the top-left that centres the window.
    move(area.center() - rect().center());
}

QString TWaitForm::Message() const
{
    return lblMsg->text();
}
