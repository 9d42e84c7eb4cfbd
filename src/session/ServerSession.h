#pragma once
#include "events/DecodedEvent.h"
#include "events/EventMessagesGateway.h"
#include "link/EventNdu.h"
#include "transport/ConnectionData.h"
#include <QByteArray>
#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcSession)

class TCcfpDataLinkLayers;
class TLanConnImpl;
class TTpaProComImpl;

// One connection to the server as the tool drives it: opens the port of a
// connection record (serial port at 115200 baud or Telnet), builds the event
// dispatcher and the link in default mode, carries the bytes both ways,
// decodes every received NDU and follows the login handshake. Everything but
// SendNdu runs on the thread that owns the session (the user-interface
// thread); no widgets, so the windows and the command line share it.
class TServerSession : public QObject
{
    Q_OBJECT
public:
    static constexpr int Baud = 115200;
    // Over Telnet a date and time read request goes out after this much
    // silence, so a quiet link still shows that the server is there.
    static constexpr int TelnetKeepAliveMs = 3000;

    enum class OpenResult { Opened = 0, NotAvailable = 1 };
    // What the server answered to the password, as the Control family tells.
    enum class LoginOutcome { Accepted, NotAccepted, AllTriesUsed, UnknownStatus };
    Q_ENUM(LoginOutcome)

    explicit TServerSession(QObject *parent = nullptr);
    // Frees the link before the port, as a disconnect does.
    ~TServerSession() override;

    // Closes whatever was open, then opens the connection. A serial
    // connection opens devicePath when given, otherwise its COM number's
    // device. Offline and modem connections are not opened here.
    OpenResult Open(const TConnectionData &connection, const QString &devicePath = {});
    void Close();
    bool IsOpen() const;
    const TConnectionData &Connection() const { return m_connection; }
    // "COM%d (Null Modem Cable)", "IP %s:%d (Telnet)", ...
    static QString Description(const TConnectionData &connection);

    // Any thread; the link takes the record. Dropped when no link exists.
    void SendNdu(TEventNduPtr request);
    void SendPassword(const QByteArray &password);
    const TEventMessagesGateway &Gateway() const;

signals:
    // Every NDU sent or received (event code onward), in the link's order.
    void nduTxRx(const QByteArray &ndu, bool sent);
    // Every received NDU decoded, before the login signals it leads to; the
    // record is shared by all receivers. Receivers must not Close the session
    // directly (the link is calling them); they queue it.
    void eventReceived(std::shared_ptr<const TDecodedEvent> event, const QByteArray &ndu);
    // The server asks for the password.
    void passwordNeeded();
    void loginResult(TServerSession::LoginOutcome outcome, int status);
    // The port went away under an open session.
    void connectionLost();

private:
    void buildLink();
    void freeLink();
    void receiveBytes(const QByteArray &bytes);
    void transmit(const std::uint8_t *bytes, int count);
    void handleNdu(const QByteArray &ndu, bool sent);
    void followLogin(const TDecodedEvent &event);

    TConnectionData m_connection;
    std::unique_ptr<TTpaProComImpl> m_serial;
    std::unique_ptr<TLanConnImpl> m_telnet;
    std::unique_ptr<TCcfpEventMessages> m_events;
    std::unique_ptr<TCcfpDataLinkLayers> m_link;
    // For requests built while no connection is open.
    TEventMessagesGateway m_idleGateway;
    QTimer m_keepAlive;
};
