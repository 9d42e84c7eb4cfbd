#pragma once

#include "pages/SettingsForm.h"

#include <array>

class QCheckBox;
class QComboBox;

// "Security": the encryption level and the authentication on voice calls;
// the other authentication flags are always on.
class TVoiceEncryptionForm : public TSettingsForm
{
    Q_OBJECT

public:
    explicit TVoiceEncryptionForm(TPageHost &host, QWidget *parent = nullptr);

    void Read() override;
    void Write() override;

private:
    // Bits 0, 1 and 2 of the flags: shown checked, never changed.
    std::array<QCheckBox *, 3> m_fixed {};
    QCheckBox *chkSecurityLevelBit3And4 = nullptr;
    QComboBox *cbEncryptionLevel = nullptr;
};
