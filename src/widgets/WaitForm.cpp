#include "WaitForm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

TWaitForm::TWaitForm(QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), lblMsg(new QLabel(this))
{
    setObjectName("WaitForm");
    lblMsg->setObjectName("lblMsg");
    QPalette colours = palette();
    colours.setColor(QPalette::Window, BackColor);
    setPalette(colours);
    setAutoFillBackground(true);
    resize(200, 60);
}

void TWaitForm::SetMessage(const QString &text)
{
    QFont regular = lblMsg->font();
    regular.setBold(false);
    regular.setItalic(false);
    lblMsg->setFont(regular);
    lblMsg->setText(text);
    lblMsg->adjustSize();
    resize(lblMsg->width() + ExtraWidth, height());
    lblMsg->move((width() - lblMsg->width()) / 2, (height() - lblMsg->height()) / 2);

    const QWidget *owner = parentWidget();
    const QRect area = owner
        ? owner->frameGeometry()
        : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                            : QRect(0, 0, width(), height()));
    move(area.center() - rect().center());
    show();
    repaint();
}

QString TWaitForm::Message() const
{
    return lblMsg->text();
}
