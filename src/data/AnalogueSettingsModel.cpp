/*
 * Shows TAnalogueSettings as a 64-row grid and turns edits back into it. Columns gives each column
 * its group, header and Format. Fields maps the setting columns to record fields, and Value and
 * SetValue read and write a card through that map or its gain record. ValueText and ParseValueText
 * convert between values and cell texts by Format, in the language shown or in English. Every
 * change to m_settings ends with a dataChanged over the rows it may touch.
 */
#include "data/AnalogueSettingsModel.h"

#include "events/RequestError.h"
#include "foundation/Translation.h"

#include <array>
#include <stdexcept>

namespace {

// How a column's value becomes text: as a number with a unit, as a plain number, or as an index
// into one of the name tables below.
enum class Format { Hz, Plain, ClipType, Ms, Bits, Db, OnOff, NlpMode };

struct ColumnInfo
{
    const char *Group;
    const char *Header;
    Format Kind;
};

using M = TAnalogueSettingsModel;

// One entry per Column enumerator, in the same order. Texts are stored untranslated, so headerData
// can give both forms. Neighbouring columns with the same group text form one group block.
constexpr std::array<ColumnInfo, M::ColumnCount> Columns {{
    {"", TrNoop("Shelf"), Format::Plain},
    {"", TrNoop("Slot/Card number"), Format::Plain},
    {TrNoop("Ringer"), TrNoop("Max frequency"), Format::Hz},
    {TrNoop("Ringer"), TrNoop("Min frequency"), Format::Hz},
    {TrNoop("Ringer"), TrNoop("Number of periods"), Format::Plain},
    {"", TrNoop("Clip type"), Format::ClipType},
    {TrNoop("FSK clip"), TrNoop("Timeout"), Format::Ms},
    {TrNoop("FSK clip"), TrNoop("Seizure"), Format::Bits},
    {TrNoop("FSK clip"), TrNoop("Mark"), Format::Bits},
    {TrNoop("DTMF Tx"), TrNoop("Tone on time"), Format::Ms},
    {TrNoop("DTMF Tx"), TrNoop("Tone pause time"), Format::Ms},
    {TrNoop("DTMF Tx"), TrNoop("Level offset"), Format::Db},
    {"", TrNoop("Recall loop break time"), Format::Ms},
    {"", TrNoop("Ring timeout"), Format::Ms},
    {"", TrNoop("Dial tone detect timeout"), Format::Ms},
    {"", TrNoop("Number of busy tone periods"), Format::Plain},
    {TrNoop("Gain"), TrNoop("Tx"), Format::Db},
    {TrNoop("Gain"), TrNoop("Rx"), Format::Db},
    {"", TrNoop("Line Echo Canceller"), Format::OnOff},
    {TrNoop("NLP (suppressor)"), TrNoop("State"), Format::OnOff},
    {TrNoop("NLP (suppressor)"), TrNoop("Mode"), Format::NlpMode},
    {TrNoop("CPT"), TrNoop("Busy low frequency"), Format::Hz},
    {TrNoop("CPT"), TrNoop("Busy high frequency"), Format::Hz},
    {TrNoop("CPT"), TrNoop("Busy tone on time"), Format::Ms},
    {TrNoop("CPT"), TrNoop("Busy tone pause time"), Format::Ms},
    {TrNoop("CPT"), TrNoop("Dial low frequency"), Format::Hz},
    {TrNoop("CPT"), TrNoop("Dial high frequency"), Format::Hz},
    {TrNoop("CPT"), TrNoop("Dial tone on time"), Format::Ms},
    {TrNoop("CPT"), TrNoop("Dial tone pause time"), Format::Ms},
    {TrNoop("CPT"), TrNoop("Detect tolerance"), Format::Ms},
    {TrNoop("IWU Gain"), TrNoop("Tx"), Format::Db},
    {TrNoop("IWU Gain"), TrNoop("Rx"), Format::Db},
}};

// Grid columns in record order; the frequency band is not shown.
constexpr std::array<TAbField, M::IwuGainTxColumn - M::FirstSettingColumn> Fields {
    TAbField::RingerMaxFrequency,
    TAbField::RingerMinFrequency,
    TAbField::RingerPeriods,
    TAbField::ClipType,
    TAbField::FskClipTimeout,
    TAbField::FskClipSeizure,
    TAbField::FskClipMark,
    TAbField::DtmfTxToneOnTime,
    TAbField::DtmfTxTonePauseTime,
    TAbField::DtmfTxLevelOffset,
    TAbField::RecallLoopBreakTime,
    TAbField::RingTimeout,
    TAbField::DialToneDetectTimeout,
    TAbField::BusyTonePeriods,
    TAbField::GainTx,
    TAbField::GainRx,
    TAbField::LineEchoCanceller,
    TAbField::NlpState,
    TAbField::NlpMode,
    TAbField::CptBusyLowFrequency,
    TAbField::CptBusyHighFrequency,
    TAbField::CptBusyToneOnTime,
    TAbField::CptBusyTonePauseTime,
    TAbField::CptDialLowFrequency,
    TAbField::CptDialHighFrequency,
    TAbField::CptDialToneOnTime,
    TAbField::CptDialTonePauseTime,
    TAbField::CptDetectTolerance,
};

// Clip type values count from 1 (1 Bell core, 2 DTMF), while the on/off and NLP mode values count
// from 0.
constexpr std::array<const char *, 2> ClipTypes {TrNoop("Bell core"), TrNoop("DTMF")};
constexpr std::array<const char *, 2> OnOff {TrNoop("Off"), TrNoop("On")};
constexpr std::array<const char *, 4> NlpModes {
    TrNoop("NLP limits the signal, when it is active"),
    TrNoop("Reserved by chip manufacture"),
    TrNoop("NLP sends sign noise when it is active"),
    TrNoop("NLP sends white noise when it is active"),
};

// The same English format is translated for display and also kept as it is for parsing. Kinds
// without a unit, the named ones included, fall back to a bare %d.
const char *UnitFormat(Format kind)
{
    switch (kind) {
    case Format::Hz:
        return TrNoop("%d Hz");
    case Format::Ms:
        return TrNoop("%d ms");
    case Format::Bits:
        return TrNoop("%d bits");
    case Format::Db:
        return TrNoop("%d dB");
    default:
        return "%d";
    }
}

// Accepts either the translated text or the English one, so a table written in English reads back
// under any language. The first match wins.
template<std::size_t N>
std::optional<int> IndexOfText(const std::array<const char *, N> &texts, const QString &text)
{
    for (std::size_t index = 0; index < N; ++index)
        if (text == Tr(texts[index]) || text == QLatin1String(texts[index]))
            return int(index);
    return std::nullopt;
}

// at throws std::out_of_range for a column outside the table.
const ColumnInfo &InfoOf(int column)
{
    return Columns.at(std::size_t(column));
}

} // namespace

