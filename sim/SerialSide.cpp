#include "SerialSide.h"

#include "SimServer.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <termios.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSimSerial, "halvo.sim.serial", QtInfoMsg)

namespace {

constexpr qint64 NsPerSecond = 1'000'000'000;
constexpr qint64 ByteTimeNs = NsPerSecond / SerialSide::LineBytesPerSecond;
// A paced answer reaches the tool in pieces of at most this many bytes, each
// once the line has carried its last byte, as from a UART's buffer.
constexpr qsizetype PieceBytes = 32;
constexpr qint64 InputBatchNs = 1'000'000;
// Retry of a write the tool did not take.
constexpr qint64 BlockedRetryNs = 1'000'000;

} // namespace

SerialSide::SerialSide(SimServer &server, const Options &options, QObject *parent)
    : QObject(parent),
      m_server(server),
      m_options(options),
      m_protocol([this](const QByteArray &bytes) { onAnswer(bytes); },
                 [this](const QByteArray &ndu) { m_server.receiveNdu(ndu); }, options.faults)
{
    m_wakeFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    // The kernel may fire a timer up to 50 us late by default; paced, that
    // would add to every turnaround of the line.
    if (options.pace)
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    m_wakeNotifier = std::make_unique<QSocketNotifier>(m_wakeFd, QSocketNotifier::Read);
    connect(m_wakeNotifier.get(), &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        if (::read(m_wakeFd, &expirations, sizeof expirations) > 0)
            service();
    });
    connect(&m_server, &SimServer::nduOut, this, [this](const QByteArray &ndu) { m_protocol.queueNdu(ndu); });
    connect(&m_server, &SimServer::restarting, this, [this] {
        if (m_fd < 0 || !m_clientPresent)
            return;
        resetProtocol();
        m_server.clientDisconnected();
        m_server.clientConnected();
    });
    connect(&m_server, &SimServer::reloggingIn, this, &SerialSide::resetProtocol);
}

// Between frames, ahead of what the server says after it.
void SerialSide::resetProtocol()
{
    if (m_fd < 0)
        return;
    m_outbox.push_back({nowNs(), QByteArray(ProtocolReset, sizeof ProtocolReset)});
    service();
}

SerialSide::~SerialSide()
{
    m_readNotifier.reset();
    m_wakeNotifier.reset();
    ::close(m_wakeFd);
    if (m_ownsFd && m_fd >= 0)
        ::close(m_fd);
}

bool SerialSide::createPty(QString *error)
{
    if (!m_pty.open(error))
        return false;
    m_devicePath = m_pty.slavePath();
    // Each run of the tool is a new client: the server asks it for the
    // password, as a real one does once the line comes up again.
    m_pty.releaseSlave();
    m_tracksClient = true;
    start(m_pty.masterFd());
    return true;
}

