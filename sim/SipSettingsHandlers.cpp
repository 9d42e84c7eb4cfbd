/*
 * Holds the simulated server's SIP settings as text values under text keys in the
 * InstallationModel and answers the read and write requests for them. registerOn routes both
 * requests to read and write, which decode their texts with WireReader and answer through
 * SimServer::send. Reads can be gathered in m_heldReads and sent in reverse order, either once
 * sipReorderReads of them are held or when m_flush runs out.
 */
#include "SipSettingsHandlers.h"

#include "SimServer.h"
#include "WireBytes.h"

#include <algorithm>

namespace {

enum Request : std::uint8_t {
    SipWriteServerSetting = 0x20,
    SipReadServerSetting = 0x22,
};
constexpr std::uint8_t SipWriteServerSettingCfm = 0x21;
constexpr std::uint8_t SipReadServerSettingCfm = 0x23;

constexpr std::uint8_t Ok = 0;
constexpr std::uint8_t UnknownKey = 1;

} // namespace

SipSettingsHandlers::SipSettingsHandlers(SimServer &server, InstallationModel &model)
    : m_server(server), m_model(model)
{
    m_flush.setSingleShot(true);
    m_flush.setInterval(ReorderFlushMs);
    m_flush.callOnTimeout([this] { sendHeldReads(); });
}

void SipSettingsHandlers::registerOn(SimServer &server)
{
    server.addHandler(Event, SipReadServerSetting,
                      [this](SimServer &, const QByteArray &ndu) { read(SimServer::dataOf(ndu)); });
    server.addHandler(Event, SipWriteServerSetting,
                      [this](SimServer &, const QByteArray &ndu) { write(SimServer::dataOf(ndu)); });
    // The record cannot tell the password's writes from the others.
    server.addSecretRequest(Event, SipWriteServerSetting);
}

void SipSettingsHandlers::read(const QByteArray &data)
{
    WireReader reader(data);
    const auto key = reader.text();
    if (!key)
        return;
    WireWriter out;
    const auto value = m_model.sipSettings.constFind(*key);
    if (value == m_model.sipSettings.cend())
        out.byte(UnknownKey).text(*key);
    else
        out.byte(Ok).text(*key).text(*value);
    const QByteArray cfm = SimServer::makeNdu(Event, SipReadServerSettingCfm, out.data());
    // Zero or a negative setting turns reordering off, and each read is answered at once.
    if (m_model.sipReorderReads <= 0) {
        m_server.send(cfm);
        return;
    }
    m_heldReads.append(cfm);
    // With sipReorderReads 3, the first two confirms start the quiet timer. The third sends all
    // three, last one first.
    if (m_heldReads.size() >= m_model.sipReorderReads)
        sendHeldReads();
    else
        m_flush.start();
}

void SipSettingsHandlers::sendHeldReads()
{
    m_flush.stop();
    QList<QByteArray> held;
    // The list is swapped out before sending, so reads arriving during the sends start a new
    // batch.
    held.swap(m_heldReads);
    std::reverse(held.begin(), held.end());
    for (const QByteArray &cfm : std::as_const(held))
        m_server.send(cfm);
}

void SipSettingsHandlers::write(const QByteArray &data)
{
    WireReader reader(data);
    const auto key = reader.text();
    const auto value = reader.text();
    if (!key || !value)
        return;
    // A write is accepted only when the whole data fit in 201 bytes, nothing follows the two
    // texts, and the key already exists. New keys are never created this way.
    const bool ok = data.size() <= MaxWriteData && reader.atEnd() && m_model.sipSettings.contains(*key);
    if (ok)
        m_model.sipSettings.insert(*key, *value);
    WireWriter out;
    out.byte(ok ? Ok : UnknownKey);
    // Appends a byte after the status, so the confirm is longer than its layout.
    if (m_model.faults.wrongLengths)
        out.byte(0xEE);
    m_server.send(SimServer::makeNdu(Event, SipWriteServerSettingCfm, out.data()));
}
