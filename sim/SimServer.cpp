#include "SimServer.h"

#include <QDateTime>

SimServer::SimServer(QObject *parent) : QObject(parent) { }

SimServer::~SimServer() = default;

void SimServer::addHandler(std::uint8_t event, std::uint8_t subEvent, Handler handler)
{
    m_handlers[std::uint16_t(event << 8 | subEvent)] = std::move(handler);
}

void SimServer::setFallbackHandler(Handler handler)
{
    m_fallback = std::move(handler);
}

bool SimServer::setRecordFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    m_recordFile = std::move(file);
    return true;
}

void SimServer::receiveNdu(const QByteArray &ndu)
{
    record("rx", ndu);
    if (ndu.size() < 2)
        return;
    const auto key = std::uint16_t(std::uint8_t(ndu[0]) << 8 | std::uint8_t(ndu[1]));
    if (const auto it = m_handlers.find(key); it != m_handlers.end())
        it->second(*this, ndu);
    else if (m_fallback)
        m_fallback(*this, ndu);
}

void SimServer::clientConnected()
{
    emit connected();
}

void SimServer::clientDisconnected()
{
    emit disconnected();
}

void SimServer::send(const QByteArray &ndu)
{
    record("tx", ndu);
    emit nduOut(ndu);
}

QByteArray SimServer::makeNdu(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data)
{
    QByteArray ndu;
    ndu.reserve(4 + data.size());
    ndu.append(char(event));
    ndu.append(char(subEvent));
    ndu.append(char(data.size() & 0xFF));
    ndu.append(char((data.size() >> 8) & 0xFF));
    ndu.append(data);
    return ndu;
}

void SimServer::record(const char *direction, const QByteArray &ndu)
{
    if (!m_recordFile)
        return;
    m_recordFile->write(direction);
    m_recordFile->write(" ");
    m_recordFile->write(ndu.toHex(' ').toUpper());
    m_recordFile->write("\n");
    m_recordFile->flush();
}
