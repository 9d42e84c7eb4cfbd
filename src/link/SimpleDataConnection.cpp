#include "link/SimpleDataConnection.h"

#include <QThread>

#include <algorithm>

namespace {
constexpr const char *Module = "Std_Units/Ccfp/Protocols/SimpleDataConnection";
} // namespace

TSimpleDataConnection::TSimpleDataConnection(QObject *parent) : TDataLink(parent)
{
    m_cutTimer.setSingleShot(true);
    m_cutTimer.setInterval(0);
    connect(&m_cutTimer, &QTimer::timeout, this, &TSimpleDataConnection::cutNext);
}

void TSimpleDataConnection::SendNdu(TEventNduPtr record)
{
    if (!record)
        return;
    if (record->ProtocolVariant != TEventNdu::Eccfp)
        internalError(Module, "only ECCFP records travel over Telnet");
    const int dataLength = record->DataLength();
    // The length field must not take the NDU past the record's bytes.
    if (dataLength > MaxDataLength) {
        qCWarning(lcDataLink) << "NDU with data length" << dataLength << "not sent";
        return;
    }
    const int length = HeaderSize + dataLength;
    if (OnNdu) {
        auto sent = std::make_unique<TNduBuffer>();
        std::copy_n(record->Bytes.begin(), length, sent->Data.begin());
        sent->Length = std::uint16_t(length);
        reportSent(std::move(sent));
    }
    fireTransmit(TByteView(record->Bytes.data(), std::size_t(length)));
}

void TSimpleDataConnection::reportSent(TNduBufferPtr ndu)
{
    if (QThread::currentThread() == thread()) {
        fireNdu(std::move(ndu), Direction::Sent);
        return;
    }
    // A worker sends: the report follows on the link's thread, in order.
    // By name, so the call is built inside Qt: a functor's would be allocated
    // here and freed on the other thread, a hand-over ThreadSanitizer cannot see.
    if (m_sentReports.Put(std::move(ndu)))
        QMetaObject::invokeMethod(this, "reportHandedOver", Qt::QueuedConnection);
}

void TSimpleDataConnection::reportHandedOver()
{
    for (TNduBufferPtr &ndu : m_sentReports.Take())
        fireNdu(std::move(ndu), Direction::Sent);
}

void TSimpleDataConnection::InputBytes(TByteView bytes)
{
    if (!OnNdu || bytes.empty())
        return;
    m_reassembly.insert(m_reassembly.end(), bytes.begin(), bytes.end());
    // While a cut is scheduled the new bytes wait their turn.
    if (!m_cutTimer.isActive())
        cutNext();
}

void TSimpleDataConnection::cutNext()
{
    if (m_reassembly.size() < std::size_t(HeaderSize))
        return;
    const int dataLength = m_reassembly[2] | m_reassembly[3] << 8;
    if (dataLength > MaxDataLength) {
        // Nothing held can be trusted any more.
        qCWarning(lcDataLink) << "received length" << dataLength << "too long; discarding"
                              << m_reassembly.size() << "bytes";
        m_reassembly.clear();
        return;
    }
    const std::size_t length = std::size_t(HeaderSize + dataLength);
    if (m_reassembly.size() < length)
        return;
    auto ndu = std::make_unique<TNduBuffer>();
    std::copy_n(m_reassembly.begin(), length, ndu->Data.begin());
    ndu->Length = std::uint16_t(length);
    m_reassembly.erase(m_reassembly.begin(), m_reassembly.begin() + std::ptrdiff_t(length));
    fireNdu(std::move(ndu), Direction::Received);
    if (m_reassembly.size() >= std::size_t(HeaderSize))
        m_cutTimer.start();
}
