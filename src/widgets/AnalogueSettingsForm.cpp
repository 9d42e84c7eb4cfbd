#include "widgets/AnalogueSettingsForm.h"

#include "foundation/Translation.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>
#include <limits>

namespace {
// Spin fields without a range of their own take what the 16-bit field holds.
constexpr int AnyMin = 0;
constexpr int AnyMax = std::numeric_limits<std::uint16_t>::max();
} // namespace

TAnalogueSettingsForm::TAnalogueSettingsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAnalogueSettingsForm"));
    setWindowTitle(Tr("Analogue Settings"));
    // Three columns of groups, each group as tall as its fields.
    std::array<QVBoxLayout *, 3> columns {new QVBoxLayout, new QVBoxLayout, new QVBoxLayout};
    int groupIndex = 0;
    const auto group = [&](const char *caption) {
        auto *box = new QGroupBox(Tr(caption), this);
        auto *form = new QFormLayout(box);
        columns[std::size_t(groupIndex < 5 ? 0 : groupIndex < 10 ? 1 : 2)]->addWidget(box);
        ++groupIndex;
        return form;
    };
    const auto spin
        = [&](QFormLayout *form, const char *name, const char *caption, int min, int max, TAbField field) {
              auto *edit = new QSpinBox(this);
              edit->setObjectName(QLatin1String(name));
              edit->setRange(min, max);
              form->addRow(Tr(caption), edit);
              Binding binding;
              binding.Spin = edit;
              binding.Field = field;
              m_bindings.push_back(binding);
              return edit;
          };
    const auto combo = [&](QFormLayout *form, const char *name, const char *caption,
                           std::initializer_list<std::pair<const char *, int>> items, TAbField field) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        Binding binding;
        for (const auto &[text, code] : items) {
            box->addItem(Tr(text));
            binding.Codes.push_back(code);
        }
        form->addRow(caption && *caption ? Tr(caption) : QString(), box);
        binding.Combo = box;
        binding.Field = field;
        m_bindings.push_back(binding);
        return box;
    };

    QFormLayout *ringer = group(" Ringer ");
    seRingerMaxFreq
        = spin(ringer, "seRingerMaxFreq", "Maximum frequency (Hz)", 10, 400, TAbField::RingerMaxFrequency);
    seRingerMinFreq
        = spin(ringer, "seRingerMinFreq", "Minimum frequency (Hz)", 10, 400, TAbField::RingerMinFrequency);
    seRingerNumberOfPeriods = spin(ringer, "seRingerNumberOfPeriods", "Number of periods", AnyMin, AnyMax,
                                   TAbField::RingerPeriods);
    cbRingerClipType
        = combo(ringer, "cbRingerClipType", "Clip type", {{"Bell core", 1}, {"DTMF", 2}}, TAbField::ClipType);

    QFormLayout *fsk = group(" FSK Clip ");
    seFskClipTimeout = spin(fsk, "seFskClipTimeout", "Timeout (ms)", 0, 5000, TAbField::FskClipTimeout);
    seFskClipSeizure = spin(fsk, "seFskClipSeizure", "Seizure (bits)", 0, 1000, TAbField::FskClipSeizure);
    seFskClipMark = spin(fsk, "seFskClipMark", "Mark (bits)", 0, 1000, TAbField::FskClipMark);

    QFormLayout *dtmf = group(" DTMF Tx ");
    seDtmfTxToneOn = spin(dtmf, "seDtmfTxToneOn", "Tone on time (ms)", 0, 127, TAbField::DtmfTxToneOnTime);
    seDtmfTxTonePause
        = spin(dtmf, "seDtmfTxTonePause", "Tone pause time (ms)", 0, 127, TAbField::DtmfTxTonePauseTime);
    seDtmfTxLevel = spin(dtmf, "seDtmfTxLevel", "Level offset (dB)", -20, 0, TAbField::DtmfTxLevelOffset);

    seRecallLoop = spin(group(" Recall Loop Break Time "), "seRecallLoop", "(ms)", 10, 3000,
                        TAbField::RecallLoopBreakTime);
    seDialToneTime
        = spin(group(" Ring Timeout "), "seDialToneTime", "(ms)", AnyMin, AnyMax, TAbField::RingTimeout);
    seDialToneTimeout = spin(group(" Dial Tone Detect Timeout "), "seDialToneTimeout", "(ms)", AnyMin, AnyMax,
                             TAbField::DialToneDetectTimeout);

    QFormLayout *band = group(" Frequency Band ");
    cbFreqBand = new QComboBox(this);
    cbFreqBand->setObjectName(QStringLiteral("cbFreqBand"));
    for (int index = 0; index <= 9; ++index)
        cbFreqBand->addItem(QString::number(index));
    // The write sends 0 here whatever is chosen, so it is not offered.
    cbFreqBand->setEnabled(false);
    cbFreqBand->setToolTip(Tr("Writing the settings sets the frequency band to 0."));
    band->addRow(QString(), cbFreqBand);

    seNumberOfBusyTonePeriods = spin(group(" Number of Busy Tone Periods "), "seNumberOfBusyTonePeriods",
                                     "(periods)", 1, 255, TAbField::BusyTonePeriods);

    QFormLayout *gain = group(" Gain ");
    seGainTx = spin(gain, "seGainTx", "Tx (dB)", -12, 12, TAbField::GainTx);
    seGainRx = spin(gain, "seGainRx", "Rx (dB)", -12, 12, TAbField::GainRx);

    cbEcanState = combo(group(" Line Echo Canceller "), "cbEcanState", "State (On/Off)",
                        {{"Off", 0}, {"On", 1}}, TAbField::LineEchoCanceller);

    QFormLayout *nlp = group(" NLP (suppressor) ");
    cbNlpState = combo(nlp, "cbNlpState", "State (On/Off)", {{"Off", 0}, {"On", 1}}, TAbField::NlpState);
    cbNlpMode = combo(nlp, "cbNlpMode", "Mode",
                      {{"Limits the signal when it is active", 0},
                       {"Reserved", 1},
                       {"Sends sign noise when it is active", 2},
                       {"Sends white noise when it is active", 3}},
                      TAbField::NlpMode);

    QFormLayout *cpt = group(" CPT ");
    seCptBusyLowFreq
        = spin(cpt, "seCptBusyLowFreq", "Busy low frequency (Hz)", 0, 4000, TAbField::CptBusyLowFrequency);
    seCptBusyHighFreq
        = spin(cpt, "seCptBusyHighFreq", "Busy high frequency (Hz)", 0, 4000, TAbField::CptBusyHighFrequency);
    seCptBusyToneOn
        = spin(cpt, "seCptBusyToneOn", "Busy tone on time (ms)", 48, 65535, TAbField::CptBusyToneOnTime);
    seCptBusyTonePause = spin(cpt, "seCptBusyTonePause", "Busy tone pause time (ms)", 48, 65535,
                              TAbField::CptBusyTonePauseTime);
    seCptDialLowFreq
        = spin(cpt, "seCptDialLowFreq", "Dial low frequency (Hz)", 0, 4000, TAbField::CptDialLowFrequency);
    seCptDialHighFreq
        = spin(cpt, "seCptDialHighFreq", "Dial high frequency (Hz)", 0, 4000, TAbField::CptDialHighFrequency);
    seCptDialToneOn
        = spin(cpt, "seCptDialToneOn", "Dial tone on time (ms)", 0, 65535, TAbField::CptDialToneOnTime);
    seCptDialTonePause = spin(cpt, "seCptDialTonePause", "Dial tone pause time (ms)", 0, 65535,
                              TAbField::CptDialTonePauseTime);
    seCptDetectTolerance
        = spin(cpt, "seCptDetectTolerance", "Detect tolerance (ms)", 48, 255, TAbField::CptDetectTolerance);

    QFormLayout *iwu = group(" IWU Gain ");
    seIwuGainTx = spin(iwu, "seIwuGainTx", "Tx (db)", -12, 12, TAbField::Count);
    m_bindings.back().IsField = false;
    m_bindings.back().GainTx = true;
    seIwuGainRx = spin(iwu, "seIwuGainRx", "Rx (dB)", -12, 12, TAbField::Count);
    m_bindings.back().IsField = false;

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbxAnalogueSettings"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *groups = new QHBoxLayout;
    for (QVBoxLayout *column : columns) {
        column->addStretch();
        groups->addLayout(column);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(groups);
    layout->addWidget(buttons);
}

