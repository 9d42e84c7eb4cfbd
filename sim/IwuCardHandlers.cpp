/*
 * Answers the AB settings requests of event 0x35 for the simulated IWU line cards and keeps
 * written records in each card's abSettings. registerOn routes the read, write and default
 * sub-events through handle, which drops a request without its shelf and card bytes. A read
 * answers with abRecord: the stored record, one built from the installation's defaults, or 61 zero
 * bytes where no IWU card sits. A write replaces all but the first three bytes and echoes the
 * result, and a default request clears stored records so reads fall back to the defaults.
 */
#include "IwuCardHandlers.h"

#include "SimServer.h"
#include "WireBytes.h"

namespace {

enum Request : std::uint8_t {
    AbSettingRead = 0x20,
    AbSettingWrite = 0x21,
    AbSettingDefault = 0x23,
};
constexpr std::uint8_t AbSettingCfm = 0x22;

// Offsets of the AB settings record.
constexpr int FirstField = 3;
// Shelf and card 0 in the default request: every card.
constexpr std::uint8_t AllCards = 0;

} // namespace

IwuCardHandlers::IwuCardHandlers(SimServer &server, InstallationModel &model)
    : m_server(server), m_model(model)
{
}

void IwuCardHandlers::registerOn(SimServer &server)
{
    for (const std::uint8_t code : {AbSettingRead, AbSettingWrite, AbSettingDefault}) {
        server.addHandler(Event, code, [this, code](SimServer &, const QByteArray &ndu) {
            handle(code, SimServer::dataOf(ndu));
        });
    }
}

InstallationModel::Card *IwuCardHandlers::iwuCard(int shelf, int card)
{
    if (!m_model.hasIwuCard(shelf, card))
        return nullptr;
    // Positions count from 1, so shelf 1 card 1 is shelves[0].cards[0].
    return &m_model.shelves[std::size_t(shelf - 1)].cards[std::size_t(card - 1)];
}

QByteArray IwuCardHandlers::abRecord(int shelf, int card) const
{
    if (!m_model.hasIwuCard(shelf, card))
        return QByteArray(AbRecordSize, '\0');
    const auto &fitted = m_model.shelves[std::size_t(shelf - 1)].cards[std::size_t(card - 1)];
    if (!fitted.abSettings.isEmpty())
        return fitted.abSettings;
    // A built record holds shelf, card, the carried byte, then 29 words of defaults: 3 + 29 × 2 =
    // 61 bytes, which is AbRecordSize.
    WireWriter record;
    record.byte(std::uint8_t(shelf)).byte(std::uint8_t(card)).byte(m_model.abCarriedByte);
    for (const int value : m_model.abDefaults)
        record.word(std::uint16_t(value));
    return record.data();
}

void IwuCardHandlers::answerFixed(std::uint8_t event, std::uint8_t subEvent, const QByteArray &data)
{
    QByteArray bytes = data;
    // With the wrongLengths fault the 61-byte confirm goes out as 62 bytes.
    if (m_model.faults.wrongLengths)
        bytes.append(char(0xEE));
    m_server.send(SimServer::makeNdu(event, subEvent, bytes));
}

void IwuCardHandlers::handle(std::uint8_t subEvent, const QByteArray &data)
{
    WireReader reader(data);
    const auto shelf = reader.byte();
    const auto card = reader.byte();
    // These checks also ensure that data[0] and data[1] exist for the default request, which reads
    // them directly.
    if (!shelf || !card)
        return; // Malformed: the server ignores it.
    switch (subEvent) {
    case AbSettingRead:
        return answerFixed(Event, AbSettingCfm, abRecord(*shelf, *card));
    case AbSettingWrite:
        return writeAbSettings(data);
    case AbSettingDefault:
        return resetToDefaults(data);
    default:
        return;
    }
}

void IwuCardHandlers::writeAbSettings(const QByteArray &data)
{
    // A write of any length other than 61 bytes gets no confirm.
    if (data.size() != AbRecordSize)
        return;
    const int shelf = std::uint8_t(data[0]);
    const int card = std::uint8_t(data[1]);
    if (InstallationModel::Card *fitted = iwuCard(shelf, card)) {
        // Shelf, card and the carried byte stay the server's own.
        QByteArray record = abRecord(shelf, card);
        // Bytes 3 to 60 come from the request; the base is the stored or defaults record.
        record.replace(FirstField, AbRecordSize - FirstField, data.mid(FirstField));
        fitted->abSettings = record;
    }
    // Confirmed even without an IWU card there, in which case the tool gets the zero record.
    answerFixed(Event, AbSettingCfm, abRecord(shelf, card));
}

// No answer: the tool does not wait for one.
void IwuCardHandlers::resetToDefaults(const QByteArray &data)
{
    const int shelf = std::uint8_t(data[0]);
    const int card = std::uint8_t(data[1]);
    for (int s = 1; s <= InstallationModel::MaxShelves; ++s) {
        for (int c = 1; c <= InstallationModel::CardSlots; ++c) {
            // Shelf 0 and card 0 together select every card; shelf 0 with a non-zero card matches
            // nothing, as positions start at 1.
            const bool chosen = (shelf == AllCards && card == AllCards) || (shelf == s && card == c);
            if (InstallationModel::Card *fitted = chosen ? iwuCard(s, c) : nullptr)
                fitted->abSettings.clear();
        }
    }
}
