#pragma once

#include <QString>

// How the tool's COM numbers map to Linux serial devices:
//   COM1-COM32  -> /dev/ttyS0-31      (on-board and PCI ports)
//   COM33-COM64 -> /dev/ttyUSB0-31    (USB serial adapters)
//   COM65-COM96 -> /dev/ttyACM0-31    (USB modems and CDC devices)
// The environment variable HALVO_COM<n> overrides the device of COM<n> with
// any path, a pseudo-terminal included.
namespace ComPortMap {

struct Range
{
    int firstCom;
    const char *devicePrefix;
};

constexpr int DevicesPerRange = 32;
constexpr int FirstCom = 1;
constexpr int LastCom = 96;
constexpr Range Ranges[] = {{1, "/dev/ttyS"}, {33, "/dev/ttyUSB"}, {65, "/dev/ttyACM"}};
constexpr const char OverridePrefix[] = "HALVO_COM";

// The device the number maps to by the table alone; empty outside 1 to 96.
QString StandardDevicePath(int comNumber);
// The device to open for COM<n>: the HALVO_COM<n> override when set,
// otherwise the standard device.
QString DevicePath(int comNumber);
// The COM number whose standard device is the path (a symbolic link is
// followed, so /dev/serial/by-id names work); 0 when none.
int ComNumber(const QString &devicePath);

} // namespace ComPortMap
