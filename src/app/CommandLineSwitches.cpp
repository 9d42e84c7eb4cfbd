#include "CommandLineSwitches.h"

#include "foundation/Translation.h"

namespace {

// The switch name of an argument: without its "-" or "/", lower case; empty
// when the argument is not introduced by one of them.
QString SwitchName(const QString &argument)
{
    if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/'))
        return {};
    return argument.mid(1).toLower();
}

} // namespace

TCommandLineSwitches TCommandLineSwitches::Parse(const QStringList &arguments)
{
    TCommandLineSwitches switches;
    bool right = false;
    bool left = false;
    bool below = false;
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--help")) {
            switches.Help = true;
            continue;
        }
        if (argument == QLatin1String("--version")) {
            switches.Version = true;
            continue;
        }
        const QString name = SwitchName(argument);
        if (name == QLatin1String("sm"))
            switches.SerialMonitor = true;
        else if (name == QLatin1String("sst"))
            switches.SerialTrace = true;
        else if (name == QLatin1String("nm"))
            switches.NduMonitor = true;
        else if (name == QLatin1String("mr"))
            right = true;
        else if (name == QLatin1String("ml"))
            left = true;
        else if (name == QLatin1String("mb"))
            below = true;
        else if (name == QLatin1String("ss"))
            switches.SkipWelcome = true;
        else if (name == QLatin1String("hoc"))
            switches.HaltOnClose = true;
        else if (name == QLatin1String("debug"))
            switches.Debug = true;
    }
    if (right)
        switches.Placement = MonitorPlacement::Right;
    else if (left)
        switches.Placement = MonitorPlacement::Left;
    else if (below)
        switches.Placement = MonitorPlacement::Below;
    return switches;
}

QString TCommandLineSwitches::HelpText()
{
    return Tr("Usage: halvo [switches]\n"
              "Switches start with - or /, in any letter case:\n"
              "  sm     show the serial monitor\n"
              "  sst    keep a serial trace without showing it; save it to the data folder at exit\n"
              "  nm     show the NDU monitor\n"
              "  mr     place the monitors right of the main window\n"
              "  ml     place the monitors left of the main window\n"
              "  mb     place the monitors below the main window\n"
              "  ss     skip the welcome window and use the remembered connection\n"
              "  hoc    end the process at once when the main window closes\n"
              "  debug  report start settings that are not all implemented\n"
              "  --help     show this text\n"
              "  --version  show the program's version\n");
}
