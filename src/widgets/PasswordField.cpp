/*
 * Adds a show-password toggle to line edits: the field is masked and gets a checkable trailing
 * action with a drawn eye. Checking the action unmasks the text and swaps the icon and tooltip;
 * emptying the field unchecks it, which masks it again through the same toggled handler.
 */
#include "widgets/PasswordField.h"

#include "foundation/Translation.h"

#include <QAction>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// An eye; struck through while the text is masked.
QPixmap Eye(bool struck)
{
    // Drawn at run time on a transparent 32x32 pixmap, so the icon follows the strike state
    // without any image file.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(80, 80, 80), 2.5));
    QPainterPath outline;
    outline.moveTo(3, 16);
    outline.quadTo(16, 2, 29, 16);
    outline.quadTo(16, 30, 3, 16);
    painter.drawPath(outline);
    painter.setBrush(QColor(80, 80, 80));
    painter.drawEllipse(QPointF(16, 16), 4.5, 4.5);
    if (struck)
        painter.drawLine(QPointF(6, 27), QPointF(26, 5));
    return pixmap;
}

} // namespace

namespace PasswordField {

QAction *AddShowToggle(QLineEdit *field)
{
    field->setEchoMode(QLineEdit::Password);
    auto *toggle = field->addAction(QIcon(Eye(true)), QLineEdit::TrailingPosition);
    toggle->setObjectName(QStringLiteral("actShowPassword"));
    toggle->setCheckable(true);
    toggle->setToolTip(Tr("Show password"));
    // The icon is struck while the text is masked, so shown being true draws the plain eye.
    QObject::connect(toggle, &QAction::toggled, field, [field, toggle](bool shown) {
        field->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        toggle->setIcon(QIcon(Eye(!shown)));
        toggle->setToolTip(shown ? Tr("Hide password") : Tr("Show password"));
    });
    QObject::connect(field, &QLineEdit::textChanged, toggle, [toggle](const QString &text) {
        // setChecked(false) emits toggled only when the action was checked, and that handler does
        // the masking.
        if (text.isEmpty())
            toggle->setChecked(false);
    });
    return toggle;
}

} // namespace PasswordField
