#pragma once

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>
#include <random>

// The server's side of CCFP default mode as a byte-level state machine: it
// answers the PC's polls, send requests, acknowledgements, checksum errors
// and resynchronisations, takes the PC's data frames and resends its own
// frames until the PC acknowledges them. No I/O: bytes come in through
// input(), answers leave through the output callback.
class DefaultModeServer
{
public:
    enum Byte : std::uint8_t {
        Ack = 0x06,
        Nak = 0x15,
        Enq = 0x05,
        Dle = 0x10,
        Etb = 0x17,
        Esc = 0x1B,
        Rs = 0x1E
    };
    static constexpr int MaxNduLength = 2104;

    struct Faults
    {
        // Fraction of frames corrupted on the line, both directions.
        double corrupt = 0;
        // Fraction of answers that never reach the PC.
        double drop = 0;
        // Every frame of the PC is rejected (15 02), however intact.
        bool rejectAll = false;
        std::uint32_t seed = 1;
    };

    struct Counters
    {
        std::uint64_t framesReceived = 0; // PC frames accepted
        std::uint64_t framesRepeated = 0; // accepted frames equal to the one accepted before
        std::uint64_t framesSent = 0; // own frames acknowledged by the PC
        std::uint64_t corruptedSent = 0;
        std::uint64_t corruptedReceived = 0;
        std::uint64_t answersDropped = 0;
        std::uint64_t acceptancesDropped = 0; // 00 06 answers among the dropped ones
        std::uint64_t framesRejected = 0; // intact PC frames rejected by rejectAll
    };

    using Output = std::function<void(const QByteArray &bytes)>;
    using NduSink = std::function<void(const QByteArray &ndu)>;

    DefaultModeServer(Output output, NduSink sink, const Faults &faults);

    void input(std::uint8_t byte);
    void input(const QByteArray &bytes);
    // Queues an NDU for the PC; it goes out in answer to the next poll.
    void queueNdu(const QByteArray &ndu);
    // A new client on the line: whatever sequence or frame was half received
    // is forgotten. Frames of the server not yet acknowledged stay queued and
    // go out on the next poll, as they would to the same client.
    void lineReset();
    int pendingNdus() const { return int(m_outgoing.size()); }
    const Counters &counters() const { return m_counters; }

    // Header, NDU with DLE doubled, DLE RS, sum of the NDU bytes (DLE doubled).
    static QByteArray buildFrame(std::uint8_t header, const QByteArray &ndu, std::uint8_t checksumOffset = 0);

private:
    enum class Sequence {
        Incomplete,
        Unknown,
        Poll,
        SendRequest,
        FrameAcknowledgement,
        ChecksumError,
        Resync,
        EndOfTransmission
    };

    Sequence classify() const;
    void handle(Sequence sequence);
    void frameByte(std::uint8_t byte);
    void finishFrame(std::uint8_t checksum);
    void sendHead();
    void answer(const QByteArray &bytes, bool acceptance = false);
    bool chance(double fraction);

    Output m_output;
    NduSink m_sink;
    Faults m_faults;
    std::mt19937 m_random;
    std::uniform_real_distribution<double> m_unit {0.0, 1.0};
    Counters m_counters;

    // Receive side.
    QByteArray m_sequence;
    bool m_frameMode = false; // a send request was granted: 00 starts a frame
    bool m_inFrame = false;
    bool m_escape = false;
    bool m_endOfData = false;
    bool m_overlong = false;
    std::uint8_t m_sum = 0;
    QByteArray m_frameNdu;
    QByteArray m_lastAccepted;

    // Send side.
    std::deque<QByteArray> m_outgoing;
    bool m_awaitingAck = false;
    std::uint8_t m_header = 0x80;
};
