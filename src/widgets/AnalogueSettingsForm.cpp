/*
 * Builds a dialog of spin boxes and combo boxes, one for each AB setting field and one for each of
 * the two IWU card gains, and records each control with its card value in a Binding. SetCard keeps
 * a copy of the card, shows every value and notes what each control then displays; Card starts
 * from that copy and writes back only the controls whose display has changed since. Combo boxes
 * map item positions to stored codes through the binding's code list, so a code with no item can
 * be shown as no choice and still survive.
 */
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
// 65535, the largest value the 16-bit field stores.
constexpr int AnyMax = std::numeric_limits<std::uint16_t>::max();
} // namespace

TAnalogueSettingsForm::TAnalogueSettingsForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TAnalogueSettingsForm"));
    setWindowTitle(Tr("Analogue Settings"));
    // Three columns of groups, each group as tall as its fields.
    std::array<QVBoxLayout *, 3> columns {new QVBoxLayout, new QVBoxLayout, new QVBoxLayout};
    int groupIndex = 0;
    const auto group = [&](const QString &caption) {
        auto *box = new QGroupBox(caption, this);
        auto *form = new QFormLayout(box);
        // Groups 0 to 4 go in the first column, 5 to 9 in the second and the rest in the third;
        // with the thirteen groups below, the third holds NLP, CPT and IWU Gain.
        columns[std::size_t(groupIndex < 5 ? 0 : groupIndex < 10 ? 1 : 2)]->addWidget(box);
        ++groupIndex;
        return form;
    };
    // Each spin box adds its binding at the end of m_bindings, so the caller can adjust the one
    // just made through m_bindings.back().
    const auto spin
        = [&](QFormLayout *form, const char *name, const QString &caption, int min, int max, TAbField field) {
              auto *edit = new QSpinBox(this);
              edit->setObjectName(QLatin1String(name));
              edit->setRange(min, max);
              form->addRow(caption, edit);
              Binding binding;
              binding.Spin = edit;
              binding.Field = field;
              m_bindings.push_back(binding);
              return edit;
          };
    // Item i of the combo box stands for Codes[i], so items and codes are added together in the
    // order given.
    const auto combo = [&](QFormLayout *form, const char *name, const QString &caption,
                           std::initializer_list<std::pair<QString, int>> items, TAbField field) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        Binding binding;
        for (const auto &[text, code] : items) {
            box->addItem(text);
            binding.Codes.push_back(code);
        }
        form->addRow(caption, box);
        binding.Combo = box;
        binding.Field = field;
        m_bindings.push_back(binding);
        return box;
    };

    QFormLayout *ringer = group(Tr(" Ringer "));
    seRingerMaxFreq = spin(ringer, "seRingerMaxFreq", Tr("Maximum frequency (Hz)"), 10, 400,
                           TAbField::RingerMaxFrequency);
    seRingerMinFreq = spin(ringer, "seRingerMinFreq", Tr("Minimum frequency (Hz)"), 10, 400,
                           TAbField::RingerMinFrequency);
    seRingerNumberOfPeriods = spin(ringer, "seRingerNumberOfPeriods", Tr("Number of periods"), AnyMin, AnyMax,
                                   TAbField::RingerPeriods);
    // Bell core is stored as 1 and DTMF as 2; any other stored value matches no item.
    cbRingerClipType = combo(ringer, "cbRingerClipType", Tr("Clip type"),
                             {{Tr("Bell core"), 1}, {Tr("DTMF"), 2}}, TAbField::ClipType);

    QFormLayout *fsk = group(Tr(" FSK Clip "));
    seFskClipTimeout = spin(fsk, "seFskClipTimeout", Tr("Timeout (ms)"), 0, 5000, TAbField::FskClipTimeout);
    seFskClipSeizure = spin(fsk, "seFskClipSeizure", Tr("Seizure (bits)"), 0, 1000, TAbField::FskClipSeizure);
    seFskClipMark = spin(fsk, "seFskClipMark", Tr("Mark (bits)"), 0, 1000, TAbField::FskClipMark);

    QFormLayout *dtmf = group(Tr(" DTMF Tx "));
    seDtmfTxToneOn
        = spin(dtmf, "seDtmfTxToneOn", Tr("Tone on time (ms)"), 0, 127, TAbField::DtmfTxToneOnTime);
    seDtmfTxTonePause
        = spin(dtmf, "seDtmfTxTonePause", Tr("Tone pause time (ms)"), 0, 127, TAbField::DtmfTxTonePauseTime);
    seDtmfTxLevel = spin(dtmf, "seDtmfTxLevel", Tr("Level offset (dB)"), -20, 0, TAbField::DtmfTxLevelOffset);

    seRecallLoop = spin(group(Tr(" Recall Loop Break Time ")), "seRecallLoop", Tr("(ms)"), 10, 3000,
                        TAbField::RecallLoopBreakTime);
    seDialToneTime = spin(group(Tr(" Ring Timeout ")), "seDialToneTime", Tr("(ms)"), AnyMin, AnyMax,
                          TAbField::RingTimeout);
    seDialToneTimeout = spin(group(Tr(" Dial Tone Detect Timeout ")), "seDialToneTimeout", Tr("(ms)"), AnyMin,
                             AnyMax, TAbField::DialToneDetectTimeout);

    QFormLayout *band = group(Tr(" Frequency Band "));
    // The band box is built by hand rather than through combo, so it has no binding: Card never
    // writes the band, and SetCard sets it separately.
    cbFreqBand = new QComboBox(this);
    cbFreqBand->setObjectName(QStringLiteral("cbFreqBand"));
    for (int index = 0; index <= 9; ++index)
        cbFreqBand->addItem(QString::number(index));
    // The write sends 0 here whatever is chosen, so it is not offered.
    cbFreqBand->setEnabled(false);
    cbFreqBand->setToolTip(Tr("Writing the settings sets the frequency band to 0."));
    band->addRow(QString(), cbFreqBand);

    seNumberOfBusyTonePeriods = spin(group(Tr(" Number of Busy Tone Periods ")), "seNumberOfBusyTonePeriods",
                                     Tr("(periods)"), 1, 255, TAbField::BusyTonePeriods);

    QFormLayout *gain = group(Tr(" Gain "));
    seGainTx = spin(gain, "seGainTx", Tr("Tx (dB)"), -12, 12, TAbField::GainTx);
    seGainRx = spin(gain, "seGainRx", Tr("Rx (dB)"), -12, 12, TAbField::GainRx);

    cbEcanState = combo(group(Tr(" Line Echo Canceller ")), "cbEcanState", Tr("State (On/Off)"),
                        {{Tr("Off"), 0}, {Tr("On"), 1}}, TAbField::LineEchoCanceller);

    QFormLayout *nlp = group(Tr(" NLP (suppressor) "));
    cbNlpState
        = combo(nlp, "cbNlpState", Tr("State (On/Off)"), {{Tr("Off"), 0}, {Tr("On"), 1}}, TAbField::NlpState);
    cbNlpMode = combo(nlp, "cbNlpMode", Tr("Mode"),
                      {{Tr("Limits the signal when it is active"), 0},
                       {Tr("Reserved"), 1},
                       {Tr("Sends sign noise when it is active"), 2},
                       {Tr("Sends white noise when it is active"), 3}},
                      TAbField::NlpMode);

    QFormLayout *cpt = group(Tr(" CPT "));
    seCptBusyLowFreq = spin(cpt, "seCptBusyLowFreq", Tr("Busy low frequency (Hz)"), 0, 4000,
                            TAbField::CptBusyLowFrequency);
    seCptBusyHighFreq = spin(cpt, "seCptBusyHighFreq", Tr("Busy high frequency (Hz)"), 0, 4000,
                             TAbField::CptBusyHighFrequency);
    seCptBusyToneOn
        = spin(cpt, "seCptBusyToneOn", Tr("Busy tone on time (ms)"), 48, 65535, TAbField::CptBusyToneOnTime);
    seCptBusyTonePause = spin(cpt, "seCptBusyTonePause", Tr("Busy tone pause time (ms)"), 48, 65535,
                              TAbField::CptBusyTonePauseTime);
    seCptDialLowFreq = spin(cpt, "seCptDialLowFreq", Tr("Dial low frequency (Hz)"), 0, 4000,
                            TAbField::CptDialLowFrequency);
    seCptDialHighFreq = spin(cpt, "seCptDialHighFreq", Tr("Dial high frequency (Hz)"), 0, 4000,
                             TAbField::CptDialHighFrequency);
    seCptDialToneOn
        = spin(cpt, "seCptDialToneOn", Tr("Dial tone on time (ms)"), 0, 65535, TAbField::CptDialToneOnTime);
    seCptDialTonePause = spin(cpt, "seCptDialTonePause", Tr("Dial tone pause time (ms)"), 0, 65535,
                              TAbField::CptDialTonePauseTime);
    seCptDetectTolerance = spin(cpt, "seCptDetectTolerance", Tr("Detect tolerance (ms)"), 48, 255,
                                TAbField::CptDetectTolerance);

    QFormLayout *iwu = group(Tr(" IWU Gain "));
    // The IWU gains are not record fields: TAbField::Count only fills the slot, and the flags
    // below make value and Card use the card's gain pair, Tx for the first box and Rx for the
    // second.
    seIwuGainTx = spin(iwu, "seIwuGainTx", Tr("Tx (db)"), -12, 12, TAbField::Count);
    m_bindings.back().IsField = false;
    m_bindings.back().GainTx = true;
    seIwuGainRx = spin(iwu, "seIwuGainRx", Tr("Rx (dB)"), -12, 12, TAbField::Count);
    m_bindings.back().IsField = false;

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("bbxAnalogueSettings"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *groups = new QHBoxLayout;
    // The stretch below each column keeps its groups at their own height, packed to the top.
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
    // Non-field bindings read the gain pair, choosing Tx or Rx by GainTx; every other binding
    // reads its record field.
    if (!binding.IsField)
        return binding.GainTx ? card.Gain.TxGain : card.Gain.RxGain;
    return card.Settings.Value(binding.Field);
}

