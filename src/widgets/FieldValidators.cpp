/*
 * Builds line edits for connection texts, each fitted with a validator, parented to the edit,
 * whose pattern accepts any text without a semicolon.
 */
#include "FieldValidators.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

void RejectSemicolons(QLineEdit *edit)
{
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^;]*")), edit));
}

QLineEdit *NewConnectionField(const char *objectName, int maxLength)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QLatin1String(objectName));
    edit->setMaxLength(maxLength);
    RejectSemicolons(edit);
    return edit;
}
