#pragma once

// moc cannot parse the concepts the message headers use.
#ifndef Q_MOC_RUN
#include "data/AnalogueSettings.h"
#endif

#include <QAbstractTableModel>
#include <QRect>

#include <optional>
#include <vector>

// The analogue settings grid: one row per IWU card position, shelf by shelf
// (row = (shelf - 1) * 8 + card - 1), the AB line settings and card gains of
// a position holding a card, empty cells for one without. The model owns
// the window's table; edits go through it so the views follow.
//
// The window's grid puts two header rows above these rows: a group header
// ("Ringer", "CPT", ...) over its columns, and the column headers; columns
// without a group have one header over both rows. MergedBlocks gives those
// blocks and the shelf cells merged over their eight cards.
class TAnalogueSettingsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        ShelfColumn,
        CardColumn,
        RingerMaxFrequencyColumn,
        RingerMinFrequencyColumn,
        RingerPeriodsColumn,
        ClipTypeColumn,
        FskClipTimeoutColumn,
        FskClipSeizureColumn,
        FskClipMarkColumn,
        DtmfTxToneOnColumn,
        DtmfTxTonePauseColumn,
        DtmfTxLevelColumn,
        RecallLoopBreakColumn,
        RingTimeoutColumn,
        DialToneDetectTimeoutColumn,
        BusyTonePeriodsColumn,
        GainTxColumn,
        GainRxColumn,
        LineEchoCancellerColumn,
        NlpStateColumn,
        NlpModeColumn,
        CptBusyLowFrequencyColumn,
        CptBusyHighFrequencyColumn,
        CptBusyToneOnColumn,
        CptBusyTonePauseColumn,
        CptDialLowFrequencyColumn,
        CptDialHighFrequencyColumn,
        CptDialToneOnColumn,
        CptDialTonePauseColumn,
        CptDetectToleranceColumn,
        IwuGainTxColumn,
        IwuGainRxColumn,
        ColumnCount
    };
    static constexpr int FirstSettingColumn = RingerMaxFrequencyColumn;
    static constexpr int RowCount = TAnalogueSettings::Shelves * TAnalogueSettings::Cards;
    // Header rows of the window's grid above the model's rows.
    static constexpr int HeaderRows = 2;

    explicit TAnalogueSettingsModel(QObject *parent = nullptr);

    const TAnalogueSettings &Settings() const { return m_settings; }
    // Replaces the whole table (a finished read or write, or a cleared one).
    void SetSettings(const TAnalogueSettings &settings);
    // Replaces one position's record and gains (the settings dialog).
    void SetCard(int shelf, int card, const TAnalogueSettings::Card &values);
    // Whether anything was read: the write needs it.
    bool HasData() const { return m_hasData; }
    void SetHasData(bool hasData) { m_hasData = hasData; }

    // Copies the position's whole record and gains onto every other
    // position holding a card, each keeping its own shelf and card numbers;
    // positions without a card stay without. Returns the cards changed.
    int CopyCardToPresent(int shelf, int card);
    // Copies one setting column's value the same way; the shelf and card
    // columns are addresses, never copied (returns 0).
    int CopyValueToPresent(int shelf, int card, int column);

    // Row of a position and back; nullopt outside the table.
    static int RowOf(int shelf, int card) { return (shelf - 1) * TAnalogueSettings::Cards + card - 1; }
    static int ShelfOfRow(int row) { return row / TAnalogueSettings::Cards + 1; }
    static int CardOfRow(int row) { return row % TAnalogueSettings::Cards + 1; }
    static bool IsSettingColumn(int column) { return column >= FirstSettingColumn && column < ColumnCount; }
    // The record field a column shows; nullopt for the address and IWU
    // gain columns.
    static std::optional<TAbField> FieldOf(int column);

    // A setting column's raw value for a card; throws std::out_of_range for
    // another column.
    static int Value(const TAnalogueSettings::Card &card, int column);
    // Throws ERequestError for a value the field cannot hold,
    // std::out_of_range for a column that is not a setting.
    static void SetValue(TAnalogueSettings::Card &card, int column, int value);
    // The cell text of a value ("425 Hz", "Bell core", "On", ...).
    static QString ValueText(int column, int value);
    // The value a cell text stands for, in the language shown or in English;
    // nullopt for an empty or an "Error" text or one the column never shows.
    static std::optional<int> ParseValueText(int column, const QString &text);

    // "Ringer", "FSK clip", ... over their columns; empty for the others.
    static QString GroupHeader(int column);
    // The same untranslated; "" without a group.
    static const char *GroupName(int column);
    // The header blocks and shelf cells of the window's grid, in its cell
    // coordinates (x column, y row, the header rows included).
    static std::vector<QRect> MergedBlocks();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    // Display: the grid's texts; UserRole: the raw number, null for a
    // position without a card.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Display: the header as shown; UserRole: untranslated, the key of a JSON table.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void rowsChanged(int first, int last);

    TAnalogueSettings m_settings;
    bool m_hasData = false;
};