int TAnalogueSettingsForm::value(const TAnalogueSettings::Card &card, const Binding &binding) const
{
    if (!binding.IsField)
        return binding.GainTx ? card.Gain.TxGain : card.Gain.RxGain;
    return card.Settings.Value(binding.Field);
}

int TAnalogueSettingsForm::controlValue(const Binding &binding) const
{
    return binding.Spin ? binding.Spin->value() : binding.Combo->currentIndex();
}

void TAnalogueSettingsForm::showValue(Binding &binding, int value)
{
    if (binding.Spin) {
        binding.Spin->setValue(value);
    } else {
        const auto found = std::find(binding.Codes.begin(), binding.Codes.end(), value);
        // A code without a name shows no choice.
        binding.Combo->setCurrentIndex(found == binding.Codes.end() ? -1
                                                                    : int(found - binding.Codes.begin()));
    }
    binding.Shown = controlValue(binding);
}

void TAnalogueSettingsForm::SetCard(int shelf, int card, const TAnalogueSettings::Card &values)
{
    m_shelf = shelf;
    m_card = card;
    m_values = values;
    setWindowTitle(Tr("Analogue Settings") + Tr(" - Shelf: %1, Card: %2").arg(shelf).arg(card));
    for (Binding &binding : m_bindings)
        showValue(binding, value(values, binding));
    const int band = values.Settings.Value(TAbField::FrequencyBand);
    cbFreqBand->setCurrentIndex(band <= 9 ? band : -1);
}

TAnalogueSettings::Card TAnalogueSettingsForm::Card() const
{
    TAnalogueSettings::Card card = m_values;
    for (const Binding &binding : m_bindings) {
        const int shown = controlValue(binding);
        if (shown == binding.Shown)
            continue;
        const int stored = binding.Spin ? shown : binding.Codes.at(std::size_t(shown));
        if (!binding.IsField)
            (binding.GainTx ? card.Gain.TxGain : card.Gain.RxGain) = std::int8_t(stored);
        else
            card.Settings.SetValue(binding.Field, stored);
    }
    return card;
}
