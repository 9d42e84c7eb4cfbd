#pragma once

class QAction;
class QLineEdit;

// Password fields: masked, with an eye at their end that shows the text
// while it is checked. Clearing the field (after use) masks it again, so a
// shown password never stays on screen for the next one.
namespace PasswordField {

// Masks the field and adds the toggle; returns it ("actShowPassword").
QAction *AddShowToggle(QLineEdit *field);

} // namespace PasswordField
