#pragma once

#include "settings/ConnectionConfig.h"
#include "transport/SerialPortDiscovery.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Picks a stored connection for the coming connection attempt, with its
// type, COM port or Telnet address adjusted; or asks to edit the list.
class TComForm : public QDialog
{
    Q_OBJECT

public:
    enum Result : std::uint8_t { Ok = 0, EditConfigurations = 1, Cancelled = 2 };

    // Host names as long as the connection file keeps them.
    static constexpr int MaxAddressLength = TConnectionData::MaxIpAddressLength;
    static constexpr int MaxPortLength = 5;

    explicit TComForm(QWidget *parent = nullptr);

    void Fill(const TConnectionConfig &config, int index, const SerialPortDiscovery::TPresenceList &presence);
    void Fill(const TConnectionConfig &config, int index);
    Result ChooserResult() const { return m_result; }
    TConnectionData Connection() const { return m_connection; }

    void bbtnOKClick();

protected:
    void reject() override;

private:
    void ApplyName(int index);
    void ApplyType();
    ConnectionType SelectedType() const;
    void Finish(Result result);

    const TConnectionConfig *m_config = nullptr;
    TConnectionData m_connection;
    Result m_result = Cancelled;
    QComboBox *cbNamedConnection;
    QComboBox *cbConnectionType;
    QComboBox *cbComport;
    QLineEdit *edtTelnetAddress;
    QLineEdit *edtTelnetPort;
    QLabel *lblPortNumber;
    QLabel *lblDeviceAddress;
    QLabel *lblOfflineMessage;
    QPushButton *bbtnEditConnection;
    QPushButton *bbtnOK;
    QPushButton *bbtnCancel;
};