TAnalogueSettingsModel::TAnalogueSettingsModel(QObject *parent) : QAbstractTableModel(parent) { }

void TAnalogueSettingsModel::SetSettings(const TAnalogueSettings &settings)
{
    // Any cell may have changed, so all RowCount rows are reported.
    m_settings = settings;
    rowsChanged(0, RowCount - 1);
}

void TAnalogueSettingsModel::SetCard(int shelf, int card, const TAnalogueSettings::Card &values)
{
    // at throws std::out_of_range for a shelf or card outside 1 to 8, before anything changes or
    // any signal goes out.
    m_settings.at(shelf, card) = values;
    rowsChanged(RowOf(shelf, card), RowOf(shelf, card));
}

int TAnalogueSettingsModel::CopyCardToPresent(int shelf, int card)
{
    const TAnalogueSettings::Card source = m_settings.at(shelf, card);
    // A source without a card copies nothing and emits no signal.
    if (!source.IsPresent())
        return 0;
    int changed = 0;
    for (int s = 1; s <= TAnalogueSettings::Shelves; ++s) {
        for (int c = 1; c <= TAnalogueSettings::Cards; ++c) {
            TAnalogueSettings::Card &target = m_settings.at(s, c);
            // Positions without a card and the source itself are skipped, so the count covers only
            // the other present cards. With three cards present, copying from one of them returns
            // 2.
            if (!target.IsPresent() || (s == shelf && c == card))
                continue;
            // The target keeps its own address.
            TAnalogueSettings::Card copy = source;
            // Only the shelf and card bytes of the record and the Shelf and Card of the gain come
            // from the target. Every other byte comes from the source.
            copy.Settings.Bytes[TIwuAbSettings::ShelfOffset] = target.Settings.Shelf();
            copy.Settings.Bytes[TIwuAbSettings::CardOffset] = target.Settings.Card();
            copy.Gain.Shelf = target.Gain.Shelf;
            copy.Gain.Card = target.Gain.Card;
            target = copy;
            ++changed;
        }
    }
    // The whole grid is reported, even when no other card was present and changed is 0.
    rowsChanged(0, RowCount - 1);
    return changed;
}

