// The real main window (offscreen) against halvo-sim over Telnet with 4,095
// users and both monitors open. While the users read, a trace burst (a
// trace text every 20 ms) and a firmware load run together, a 5 ms
// timer records the longest the event loop went without serving it; the
// floor is the same probe on the idle window for as long, just before.
// Afterwards the window's resident memory, against the process's before the
// window was built.
#include "SimProcess.h"
#include "UsersInstallation.h"
#include "WaitFor.h"
#include "app/MainForm.h"
#include "data/RegistrationData.h"
#include "jobs/JobNotification.h"
#include "pages/FlashLoadForm.h"
#include "pages/UsersPage.h"
#include "settings/ConnectionConfig.h"
#include "settings/DataFolder.h"
#include "settings/SettingsFile.h"
#include "settings/UserSettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>
#include <random>

namespace {

constexpr const char *Password = "bench-pw";
constexpr int ProbeIntervalMs = 5;
constexpr double StallTargetMs = 50;
constexpr double MemoryTargetMb = 100;
constexpr int Users = 4095;
// 50 trace texts a second, each through the decoder, the trace page and both monitors.
constexpr int DefaultTraceIntervalMs = 20;
constexpr int ImageBytes = 200 * 1000;
constexpr int StepTimeoutMs = 30000;
constexpr int RunTimeoutMs = 90 * 1000;

// The longest gap between two ticks of a 5 ms timer while it runs.
class StallProbe
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(ProbeIntervalMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = 0;
        m_clock.start();
        m_last = 0;
        m_timer.start();
    }
    // Milliseconds.
    double stop()
    {
        // The gap since the last tick counts too: the event that ends a load
        // may be the longest.
        m_longest = std::max(m_longest, m_clock.nsecsElapsed() - m_last);
        m_timer.stop();
        return m_longest / 1e6;
    }
    qint64 elapsedMs() const { return m_clock.elapsed(); }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

// The application with the longest single event delivery noted: what took
// the time when the probe saw a stall.
class TimedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!m_timing)
            return QApplication::notify(receiver, event);
        QElapsedTimer clock;
        clock.start();
        const QEvent::Type type = event->type();
        const bool result = QApplication::notify(receiver, event);
        const qint64 took = clock.nsecsElapsed();
        if (took > m_longest) {
            m_longest = took;
            m_longestWhat
                = QStringLiteral("%1 (%2) event %3")
                      .arg(QString::fromLatin1(receiver->metaObject()->className()), receiver->objectName())
                      .arg(int(type));
        }
        return result;
    }

    void startTiming()
    {
        m_timing = true;
        m_longest = 0;
        m_longestWhat.clear();
    }
    // Milliseconds and what it was; ends the timing.
    std::pair<double, QString> stopTiming()
    {
        m_timing = false;
        return {m_longest / 1e6, m_longestWhat};
    }

private:
    bool m_timing = false;
    qint64 m_longest = 0;
    QString m_longestWhat;
};

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The connection stored as the one used last, as a previous run would.
bool remember(const QString &home, quint16 tcpPort)
{
    const QString folder = home + "/Halvo/";
    QDir().mkpath(folder);
    TConnectionData connection;
    connection.Name = QStringLiteral("Simulator");
    connection.ConnectionType = ConnectionType::Telnet;
    connection.IpAddress = QStringLiteral("127.0.0.1");
    connection.TcpPort = tcpPort;
    TConnectionConfig store;
    store.AddConnection(connection);
    if (!store.SaveConnections(folder + TConnectionConfig::DefaultFileName))
        return false;
    TSettingsFile settings(DataFolder::SettingsFileName(folder));
    settings.WriteString(UserSettings::Section, UserSettings::ConnectionNameKey, connection.Name);
    return settings.Save();
}

bool fail(const char *what)
{
    std::printf("window: FAILED %s\n", what);
    std::fflush(stdout);
    return false;
}