bool SerialSide::openDevice(const QString &path, QString *error)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    const auto fail = [&](const char *what) {
        if (error)
            *error = QStringLiteral("%1 %2: %3")
                         .arg(QLatin1String(what), path, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return false;
    };
    if (fd < 0)
        return fail("open");
    termios settings {};
    if (::tcgetattr(fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::cfsetspeed(&settings, B115200);
        settings.c_cflag |= CLOCAL | CREAD;
        if (::tcsetattr(fd, TCSANOW, &settings) != 0)
            return fail("configure");
    }
    m_ownsFd = true;
    m_devicePath = path;
    start(fd);
    return true;
}

void SerialSide::start(int fd)
{
    m_fd = fd;
    m_readNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    connect(m_readNotifier.get(), &QSocketNotifier::activated, this, &SerialSide::onReadable);
    if (!m_tracksClient)
        clientArrived();
}

void SerialSide::clientArrived()
{
    m_clientPresent = true;
    m_server.clientConnected();
}

void SerialSide::clientGone()
{
    m_clientPresent = false;
    // Answers for the client that went would reach the next one as noise.
    m_inbox.clear();
    m_outbox.clear();
    m_protocol.lineReset();
    m_server.clientDisconnected();
    std::fprintf(stderr, "halvo-sim: serial client disconnected\n");
}

qint64 SerialSide::nowNs()
{
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

void SerialSide::onReadable()
{
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n <= 0) {
            // EIO: nobody holds the other end; wait a little.
            if (n < 0 && errno == EIO) {
                if (m_tracksClient && m_clientPresent)
                    clientGone();
                m_readNotifier->setEnabled(false);
                QTimer::singleShot(100, this, [this] { m_readNotifier->setEnabled(true); });
            }
            break;
        }
        if (!m_clientPresent)
            clientArrived();
        const QByteArray bytes(chunk, int(n));
        if (!m_options.pace) {
            m_protocol.input(bytes);
            continue;
        }
        // Each byte becomes available once the line could have carried it.
        const qint64 now = nowNs();
        for (const char c : bytes) {
            m_inLineFreeNs = std::max(m_inLineFreeNs, now) + ByteTimeNs;
            m_inbox.emplace_back(m_inLineFreeNs, std::uint8_t(c));
        }
    }
    service();
}

void SerialSide::onAnswer(const QByteArray &bytes)
{
    const qint64 from = m_takenAtNs >= 0 ? m_takenAtNs : nowNs();
    m_outbox.push_back({from + qint64(m_options.latencyMs) * 1'000'000, bytes});
}

void SerialSide::service()
{
    qint64 now = nowNs();
    while (!m_inbox.empty() && m_inbox.front().first <= now) {
        m_takenAtNs = m_inbox.front().first;
        m_protocol.input(m_inbox.front().second);
        m_inbox.pop_front();
    }
    m_takenAtNs = -1;
    while (!m_outbox.empty() && m_outbox.front().dueNs <= now) {
        Pending &head = m_outbox.front();
        qsizetype count = head.bytes.size();
        qint64 lineStart = 0;
        if (m_options.pace) {
            lineStart = std::max(head.dueNs, m_outLineFreeNs);
            count = std::min<qsizetype>(count, (now - lineStart) / ByteTimeNs);
            if (count <= 0)
                break;
        }
        const ssize_t written = ::write(m_fd, head.bytes.constData(), size_t(count));
        if (written <= 0) {
            // The tool is not reading; try again shortly.
            scheduleService(true);
            return;
        }
        if (m_options.pace)
            m_outLineFreeNs = lineStart + written * ByteTimeNs;
        head.bytes.remove(0, written);
        if (head.bytes.isEmpty())
            m_outbox.pop_front();
        now = nowNs();
    }
    scheduleService();
}

void SerialSide::scheduleService(bool writeBlocked)
{
    qint64 due = std::numeric_limits<qint64>::max();
    // Received bytes are taken once the last of them arrived, at least every
    // millisecond while a long frame comes in.
    if (!m_inbox.empty())
        due = std::min(m_inbox.back().first, m_inbox.front().first + InputBatchNs);
    if (!m_outbox.empty()) {
        const Pending &head = m_outbox.front();
        qint64 at = head.dueNs;
        if (m_options.pace)
            at = std::max(head.dueNs, m_outLineFreeNs) + std::min(head.bytes.size(), PieceBytes) * ByteTimeNs;
        if (writeBlocked)
            at = std::max(at, nowNs() + BlockedRetryNs);
        due = std::min(due, at);
    }
    // An absolute time; all zeros disarms, a time already past fires at once.
    itimerspec wake {};
    if (due != std::numeric_limits<qint64>::max()) {
        due = std::max<qint64>(due, 1);
        wake.it_value.tv_sec = time_t(due / NsPerSecond);
        wake.it_value.tv_nsec = long(due % NsPerSecond);
    }
    ::timerfd_settime(m_wakeFd, TFD_TIMER_ABSTIME, &wake, nullptr);
}
