// One request/confirm round trip over Telnet to halvo-sim: the system size
// read sent through a server session from the event loop, each after the
// confirm before, as a multiple of the floor, the same request bytes written
// on a bare blocking socket to the same simulator and its answer read back.
#include "PortOnSession.h"
#include "SimProcess.h"
#include "events/EventMessagesGateway.h"
#include "session/ServerSession.h"
#include "session/TelnetConnectionPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr const char *Password = "bench-pw";
constexpr double TargetRatio = 1.2;
// Never during a run: neither keep-alive nor watchdog add requests.
constexpr int NoTimerMs = 3600 * 1000;
constexpr int NduHeaderSize = 4;
constexpr char Iac = char(0xFF);

struct Measure
{
    bool ok = false;
    // Microseconds per round trip: the median and the mean.
    double medianUs = 0;
    double meanUs = 0;
};

Measure summarize(std::vector<double> samples)
{
    if (samples.empty())
        return {};
    double sum = 0;
    for (const double sample : samples)
        sum += sample;
    std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
    return {true, samples[samples.size() / 2], sum / samples.size()};
}

// The session's round trips; also hands back the bytes it sent for the
// password and for one request, for the bare socket to send alike.
Measure sessionRoundTrips(quint16 tcpPort, int count, QByteArray &passwordNdu, QByteArray &requestNdu)
{
    TTelnetConnectionPort port(QStringLiteral("127.0.0.1"), tcpPort);
    TServerSession session;
    session.SetTelnetTimers(NoTimerMs, NoTimerMs);
    bool tested = false;
    QObject::connect(&session, &TServerSession::passwordNeeded, &session,
                     [&session] { session.SendPassword(Password); });
    QObject::connect(&session, &TServerSession::communicationTestEnded, &session,
                     [&tested](int) { tested = true; });
    bool capturing = false;
    QObject::connect(&session, &TServerSession::nduTxRx, &session, [&](const QByteArray &ndu, bool sent) {
        if (!sent)
            return;
        if (passwordNdu.isEmpty() && ndu.contains(Password))
            passwordNdu = ndu;
        else if (capturing)
            requestNdu = ndu;
    });
    if (!openOnSession(session, port) || !waitFor([&] { return tested; }, 30000))
        return {};

    int confirms = 0;
    QObject::connect(&session, &TServerSession::eventReceived, &session,
                     [&confirms](const std::shared_ptr<const TDecodedEvent> &event, const QByteArray &) {
                         if (event->As<TGetSystemSizeCfm>())
                             ++confirms;
                     });
    const auto &gateway = session.Gateway().family<TSystemOptionsEventGateway>();
    // One read outside the figures gives the request's bytes.
    capturing = true;
    session.SendNdu(gateway.GetSystemSizeReq());
    if (!waitFor([&] { return confirms > 0; }, 5000))
        return {};
    capturing = false;
    std::vector<double> samples;
    samples.reserve(std::size_t(count));
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        const int before = confirms;
        clock.start();
        session.SendNdu(gateway.GetSystemSizeReq());
        if (!waitFor([&] { return confirms > before; }, 5000))
            return {};
        samples.push_back(clock.nsecsElapsed() / 1e3);
    }
    session.DetachPort();
    return summarize(samples);
}

// Strips Telnet commands and undoubles 0xFF from what the server sent,
// answering its terminal type question as a plain client would.
class BareClient
{
public:
    bool connectTo(quint16 tcpPort)
    {
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), tcpPort);
        return m_socket.waitForConnected(5000);
    }

    // Sends ndu and waits for one whole NDU back.
    bool exchange(const QByteArray &ndu)
    {
        m_socket.write(ndu);
        m_socket.flush();
        while (!takeNdu()) {
            if (!m_socket.waitForReadyRead(5000))
                return false;
            absorb(m_socket.readAll());
        }
        return true;
    }

    // Reads whatever arrives within ms (the server's login prompts).
    void drain(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms
               && m_socket.waitForReadyRead(int(std::max<qint64>(1, ms - clock.elapsed()))))
            absorb(m_socket.readAll());
        m_data.clear();
    }

