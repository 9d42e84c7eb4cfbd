#pragma once
#include "CliOptions.h"
#include "settings/ConnectionData.h"
#include <QString>

// The connection a run of halvo-cli uses, from its options.
struct TConnectionChoice
{
    TConnectionData Connection;
    // A serial device given by path rather than by COM number.
    QString DevicePath;
    // Set when the choice failed; a one-line reason.
    QString Error;
};

// The windows' connection file in the per-user data folder.
QString DefaultConnectionFile();
TConnectionChoice ChooseConnection(const TCliOptions &options);
