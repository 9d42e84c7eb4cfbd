#pragma once

#include "pages/Page.h"

class QLabel;
class QPushButton;
class TCsvExportButton;
class TExtStringGrid;
struct TAbnormalReleaseCfm;
struct TActiveCallsStatisticCfm;

// The call statistics: the abnormally released calls and the active calls,
// each read into its own grid, a row per entry of every segment the server
// sends.
class TCallStatisticPage : public TPage
{
    Q_OBJECT

public:
    explicit TCallStatisticPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    void Reset() override;
    // A new login: the last readings' times no longer hold.
    void ClearReadingTimes();

    void ReadAbnormalReleases();
    void ReadActiveCalls();

    // "Incoming", "Outgoing", else "Error".
    static QString DirectionText(char direction);
    // "Analog", "DECT to DECT", "SIP", else empty.
    static QString InterfaceText(char interface);

    TExtStringGrid *AbnormalGrid() const { return esgAbnormalCallRelease; }
    TExtStringGrid *ActiveGrid() const { return esgActiveCallStatistic; }
    QLabel *AbnormalLabel() const { return lblAbnormalCallRelease; }
    QLabel *ActiveLabel() const { return lblActiveCallStatistic; }
    TCsvExportButton *AbnormalExport() const { return m_abnormalExport; }
    TCsvExportButton *ActiveExport() const { return m_activeExport; }

private:
    void onAbnormalReleases(const TAbnormalReleaseCfm &confirm);
    void onActiveCalls(const TActiveCallsStatisticCfm &confirm);

    TExtStringGrid *esgAbnormalCallRelease = nullptr;
    TExtStringGrid *esgActiveCallStatistic = nullptr;
    QLabel *lblAbnormalCallRelease = nullptr;
    QLabel *lblActiveCallStatistic = nullptr;
    QPushButton *bbtnAbnormalCallRelease = nullptr;
    QPushButton *bbtnActiveCallStatistic = nullptr;
    TCsvExportButton *m_abnormalExport = nullptr;
    TCsvExportButton *m_activeExport = nullptr;
};
