/*
 * Keeps a fixed table of 4,095 registration entries, indexed by PPID - 1, together with a map of
 * analogue shelf, card and port positions that stored users have marked as in use. Each method
 * that reads or writes the table takes the one mutex. SetEntry stores a copy, drops its rank and
 * marks its port. Clear and ClearEntry reset entries but keep User.Ppid. Sort builds a two-cell
 * row per filled entry (the PPID, then the key's value), sorts the rows on the value cell through
 * TCustomSort, and writes each row's 0-based position back as SortPosition. RegisteredPpidsByRank
 * then reads those ranks.
 */
#include "data/RegistrationData.h"

#include "data/CustomSort.h"

#include <QByteArray>

#include <algorithm>
#include <string>

namespace {

// Cleared entries point at the first port of the first card.
constexpr std::uint8_t ClearedPosition = 1;

// Lowercases ASCII letters only: bytes outside 'A' to 'Z', including non-ASCII bytes, pass through
// unchanged.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    return lower;
}

// A local number that is not a whole decimal number sorts as 0.
std::int32_t NumberOf(std::string_view text)
{
    bool ok = false;
    // Parses the whole text as a base-10 integer. For example, "123" gives 123, while "12a" or an
    // empty text fail the ok flag and give 0.
    const int value = QByteArray(text.data(), qsizetype(text.size())).toInt(&ok, 10);
    return ok ? value : 0;
}

std::int32_t LocationOf(const TUserRecord &user)
{
    // Only analogue users have their Lid as the port in the low bits; other line types pack port
    // 0, so they order by shelf and card alone. For example, shelf 2, card 3, port 5 packs to
    // 0x02030005 = 33751045.
    const std::uint32_t port = user.LineType == UserLineType::Analogue ? user.Lid : 0;
    // Shelf bytes above 127 do not occur; they would wrap as the integer cell
    // is signed.
    return std::int32_t(std::uint32_t(user.Shelf) << 24 | std::uint32_t(user.Card) << 16 | port);
}

// Returns the cell that key ranks the entry by: numbers as integers (the local number parsed, the
// line type as its byte, the location packed), other fields as views of the record's text.
TSortCell CellOf(int ppid, const TRegistrationEntry &entry, int key)
{
    const TUserRecord &u = entry.User;
    switch (key) {
    case TRegistrationData::KeyPpid:
        return std::int32_t(ppid);
    case TRegistrationData::KeyIpei:
        return u.Ipei.view();
    case TRegistrationData::KeyLocalNumber:
        return NumberOf(u.LocalNumber.view());
    case TRegistrationData::KeyName:
        return std::string_view(Lower(u.Name.view()));
    case TRegistrationData::KeyStandbyText:
        return std::string_view(Lower(u.StandbyText.view()));
    case TRegistrationData::KeyPresentationText:
        return std::string_view(Lower(u.PresentationText.view()));
    case TRegistrationData::KeyAccessCode:
        return u.AccessCode.view();
    case TRegistrationData::KeyLineType:
        return std::int32_t(std::uint8_t(u.LineType));
    case TRegistrationData::KeyLocation:
        return LocationOf(u);
    case TRegistrationData::KeyPpPartNumber:
        return u.PpPartNumber.view();
    case TRegistrationData::KeyPpPcs:
        return u.PpPcs.view();
    case TRegistrationData::KeyTxGain:
        return std::int32_t(entry.Gain.TxGain);
    case TRegistrationData::KeyRxGain:
        return std::int32_t(entry.Gain.RxGain);
    case TRegistrationData::KeyServiceStatus:
        return u.ServiceStatus.view();
    case TRegistrationData::KeyPbxConnection:
        return u.PbxConnection.view();
    case TRegistrationData::KeySipStatus:
        return u.SipStatus.view();
    }
    // Reached only for an int outside the enum's cases, and Sort rejects those keys before any row
    // is built.
    return {};
}

// The sorter's row: the PPID (cell 0) and the sorted value (cell 1). Nothing
// reads the other columns, and building or even allocating 16 cells for
// 4,095 rows would cost more than the sort.
constexpr std::size_t SortedCell = 1;

// The row has exactly two cells, so KeyPpid (0) reads the PPID back and SortedCell (1) is the
// value being sorted.
TSortData RowOf(int ppid, const TRegistrationEntry &entry, int key)
{
    return {CellOf(ppid, entry, TRegistrationData::KeyPpid), CellOf(ppid, entry, key)};
}

} // namespace

// The vector is sized to all 4,095 PPIDs up front, and Clear then overwrites each slot with its
// cleared entry; m_entries never grows or shrinks after this.
TRegistrationData::TRegistrationData() : m_entries(MaxPpid)
{
    Clear();
}

// NeverFilled keeps the entry out of IsRegistered and out of Sort. The location defaults to shelf
// 1, card 1, port 1. Gain.Ppid is set here, but User.Ppid is left at its default, and the callers
// restore it.
TRegistrationEntry TRegistrationData::ClearedEntry(int ppid)
{
    TRegistrationEntry entry;
    entry.User.ErrorCode = NeverFilled;
    entry.User.LineType = UserLineType::Analogue;
    entry.User.Lid = ClearedPosition;
    entry.User.Card = ClearedPosition;
    entry.User.Shelf = ClearedPosition;
    entry.Gain.Ppid = std::uint16_t(ppid);
    entry.SortPosition = -1;
    return entry;
}

