/*
 * Edits the system's authentication and voice encryption levels. Three authentication boxes are
 * always checked and disabled, next to one editable box for voice-call authentication and a combo
 * for the encryption level. Read() clears the controls and sends a read request, and the read
 * confirmation then fills them in. Write() refuses until a level is chosen, then sends the level
 * and the flags. The write confirmation maps its result to an error box, or to nothing when the
 * write is accepted.
 */
#include "pages/VoiceEncryptionForm.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// Write() always sets the 0x07 bits, to match the three fixed boxes. The single editable box
// stands for both bits of 0x18.
constexpr std::uint8_t FixedFlags = 0x07;
constexpr std::uint8_t VoiceCallFlags = 0x18;

} // namespace

TVoiceEncryptionForm::TVoiceEncryptionForm(TPageHost &host, QWidget *parent)
    : TSettingsForm(host, "VoiceEncryptionForm", Tr("Security"), parent)
{
    auto *authentication = new QGroupBox(Tr(" Authentication Level "), this);
    auto *authenticationColumn = new QVBoxLayout(authentication);
    const std::array<std::pair<const char *, QString>, 3> fixed {{
        {"chkSecurityLevelBit0",
         Tr("Terminate Access Rights on Authentication error in location registration.")},
        {"chkSecurityLevelBit1", Tr("Create Authentication key at subscription.")},
        {"chkSecurityLevelBit2",
         Tr("Check Authentication when location registration is made, if failed then remove subscription.")},
    }};
    for (std::size_t i = 0; i < fixed.size(); ++i) {
        m_fixed[i] = new QCheckBox(fixed[i].second, authentication);
        m_fixed[i]->setObjectName(fixed[i].first);
        m_fixed[i]->setChecked(true);
        m_fixed[i]->setEnabled(false);
        authenticationColumn->addWidget(m_fixed[i]);
    }
    chkSecurityLevelBit3And4 = new QCheckBox(Tr("Authentication on voice calls"), authentication);
    chkSecurityLevelBit3And4->setObjectName("chkSecurityLevelBit3And4");
    authenticationColumn->addWidget(chkSecurityLevelBit3And4);

    auto *encryption = new QGroupBox(Tr(" Encryption Level "), this);
    auto *encryptionColumn = new QVBoxLayout(encryption);
    cbEncryptionLevel = new QComboBox(encryption);
    cbEncryptionLevel->setObjectName("cbEncryptionLevel");
    cbEncryptionLevel->addItems({Tr("Encryption of voice is disabled."),
                                 Tr("Encryption preferred, as described in GAP/DECT standard."),
                                 Tr("Always encrypt; disconnect if encryption is not possible.")});
    // No level is selected until a read confirmation sets one.
    cbEncryptionLevel->setCurrentIndex(-1);
    encryptionColumn->addWidget(cbEncryptionLevel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(authentication);
    layout->addWidget(encryption);
    layout->addLayout(NewButtonRow(false));

    host.EventHandlers().On<TVoiceEncrypSecurityReadCfm>(
        this, [this](const TVoiceEncrypSecurityReadCfm &read) {
            // The level is also the combo index. A value of 3 or more clears the selection, and
            // Write() then refuses until the user picks a level.
            cbEncryptionLevel->setCurrentIndex(
                read.EncryptionLevel < cbEncryptionLevel->count() ? read.EncryptionLevel : -1);
            // Either bit turns the box on. For example, flags 0x08 check it, and writing back then
            // sends 0x1F, with both bits set.
            chkSecurityLevelBit3And4->setChecked(read.AuthenticationFlags & VoiceCallFlags);
        });
    host.EventHandlers().On<TVoiceEncrypSecurityWriteCfm>(
        this, [this](const TVoiceEncrypSecurityWriteCfm &write) {
            switch (write.Result) {
            case TVoiceEncrypSecurityWriteCfm::Accepted:
                return;
            case TVoiceEncrypSecurityWriteCfm::IllegalAuthenticationLevel:
                return Host().ShowError(Tr("Illegal authentication level"));
            case TVoiceEncrypSecurityWriteCfm::IllegalEncryptionLevel:
                return Host().ShowError(Tr("Illegal encryption level"));
            case TVoiceEncrypSecurityWriteCfm::EncryptionNotSupported:
                return Host().ShowError(Tr("Some or all RFP do not support encryption"));
            default:
                return Host().ShowError(Tr("Undefined error"));
            }
        });
}

void TVoiceEncryptionForm::Read()
{
    // The controls are cleared first, so a read that gets no reply leaves no stale values on show.
    cbEncryptionLevel->setCurrentIndex(-1);
    chkSecurityLevelBit3And4->setChecked(false);
    Send([this] { return SystemOptions().VoiceEncrypSecurityReadReq(); });
}

void TVoiceEncryptionForm::Write()
{
    if (cbEncryptionLevel->currentIndex() < 0) {
        Host().ShowError(Tr("Please select an encryption level."));
        return;
    }
    // For example, the combo's last entry with the box checked sends level 2 and flags 0x07|0x18 =
    // 0x1F.
    const auto level = std::uint8_t(cbEncryptionLevel->currentIndex());
    const auto flags
        = std::uint8_t(FixedFlags | (chkSecurityLevelBit3And4->isChecked() ? VoiceCallFlags : 0));
    Send([&] { return SystemOptions().VoiceEncrypSecurityWriteReq(level, flags); });
}
