#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <utility>

// halvo-cli run as a script runs it: without a terminal (nothing can be
// asked), the password from the environment. The test target defines
// HALVO_CLI_PATH.
struct CliRun
{
    // -1 when it did not end in time or crashed.
    int exitCode = -1;
    QString out;
    QString err;
};

inline CliRun RunCli(const QStringList &arguments, int timeoutMs,
                     const QList<std::pair<QString, QString>> &environment = {})
{
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HALVO_PASSWORD", "halvo");
    for (const auto &[name, value] : environment)
        env.insert(name, value);
    cli.setProcessEnvironment(env);
    cli.setStandardInputFile(QProcess::nullDevice());
    cli.start(QStringLiteral(HALVO_CLI_PATH), arguments);
    CliRun run;
    if (!cli.waitForFinished(timeoutMs)) {
        cli.kill();
        cli.waitForFinished();
        return run;
    }
    run.exitCode = cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1;
    run.out = QString::fromLocal8Bit(cli.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(cli.readAllStandardError());
    return run;
}
