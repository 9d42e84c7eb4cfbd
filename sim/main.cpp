#include "SimServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("halvo-sim");
    QCoreApplication::setApplicationVersion(QStringLiteral(HALVO_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription("Simulates the server's side of the serial and Telnet links.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption record("record", "Append one line per NDU received and sent to FILE.", "FILE");
    parser.addOption(record);
    parser.process(app);

    SimServer server;
    if (parser.isSet(record) && !server.setRecordFile(parser.value(record))) {
        std::fprintf(stderr, "halvo-sim: cannot write %s\n", qPrintable(parser.value(record)));
        return 1;
    }
    std::fprintf(stderr, "halvo-sim: no link side chosen\n");
    return 2;
}
