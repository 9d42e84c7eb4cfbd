#include "app/CommandLineSwitches.h"
#include "app/MainForm.h"
#include "foundation/BuildInfo.h"
#include "foundation/Translation.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

void SetApplicationNames(const TBuildInfo &build)
{
    QCoreApplication::setApplicationName(build.ProductName);
    QCoreApplication::setApplicationVersion(build.ProductVersion);
}

// --help and --version answer without a display.
int PrintInformation(int argc, char *argv[], const TCommandLineSwitches &switches, const TBuildInfo &build)
{
    QCoreApplication app(argc, argv);
    SetApplicationNames(build);
    Translation::InitTranslation();
    if (switches.Help)
        std::fputs(qPrintable(TCommandLineSwitches::HelpText()), stdout);
    else
        std::printf("%s %s\n", qPrintable(build.ProductName), qPrintable(build.ProductVersion));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const TBuildInfo build = TBuildInfo::Current();
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const TCommandLineSwitches early = TCommandLineSwitches::Parse(arguments);
    if (early.Help || early.Version)
        return PrintInformation(argc, argv, early, build);

    QApplication app(argc, argv);
    SetApplicationNames(build);
    Translation::InitTranslation();
    // Without Qt's own options, which QApplication has taken.
    const TCommandLineSwitches switches = TCommandLineSwitches::Parse(app.arguments().mid(1));

    // The main window decides when the program ends: after its shutdown, or
    // at once when the start is abandoned.
    QApplication::setQuitOnLastWindowClosed(false);
    TMainForm form(switches);
    QObject::connect(&form, &TMainForm::shutdownFinished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // A start abandoned (welcome window closed, no connection) ends the
    // application without showing the window.
    QObject::connect(&form, &TMainForm::startFinished, &form, [&form](bool shown) {
        if (!shown)
            form.close();
    });
    QTimer::singleShot(0, &form, &TMainForm::Start);
    return app.exec();
}