private:
    enum class State { Data, Iac, Option, Sub, SubIac };

    void absorb(const QByteArray &bytes)
    {
        for (const char byte : bytes) {
            const auto code = std::uint8_t(byte);
            switch (m_state) {
            case State::Data:
                if (byte == Iac)
                    m_state = State::Iac;
                else
                    m_data.append(byte);
                break;
            case State::Iac:
                m_state = State::Data;
                if (byte == Iac)
                    m_data.append(byte);
                else if (code >= Will && code <= Dont)
                    m_verb = code, m_state = State::Option;
                else if (code == Sb)
                    m_sub.clear(), m_state = State::Sub;
                break;
            case State::Option:
                // Only the terminal type is offered, as the tool does.
                if (m_verb == Do)
                    m_socket.write(command(code == TerminalType ? Will : Wont, code));
                m_state = State::Data;
                break;
            case State::Sub:
                if (byte == Iac)
                    m_state = State::SubIac;
                else
                    m_sub.append(byte);
                break;
            case State::SubIac:
                if (code == Se) {
                    if (m_sub.startsWith(QByteArray::fromHex("1801")))
                        m_socket.write(QByteArray::fromHex("fffa1800") + "ANSI"
                                       + QByteArray::fromHex("fff0"));
                    m_state = State::Data;
                } else {
                    m_sub.append(byte);
                    m_state = State::Sub;
                }
                break;
            }
        }
    }

    static QByteArray command(std::uint8_t verb, std::uint8_t option)
    {
        QByteArray bytes(1, Iac);
        bytes.append(char(verb));
        bytes.append(char(option));
        return bytes;
    }

    static constexpr std::uint8_t Se = 0xF0, Sb = 0xFA, Will = 0xFB, Wont = 0xFC, Do = 0xFD, Dont = 0xFE;
    static constexpr std::uint8_t TerminalType = 0x18;

    bool takeNdu()
    {
        if (m_data.size() < NduHeaderSize)
            return false;
        const int length = std::uint8_t(m_data[2]) | std::uint8_t(m_data[3]) << 8;
        if (m_data.size() < NduHeaderSize + length)
            return false;
        m_data.remove(0, NduHeaderSize + length);
        return true;
    }

    QTcpSocket m_socket;
    QByteArray m_data;
    QByteArray m_sub;
    State m_state = State::Data;
    std::uint8_t m_verb = 0;
};

Measure bareRoundTrips(quint16 tcpPort, int count, const QByteArray &passwordNdu,
                       const QByteArray &requestNdu)
{
    BareClient client;
    if (!client.connectTo(tcpPort))
        return {};
    client.drain(300);
    if (!client.exchange(passwordNdu))
        return {};
    client.drain(300);
    std::vector<double> samples;
    samples.reserve(std::size_t(count));
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        clock.start();
        if (!client.exchange(requestNdu))
            return {};
        samples.push_back(clock.nsecsElapsed() / 1e3);
    }
    return summarize(samples);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // bench_round_trip [COUNT]
    const int count = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;

    SimProcess sim;
    const quint16 tcpPort = sim.startTcp({"--password", Password});
    if (tcpPort == 0) {
        std::printf("round trip: FAILED to start halvo-sim\n");
        return 1;
    }
    QByteArray passwordNdu;
    QByteArray requestNdu;
    const Measure tool = sessionRoundTrips(tcpPort, count, passwordNdu, requestNdu);
    if (!tool.ok || passwordNdu.isEmpty() || requestNdu.isEmpty()) {
        std::printf("round trip: FAILED over the session\n");
        return 1;
    }
    // The simulator takes one client at a time; the session has let go.
    waitFor([] { return false; }, 300);
    const Measure bare = bareRoundTrips(tcpPort, count, passwordNdu, requestNdu);
    if (!bare.ok) {
        std::printf("round trip: FAILED over the bare socket\n");
        return 1;
    }
    const double ratio = tool.medianUs / bare.medianUs;
    std::printf("telnet round trip, %d system size reads: session median %.0f us (mean %.0f); "
                "bare socket median %.0f us (mean %.0f); session/bare %.2f\n",
                count, tool.medianUs, tool.meanUs, bare.medianUs, bare.meanUs, ratio);
    std::printf("target: at most %.1f: %s\n", TargetRatio, ratio <= TargetRatio ? "met" : "NOT met");
    return 0;
}
