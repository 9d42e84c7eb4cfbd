#pragma once

#include "pages/SettingsForm.h"

class QComboBox;
class QSpinBox;

// "Ringing Mode": exchange or system generated ringing and the minimum
// ring time.
class TRingingModeForm : public TSettingsForm
{
    Q_OBJECT

public:
    explicit TRingingModeForm(TPageHost &host, QWidget *parent = nullptr);

    void Read() override;
    // Needs a ringing mode selected.
    void Write() override;

private:
    QComboBox *cbRingingMode = nullptr;
    QSpinBox *seMinRingTime = nullptr;
};
