/*
 * Checks that AddShowToggle adds an action to the line edit that switches it between masked and
 * plain echo, and that clearing the field unchecks the action and masks the field again.
 */
#include "widgets/PasswordField.h"

#include <QAction>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(PasswordField, MaskedUntilShownAndMaskedAgainWhenCleared)
{
    QLineEdit field;
    QAction *toggle = PasswordField::AddShowToggle(&field);
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);
    ASSERT_TRUE(field.actions().contains(toggle));

    field.setText("s3cret");
    toggle->trigger();
    EXPECT_EQ(field.echoMode(), QLineEdit::Normal);
    toggle->trigger();
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);

    // Shown, then cleared after use: the next password starts masked.
    toggle->trigger();
    field.clear();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_EQ(field.echoMode(), QLineEdit::Password);
}
