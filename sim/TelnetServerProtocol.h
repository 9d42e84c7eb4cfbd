#pragma once

#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>

// The server's end of the Telnet link, byte for byte. The server asks for the
// terminal type; until the client has answered, Telnet commands are taken
// out of the client's stream. After that the client's bytes are NDU bytes as
// they are (the client does not double 0xFF), while the server doubles every
// 0xFF it sends, as Telnet requires. NDUs are cut by their length field.
class TelnetServerProtocol
{
public:
    enum Code : std::uint8_t {
        Se = 0xF0,
        Sb = 0xFA,
        Will = 0xFB,
        Wont = 0xFC,
        Do = 0xFD,
        Dont = 0xFE,
        Iac = 0xFF,
    };
    static constexpr std::uint8_t TerminalTypeOption = 0x18;
    static constexpr std::uint8_t TerminalTypeIs = 0;
    static constexpr std::uint8_t TerminalTypeSend = 1;
    static constexpr int NduHeaderSize = 4;
    static constexpr int MaxNduData = 2100;

    // What the server says as soon as a client connects.
    static QByteArray greeting();
    // Doubles 0xFF for the wire.
    static QByteArray escape(const QByteArray &ndu);

    // Takes the client's bytes; returns the negotiation answers to send and
    // appends every completed NDU to ndus.
    QByteArray input(const QByteArray &bytes, QByteArrayList &ndus);
    // Stops looking for Telnet commands (a client that never negotiates).
    void endNegotiation() { m_negotiated = true; }
    bool negotiated() const { return m_negotiated; }
    QByteArray terminalType() const { return m_terminalType; }

private:
    enum class State { Data, Iac, Option, Sub, SubIac };

    QByteArray command(std::uint8_t verb, std::uint8_t option);
    QByteArray subnegotiation();
    void cutNdus(QByteArrayList &ndus);

    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    bool m_negotiated = false;
    QByteArray m_sub;
    QByteArray m_terminalType;
    QByteArray m_data;
};
