#pragma once

#include <QString>
#include <QStringList>

// The switches the main window understands. Each is recognised anywhere on
// the command line, introduced by "-" or "/", letter case ignored; anything
// else on the line is left alone. "--help" and "--version" end the program
// after printing.
struct TCommandLineSwitches
{
    // Where the monitor windows go; only the first of mr, ml, mb given counts.
    enum class MonitorPlacement { AsIs, Right, Left, Below };

    bool SerialMonitor = false; // sm
    bool SerialTrace = false; // sst
    bool NduMonitor = false; // nm
    MonitorPlacement Placement = MonitorPlacement::AsIs;
    bool SkipWelcome = false; // ss
    bool HaltOnClose = false; // hoc
    bool Debug = false; // debug
    bool Help = false;
    bool Version = false;

    // The arguments without the program name.
    static TCommandLineSwitches Parse(const QStringList &arguments);
    static QString HelpText();
};
