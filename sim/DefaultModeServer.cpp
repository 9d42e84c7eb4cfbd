/*
 * Implements the server's side of default mode, driven one byte at a time. input() sends each byte
 * either to frame reception (a 00 header after a granted send request) or to a short sequence
 * buffer that classify() matches against poll, send request, acknowledgement, checksum error,
 * resync and end of transmission; handle() turns each match into state changes and answers.
 * Outgoing NDUs wait in a queue, and the head one is framed with the alternating header and resent
 * until the PC acknowledges it. Every answer passes through answer(), where the drop fault may
 * swallow it. chance() draws from a generator seeded from the faults, so runs with the same seed
 * repeat their faults.
 */
#include "DefaultModeServer.h"

namespace {

constexpr std::uint8_t PollCode = '1';
constexpr std::uint8_t SendRequestCode = '2';
constexpr std::uint8_t ChecksumErrorCode = 0x02;
constexpr std::uint8_t NothingToSendCode = 0x03;
constexpr std::uint8_t PcHeader = 0x00;
constexpr std::uint8_t HeaderBit = 0x80;

// A DLE inside data is doubled, so the receiver never mistakes it for the DLE that starts DLE RS.
void appendStuffed(QByteArray &frame, std::uint8_t byte)
{
    frame.append(char(byte));
    if (byte == DefaultModeServer::Dle)
        frame.append(char(byte));
}

} // namespace

DefaultModeServer::DefaultModeServer(Output output, NduSink sink, const Faults &faults)
    : m_output(std::move(output)), m_sink(std::move(sink)), m_faults(faults), m_random(faults.seed)
{
}

QByteArray DefaultModeServer::buildFrame(std::uint8_t header, const QByteArray &ndu,
                                         std::uint8_t checksumOffset)
{
    QByteArray frame;
    // The worst case is every byte doubled: 1 header byte, 2n data bytes, DLE RS and a doubled
    // checksum, which is 2n + 5.
    frame.reserve(ndu.size() * 2 + 5);
    frame.append(char(header));
    std::uint8_t sum = 0;
    for (const char c : ndu) {
        appendStuffed(frame, std::uint8_t(c));
        // The checksum is the sum of the unstuffed NDU bytes modulo 256. For NDU 01 10, the frame
        // is 80 01 10 10 10 1E 11.
        sum = std::uint8_t(sum + std::uint8_t(c));
    }
    frame.append(char(Dle));
    frame.append(char(Rs));
    // The offset is added after summing, so sendHead's offset of 1 turns a correct 0x11 into 0x12.
    // The checksum is itself stuffed when it equals DLE.
    appendStuffed(frame, std::uint8_t(sum + checksumOffset));
    return frame;
}

void DefaultModeServer::queueNdu(const QByteArray &ndu)
{
    // Empty NDUs are ignored, so the queue never holds a frame without data.
    if (!ndu.isEmpty())
        m_outgoing.push_back(ndu);
}

void DefaultModeServer::lineReset()
{
    m_sequence.clear();
    m_frameMode = m_inFrame = m_escape = m_endOfData = m_overlong = false;
    m_frameNdu.clear();
    m_awaitingAck = false;
}

void DefaultModeServer::input(const QByteArray &bytes)
{
    for (const char c : bytes)
        input(std::uint8_t(c));
}

void DefaultModeServer::input(std::uint8_t byte)
{
    if (m_inFrame) {
        frameByte(byte);
        return;
    }
    // A 00 opens a frame only at a sequence boundary while frame mode is on. Otherwise 00 is the
    // first byte of a 00 06 acknowledgement.
    if (m_frameMode && m_sequence.isEmpty() && byte == PcHeader) {
        m_inFrame = true;
        m_escape = m_endOfData = m_overlong = false;
        m_sum = 0;
        m_frameNdu.clear();
        return;
    }
    m_sequence.append(char(byte));
    const Sequence sequence = classify();
    if (sequence == Sequence::Incomplete)
        return;
    // The buffer is cleared for unknown sequences as well as recognised ones, so a stray pair of
    // bytes never blocks the sequences that follow.
    m_sequence.clear();
    handle(sequence);
}

DefaultModeServer::Sequence DefaultModeServer::classify() const
{
    const auto at = [this](int i) { return std::uint8_t(m_sequence[i]); };
    const int size = int(m_sequence.size());
    switch (at(0)) {
    case Enq:
        if (size < 2)
            return Sequence::Incomplete;
        return at(1) == PollCode       ? Sequence::Poll
            : at(1) == SendRequestCode ? Sequence::SendRequest
                                       : Sequence::Unknown;
    case Nak:
        if (size < 2)
            return Sequence::Incomplete;
        return at(1) == ChecksumErrorCode ? Sequence::ChecksumError : Sequence::Unknown;
    case Dle:
        if (size < 2)
            return Sequence::Incomplete;
        if (at(1) == Esc)
            return Sequence::Resync;
        if (at(1) != Etb)
            return Sequence::Unknown;
        // DLE ETB waits for one more byte, which is consumed as part of the sequence whatever its
        // value.
        return size < 3 ? Sequence::Incomplete : Sequence::EndOfTransmission;
    // 00 and 80 are the two alternating frame headers; followed by ACK, either one acknowledges a
    // frame of the server.
    case 0x00:
    case HeaderBit:
        if (size < 2)
            return Sequence::Incomplete;
        return at(1) == Ack ? Sequence::FrameAcknowledgement : Sequence::Unknown;
    default:
        return Sequence::Unknown;
    }
}