bool run(const QString &home, const QStringList &loads, int traceIntervalMs)
{
    const double beforeMb = residentMb();

    QTemporaryDir dir;
    const QString config = dir.filePath("sim.ini");
    if (!writeFile(config,
                   UsersInstallation(Users)
                       + QStringLiteral("[trace]\nintervalMs=%1\n").arg(traceIntervalMs).toLatin1()))
        return fail("to write the simulator's configuration");
    std::mt19937 random(5);
    std::uniform_int_distribution<int> byte(0, 255);
    QByteArray image(ImageBytes, Qt::Uninitialized);
    for (char &c : image)
        c = char(byte(random));
    const QString imageFile = dir.filePath("runtime.bin");
    if (!writeFile(imageFile, image))
        return fail("to write the firmware image");

    SimProcess sim;
    const quint16 tcpPort = sim.startTcp({"--password", Password, "--config", config});
    if (tcpPort == 0) {
        std::fprintf(stderr, "halvo-sim: %s\n", qPrintable(sim.errors()));
        return fail("to start halvo-sim");
    }
    if (!remember(home, tcpPort))
        return fail("to store the connection");

    // Any message box is noted and closed, so a failure shows as a text.
    // The firmware file dialog is answered with the image, as a user would.
    QStringList dialogs;
    QTimer dialogWatch;
    QObject::connect(&dialogWatch, &QTimer::timeout, [&dialogs, &imageFile] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *files = qobject_cast<QFileDialog *>(window); files && files->isVisible()) {
                files->selectFile(imageFile);
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
                continue;
            }
            auto *box = qobject_cast<QMessageBox *>(window);
            if (box && box->isVisible() && box->property("benchSeen").isNull()) {
                box->setProperty("benchSeen", true);
                dialogs << box->text();
                QTimer::singleShot(0, box, [box] { box->done(QMessageBox::Cancel); });
            }
        }
    });
    dialogWatch.start(20);

    TCommandLineSwitches switches;
    switches.SkipWelcome = true;
    switches.SerialMonitor = true;
    switches.NduMonitor = true;
    auto form = std::make_unique<TMainForm>(switches);
    std::optional<bool> shown;
    QObject::connect(form.get(), &TMainForm::startFinished, form.get(), [&shown](bool s) { shown = s; });
    form->Start();
    if (!waitFor([&] { return shown.has_value(); }, StepTimeoutMs) || !*shown)
        return fail("to show the window");

    // The password form the server's question brings up.
    QLineEdit *passwordField = nullptr;
    if (!waitFor(
            [&] {
                passwordField = form->findChild<QLineEdit *>("ledtPassword");
                return passwordField && passwordField->isVisible();
            },
            StepTimeoutMs))
        return fail("to be asked for the password");
    passwordField->setText(Password);
    passwordField->window()->findChild<QPushButton *>("bbtnOk")->click();
    auto *loadFlash = form->findChild<QAction *>("actLoadFlash");
    if (!waitFor([&] { return loadFlash->isEnabled() && !form->Session().IsCommunicationTestRunning(); },
                 StepTimeoutMs))
        return fail("to log in");
    if (!form->SerialMonitor() || !form->NduMonitor())
        return fail("to open both monitors");
    // Past what follows the login (the system information reads).
    pump(3000);

    StallProbe probe;
    auto *read = form->findChild<QPushButton *>("bbtnRegistration_Read");
    auto *traceLevel = form->findChild<QAction *>("actTraceLevel4");
    auto *traceOff = form->findChild<QAction *>("actTraceLevel0");
    auto *users = form->findChild<TUsersPage *>();
    if (!read || !traceLevel || !traceOff || !users)
        return fail("to find the users read, the trace levels or the users page");

    // The flash load form and its image are ready before the probe starts:
    // what is measured is the load running, not the file dialog opening.
    bool flashing = false;
    QPushButton *load = nullptr;
    if (loads.contains("flash")) {
        loadFlash->trigger();
        auto *flash = form->findChild<TFlashLoadForm *>();
        auto *runtimeFile = flash ? flash->findChild<QLineEdit *>("edtRuntimeFile") : nullptr;
        if (!runtimeFile)
            return fail("to open the flash load form");
        // A pasted path opens the file dialog on it; the dialog watch takes it.
        QApplication::clipboard()->setText(imageFile);
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
        QApplication::sendEvent(runtimeFile, &paste);
        load = flash->findChild<QPushButton *>("bbtnLoadFlash");
        if (!load || !load->isEnabled())
            return fail("to take the firmware image");
        QObject::connect(&form->Session(), &TServerSession::jobNotification, flash,
                         [&flashing](int number, int code, int) {
                             if (number == JobNotification::WM_FLASH_LOADER && code != 2)
                                 flashing = false;
                         });
        pump(500);
    }
    // The loads start together under the probe; the floor, the same probe on
    // the idle window for as long, follows once that length is known.
    auto *timed = static_cast<TimedApplication *>(qApp);
    timed->startTiming();
    probe.start();
    if (loads.contains("trace"))
        traceLevel->trigger();
    if (loads.contains("users"))
        read->click();
    if (load) {
        flashing = true;
        load->click();
    } else {
        pump(100);
    }
    if (!waitFor([&] { return read->isEnabled() && !flashing; }, RunTimeoutMs)) {
        std::printf(
            "window: FAILED to end in time: users read %s, firmware load %s; longest stall so far %.1f ms\n",
            read->isEnabled() ? "ended" : "running", flashing ? "running" : "ended", probe.stop());
        std::fflush(stdout);
        form->close();
        return false;
    }
    const double loadedStallMs = probe.stop();
    const auto [longestEventMs, longestEvent] = timed->stopTiming();
    const qint64 loadedMs = probe.elapsedMs();
    traceOff->trigger();
    pump(1000);

    int registered = 0;
    for (int ppid = 1; ppid <= Users; ++ppid)
        registered += users->Table().GetEntry(ppid).IsRegistered() ? 1 : 0;

    probe.start();
    pump(int(loadedMs));
    const double idleStallMs = probe.stop();

    const double afterMb = residentMb();
    std::printf(
        "window stall: %s over %.1f s (%d users read, trace every %d ms, %d-byte image): longest %.1f ms; "
        "idle window %.1f ms; loaded/idle %.2f; target under %.0f ms: %s\n",
        qPrintable(loads.join('+')), loadedMs / 1000.0, registered, traceIntervalMs, ImageBytes,
        loadedStallMs, idleStallMs, idleStallMs > 0 ? loadedStallMs / idleStallMs : 0.0, StallTargetMs,
        loadedStallMs < StallTargetMs ? "met" : "NOT met");
    std::printf("window memory: %d users, both monitors open: VmRSS %.1f MB; before the window %.1f MB; "
                "window's share %.1f MB; target under %.0f MB: %s\n",
                registered, afterMb, beforeMb, afterMb - beforeMb, MemoryTargetMb,
                afterMb < MemoryTargetMb ? "met" : "NOT met");
    std::printf("window: longest single event under load %.1f ms: %s\n", longestEventMs,
                qPrintable(longestEvent));
    if (!dialogs.isEmpty())
        std::printf("messages shown meanwhile: %s\n", qPrintable(dialogs.join(" | ")));

    bool closed = false;
    QObject::connect(form.get(), &TMainForm::shutdownFinished, [&closed] { closed = true; });
    form->close();
    waitFor([&] { return closed; }, StepTimeoutMs);
    form.reset();
    return !loads.contains("users") || registered == Users;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's data folder and settings stay out of the user's own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    TimedApplication app(argc, argv);
    // bench_window [users,trace,flash [TRACE_INTERVAL_MS]]: the loads to run together.
    const QStringList loads = QString::fromLocal8Bit(argc > 1 ? argv[1] : "users,trace,flash").split(',');
    const int traceIntervalMs = argc > 2 ? std::max(1, std::atoi(argv[2])) : DefaultTraceIntervalMs;
    const bool ok = run(home.path(), loads, traceIntervalMs);
    std::fflush(stdout);
    return ok ? 0 : 1;
}
