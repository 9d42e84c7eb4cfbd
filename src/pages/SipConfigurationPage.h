#pragma once

#include "events/SharedEventDataGateway.h"
#include "link/EventNdu.h"
#include "pages/Page.h"

#include <QTimer>

#include <array>
#include <bitset>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
struct TFeatureCodesReadWriteCfm;
struct TFeatureSwitches;
struct TSipReadServerSettingCfm;
struct TSipWriteServerSettingCfm;

// The SIP Configuration page: the server's SIP settings, one text value per
// key, read with one request per key and written back one key at a time,
// and the call-forward feature codes. A read or a write ends only when every
// confirm arrived, the server went quiet or the user cancelled; what the
// page cannot show (an unknown codec, packet duration or transport, a text
// longer than its field) is written back as read unless its control changed.
class TSipConfigurationPage : public TPage
{
    Q_OBJECT

public:
    // Without a confirm for this long the read or write ends.
    static constexpr int DefaultTimeoutMs = 6000;
    static constexpr int CodecBoxes = 6;

    explicit TSipConfigurationPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;

    void Read();
    // Validates first; sends nothing when a field is out of range.
    void Save();
    void Cancel();
    bool IsBusy() const { return m_exchange != Exchange::None; }
    // Shows or hides the feature code controls by what the server supports.
    void ApplyFeatures(const TFeatureSwitches &features);
    bool FeatureCodesShown() const { return m_featureCodes; }
    void SetTimeoutMs(int milliseconds) { m_timeout.setInterval(milliseconds); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    enum class Exchange { None, Reading, Writing };
    enum class Kind { Text, Boolean, Codecs, PacketDuration, Transport, NotShown };

    // One write waiting to go out; the feature codes are the last one.
    struct PendingWrite
    {
        QString name;
        TEventNduPtr request;
        bool featureCodes = false;
    };

    static Kind KindOf(TSipKey key);
    QString shownValue(TSipKey key) const;
    void showValue(TSipKey key, const QString &value);
    // What Save writes for the key: the value as read while its control
    // still shows what the read put there.
    QString valueToWrite(TSipKey key) const;
    bool validate();
    void clearValues();
    void loggedIn();

    void readAnswered(const TSipReadServerSettingCfm &confirm);
    void writeAnswered(const TSipWriteServerSettingCfm &confirm);
    void featureCodesAnswered(const TFeatureCodesReadWriteCfm &confirm);
    void sendNextWrite();
    void readStepDone();
    void timedOut();
    void begin(Exchange exchange, int steps);
    void end();
    void step();
    QStringList unansweredReads() const;

    std::array<QLineEdit *, SipKeyCount> m_edits {};
    // The captions of the checked fields' labels, without their marks.
    std::array<QString, SipKeyCount> m_captions {};
    std::array<QCheckBox *, SipKeyCount> m_checks {};
    std::array<QComboBox *, CodecBoxes> m_codecs {};
    QComboBox *cbSipPacketDuration = nullptr;
    QComboBox *cbSipTransport = nullptr;
    std::array<QLabel *, 4> m_proxyLabels {};
    QLabel *lblSipWeight = nullptr;
    QWidget *pnlFeatureCodes = nullptr;
    QCheckBox *chkFeatureCodesEnable = nullptr;
    QLineEdit *edtCfuEnable = nullptr;
    QLineEdit *edtCfuDisable = nullptr;
    QPushButton *bbtnSipRead = nullptr;
    QPushButton *bbtnSipSave = nullptr;
    QWidget *pnlSipProgress = nullptr;
    QLabel *lblSipProgress = nullptr;
    QProgressBar *pbSip = nullptr;
    QPushButton *bbtnSipCancel = nullptr;

    // The values as read, and what their controls showed right after.
    std::array<std::optional<QString>, SipKeyCount> m_readValues {};
    std::array<QString, SipKeyCount> m_shownAtRead {};

    bool m_featureCodes = true;
    bool m_shownOnce = false;
    // A new login cleared the page; the next show reads it again.
    bool m_readOnShow = false;

    Exchange m_exchange = Exchange::None;
    std::bitset<SipKeyCount> m_pendingReads;
    bool m_featureCodesPending = false;
    QStringList m_refused;
    std::vector<PendingWrite> m_writes;
    std::size_t m_nextWrite = 0;
    QTimer m_timeout;
};