void DefaultModeServer::handle(Sequence sequence)
{
    switch (sequence) {
    case Sequence::Incomplete:
    case Sequence::Unknown:
        return;
    case Sequence::Poll:
        m_frameMode = false;
        if (m_outgoing.empty()) {
            // NAK with NothingToSendCode: the poll found the queue empty.
            answer(QByteArray::fromRawData("\x15\x03", 2));
            return;
        }
        m_awaitingAck = true;
        sendHead();
        return;
    case Sequence::FrameAcknowledgement:
        // Only an acknowledgement that arrives while one is expected removes the head. It then
        // flips the header between 0x80 and 0x00 for the next frame. A stray acknowledgement
        // removes nothing, but the head still goes out if the queue holds one.
        if (m_awaitingAck && !m_outgoing.empty()) {
            m_outgoing.pop_front();
            ++m_counters.framesSent;
            m_header ^= HeaderBit;
        }
        m_awaitingAck = !m_outgoing.empty();
        if (m_awaitingAck)
            sendHead();
        else
            answer(QByteArray("\x10\x17\x00", 3));
        return;
    case Sequence::ChecksumError:
        // A checksum error resends the same head with the same header, so the PC can tell it is a
        // repetition.
        if (m_awaitingAck && !m_outgoing.empty())
            sendHead();
        else
            answer(QByteArray("\x10\x17\x00", 3));
        return;
    case Sequence::SendRequest:
        // A frame of ours not yet acknowledged goes out again after the next poll.
        m_awaitingAck = false;
        m_frameMode = true;
        answer(QByteArray(1, char(Ack)));
        return;
    case Sequence::Resync:
        // A resync drops a pending acknowledgement and frame mode. The queue is kept, so the head
        // goes out again on the next poll.
        m_awaitingAck = false;
        m_frameMode = false;
        answer(QByteArray("\x10\x17\x00", 3));
        return;
    case Sequence::EndOfTransmission:
        m_frameMode = false;
        return;
    }
}

void DefaultModeServer::frameByte(std::uint8_t byte)
{
    // After a DLE, RS ends the data; any other byte, including a second DLE, is taken as data, so
    // DLE DLE yields one 0x10.
    if (m_escape) {
        m_escape = false;
        if (byte == Rs) {
            m_endOfData = true;
            return;
        }
    } else if (byte == Dle) {
        m_escape = true;
        return;
    }
    // The first byte after DLE RS is the checksum. Escape handling runs before this check, so a
    // checksum of 0x10 sent as 10 10 arrives as one byte.
    if (m_endOfData) {
        finishFrame(byte);
        return;
    }
    // Bytes beyond MaxNduLength are still summed but not stored, and m_overlong makes finishFrame
    // refuse the frame.
    if (m_frameNdu.size() < MaxNduLength)
        m_frameNdu.append(char(byte));
    else
        m_overlong = true;
    m_sum = std::uint8_t(m_sum + byte);
}

void DefaultModeServer::finishFrame(std::uint8_t checksum)
{
    m_inFrame = false;
    // A frame is good only with a matching sum, no overflow and at least one data byte; an empty
    // frame is refused like a bad one.
    bool good = checksum == m_sum && !m_overlong && !m_frameNdu.isEmpty();
    // rejectAll answers an intact frame with the checksum-error NAK and counts it separately,
    // before the corrupt fault is drawn.
    if (good && m_faults.rejectAll) {
        ++m_counters.framesRejected;
        answer(QByteArray::fromRawData("\x15\x02", 2));
        return;
    }
    if (good && chance(m_faults.corrupt)) {
        good = false;
        ++m_counters.corruptedReceived;
    }
    if (!good) {
        answer(QByteArray::fromRawData("\x15\x02", 2));
        return;
    }
    ++m_counters.framesReceived;
    // A frame equal to the last accepted one counts as repeated, as when the PC resends after its
    // 00 06 was dropped. The frame is still passed to the sink again.
    if (m_frameNdu == m_lastAccepted)
        ++m_counters.framesRepeated;
    m_lastAccepted = m_frameNdu;
    // The acceptance flag lets answer() count dropped 00 06 answers on their own. The acceptance
    // is sent before the sink runs with the NDU.
    answer(QByteArray("\x00\x06", 2), true);
    if (m_sink)
        m_sink(m_frameNdu);
}

void DefaultModeServer::sendHead()
{
    std::uint8_t offset = 0;
    // An offset of 1 makes the checksum one too high, so an intact PC answers NAK 02 and the head
    // is resent.
    if (chance(m_faults.corrupt)) {
        offset = 1;
        ++m_counters.corruptedSent;
    }
    answer(buildFrame(m_header, m_outgoing.front(), offset));
}

void DefaultModeServer::answer(const QByteArray &bytes, bool acceptance)
{
    if (chance(m_faults.drop)) {
        ++m_counters.answersDropped;
        if (acceptance)
            ++m_counters.acceptancesDropped;
        return;
    }
    if (m_output)
        m_output(bytes);
}

bool DefaultModeServer::chance(double fraction)
{
    // A fraction of 0 never draws, so the random sequence only advances for faults that are
    // switched on. Draws lie in [0, 1), so a fraction of 1 always hits.
    return fraction > 0 && m_unit(m_random) < fraction;
}
