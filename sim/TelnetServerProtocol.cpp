/*
 * Server side of a telnet session: the greeting asks the client for its terminal type, and input
 * runs received bytes through a state machine that answers option commands and gathers data bytes.
 * Once the client reports its terminal type or refuses the option, later bytes are taken as they
 * come, with no command parsing. Gathered data is cut into NDUs by the length in header bytes 2
 * and 3, and escape doubles 0xFF for sending.
 */
#include "TelnetServerProtocol.h"

#include <initializer_list>

namespace {

QByteArray sequence(std::initializer_list<std::uint8_t> codes)
{
    QByteArray result;
    for (const std::uint8_t code : codes)
        result.append(char(code));
    return result;
}

} // namespace

QByteArray TelnetServerProtocol::greeting()
{
    return sequence({Iac, Do, TerminalTypeOption});
}

QByteArray TelnetServerProtocol::escape(const QByteArray &ndu)
{
    QByteArray wire;
    wire.reserve(ndu.size() + 8);
    for (const char byte : ndu) {
        wire.append(byte);
        // A doubled 0xFF keeps a data byte from being read as a command start.
        if (std::uint8_t(byte) == Iac)
            wire.append(byte);
    }
    return wire;
}

QByteArray TelnetServerProtocol::input(const QByteArray &bytes, QByteArrayList &ndus)
{
    QByteArray answers;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = std::uint8_t(bytes[i]);
        // From here on, 0xFF bytes are no longer undoubled or interpreted.
        if (m_negotiated) {
            m_data.append(bytes.mid(i));
            break;
        }
        switch (m_state) {
        case State::Data:
            if (byte == Iac)
                m_state = State::Iac;
            else
                m_data.append(char(byte));
            break;
        case State::Iac:
            if (byte >= Will && byte <= Dont) {
                m_verb = byte;
                m_state = State::Option;
            } else if (byte == Sb) {
                m_sub.clear();
                m_state = State::Sub;
            } else {
                // Not a command: the client sends 0xFF undoubled.
                m_data.append(char(Iac));
                m_state = State::Data;
                // Stepping back parses the byte after the lone 0xFF again as data, so 0xFF 0x05
                // yields the data bytes 0xFF 0x05.
                --i;
            }
            break;
        case State::Option:
            answers += command(m_verb, byte);
            m_state = State::Data;
            break;
        case State::Sub:
            if (byte == Iac)
                m_state = State::SubIac;
            else
                m_sub.append(char(byte));
            break;
        case State::SubIac:
            if (byte == Se) {
                answers += subnegotiation();
                m_state = State::Data;
            } else {
                m_sub.append(char(byte));
                m_state = State::Sub;
            }
            break;
        }
    }
    cutNdus(ndus);
    return answers;
}

QByteArray TelnetServerProtocol::command(std::uint8_t verb, std::uint8_t option)
{
    if (option == TerminalTypeOption) {
        if (verb == Will)
            return sequence({Iac, Sb, TerminalTypeOption, TerminalTypeSend, Iac, Se});
        // A refusal also ends negotiation, so the data then passes through raw.
        if (verb == Wont)
            m_negotiated = true;
        return {};
    }
    // Every other option is refused.
    if (verb == Will)
        return sequence({Iac, Dont, option});
    if (verb == Do)
        return sequence({Iac, Wont, option});
    return {};
}

QByteArray TelnetServerProtocol::subnegotiation()
{
    // Only an IS reply is recorded; any other reply leaves negotiation open.
    if (m_sub.size() >= 2 && std::uint8_t(m_sub[0]) == TerminalTypeOption
        && std::uint8_t(m_sub[1]) == TerminalTypeIs) {
        m_terminalType = m_sub.mid(2);
        m_negotiated = true;
    }
    return {};
}

void TelnetServerProtocol::cutNdus(QByteArrayList &ndus)
{
    while (m_data.size() >= NduHeaderSize) {
        // The length is little-endian: bytes 0x10 0x00 give 16, so the NDU is the header plus 16
        // bytes.
        const int length = std::uint8_t(m_data[2]) | std::uint8_t(m_data[3]) << 8;
        if (length > MaxNduData) {
            // All buffered data is discarded, including any later NDUs.
            m_data.clear();
            return;
        }
        if (m_data.size() < NduHeaderSize + length)
            return;
        ndus.append(m_data.left(NduHeaderSize + length));
        m_data.remove(0, NduHeaderSize + length);
    }
}
