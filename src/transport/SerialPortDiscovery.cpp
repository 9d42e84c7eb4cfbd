/*
 * Builds a presence table of the system's serial ports and derives statuses and dialog labels from
 * it. ListSerialPorts maps each device location to a port number, formats it as "COMn" and reuses
 * the name parsing of PresenceFromNames. The parameterless form then adds overridden ports whose
 * path exists. PortStatuses and ComPortLabels only read the table.
 */
#include "SerialPortDiscovery.h"

#include "foundation/BufferTextHandling.h"
#include "foundation/Translation.h"

#include "ComPortMap.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <stdexcept>

namespace SerialPortDiscovery {

TPresenceList PresenceFromNames(const QStringList &deviceNames)
{
    TPresenceList presence;
    presence.fill(Absent);
    for (const QString &name : deviceNames) {
        int port = 0;
        try {
            // A name whose digits cannot be read throws, and that name is skipped.
            port = BufferTextHandling::DigitsToInt(name.toStdString());
        } catch (const std::invalid_argument &) {
            continue;
        }
        // Numbers outside 1..PortCount, such as those from "COM0" or "COM300", leave the table
        // unchanged.
        if (port >= 1 && port <= PortCount)
            presence[static_cast<std::size_t>(port - 1)] = Present;
    }
    return presence;
}

std::vector<std::uint8_t> PortStatuses(const TPresenceList &presence, int first, int last)
{
    std::vector<std::uint8_t> statuses;
    for (int port = first; port <= last; ++port) {
        // Ports outside the table, and ports marked Absent, both become Undetermined, so this
        // never yields Absent.
        const bool present
            = port >= 1 && port <= PortCount && presence[static_cast<std::size_t>(port - 1)] == Present;
        statuses.push_back(present ? Present : Undetermined);
    }
    return statuses;
}

TPresenceList ListSerialPorts(const TDeviceToPort &portOfDevice)
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const int port = portOfDevice(info.systemLocation());
        // A mapping result of 0 means the device is not one the mapping knows, so it is left out.
        if (port > 0)
            names.append(QStringLiteral("COM%1").arg(port));
    }
    return PresenceFromNames(names);
}

TPresenceList ListSerialPorts()
{
    TPresenceList presence = ListSerialPorts(&ComPortMap::ComNumber);
    // An override may name any path, which ComNumber cannot recognise, so each set override is
    // checked separately.
    for (int port = 1; port <= PortCount; ++port) {
        const QByteArray override = ComPortMap::OverridePrefix + QByteArray::number(port);
        if (qEnvironmentVariableIsSet(override.constData())
            && QFileInfo::exists(ComPortMap::DevicePath(port)))
            presence[static_cast<std::size_t>(port - 1)] = Present;
    }
    return presence;
}

QStringList ComPortLabels(const TPresenceList &presence, int count)
{
    QStringList labels;
    for (int port = 1; port <= count; ++port) {
        // Port numbers above PortCount have no entry, so with the default count of 255 the last
        // label is "COM255 (not found)".
        const bool present = port <= PortCount && presence[static_cast<std::size_t>(port - 1)] == Present;
        QString label = present ? Tr("COM%d") : Tr("COM%d (not found)");
        labels.append(label.replace(QLatin1String("%d"), QString::number(port)));
    }
    return labels;
}

} // namespace SerialPortDiscovery