int TAnalogueSettingsModel::CopyValueToPresent(int shelf, int card, int column)
{
    const TAnalogueSettings::Card &source = m_settings.at(shelf, card);
    // The address columns, or a source without a card, copy nothing and emit nothing.
    if (!IsSettingColumn(column) || !source.IsPresent())
        return 0;
    const int value = Value(source, column);
    int changed = 0;
    for (int s = 1; s <= TAnalogueSettings::Shelves; ++s) {
        for (int c = 1; c <= TAnalogueSettings::Cards; ++c) {
            TAnalogueSettings::Card &target = m_settings.at(s, c);
            if (!target.IsPresent() || (s == shelf && c == card))
                continue;
            // Each other present card gets the same raw value through the same column mapping that
            // Value read it with.
            SetValue(target, column, value);
            ++changed;
        }
    }
    rowsChanged(0, RowCount - 1);
    return changed;
}

std::optional<TAbField> TAnalogueSettingsModel::FieldOf(int column)
{
    // Only the columns between the address columns and the IWU gains have a record field. Column
    // 2, the ringer maximum frequency, gives Fields[0].
    if (column < FirstSettingColumn || column >= IwuGainTxColumn)
        return std::nullopt;
    return Fields[std::size_t(column - FirstSettingColumn)];
}

int TAnalogueSettingsModel::Value(const TAnalogueSettings::Card &card, int column)
{
    // The IWU gains live in the card's gain record, not in its AB settings, so they are handled
    // before the field lookup.
    if (column == IwuGainTxColumn)
        return card.Gain.TxGain;
    if (column == IwuGainRxColumn)
        return card.Gain.RxGain;
    const std::optional<TAbField> field = FieldOf(column);
    if (!field)
        throw std::out_of_range("not an analogue setting column");
    return card.Settings.Value(*field);
}

void TAnalogueSettingsModel::SetValue(TAnalogueSettings::Card &card, int column, int value)
{
    if (column == IwuGainTxColumn || column == IwuGainRxColumn) {
        // The gains are signed bytes. Values from -128 to 127 fit, while 130 throws before the
        // card is touched.
        if (value < -128 || value > 127)
            throw ERequestError(Tr("The value %1 does not fit the card gain.").arg(value).toStdString());
        (column == IwuGainTxColumn ? card.Gain.TxGain : card.Gain.RxGain) = std::int8_t(value);
        return;
    }
    const std::optional<TAbField> field = FieldOf(column);
    if (!field)
        throw std::out_of_range("not an analogue setting column");
    card.Settings.SetValue(*field, value);
}

QString TAnalogueSettingsModel::ValueText(int column, int value)
{
    // A value outside its name table shows as Error instead of failing. For example, an on/off
    // value of 2 or an NLP mode of 4 both show Error.
    const auto named = [value](const auto &texts) {
        return value >= 0 && std::size_t(value) < texts.size() ? Tr(texts[std::size_t(value)]) : Tr("Error");
    };
    switch (InfoOf(column).Kind) {
    case Format::ClipType:
        // Clip types are 1-based: 1 shows Bell core, 2 shows DTMF, and 0 shows Error.
        return value >= 1 && value <= int(ClipTypes.size()) ? Tr(ClipTypes[std::size_t(value - 1)])
                                                            : Tr("Error");
    case Format::OnOff:
        return named(OnOff);
    case Format::NlpMode:
        return named(NlpModes);
    default:
        // The %d of the translated format is replaced by the number, so 425 in a Hz column reads
        // "425 Hz" in English. A Plain column gives just the number.
        return Tr(UnitFormat(InfoOf(column).Kind)).replace(QLatin1String("%d"), QString::number(value));
    }
}

