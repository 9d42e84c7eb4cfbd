/*
 * A settings dialog for the ringing mode and the minimum ring time, read and written through the
 * system options gateway. The read confirmation fills the widgets, and the write confirmation is
 * reported in the status bar. The spin box shows milliseconds, while the requests and
 * confirmations carry tenths of that, in 10 ms units.
 */
#include "pages/RingingModeForm.h"

#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>
#include <QVBoxLayout>

TRingingModeForm::TRingingModeForm(TPageHost &host, QWidget *parent)
    : TSettingsForm(host, "RingingModeForm", Tr("Ringing Mode"), parent, false)
{
    auto *form = new QFormLayout;
    cbRingingMode = new QComboBox(this);
    cbRingingMode->setObjectName("cbRingingMode");
    cbRingingMode->addItems({Tr("Exchange ringing "), Tr("System generated ringing")});
    // Nothing is selected until a read arrives, and Write refuses to send while that holds.
    cbRingingMode->setCurrentIndex(-1);
    seMinRingTime = new QSpinBox(this);
    seMinRingTime->setObjectName("seMinRingTime");
    // 400 to 1200 ms in steps of 10, which is 40 to 120 in 10 ms units.
    seMinRingTime->setRange(400, 1200);
    seMinRingTime->setSingleStep(10);
    form->addRow(Tr("Ringing mode"), cbRingingMode);
    form->addRow(Tr("Minimum ring time (ms)"), seMinRingTime);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(NewButtonRow(false));

    host.EventHandlers().On<TRingingModeReadCfm>(this, [this](const TRingingModeReadCfm &read) {
        // A mode other than the two known ones clears the selection.
        cbRingingMode->setCurrentIndex(read.Mode == TRingingModeReadCfm::ExchangeRinging     ? 0
                                           : read.Mode == TRingingModeReadCfm::SystemRinging ? 1
                                                                                             : -1);
        // The spin box clamps to its range.
        seMinRingTime->setValue(read.MinRingTime * 10);
    });
    host.EventHandlers().On<TRingingModeWriteCfm>(this, [this](const TRingingModeWriteCfm &write) {
        Host().ShowStatusMessage(write.Failed ? Tr("Ringing mode not accepted") : Tr("Ringing mode written"),
                                 TPageHost::ToStatusBar);
    });
}

void TRingingModeForm::Read()
{
    Send([this] { return SystemOptions().RingingModeReadReq(); });
}

void TRingingModeForm::Write()
{
    if (cbRingingMode->currentIndex() < 0) {
        Host().ShowError(Tr("Please select a ringing mode."));
        return;
    }
    const std::uint8_t mode = cbRingingMode->currentIndex() == 0 ? TRingingModeReadCfm::ExchangeRinging
                                                                 : TRingingModeReadCfm::SystemRinging;
    // 650 ms is sent as 65; integer division drops any remainder, so 655 is also sent as 65.
    const auto time = std::uint8_t(seMinRingTime->value() / 10);
    Send([&] { return SystemOptions().RingingModeWriteReq(mode, time); });
}
