#pragma once

#include "pages/SettingsForm.h"

class QLineEdit;

// "Outgoing Line Prefix": the digits that select an outside line. The
// dialog is gone once closed; its menu action makes a new one.
class TOutgoingLinePrefixForm : public TSettingsForm
{
    Q_OBJECT

public:
    explicit TOutgoingLinePrefixForm(TPageHost &host, QWidget *parent = nullptr);

    void Read() override;
    void Write() override;

private:
    QLineEdit *edtPrefix = nullptr;
};
