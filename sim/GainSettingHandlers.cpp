/*
 * Answers the gain setting family of event 0x36 from the installation model. It reads the system
 * gain, and reads and writes the gains of each line card and each user. A write changes the model
 * only when its target exists and both gains are in range. Every complete read or write still gets
 * a confirm carrying the values now stored. A request too short for its fields gets no answer.
 */
#include "GainSettingHandlers.h"

#include "SimServer.h"
#include "WireBytes.h"

namespace {

enum Request : std::uint8_t {
    SystemGainRead = 0x20,
    IwuCardGainRead = 0x24,
    IwuCardGainWrite = 0x25,
    UserGainRead = 0x28,
    UserGainWrite = 0x29,
};

enum Answer : std::uint8_t {
    SystemGainCfm = 0x22,
    IwuCardGainCfm = 0x26,
    UserGainCfm = 0x2A,
};

// Byte 2 of the card gain confirm.
constexpr std::uint8_t CardGainFurther = 0x00;

bool InRange(std::uint8_t gain)
{
    // Gains travel as signed bytes: 0xF4 reads as -12 and passes, while 0xF3 reads as -13 and
    // fails.
    const int value = std::int8_t(gain);
    return value >= GainSettingHandlers::MinGain && value <= GainSettingHandlers::MaxGain;
}

} // namespace

GainSettingHandlers::GainSettingHandlers(SimServer &server, InstallationModel &model)
    : m_server(server), m_model(model)
{
}

void GainSettingHandlers::registerOn(SimServer &server)
{
    // Capturing each code lets a single handle() switch serve all five sub-events.
    for (const std::uint8_t code :
         {SystemGainRead, IwuCardGainRead, IwuCardGainWrite, UserGainRead, UserGainWrite}) {
        server.addHandler(Event, code, [this, code](SimServer &, const QByteArray &ndu) {
            handle(code, SimServer::dataOf(ndu));
        });
    }
}

void GainSettingHandlers::handle(std::uint8_t subEvent, const QByteArray &data)
{
    WireReader in(data);
    WireWriter out;
    switch (subEvent) {
    case SystemGainRead:
        out.byte(std::uint8_t(m_model.systemTxGain)).byte(std::uint8_t(m_model.systemRxGain));
        return m_server.send(SimServer::makeNdu(Event, SystemGainCfm, out.data()));
    case IwuCardGainRead:
    case IwuCardGainWrite: {
        const auto shelf = in.byte();
        const auto card = in.byte();
        if (!shelf || !card)
            return;
        // Shelf and card are 1-based on the wire. hasLineCard checks both ranges and that the slot
        // holds an IWU card before the arrays are indexed with them minus 1.
        InstallationModel::Card *fitted = m_model.hasLineCard(*shelf, *card)
            ? &m_model.shelves[std::size_t(*shelf - 1)].cards[std::size_t(*card - 1)]
            : nullptr;
        if (subEvent == IwuCardGainWrite) {
            // The marker byte's value is not checked, but its absence shifts the reads, so a write
            // cut short there fails the tx or rx read and gets no answer.
            in.byte(); // the write's marker byte
            const auto tx = in.byte();
            const auto rx = in.byte();
            if (!tx || !rx)
                return;
            if (fitted && InRange(*tx) && InRange(*rx)) {
                fitted->txGain = std::int8_t(*tx);
                fitted->rxGain = std::int8_t(*rx);
            }
        }
        out.byte(*shelf).byte(*card).byte(CardGainFurther);
        // A card that is not fitted gets a confirm echoing its shelf and card, with both gains 0.
        out.byte(std::uint8_t(fitted ? fitted->txGain : 0)).byte(std::uint8_t(fitted ? fitted->rxGain : 0));
        return m_server.send(SimServer::makeNdu(Event, IwuCardGainCfm, out.data()));
    }
    case UserGainRead:
    case UserGainWrite: {
        // Users are addressed by a 16-bit PPID. A PPID with no user gets a confirm with gains 0,
        // and a write to it changes nothing.
        const auto ppid = in.word();
        if (!ppid)
            return;
        UserDatabase::User *user = m_model.userDatabase.find(*ppid);
        if (subEvent == UserGainWrite) {
            const auto tx = in.byte();
            const auto rx = in.byte();
            if (!tx || !rx)
                return;
            if (user && InRange(*tx) && InRange(*rx)) {
                user->txGain = std::int8_t(*tx);
                user->rxGain = std::int8_t(*rx);
            }
        }
        out.word(*ppid)
            .byte(std::uint8_t(user ? user->txGain : 0))
            .byte(std::uint8_t(user ? user->rxGain : 0));
        return m_server.send(SimServer::makeNdu(Event, UserGainCfm, out.data()));
    }
    default:
        return;
    }
}
