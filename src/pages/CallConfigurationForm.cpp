/*
 * Edits the call configuration as a settings form. Read asks the server for it, and the read
 * confirmation sets the CLIP box and the four level boxes from the flag byte. Write packs the
 * boxes back into a byte and sends it with the CLIP choice. A write confirmation triggers a new
 * Read, so after a write the boxes show what the server reports.
 */
#include "pages/CallConfigurationForm.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {

// Index i holds the mask of level i+1. The same order drives m_levels, the box table below and the
// packing in Write, so all three must stay aligned.
constexpr std::array<std::uint8_t, 4> LevelBits {LocalSwitchingLevel1, LocalSwitchingLevel2,
                                                 LocalSwitchingLevel3, LocalSwitchingLevel4};

} // namespace

TCallConfigurationForm::TCallConfigurationForm(TPageHost &host, QWidget *parent)
    : TSettingsForm(host, "CallConfigurationForm", Tr("Call Configuration"), parent)
{
    chkEnableClipAndPresentation = new QCheckBox(Tr("Enable clip and presentation"), this);
    chkEnableClipAndPresentation->setObjectName("chkEnableClipAndPresentation");
    auto *switching = new QGroupBox(Tr(" Local Switching "), this);
    auto *switchingColumn = new QVBoxLayout(switching);
    const std::array<std::pair<const char *, const char *>, 4> levels {{
        {"chkBit0", TrNoop("Level 1: Allow D2D <-> (AB/SIP)")},
        {"chkBit1", TrNoop("Level 2: When using R-key/internal-key  allow AB<->SIP")},
        {"chkBit3",
         TrNoop("Level 3: Not implemented yet (when interface is failing use internal switching)")},
        {"chkBit5", TrNoop("Level 4: Use internal switching when possible")},
    }};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        m_levels[i] = new QCheckBox(Tr(levels[i].second), switching);
        m_levels[i]->setObjectName(levels[i].first);
        switchingColumn->addWidget(m_levels[i]);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chkEnableClipAndPresentation);
    layout->addWidget(switching);
    layout->addLayout(NewButtonRow(false));

    // A box is checked when its mask shares any set bit with LocalSwitchingFlags. Bits outside the
    // four masks are not shown, and Write sends them as zero.
    host.EventHandlers().On<TCallConfigurationReadCfm>(this, [this](const TCallConfigurationReadCfm &read) {
        chkEnableClipAndPresentation->setChecked(read.Clip);
        for (std::size_t i = 0; i < m_levels.size(); ++i)
            m_levels[i]->setChecked(read.LocalSwitchingFlags & LevelBits[i]);
    });
    // What the server keeps after a write is shown by reading it again.
    host.EventHandlers().On<TCallConfigurationWriteCfm>(
        this, [this](const TCallConfigurationWriteCfm &) { Read(); });
}

void TCallConfigurationForm::Read()
{
    Send([this] { return SystemOptions().CallConfigurationReadReq(); });
}

void TCallConfigurationForm::Write()
{
    // Starting from zero means an unchecked level clears its bit; with levels 1 and 4 checked, the
    // byte is LevelBits[0] | LevelBits[3].
    std::uint8_t flags = 0;
    for (std::size_t i = 0; i < m_levels.size(); ++i)
        if (m_levels[i]->isChecked())
            flags |= LevelBits[i];
    const bool clip = chkEnableClipAndPresentation->isChecked();
    Send([&] { return SystemOptions().CallConfigurationWriteReq(clip, flags); });
}
