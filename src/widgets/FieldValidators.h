#pragma once

class QLineEdit;

// Connection texts end at ';' in the connection file, so the fields that
// are stored there do not take one.
void RejectSemicolons(QLineEdit *edit);
// Creates a line edit with the object name, maximum length and no ';'.
QLineEdit *NewConnectionField(const char *objectName, int maxLength);
