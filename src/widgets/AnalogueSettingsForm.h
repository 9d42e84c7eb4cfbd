#pragma once

// moc cannot parse the concepts the message headers use.
#ifndef Q_MOC_RUN
#include "data/AnalogueSettings.h"
#endif

#include <QDialog>

#include <vector>

class QComboBox;
class QSpinBox;

// "Analogue Settings": every AB line setting and the card gains of one IWU
// card, each within its range. Only what the user changes replaces the
// card's values: a value the server holds outside a field's range is kept
// as it is, not clamped into it. The frequency band is shown but not
// editable, since the write sets it to 0.
class TAnalogueSettingsForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAnalogueSettingsForm(QWidget *parent = nullptr);

    void SetCard(int shelf, int card, const TAnalogueSettings::Card &values);
    // The card as shown with the user's changes.
    TAnalogueSettings::Card Card() const;
    int Shelf() const { return m_shelf; }
    int CardNumber() const { return m_card; }

    QSpinBox *seRingerMaxFreq = nullptr;
    QSpinBox *seRingerMinFreq = nullptr;
    QSpinBox *seRingerNumberOfPeriods = nullptr;
    QComboBox *cbRingerClipType = nullptr;
    QSpinBox *seFskClipTimeout = nullptr;
    QSpinBox *seFskClipSeizure = nullptr;
    QSpinBox *seFskClipMark = nullptr;
    QSpinBox *seDtmfTxToneOn = nullptr;
    QSpinBox *seDtmfTxTonePause = nullptr;
    QSpinBox *seDtmfTxLevel = nullptr;
    QSpinBox *seRecallLoop = nullptr;
    QSpinBox *seDialToneTime = nullptr;
    QSpinBox *seDialToneTimeout = nullptr;
    QComboBox *cbFreqBand = nullptr;
    QSpinBox *seNumberOfBusyTonePeriods = nullptr;
    QSpinBox *seGainTx = nullptr;
    QSpinBox *seGainRx = nullptr;
    QComboBox *cbEcanState = nullptr;
    QComboBox *cbNlpState = nullptr;
    QComboBox *cbNlpMode = nullptr;
    QSpinBox *seCptBusyLowFreq = nullptr;
    QSpinBox *seCptBusyHighFreq = nullptr;
    QSpinBox *seCptBusyToneOn = nullptr;
    QSpinBox *seCptBusyTonePause = nullptr;
    QSpinBox *seCptDialLowFreq = nullptr;
    QSpinBox *seCptDialHighFreq = nullptr;
    QSpinBox *seCptDialToneOn = nullptr;
    QSpinBox *seCptDialTonePause = nullptr;
    QSpinBox *seCptDetectTolerance = nullptr;
    QSpinBox *seIwuGainTx = nullptr;
    QSpinBox *seIwuGainRx = nullptr;

private:
    // One editable control and the card value behind it.
    struct Binding
    {
        QSpinBox *Spin = nullptr;
        QComboBox *Combo = nullptr;
        // A record field, or the gain pair when not set.
        bool IsField = true;
        TAbField Field = TAbField::Count;
        bool GainTx = false;
        // Combo items stand for these stored values, in order.
        std::vector<int> Codes;
        // What the control showed when the card was set.
        int Shown = 0;
    };

    int value(const TAnalogueSettings::Card &card, const Binding &binding) const;
    int controlValue(const Binding &binding) const;
    void showValue(Binding &binding, int value);

    std::vector<Binding> m_bindings;
    TAnalogueSettings::Card m_values;
    int m_shelf = 0;
    int m_card = 0;
};
