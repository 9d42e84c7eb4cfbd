// How many rows a second the serial monitor absorbs with Follow Data on,
// and the longest the event loop stalls meanwhile. A feeder logs bursts of
// line chunks from the event loop, as the port's receive events would; a
// 1 ms heartbeat timer measures how long the loop went without serving it.
// Compares the batched insertion with inserting every row at once.

#include "widgets/SerialMonitorForm.h"
#include "widgets/SerialMonitorModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int RunMs = 3000;
constexpr int ChunkBytes = 16;

struct Figures
{
    double rowsPerSecond = 0;
    double longestStallMs = 0;
};

Figures run(int burst, bool flushEveryRow)
{
    auto *monitor = new TSerialMonitorForm;
    monitor->resize(900, 500);
    monitor->show();

    std::vector<std::uint8_t> chunk(ChunkBytes);
    for (int i = 0; i < ChunkBytes; ++i)
        chunk[std::size_t(i)] = std::uint8_t(0x30 + i);

    QElapsedTimer clock;
    qint64 lastBeat = 0;
    qint64 longestStall = 0;
    long rows = 0;

    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestStall = std::max(longestStall, now - lastBeat);
        lastBeat = now;
    });

    QTimer feeder;
    feeder.setInterval(0);
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        for (int i = 0; i < burst; ++i) {
            monitor->LogData(int(rows & 1), TByteView(chunk.data(), ChunkBytes));
            if (flushEveryRow)
                monitor->model()->Flush();
            ++rows;
        }
    });

    QEventLoop loop;
    QTimer::singleShot(RunMs, &loop, &QEventLoop::quit);
    clock.start();
    heartbeat.start();
    feeder.start();
    loop.exec();
    feeder.stop();
    heartbeat.stop();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    delete monitor;
    return {double(rows) / seconds, double(longestStall) / 1e6};
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    std::printf("serial monitor, Follow Data on, max lines %d, %d-byte chunks, %d ms per run\n",
                TSerialMonitorForm::DefaultMaxLines, ChunkBytes, RunMs);
    std::printf("%-8s %-22s %14s %18s\n", "burst", "insertion", "rows/s", "longest stall ms");
    for (const int burst : {1, 10, 100}) {
        const Figures batched = run(burst, false);
        const Figures single = run(burst, true);
        std::printf("%-8d %-22s %14.0f %18.1f\n", burst, "batched (50 ms)", batched.rowsPerSecond,
                    batched.longestStallMs);
        std::printf("%-8d %-22s %14.0f %18.1f\n", burst, "every row", single.rowsPerSecond,
                    single.longestStallMs);
        std::printf("%-8d %-22s %14.2f\n", burst, "ratio batched/every",
                    batched.rowsPerSecond / single.rowsPerSecond);
    }
    return 0;
}
