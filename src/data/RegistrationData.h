#pragma once

#include "events/GainSettingMessages.h"
#include "events/UserDataMessages.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <vector>

// One user of the registration table: the read confirm's record as decoded,
// the user's gains and its rank in the last computed order.
struct TRegistrationEntry
{
    TUserRecord User;
    TUserGain Gain;
    // 0-based rank of the last Sort, -1 without one.
    std::int32_t SortPosition = -1;

    // The confirm's status 0: a user is registered on this PPID.
    bool IsRegistered() const { return User.ErrorCode == 0; }
};

// The tool's copy of the server's user table: one entry per PPID 1 to 4095
// and the analogue ports users are known to take. The user job fills it from
// its own thread while the user-interface thread reads the entries it was
// told about, so every access takes the table's lock.
class TRegistrationData
{
public:
    static constexpr int MaxPpid = 4095;
    static constexpr int SortKeyCount = 16;
    // The status of an entry never filled.
    static constexpr std::uint8_t NeverFilled = 1;
    static constexpr const char *SortIndexError = "Sorting index not in range.";

    // The sort keys, cell by cell of the rows Sort builds.
    enum SortKey : int {
        KeyPpid = 0,
        KeyIpei,
        KeyLocalNumber,
        KeyName,
        KeyStandbyText,
        KeyPresentationText,
        KeyAccessCode,
        KeyLineType,
        KeyLocation,
        KeyPpPartNumber,
        KeyPpPcs,
        KeyTxGain,
        KeyRxGain,
        KeyServiceStatus,
        KeyPbxConnection,
        KeySipStatus,
    };

    TRegistrationData();
    TRegistrationData(const TRegistrationData &) = delete;
    TRegistrationData &operator=(const TRegistrationData &) = delete;

    // Clears every entry and the whole occupancy map.
    void Clear();
    // The entry's defaults; the occupancy map stays. PPIDs outside 1 to
    // 4095 throw std::out_of_range, as in GetEntry and SetEntry.
    void ClearEntry(int ppid);
    TRegistrationEntry GetEntry(int ppid) const;
    // Stores a copy without rank, and marks the port of an analogue user
    // that carries an in-range position as in use (never unmarks).
    void SetEntry(int ppid, const TRegistrationEntry &entry);
    // False for a position outside shelf 1-8, card 1-8, port 0-15.
    bool IsLineInUse(int shelf, int card, int port) const;

    // Ranks every filled entry by one key, ascending, in the row sorter's
    // order. Throws std::out_of_range (SortIndexError) for a key outside 0
    // to 15, changing nothing.
    void Sort(int key);

    // The PPIDs of the registered users: by PPID, or by rank (entries
    // without a rank last, by PPID).
    std::vector<int> RegisteredPpids() const;
    std::vector<int> RegisteredPpidsByRank() const;

    // A cleared entry for a PPID.
    static TRegistrationEntry ClearedEntry(int ppid);

private:
    static constexpr int Shelves = TLinePosition::MaxShelf;
    static constexpr int Cards = TLinePosition::MaxCard;
    static constexpr int Ports = TLinePosition::MaxPort + 1;

    static std::size_t indexOf(int ppid);
    static std::size_t lineIndex(int shelf, int card, int port);

    mutable std::mutex m_lock;
    // Index PPID - 1.
    std::vector<TRegistrationEntry> m_entries;
    std::array<bool, Shelves * Cards * Ports> m_lineInUse {};
};
