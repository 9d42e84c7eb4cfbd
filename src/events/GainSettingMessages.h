#pragma once

#include "events/MessageList.h"
#include "events/NduReader.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// Messages of the gain setting family (event code 0x36) that the tool
// decodes. Gains are signed, in dB. A confirm shorter than its fixed layout
// is an error record: a missing gain must not read as 0 dB.

struct TSystemGainCfm
{
    static constexpr std::uint8_t SubEventCode = 0x22;
    static constexpr const char *ErrorText = "Exception in SystemGainCfm";
    static constexpr std::size_t DataLength = 2;

    std::int8_t TxGain = 0;
    std::int8_t RxGain = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TSystemGainCfm &) const = default;
};

// The card gain record: the analogue configuration keeps it per shelf and
// card and sends it back in the card gain write.
struct TIwuCardGainCfm
{
    static constexpr std::uint8_t SubEventCode = 0x26;
    static constexpr const char *ErrorText = "Exception in IwuCardGainCfm";
    static constexpr std::size_t DataLength = 5;

    std::uint8_t Shelf = 0;
    std::uint8_t Card = 0;
    // Not interpreted; the write puts 0xFF here.
    std::uint8_t Further = 0;
    std::int8_t TxGain = 0;
    std::int8_t RxGain = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TIwuCardGainCfm &) const = default;
};
using TIwuCardGain = TIwuCardGainCfm;

// The user gain record stored with each registration.
struct TUserGainCfm
{
    static constexpr std::uint8_t SubEventCode = 0x2A;
    static constexpr const char *ErrorText = "Exception in UserGainCfm";
    static constexpr std::size_t DataLength = 4;

    std::uint16_t Ppid = 0;
    std::int8_t TxGain = 0;
    std::int8_t RxGain = 0;

    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TUserGainCfm &) const = default;
};
using TUserGain = TUserGainCfm;

// Not asked for by the tool; decoded when it arrives. Every whole pair the
// data hold is kept (the meaning is unknown, so nothing is dropped).
struct TMultiUserReadCfm
{
    static constexpr std::uint8_t SubEventCode = 0x2D;
    static constexpr const char *ErrorText = "Exception in MultiUserReadCfm";
    static constexpr std::size_t MinDataLength = 2;

    std::uint16_t Value = 0;
    std::vector<std::array<std::uint8_t, 2>> Pairs;

    std::size_t PairCount() const { return Pairs.size(); }
    void Decode(TNduReader &reader);
    QString Describe() const;
    bool operator==(const TMultiUserReadCfm &) const = default;
};

struct TAllIwuCardDefaultGainCfm
{
    static constexpr std::uint8_t SubEventCode = 0x2F;
    static constexpr const char *ErrorText = "Exception in AllIwuCardDefaultGainCfm!";

    void Decode(TNduReader &) { }
    bool operator==(const TAllIwuCardDefaultGainCfm &) const = default;
};

struct TAllUserDefaultGainCfm
{
    static constexpr std::uint8_t SubEventCode = 0x31;
    static constexpr const char *ErrorText = "Exception in AllUserDefaultGainCfm!";

    void Decode(TNduReader &) { }
    bool operator==(const TAllUserDefaultGainCfm &) const = default;
};

using TGainSettingMessages = TMessageList<TSystemGainCfm, TIwuCardGainCfm, TUserGainCfm, TMultiUserReadCfm,
                                          TAllIwuCardDefaultGainCfm, TAllUserDefaultGainCfm>;
