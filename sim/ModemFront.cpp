/*
 * Simulates a Hayes modem between two pseudo-terminal pairs: the tool writes to the outer one, and
 * in data mode its bytes go on to the inner one, where the serial side reads them. In command mode
 * fromTool gathers a line and hands it to command at each carriage return; ATD starts the connect
 * timer, whose timeout enters data mode and answers CONNECT. In data mode fromToolConnected holds
 * back a "+++" begun after the guard time, and the escape timer then returns to command mode or
 * releases the held characters as data. The signals reach the pseudo-terminals only after open has
 * connected them.
 */
#include "ModemFront.h"

#include <QLoggingCategory>

#include <cerrno>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSimModem, "halvo.sim.modem", QtInfoMsg)

namespace {

constexpr qsizetype MaxCommandLine = 256;
constexpr char Cr = '\r';
constexpr char Lf = '\n';
constexpr int MaxWriteWaits = 100;
constexpr useconds_t WriteWaitUs = 1000;

} // namespace

ModemFront::ModemFront(int connectDelayMs, int guardMs, QObject *parent)
    : QObject(parent), m_connectDelayMs(connectDelayMs), m_guardMs(guardMs)
{
    m_connectTimer.setSingleShot(true);
    // Starting the silence timer here means an escape can begin only after the guard time has
    // passed since CONNECT.
    connect(&m_connectTimer, &QTimer::timeout, this, [this] {
        m_connected = true;
        m_escapeCount = 0;
        m_silence.start();
        qCInfo(lcSimModem) << "connected";
        emit toTool(ConnectAnswer);
    });
    m_escapeTimer.setSingleShot(true);
    m_escapeTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_escapeTimer, &QTimer::timeout, this, [this] {
        if (m_escapeCount < 3) {
            // An incomplete escape followed by silence was data.
            QByteArray data;
            releaseEscape(&data);
            emit toServer(data);
            return;
        }
        // Three '+' and then the guard time of silence: leave data mode and drop any half-typed
        // command line.
        m_connected = false;
        m_escapeCount = 0;
        m_line.clear();
        qCInfo(lcSimModem) << "escape: command mode";
        emit toTool(OkAnswer);
    });
}

bool ModemFront::open(QString *error)
{
    if (!m_outer.open(error) || !m_inner.open(error))
        return false;
    m_outerNotifier = std::make_unique<QSocketNotifier>(m_outer.masterFd(), QSocketNotifier::Read);
    connect(m_outerNotifier.get(), &QSocketNotifier::activated, this,
            [this] { fromTool(readAll(m_outer.masterFd())); });
    m_innerNotifier = std::make_unique<QSocketNotifier>(m_inner.masterFd(), QSocketNotifier::Read);
    connect(m_innerNotifier.get(), &QSocketNotifier::activated, this, [this] {
        const QByteArray bytes = readAll(m_inner.masterFd());
        // Without a connection the server's bytes have nowhere to go.
        if (m_connected)
            emit toTool(bytes);
    });
    connect(this, &ModemFront::toTool, this,
            [this](const QByteArray &bytes) { writeAll(m_outer.masterFd(), bytes); });
    connect(this, &ModemFront::toServer, this,
            [this](const QByteArray &bytes) { writeAll(m_inner.masterFd(), bytes); });
    return true;
}

void ModemFront::fromTool(const QByteArray &bytes)
{
    if (m_connected) {
        fromToolConnected(bytes);
        return;
    }
    // Only printable ASCII is kept, up to 256 characters; line feeds and other control bytes are
    // dropped, e.g. "atd123\r" becomes the command "ATD123".
    for (const char c : bytes) {
        if (c == Cr) {
            command(m_line.trimmed().toUpper());
            m_line.clear();
        } else if (c >= ' ' && c <= '~' && m_line.size() < MaxCommandLine) {
            m_line.append(c);
        }
    }
}

void ModemFront::fromToolConnected(const QByteArray &bytes)
{
    // Silence before this chunk; the bytes of one chunk follow each other
    // without any.
    const bool quietBefore = !m_silence.isValid() || m_silence.elapsed() >= m_guardMs;
    m_silence.start();
    QByteArray data;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const bool escapeChar = bytes[i] == Escape[0];
        // An escape may start only at the first byte of a chunk after the guard time, with nothing
        // held; "a+++" in one chunk passes on as four data bytes.
        const bool mayStart = i == 0 && quietBefore && m_escapeCount == 0;
        // Once started, later '+' bytes extend it, in this chunk or the next, up to three; a
        // fourth '+' or any other byte releases what was held as data.
        if (escapeChar && m_escapeCount < 3 && (m_escapeCount > 0 || mayStart)) {
            ++m_escapeCount;
            continue;
        }
        releaseEscape(&data);
        data.append(bytes[i]);
    }
    // Held characters wait out the guard time; any byte arriving sooner releases them in the loop
    // above.
    if (m_escapeCount > 0)
        m_escapeTimer.start(m_guardMs);
    if (!data.isEmpty())
        emit toServer(data);
}

void ModemFront::releaseEscape(QByteArray *data)
{
    // Stopping the timer keeps it from firing for characters already passed on.
    m_escapeTimer.stop();
    data->append(QByteArray(m_escapeCount, Escape[0]));
    m_escapeCount = 0;
}

void ModemFront::command(const QByteArray &line)
{
    if (!line.startsWith("AT"))
        return; // not a command: a real modem ignores it too
    qCInfo(lcSimModem) << "command" << line;
    // ATD answers nothing yet; CONNECT follows after the connect delay, and a repeated ATD
    // restarts that delay.
    if (line.startsWith("ATD")) {
        m_connectTimer.start(m_connectDelayMs);
        return;
    }
    if (line.startsWith("ATH"))
        m_connectTimer.stop(); // a call still being set up is abandoned
    emit toTool(OkAnswer);
}

QByteArray ModemFront::readAll(int fd)
{
    QByteArray bytes;
    char chunk[4096];
    for (;;) {
        // A read that fills the 4096-byte buffer may have left more, so the loop reads again; a
        // short read, end of file or error ends it.
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0)
            break;
        bytes.append(chunk, n);
        if (n < ssize_t(sizeof chunk))
            break;
    }
    return bytes;
}

void ModemFront::writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    int waits = 0;
    // EINTR is retried without limit; EAGAIN at most 100 times, 1 ms apart, about 0.1 s per call
    // in all, before the rest is dropped.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // The master does not block; give a slow reader a few moments.
        if (n < 0 && errno == EAGAIN && ++waits <= MaxWriteWaits) {
            ::usleep(WriteWaitUs);
            continue;
        }
        if (n <= 0) {
            qCWarning(lcSimModem) << "write failed, dropped" << bytes.size() - done << "bytes";
            return;
        }
        done += n;
    }
}