int TAnalogueSettingsForm::controlValue(const Binding &binding) const
{
    // A combo's value is its item position, not its code; that position is -1 when no item is
    // chosen.
    return binding.Spin ? binding.Spin->value() : binding.Combo->currentIndex();
}

void TAnalogueSettingsForm::showValue(Binding &binding, int value)
{
    if (binding.Spin) {
        // setValue clamps to the spin range, so a stored 500 in a 10 to 400 field displays as 400.
        binding.Spin->setValue(value);
    } else {
        const auto found = std::find(binding.Codes.begin(), binding.Codes.end(), value);
        // A code without a name shows no choice.
        binding.Combo->setCurrentIndex(found == binding.Codes.end() ? -1
                                                                    : int(found - binding.Codes.begin()));
    }
    // Shown records what the control displays after clamping or failing to match, not the stored
    // value: in the 500 example it is 400, so Card sees no change and leaves 500 in place.
    binding.Shown = controlValue(binding);
}

void TAnalogueSettingsForm::SetCard(int shelf, int card, const TAnalogueSettings::Card &values)
{
    // The card is copied, so Card later edits this copy and not the caller's.
    m_shelf = shelf;
    m_card = card;
    m_values = values;
    setWindowTitle(Tr("Analogue Settings") + Tr(" - Shelf: %1, Card: %2").arg(shelf).arg(card));
    for (Binding &binding : m_bindings)
        showValue(binding, value(values, binding));
    const int band = values.Settings.Value(TAbField::FrequencyBand);
    // Band values 0 to 9 select the item of that number; a larger value shows no choice.
    cbFreqBand->setCurrentIndex(band <= 9 ? band : -1);
}

TAnalogueSettings::Card TAnalogueSettingsForm::Card() const
{
    // Unchanged controls leave every value of the copy as SetCard received it, including ones
    // outside a control's range.
    TAnalogueSettings::Card card = m_values;
    for (const Binding &binding : m_bindings) {
        const int shown = controlValue(binding);
        if (shown == binding.Shown)
            continue;
        // A spin value is stored as shown; a combo position becomes its code, so choosing DTMF
        // (position 1) stores 2.
        const int stored = binding.Spin ? shown : binding.Codes.at(std::size_t(shown));
        // Gain bindings store into the int8_t gain pair; their spin boxes stay within -12 to 12,
        // which fits.
        if (!binding.IsField)
            (binding.GainTx ? card.Gain.TxGain : card.Gain.RxGain) = std::int8_t(stored);
        else
            card.Settings.SetValue(binding.Field, stored);
    }
    return card;
}
