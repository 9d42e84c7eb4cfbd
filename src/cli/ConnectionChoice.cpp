/*
 * Picks the connection for one run from the command-line options. A Telnet host wins over a serial
 * port; without either, a named entry is loaded from the given connection file or the default one.
 * The result holds either the connection or a one-line Error, and the caller must check Error
 * before using Connection.
 */
#include "ConnectionChoice.h"
#include "foundation/Translation.h"
#include "settings/ConnectionConfig.h"
#include "settings/DataFolder.h"

QString DefaultConnectionFile()
{
    return DataFolder::Path() + QLatin1String(TConnectionConfig::DefaultFileName);
}

TConnectionChoice ChooseConnection(const TCliOptions &options)
{
    TConnectionChoice choice;
    TConnectionData &c = choice.Connection;
    // For Telnet, the host text serves as both the name and the address.
    if (!options.TelnetHost.isEmpty()) {
        c.Name = options.TelnetHost;
        c.ConnectionType = ConnectionType::Telnet;
        c.IpAddress = options.TelnetHost;
        c.TcpPort = options.TelnetPort;
    } else if (options.SerialCom > 0 || !options.SerialDevice.isEmpty()) {
        c.ConnectionType = ConnectionType::NullModemCable;
        c.ComPort
            = std::uint8_t(options.SerialCom > 0 ? options.SerialCom : TConnectionConfig::DefaultComPort);
        choice.DevicePath = options.SerialDevice;
        c.Name
            = options.SerialDevice.isEmpty() ? QStringLiteral("COM%1").arg(c.ComPort) : options.SerialDevice;
    } else {
        const QString file
            = options.ConnectionFile.isEmpty() ? DefaultConnectionFile() : options.ConnectionFile;
        TConnectionConfig store;
        if (!store.LoadConnections(file)) {
            choice.Error = Tr("Cannot read the connection file %1").arg(file);
            return choice;
        }
        const int index = store.FindName(options.ConnectionName);
        if (index < 0) {
            choice.Error = Tr("Connection not found!") + QStringLiteral(" (%1)").arg(options.ConnectionName);
            return choice;
        }
        c = store.GetConnection(index);
        // Modem and Offline entries are still copied into Connection, but the choice carries an
        // Error.
        if (c.ConnectionType == ConnectionType::Modem || c.ConnectionType == ConnectionType::Offline)
            choice.Error = Tr("halvo-cli cannot use the connection type of %1.").arg(c.Name);
    }
    return choice;
}
