/*
 * Keeps per-shelf records in three arrays indexed by shelf number minus one. The two templates do
 * the range check and the slot lookup for all three record types, and the text helpers build on
 * those lookups.
 */
#include "data/InstallationSummaryData.h"

#include <cmath>

namespace {

template<class Record>
bool StoreByShelf(std::array<std::optional<Record>, TInstallationSummaryData::MaxShelves> &records,
                  const Record &record)
{
    if (!TInstallationSummaryData::IsShelf(record.Shelf))
        return false;
    // A later record for the same shelf replaces the earlier one.
    records[std::size_t(record.Shelf - 1)] = record;
    return true;
}

template<class Record>
const Record *ByShelf(const std::array<std::optional<Record>, TInstallationSummaryData::MaxShelves> &records,
                      int shelf)
{
    if (!TInstallationSummaryData::IsShelf(shelf) || !records[std::size_t(shelf - 1)])
        return nullptr;
    // The pointer refers into this object's array and can only be used while the object lives.
    return &*records[std::size_t(shelf - 1)];
}

} // namespace

bool TInstallationSummaryData::Store(const TReadHwConfigCfm &record)
{
    return StoreByShelf(Hardware, record);
}

bool TInstallationSummaryData::Store(const TSystemInformationReadCfm &record)
{
    return StoreByShelf(Software, record);
}

bool TInstallationSummaryData::Store(const TReadInviromentInfoCfm &record)
{
    return StoreByShelf(Supply, record);
}

const TReadHwConfigCfm *TInstallationSummaryData::HardwareOf(int shelf) const
{
    return ByShelf(Hardware, shelf);
}

const TSystemInformationReadCfm *TInstallationSummaryData::SoftwareOf(int shelf) const
{
    return ByShelf(Software, shelf);
}

const TReadInviromentInfoCfm *TInstallationSummaryData::SupplyOf(int shelf) const
{
    return ByShelf(Supply, shelf);
}

QString TInstallationSummaryData::SoftwareText(int shelf, TSystemInformationReadCfm::Text text) const
{
    const TSystemInformationReadCfm *software = SoftwareOf(shelf);
    // A text counts only when its Present flag is set, so an unreported text yields an empty
    // string.
    if (!software || !software->Present[text])
        return {};
    return software->Texts[text].toQString();
}

QString TInstallationSummaryData::CardTypeText(int shelf, int card) const
{
    const TReadHwConfigCfm *hardware = HardwareOf(shelf);
    if (!hardware || card < 1 || card > CardsPerShelf)
        return {};
    // Cards are numbered from 1, so card 1 is Cards[0].
    return hardware->Cards[std::size_t(card - 1)].Type.toQString();
}

TInstallationSummaryData::CardType TInstallationSummaryData::CardTypeOf(int shelf, int card) const
{
    const QString type = CardTypeText(shelf, card);
    // The comparison is exact and case-sensitive; the empty text of a missing record gives
    // OtherCard.
    if (type == QLatin1String("AB08"))
        return Ab08Card;
    if (type == QLatin1String("AB16"))
        return Ab16Card;
    return OtherCard;
}

int TInstallationSummaryData::Fahrenheit(std::int32_t thousandths)
{
    // Example: 36500 thousandths is 36.5 degrees, and 36.5 * 9 / 5 + 32 = 97.7, rounded to 98.
    // lround rounds halves away from zero.
    return int(std::lround(Celsius(thousandths) * 9.0 / 5.0 + 32.0));
}
