/*
 * Implements a bare protocol master over a raw pseudo-terminal. The constructor opens the device,
 * `write` pushes a whole buffer, and `exchange` writes one request and then reads until
 * `TCcfpDefaultModeLayer::Recognise` returns something other than `NoAnswer`. `start`, `drain`,
 * `sendNdu` and `pollCycle` are built from exchanges. They share `m_lineBytes`, which counts bytes
 * in both directions, and `m_headerBit`, which the last received frame sets and the next
 * acknowledgement echoes.
 */
#include "BareMaster.h"

#include "link/CcfpDefaultModeFrame.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace Frame = CcfpDefaultModeFrame;

namespace {
constexpr int AnswerTimeoutMs = 1000;
constexpr int ResynchroniseTries = 20;
} // namespace

BareMaster::BareMaster(const QString &device)
{
    // If the open fails, `m_fd` stays negative and `isOpen` reports false. If `tcgetattr` fails,
    // the device keeps its current settings instead of being made raw.
    m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios settings {};
    if (m_fd >= 0 && ::tcgetattr(m_fd, &settings) == 0) {
        ::cfmakeraw(&settings);
        ::tcsetattr(m_fd, TCSANOW, &settings);
    }
}

BareMaster::~BareMaster()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool BareMaster::write(const std::vector<std::uint8_t> &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    // The line count grows only once the whole buffer is written; a failed write adds nothing.
    m_lineBytes += bytes.size();
    return true;
}

BareMaster::Result BareMaster::exchange(Kind kind, const std::vector<std::uint8_t> &bytes)
{
    // Clearing the buffer makes each answer's recognition start afresh.
    m_buffer.clear();
    if (!write(bytes))
        return Result::NoAnswer;
    for (;;) {
        pollfd readable {m_fd, POLLIN, 0};
        // Each wait is bounded separately, so an answer arriving in pieces is fine as long as no
        // gap exceeds a second.
        if (::poll(&readable, 1, AnswerTimeoutMs) <= 0)
            return Result::NoAnswer;
        std::uint8_t chunk[4096];
        const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
        if (n <= 0)
            return Result::NoAnswer;
        m_buffer.insert(m_buffer.end(), chunk, chunk + n);
        m_lineBytes += std::uint64_t(n);
        std::uint8_t headerBit = 0;
        const Result result = TCcfpDefaultModeLayer::Recognise(kind, m_buffer, &m_received, &headerBit);
        // The header bit is kept only from a received frame, for the acknowledgement that follows
        // it.
        if (result == Result::FrameReceived)
            m_headerBit = headerBit;
        // `NoAnswer` from recognition means the bytes so far are incomplete, so the loop reads
        // more.
        if (result != Result::NoAnswer)
            return result;
    }
}

bool BareMaster::start()
{
    // A try counts as success only if the server answers with end of transmission.
    for (int i = 0; i < ResynchroniseTries; ++i)
        if (exchange(Kind::Resynchronise, Frame::Resynchronise()) == Result::EndOfTransmission)
            return true;
    return false;
}

bool BareMaster::drain()
{
    int frames = 0;
    do
        frames = pollCycle();
    while (frames > 0);
    // `drain` ends true once a cycle brings no frames. A fault (-1) ends it false.
    return frames == 0;
}

bool BareMaster::sendNdu(const std::vector<std::uint8_t> &ndu)
{
    // A refused poll shows the server has nothing pending. Each later step runs only if the one
    // before got its expected answer.
    return exchange(Kind::Poll, Frame::Poll()) == Result::Refused
        && exchange(Kind::SendRequest, Frame::SendRequest()) == Result::GoAhead
        && exchange(Kind::DataFrame, Frame::BuildFrame(ndu)) == Result::FrameAccepted
        && write(Frame::EndOfTransmission());
}

int BareMaster::pollCycle(const std::function<void(int length)> &onFrame)
{
    Result r = exchange(Kind::Poll, Frame::Poll());
    if (r == Result::Refused)
        return 0;
    int frames = 0;
    while (r == Result::FrameReceived) {
        ++frames;
        if (onFrame)
            onFrame(int(m_received.Length));
        r = exchange(Kind::FrameAcknowledgement, Frame::FrameAcknowledgement(m_headerBit));
    }
    // Any final answer other than end of transmission, such as a timeout, reports -1 even after
    // frames came.
    return r == Result::EndOfTransmission ? frames : -1;
}