// Maps PPID 1 to 4095 onto indexes 0 to 4094; 0, negative values or 4096 and above throw before
// any element is touched.
std::size_t TRegistrationData::indexOf(int ppid)
{
    if (ppid < 1 || ppid > MaxPpid)
        throw std::out_of_range("PPID " + std::to_string(ppid) + " is outside 1 to 4095");
    return std::size_t(ppid - 1);
}

// Row-major over shelf, card and port, with shelf and card counted from 1 and port from 0. With 8
// cards of 16 ports, shelf 2, card 3, port 5 gives ((1 * 8 + 2) * 16) + 5 = 165. Callers must pass
// an in-range position, since nothing is checked here.
std::size_t TRegistrationData::lineIndex(int shelf, int card, int port)
{
    return std::size_t(((shelf - 1) * Cards + (card - 1)) * Ports + port);
}

void TRegistrationData::Clear()
{
    std::lock_guard lock(m_lock);
    for (int ppid = 1; ppid <= MaxPpid; ++ppid) {
        TRegistrationEntry &entry = m_entries[indexOf(ppid)];
        // ClearedEntry does not set User.Ppid, so the previous value is saved and written back
        // over the reset entry.
        const std::uint16_t keptPpid = entry.User.Ppid;
        entry = ClearedEntry(ppid);
        entry.User.Ppid = keptPpid;
    }
    // The occupancy map is emptied only here; SetEntry only ever sets flags, and ClearEntry leaves
    // them.
    m_lineInUse.fill(false);
}

void TRegistrationData::ClearEntry(int ppid)
{
    std::lock_guard lock(m_lock);
    TRegistrationEntry &entry = m_entries[indexOf(ppid)];
    const std::uint16_t keptPpid = entry.User.Ppid;
    entry = ClearedEntry(ppid);
    entry.User.Ppid = keptPpid;
}

TRegistrationEntry TRegistrationData::GetEntry(int ppid) const
{
    std::lock_guard lock(m_lock);
    return m_entries[indexOf(ppid)];
}

void TRegistrationData::SetEntry(int ppid, const TRegistrationEntry &entry)
{
    std::lock_guard lock(m_lock);
    TRegistrationEntry &stored = m_entries[indexOf(ppid)];
    stored = entry;
    // The stored values may differ from the ones last ranked, so the rank is dropped until the
    // next Sort.
    stored.SortPosition = -1;
    // The port bytes come from the server: only a position in range marks.
    if (const auto position = entry.User.LinePosition())
        m_lineInUse[lineIndex(position->Shelf, position->Card, position->Port)] = true;
}

bool TRegistrationData::IsLineInUse(int shelf, int card, int port) const
{
    // Checked before locking and indexing, so a position off the map answers false instead of
    // reading outside m_lineInUse.
    if (shelf < 1 || shelf > Shelves || card < 1 || card > Cards || port < 0 || port >= Ports)
        return false;
    std::lock_guard lock(m_lock);
    return m_lineInUse[lineIndex(shelf, card, port)];
}

void TRegistrationData::Sort(int key)
{
    // The key is validated before the lock is taken or any rank is written, so a bad key leaves
    // every SortPosition as it was.
    if (key < 0 || key >= SortKeyCount)
        throw std::out_of_range(SortIndexError);
    std::lock_guard lock(m_lock);
    TCustomSort sort;
    sort.Reserve(MaxPpid);
    for (int ppid = 1; ppid <= MaxPpid; ++ppid) {
        const TRegistrationEntry &entry = m_entries[indexOf(ppid)];
        // Only never-filled entries are skipped, so entries with any other error code are ranked
        // too.
        if (entry.User.ErrorCode != NeverFilled)
            sort.AddRow(RowOf(ppid, entry, key));
    }
    sort.SortByColumn(SortedCell);
    for (std::size_t k = 0; k < sort.RowCount(); ++k)
        m_entries[indexOf(sort.GetRow(k).at(KeyPpid).integer())].SortPosition = std::int32_t(k);
}

std::vector<int> TRegistrationData::RegisteredPpids() const
{
    std::lock_guard lock(m_lock);
    std::vector<int> ppids;
    for (int ppid = 1; ppid <= MaxPpid; ++ppid)
        if (m_entries[indexOf(ppid)].IsRegistered())
            ppids.push_back(ppid);
    return ppids;
}

std::vector<int> TRegistrationData::RegisteredPpidsByRank() const
{
    // RegisteredPpids takes and releases the lock itself, so the lock is taken again only
    // afterwards; std::mutex cannot be locked twice by one thread.
    std::vector<int> ppids = RegisteredPpids();
    std::lock_guard lock(m_lock);
    const auto rank = [this](int ppid) {
        const std::int32_t position = m_entries[indexOf(ppid)].SortPosition;
        // Unranked entries map to MaxPpid + ppid, which lies above every possible rank (at most
        // 4094), so they come last and in PPID order.
        return position < 0 ? std::int64_t(MaxPpid) + ppid : std::int64_t(position);
    };
    std::stable_sort(ppids.begin(), ppids.end(), [&](int a, int b) { return rank(a) < rank(b); });
    return ppids;
}
