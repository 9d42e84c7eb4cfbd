#pragma once

#include <QString>

// What the build stamps into the program: shown in the About box and in the
// header of the configuration report.
struct TBuildInfo
{
    QString ProductName;
    QString ProductVersion;
    QString FileVersion;
    QString PartNumber;
    QString BuildTime;
    QString HomePage;

    // The values of this build (CMake's project version, HALVO_PART_NUMBER,
    // HALVO_HOME_PAGE, and the time this file was compiled).
    static TBuildInfo Current();
};
