/*
 * Cuts a record's texts to their length limits, and compares two records only by the fields their
 * type uses.
 */
#include "ConnectionData.h"

TConnectionData TConnectionData::CutToLimits() const
{
    // The record is copied, so the original keeps its texts. Texts already within their limit are
    // left unchanged.
    TConnectionData cut = *this;
    cut.Name.truncate(MaxNameLength);
    cut.PbxPrefix.truncate(MaxDialTextLength);
    cut.PhoneNumber.truncate(MaxDialTextLength);
    cut.Extension.truncate(MaxDialTextLength);
    cut.WaitPause.truncate(MaxDialTextLength);
    cut.IpAddress.truncate(MaxIpAddressLength);
    return cut;
}

bool ConnectionsEqual(const TConnectionData &a, const TConnectionData &b)
{
    // Names are compared case sensitively, and the types must match before any other field counts.
    if (a.Name != b.Name || a.ConnectionType != b.ConnectionType)
        return false;
    switch (a.ConnectionType) {
    case ConnectionType::NullModemCable:
        return a.ComPort == b.ComPort;
    case ConnectionType::Modem:
        return a.ComPort == b.ComPort && a.PbxPrefix == b.PbxPrefix && a.PhoneNumber == b.PhoneNumber
            && a.Extension == b.Extension && a.WaitPause == b.WaitPause && a.PulseDialing == b.PulseDialing;
    case ConnectionType::Telnet:
        return a.IpAddress == b.IpAddress && a.TcpPort == b.TcpPort;
    case ConnectionType::Offline:
        // Offline records compare by name and type alone. Fields a type does not use are never
        // compared: for example, two Telnet records that differ only in ComPort are equal.
        break;
    }
    return true;
}
