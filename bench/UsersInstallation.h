#pragma once

#include <QByteArray>
#include <QString>

// The simulator's installation the benches read users from: every PPID up to
// users holds one (DECT, analogue and SIP) on three shelves.
inline QByteArray UsersInstallation(int users)
{
    return QStringLiteral("[installation]\nshelves=3\nusers=%1\n"
                          "[cards]\nshelf1=CPU, IWU, IWU, -, -, -, -, -\n"
                          "shelf2=-, IWU, IWU, IWU, -, -, -, -\nshelf3=IWU, -, -, -, -, -, -, IWU\n"
                          "[users]\nfill=%1\n")
        .arg(users)
        .toLatin1();
}
