#pragma once

#include "pages/SettingsForm.h"

#include <array>

class QCheckBox;

// "Call Configuration": CLIP and presentation, and the four levels of
// local switching. Its texts are not translated.
class TCallConfigurationForm : public TSettingsForm
{
    Q_OBJECT

public:
    explicit TCallConfigurationForm(TPageHost &host, QWidget *parent = nullptr);

    void Read() override;
    void Write() override;

private:
    QCheckBox *chkEnableClipAndPresentation = nullptr;
    // Levels 1 to 4: bits 0, 1, 3 and 5 of the local switching byte.
    std::array<QCheckBox *, 4> m_levels {};
};
