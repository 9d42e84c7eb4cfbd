/*
 * Runs halvo-cli. When argument parsing already settles the run, it prints the parser's output and
 * error and exits with its code. An offline run does the config diff without any connection.
 * Otherwise it chooses a connection, fails with BadInput if it cannot, and drives a TCliRunner on
 * the event loop until the runner reports its exit code.
 */
#include "CliOptions.h"
#include "CliRunner.h"
#include "ConnectionChoice.h"
#include "InterruptWatcher.h"
#include "foundation/Translation.h"
#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Before any thread, so every thread inherits the blocked signals.
    QCoreApplication app(argc, argv);
    TInterruptWatcher interrupts;
    Translation::InitTranslation();

    const TCliParseResult parsed = ParseCliArguments(app.arguments());
    if (parsed.Exit) {
        if (!parsed.Output.isEmpty())
            std::fputs(qPrintable(parsed.Output), stdout);
        if (!parsed.Error.isEmpty())
            std::fprintf(stderr, "halvo-cli: %s\n", qPrintable(parsed.Error));
        return int(*parsed.Exit);
    }
    // The layers' own diagnostics only when asked for: standard error carries
    // one line per failure.
    if (!parsed.Options.Verbose)
        QLoggingCategory::setFilterRules(QStringLiteral("halvo.*.info=false\nhalvo.*.warning=false"));
    if (parsed.Options.IsOffline())
        return TCliRunner::RunOfflineConfigDiff(parsed.Options);
    const TConnectionChoice choice = ChooseConnection(parsed.Options);
    if (!choice.Error.isEmpty()) {
        std::fprintf(stderr, "halvo-cli: %s\n", qPrintable(choice.Error));
        return int(ExitCode::BadInput);
    }

    TCliRunner runner(parsed.Options, choice.Connection, choice.DevicePath);
    // The runner's code ends the event loop, and app.exec returns it as the process status.
    QObject::connect(&runner, &TCliRunner::finished, &app, [](int code) { QCoreApplication::exit(code); });
    QObject::connect(&interrupts, &TInterruptWatcher::interrupted, &runner, &TCliRunner::Interrupt);
    // Queued, so Start runs only once app.exec is running, after both connections exist.
    QMetaObject::invokeMethod(&runner, &TCliRunner::Start, Qt::QueuedConnection);
    return app.exec();
}
