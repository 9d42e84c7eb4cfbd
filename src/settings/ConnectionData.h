#pragma once

#include <QString>

#include <cstdint>

enum class ConnectionType : std::uint8_t { NullModemCable = 0, Modem = 1, Telnet = 2, Offline = 3 };

// One stored connection. Only the fields of its type mean anything; texts are
// cut to their limits when a record is stored or read from a file.
struct TConnectionData
{
    static constexpr int MaxNameLength = 60;
    static constexpr int MaxDialTextLength = 30;
    static constexpr int MaxIpAddressLength = 60;

    QString Name;
    ::ConnectionType ConnectionType = ::ConnectionType::NullModemCable;
    std::uint8_t ComPort = 1;
    QString PbxPrefix;
    QString PhoneNumber;
    QString Extension;
    bool PulseDialing = false;
    QString WaitPause;
    QString IpAddress;
    std::uint16_t TcpPort = 0;

    // The record with every text cut to its limit.
    TConnectionData CutToLimits() const;
};

// Whether a connection chosen for a connection attempt differs from the
// stored one in what matters for reaching the server.
bool ConnectionsEqual(const TConnectionData &a, const TConnectionData &b);
