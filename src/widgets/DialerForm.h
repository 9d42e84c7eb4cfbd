#pragma once

#include "settings/ConnectionData.h"
#include "transport/ModemHangUp.h"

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

    explicit TDialerForm(QWidget *parent = nullptr);

    // Where commands go: the owner's path to the serial port.
    void SetTransmit(TransmitPath transmit);
    void LoadRecord(const TConnectionData &record);
    // The guard and answer times of Hang Up; tests shorten them.
    void SetHangUpTimings(const TModemHangUp::Timings &timings);
    bool IsHangingUp() const;

    // The dial command, CR LF included, for the fields' current values;
    // empty when there is no number. Built in a growable buffer, so no
    // length of the fields can overrun it.
    QByteArray DialCommand() const;
    // Every received chunk while the window is shown.
    void InputBytes(const QByteArray &chunk);
    QStringList StatusLines() const { return m_lines; }

    void btnDialNumberClick();
    // Starts the hang-up; its commands and the modem's answers show in the
    // memo as they come. The buttons wait until it has finished.
    void btnHangUpClick();
    // Hangs up, then closes as not connected.
    void btnCancelClick();

protected:
    // Closing waits for a running hang-up to finish.
    void reject() override;

private:
    void HangUpSent(const QByteArray &command);
    void HangUpFinished();
    void EnableButtons();
    void Transmit(const QByteArray &bytes);
    void AddLine(const QString &line);
    void ShowLines();

    TransmitPath m_transmit;
    TModemHangUp *m_hangUp;
    bool m_closeAfterHangUp = false;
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
