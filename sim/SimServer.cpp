/*
 * Carries whole NDUs between the link sides and the features that answer them. receiveNdu records
 * each NDU and dispatches it by a 16-bit key, event in the high byte and sub-event in the low
 * byte, to a gate, a handler or the fallback. When an answer fault applies, whatever the handler
 * sends during dispatch is held and then released in the fault's way. Every outgoing NDU goes
 * through emitNdu, which drops it while muted, records it and emits nduOut for the side to write.
 * The record file masks the data of registered secret keys in both directions.
 */
#include "SimServer.h"

#include <QDateTime>
#include <QTimer>

SimServer::SimServer(QObject *parent) : QObject(parent) { }

SimServer::~SimServer() = default;

void SimServer::addHandler(std::uint8_t event, std::uint8_t subEvent, Handler handler)
{
    // Event 0x28 with sub-event 0x20 gives key 0x2820; registering the same pair again replaces
    // the earlier handler.
    m_handlers[std::uint16_t(event << 8 | subEvent)] = std::move(handler);
}

void SimServer::setFallbackHandler(Handler handler)
{
    m_fallback = std::move(handler);
}

void SimServer::setRequestGate(Gate gate)
{
    m_gate = std::move(gate);
}

void SimServer::addAnswerFault(const AnswerFault &fault)
{
    m_answerFaults[fault.key()].push_back(fault);
}

bool SimServer::setRecordFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    // Truncate empties an existing file. On failure the earlier record file, if any, stays in use.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    m_recordFile = std::move(file);
    return true;
}

void SimServer::addSecretRequest(std::uint8_t event, std::uint8_t subEvent)
{
    m_secretRequests.insert(std::uint16_t(event << 8 | subEvent));
}

void SimServer::receiveNdu(const QByteArray &ndu)
{
    record("rx", ndu);
    // Shorter than event and sub-event: recorded as received but neither dispatched nor counted.
    if (ndu.size() < 2)
        return;
    const auto key = std::uint16_t(std::uint8_t(ndu[0]) << 8 | std::uint8_t(ndu[1]));
    // The gate is asked only when a handler is registered for the key, so requests that go to the
    // fallback are never refused.
    if (m_gate && m_handlers.count(key) && m_gate(*this, ndu)) {
        // Refused: the gate has answered.
    } else if (const std::optional<AnswerFault> fault = takeAnswerFault(key)) {
        // While m_holding is set, send and sendBurst append to m_held instead of emitting, so the
        // fault gets the handler's whole answer.
        m_holding = true;
        dispatch(key, ndu);
        m_holding = false;
        // std::exchange leaves m_held empty for the next faulty request before release goes
        // through the answers.
        release(*fault, std::exchange(m_held, {}));
    } else {
        dispatch(key, ndu);
    }
    ++m_received;
    emit nduReceived();
}

void SimServer::dispatch(std::uint16_t key, const QByteArray &ndu)
{
    if (const auto it = m_handlers.find(key); it != m_handlers.end())
        it->second(*this, ndu);
    else if (m_fallback)
        m_fallback(*this, ndu);
}

std::optional<AnswerFault> SimServer::takeAnswerFault(std::uint16_t key)
{
    const auto it = m_answerFaults.find(key);
    if (it == m_answerFaults.end() || it->second.empty())
        return std::nullopt;
    AnswerFault &fault = it->second.front();
    const AnswerFault taken = fault;
    // An EveryRequest fault is never used up. A fault with count 2 serves two requests, is then
    // popped, and the next fault added for that key takes over.
    if (fault.count != AnswerFault::EveryRequest && --fault.count == 0)
        it->second.pop_front();
    return taken;
}

void SimServer::release(const AnswerFault &fault, const QByteArrayList &answers)
{
    switch (fault.mode) {
    case AnswerFault::Mode::Silent:
        return;
    case AnswerFault::Mode::Late:
        // The answers are captured by copy. Muting is checked only when they are emitted, so a
        // server muted during the delay drops them.
        QTimer::singleShot(fault.delayMs, this, [this, answers] {
            for (const QByteArray &ndu : answers)
                emitNdu(ndu);
        });
        return;
    case AnswerFault::Mode::Twice:
        for (int round = 0; round < 2; ++round) {
            for (const QByteArray &ndu : answers)
                emitNdu(ndu);
        }
        return;
    case AnswerFault::Mode::Burst:
        for (qsizetype i = 0; i < answers.size(); ++i)
            emitNdu(answers[i], i + 1 < answers.size());
        return;
    }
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
    if (m_holding)
        m_held.append(ndu);
    else
        emitNdu(ndu);
}

void SimServer::sendBurst(const QByteArrayList &ndus)
{
    if (m_holding) {
        m_held.append(ndus);
        return;
    }
    for (qsizetype i = 0; i < ndus.size(); ++i)
        emitNdu(ndus[i], i + 1 < ndus.size());
}

void SimServer::emitNdu(const QByteArray &ndu, bool burstContinues)
{
    // A muted server drops what it would send, late answers included.
    if (m_muted)
        return;
    record("tx", ndu);
    emit nduOut(ndu, burstContinues);
}

void SimServer::restart()
{
    emit restarting();
}

void SimServer::relogin()
{
    emit reloggingIn();
}

QByteArray SimServer::makeNdu(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data)
{
    QByteArray ndu;
    ndu.reserve(4 + data.size());
    ndu.append(char(event));
    ndu.append(char(subEvent));
    // The length is little-endian: 300 data bytes give 0x2C then 0x01. Data longer than 65535
    // bytes have only the low 16 bits of their size stated.
    ndu.append(char(data.size() & 0xFF));
    ndu.append(char((data.size() >> 8) & 0xFF));
    ndu.append(data);
    return ndu;
}

QByteArray SimServer::dataOf(const QByteArray &ndu)
{
    if (ndu.size() < 4)
        return {};
    // When the NDU holds fewer bytes than announced, mid returns only those present.
    return ndu.mid(4, std::uint8_t(ndu[2]) | std::uint8_t(ndu[3]) << 8);
}

void SimServer::record(const char *direction, const QByteArray &ndu)
{
    if (!m_recordFile)
        return;
    m_recordFile->write(direction);
    m_recordFile->write(" ");
    QByteArray text = ndu.toHex(' ').toUpper();
    constexpr qsizetype HeaderSize = 4, CharsPerByte = 3;
    // Four header bytes are 12 hex characters with their spaces. From there each data byte's two
    // digits become "**", and the spaces between bytes are kept. The key is taken from the NDU
    // itself, so registering a confirm's code masks what the server sends too.
    if (ndu.size() > HeaderSize
        && m_secretRequests.count(std::uint16_t(std::uint8_t(ndu[0]) << 8 | std::uint8_t(ndu[1])))) {
        for (qsizetype i = HeaderSize * CharsPerByte; i < text.size(); i += CharsPerByte)
            text[i] = text[i + 1] = '*';
    }
    m_recordFile->write(text);
    m_recordFile->write("\n");
    m_recordFile->flush();
}