std::optional<int> TAnalogueSettingsModel::ParseValueText(int column, const QString &text)
{
    const QString trimmed = text.trimmed();
    switch (InfoOf(column).Kind) {
    case Format::ClipType:
        // The named columns parse back to their index, plus one for clip type, so parsing undoes
        // ValueText. An Error text matches no entry and gives nullopt.
        if (const auto index = IndexOfText(ClipTypes, trimmed))
            return *index + 1;
        return std::nullopt;
    case Format::OnOff:
        return IndexOfText(OnOff, trimmed);
    case Format::NlpMode:
        return IndexOfText(NlpModes, trimmed);
    default:
        break;
    }
    // The number before the unit, the unit as the cell shows it or as an
    // English table wrote it.
    const char *english = UnitFormat(InfoOf(column).Kind);
    // Tries the translated format first, then the English one. "425 Hz" has prefix "" and suffix "
    // Hz", which leaves 425 for toInt. An empty text, or a unit with no number, fails and gives
    // nullopt.
    for (const QString &format : {Tr(english), QString::fromLatin1(english)}) {
        const qsizetype at = format.indexOf(QLatin1String("%d"));
        const QString prefix = format.left(at);
        const QString suffix = format.mid(at + 2);
        if (!trimmed.startsWith(prefix) || !trimmed.endsWith(suffix))
            continue;
        bool ok = false;
        const int value
            = trimmed.mid(prefix.size(), trimmed.size() - prefix.size() - suffix.size()).toInt(&ok);
        if (ok)
            return value;
    }
    return std::nullopt;
}

const char *TAnalogueSettingsModel::GroupName(int column)
{
    // A column outside the table gives an empty group, just like an ungrouped column.
    return column < 0 || column >= ColumnCount ? "" : InfoOf(column).Group;
}

QString TAnalogueSettingsModel::GroupHeader(int column)
{
    const char *name = GroupName(column);
    // Only a non-empty group is translated.
    return *name ? Tr(name) : QString();
}

std::vector<QRect> TAnalogueSettingsModel::MergedBlocks()
{
    std::vector<QRect> blocks;
    // Walks the columns once. An ungrouped column is one block over both header rows, such as
    // QRect(0, 0, 1, 2) for the shelf column. A run of neighbouring columns with the same group is
    // one block over the first header row, such as QRect(2, 0, 3, 1) for the three Ringer columns.
    for (int column = 0; column < ColumnCount;) {
        const char *group = InfoOf(column).Group;
        if (!*group) {
            blocks.emplace_back(column, 0, 1, HeaderRows);
            ++column;
            continue;
        }
        int last = column;
        while (last + 1 < ColumnCount && QLatin1String(InfoOf(last + 1).Group) == QLatin1String(group))
            ++last;
        blocks.emplace_back(column, 0, last - column + 1, 1);
        column = last + 1;
    }
    // Each shelf cell spans its eight card rows below the header rows. Shelf 2 starts at grid row
    // 2 + 8 = 10.
    for (int shelf = 1; shelf <= TAnalogueSettings::Shelves; ++shelf)
        blocks.emplace_back(ShelfColumn, HeaderRows + RowOf(shelf, 1), 1, TAnalogueSettings::Cards);
    return blocks;
}

int TAnalogueSettingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : RowCount;
}

int TAnalogueSettingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TAnalogueSettingsModel::data(const QModelIndex &index, int role) const
{
    // Only Display and UserRole carry data. checkIndex also rejects an index from another model or
    // one outside the grid.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid)
        || (role != Qt::DisplayRole && role != Qt::UserRole))
        return {};
    // Row 9 is shelf 2, card 2: 9 / 8 + 1 and 9 % 8 + 1.
    const int shelf = ShelfOfRow(index.row());
    const int card = CardOfRow(index.row());
    if (index.column() == ShelfColumn)
        return role == Qt::UserRole ? QVariant(shelf) : QVariant(QString::number(shelf));
    if (index.column() == CardColumn)
        return role == Qt::UserRole ? QVariant(card) : QVariant(QString::number(card));
    const TAnalogueSettings::Card &values = m_settings.at(shelf, card);
    // A position without a card keeps its shelf and card numbers but shows empty setting cells.
    // Its UserRole is null, which the JSON listing writes as null.
    if (!values.IsPresent())
        return role == Qt::UserRole ? QVariant() : QVariant(QString());
    // Only setting columns reach this point, so Value does not throw here.
    const int value = Value(values, index.column());
    return role == Qt::UserRole ? QVariant(value) : QVariant(ValueText(index.column(), value));
}

QVariant TAnalogueSettingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::UserRole) || section < 0
        || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    const char *header = InfoOf(section).Header;
    return role == Qt::UserRole ? QString::fromLatin1(header) : Tr(header);
}

void TAnalogueSettingsModel::rowsChanged(int first, int last)
{
    // One signal covers every column of the rows from first to last, inclusive.
    emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}
