#pragma once

#include "transport/ConnectionData.h"

#include <QByteArray>
#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Dials the server's modem through the open serial port and shows what the
// modem answers; the user proceeds once it has connected. Accepted means
// connected.
class TDialerForm : public QDialog
{
    Q_OBJECT

public:
    using TransmitPath = std::function<void(const QByteArray &bytes)>;

    static constexpr char HangUpCommand[] = "+++HKQ\r\n";
    static constexpr char ShownHangUpCommand[] = "+++ATH";

    explicit TDialerForm(QWidget *parent = nullptr);

    // Where commands go: the owner's path to the serial port.
    void SetTransmit(TransmitPath transmit);
    void LoadRecord(const TConnectionData &record);

    // The dial command, CR LF included, for the fields' current values;
    // empty when there is no number. Built in a growable buffer, so no
    // length of the fields can overrun it.
    QByteArray DialCommand() const;
    // Every received chunk while the window is shown.
    void InputBytes(const QByteArray &chunk);
    QStringList StatusLines() const { return m_lines; }

    void btnDialNumberClick();
    void btnHangUpClick();

private:
    void Transmit(const QByteArray &bytes);
    void AddLine(const QString &line);
    void ShowLines();

    TransmitPath m_transmit;
    QStringList m_lines;
    QLineEdit *edtPbxPrefix;
    QLineEdit *edtPhoneNumber;
    QLineEdit *edtExtension;
    QLineEdit *edtWaitPause;
    QCheckBox *chkPulseDialing;
    QPlainTextEdit *memConnectionStatus;
    QPushButton *btnDialNumber;
    QPushButton *btnHangUp;
    QPushButton *btnProceed;
    QPushButton *btnCancel;
};
