// What arrives over Telnet: the connection takes the Telnet commands out of
// the server's bytes and hands on the data whatever the reads it came in,
// and the link cuts that data back into NDUs by their length fields.
#include "FuzzCheck.h"
#include "link/SimpleDataConnection.h"
#include "transport/LanConnImpl.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t Iac = 0xFF;

// The connection fed from the fuzz input instead of a socket.
class WireProbe : public TLanConnImpl
{
public:
    WireProbe()
    {
        OnReceive = [this](TLanConnImpl *, QByteArray piece) {
            FUZZ_CHECK(!piece.isEmpty() && piece.size() <= ReceivePieceSize);
            pieces.push_back(piece);
            data.append(piece);
        };
    }
    using TLanConnImpl::receiveWire;

    QByteArray data;
    std::vector<QByteArray> pieces;
};

// Protocol errors the Telnet library reported (logged as warnings).
int ProtocolErrors = 0;

void CountProtocolErrors(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && context.category && QByteArray(context.category) == "halvo.transport.telnet"
        && message.startsWith(QLatin1String("telnet:")))
        ++ProtocolErrors;
}

QByteArray AsArray(std::span<const std::uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// The data of the wire fed in reads whose lengths come from cuts (one read
// when there are none).
QByteArray Receive(const QByteArray &wire, std::span<const std::uint8_t> cuts)
{
    WireProbe connection;
    qsizetype at = 0;
    for (std::size_t c = 0; at < wire.size(); ++c) {
        const qsizetype length = cuts.empty() ? wire.size() : 1 + cuts[c % cuts.size()] % 32;
        connection.receiveWire(wire.mid(at, length));
        at += length;
    }
    return connection.data;
}

// The NDUs in a stream that arrived at once: each as long as its length
// field says; a length beyond any NDU makes the rest untrustworthy.
std::vector<Bytes> Cut(const QByteArray &stream)
{
    std::vector<Bytes> ndus;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(stream.constData());
    std::size_t at = 0;
    const std::size_t size = std::size_t(stream.size());
    while (size - at >= TEventNdu::HeaderSize) {
        const std::size_t length = bytes[at + 2] | bytes[at + 3] << 8;
        if (length > TEventNdu::MaxData || size - at < TEventNdu::HeaderSize + length)
            break;
        ndus.emplace_back(bytes + at, bytes + at + TEventNdu::HeaderSize + length);
        at += TEventNdu::HeaderSize + length;
    }
    return ndus;
}

void CheckNdus(const QByteArray &stream)
{
    TSimpleDataConnection link;
    std::vector<Bytes> received;
    link.OnNdu = [&](TDataLink *, TNduBufferPtr ndu, TDataLink::Direction direction) {
        FUZZ_CHECK(direction == TDataLink::Direction::Received);
        FUZZ_CHECK(ndu->Length >= TEventNdu::HeaderSize && ndu->Length <= TNduBuffer::MaxLength);
        received.emplace_back(ndu->Data.begin(), ndu->Data.begin() + ndu->Length);
    };
    link.InputBytes(AsByteView(stream));
    const std::vector<Bytes> expected = Cut(stream);
    // One cut per pass of the event loop; a few passes more show there is
    // nothing beyond them.
    for (std::size_t pass = 0; pass < expected.size() + 3; ++pass)
        QCoreApplication::processEvents();
    FUZZ_CHECK(received == expected);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false\nhalvo.transport.telnet.warning=true"));
    qInstallMessageHandler(CountProtocolErrors);
    static QCoreApplication application(*argc, *argv);
    return 0;
}

// Input: number of read lengths n, n read lengths, the bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t cutCount = std::min<std::size_t>(data[0] % 8, size - 1);
    const std::span<const std::uint8_t> cuts(data + 1, cutCount);
    const std::span<const std::uint8_t> bytes(data + 1 + cutCount, size - 1 - cutCount);

    // The bytes as a server's Telnet stream: the same data whatever the reads,
    // unless the stream breaks the protocol or starts a compression the tool
    // never agreed to; the Telnet library's recovery then depends on where
    // the reads end (a known limit, docs/reliability.md).
    const QByteArray wire = AsArray(bytes);
    ProtocolErrors = 0;
    const QByteArray whole = Receive(wire, {});
    if (ProtocolErrors == 0 && !wire.contains(QByteArray::fromHex("fffa56")))
        FUZZ_CHECK(Receive(wire, cuts.empty() ? std::span(data, 1) : cuts) == whole);
    // Without a command in it the stream is all data.
    if (!wire.contains(char(Iac)))
        FUZZ_CHECK(whole == wire);

    // The bytes as data the server sent, its IACs doubled: they arrive as
    // they were, whatever the reads.
    QByteArray escaped = wire;
    escaped.replace(QByteArray(1, char(Iac)), QByteArray(2, char(Iac)));
    FUZZ_CHECK(Receive(escaped, cuts) == wire);

    CheckNdus(whole);
    return 0;
}
