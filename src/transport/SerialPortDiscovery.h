#pragma once

#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Which serial ports the computer has, by port number (COMn is port n).
namespace SerialPortDiscovery {

inline constexpr int PortCount = 254;
// How many ports the dialogs offer: every number a connection can store.
inline constexpr int OfferedPortCount = 255;

enum PortStatus : std::uint8_t { Present = 0, Absent = 2, Undetermined = 3 };

// Index n - 1 holds the status of port n: Present or Absent.
using TPresenceList = std::array<std::uint8_t, PortCount>;

// The ports named in a list of device names such as "COM3": the digits of a
// name are its port number; names without digits or outside 1..254 count
// for nothing.
TPresenceList PresenceFromNames(const QStringList &deviceNames);
// The port number a device file stands for, 0 when none.
using TDeviceToPort = std::function<int(const QString &devicePath)>;
// The system's serial devices, numbered through the given mapping; all
// absent when they cannot be listed.
TPresenceList ListSerialPorts(const TDeviceToPort &portOfDevice);
// The same through the COM number mapping; a port whose device was set to
// an existing path of its own counts as present.
TPresenceList ListSerialPorts();

// Statuses of ports first..last: Present where the list says so, otherwise
// Undetermined.
std::vector<std::uint8_t> PortStatuses(const TPresenceList &presence, int first, int last);

// "COM1" .. "COMn", with " (not found)" for the ports the list lacks.
QStringList ComPortLabels(const TPresenceList &presence, int count = OfferedPortCount);

} // namespace SerialPortDiscovery
