#pragma once

#include "data/RfpStatisticModel.h"
#include "pages/Page.h"

#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class TCsvExportButton;
class TGroupedHeaderView;
class TRfpHandoverForm;
struct TJobResult;
struct TRfpStatisticOutcome;
struct TRfpStatisticProgress;

// The RFP statistics: the RFPs of a range read by the RFP statistic job, one
// row per RFP with the computed rates; a click on a handover column opens
// that RFP's handovers.
class TRfpStatisticPage : public TPage
{
    Q_OBJECT

public:
    explicit TRfpStatisticPage(TPageHost &host, QWidget *parent = nullptr);
    ~TRfpStatisticPage() override;

    QString Caption() const override;
    void Reset() override;
    // A new login: the last reading's time no longer holds.
    void ClearReadingTime();

    // Starts the job for the range; ignored while one runs or without a link.
    void Read();
    void Cancel();
    // The last RFP offered: shelves x 64 - 1, within 0 to 511.
    void SetShelfCount(int shelves);
    void HeaderClicked(int column);
    // A left click on a data cell: the handover columns open the window.
    void CellClicked(int row, int column);

    void ReadProgress(const TRfpStatisticProgress &progress);
    void ReadFinished(const TJobResult &result, const TRfpStatisticOutcome &outcome);

    TRfpStatisticModel &Model() { return m_model; }
    const TRfpStatisticModel &Model() const { return m_model; }
    QTableView *Grid() const { return esgStatisticsRfp; }
    TGroupedHeaderView *Header() const { return m_header; }
    QSpinBox *FirstRfp() const { return seFirstRfp; }
    QSpinBox *LastRfp() const { return seLastRfp; }
    QCheckBox *OnlyConnected() const { return chkRfpStatisticOnlyShowConnected; }
    QLabel *TimeLabel() const { return lblRfpStatistic; }
    QProgressBar *Progress() const { return pbRfpStatistic; }
    TRfpHandoverForm *HandoverForm() const { return m_handoverForm; }
    TCsvExportButton *ExportButton() const { return m_export; }
    bool IsReading() const { return m_reading; }

signals:
    // The rows shown changed: a read ended or the page was reset.
    void statisticsChanged();

private:
    void showReading(bool reading);

    std::unique_ptr<TRfpStatisticData> m_data;
    TRfpStatisticModel m_model;
    QTableView *esgStatisticsRfp = nullptr;
    TGroupedHeaderView *m_header = nullptr;
    QSpinBox *seFirstRfp = nullptr;
    QSpinBox *seLastRfp = nullptr;
    QCheckBox *chkRfpStatisticOnlyShowConnected = nullptr;
    QPushButton *bbtnRfpStatisticReq = nullptr;
    QPushButton *bbtnCancelRfpStatistic = nullptr;
    QProgressBar *pbRfpStatistic = nullptr;
    QLabel *lblRfpStatisticWait = nullptr;
    QLabel *lblRfpStatistic = nullptr;
    TCsvExportButton *m_export = nullptr;
    TRfpHandoverForm *m_handoverForm = nullptr;
    int m_sortColumn = TRfpStatisticModel::RfpColumn;
    bool m_ascending = true;
    bool m_reading = false;
    // The user ended the read: what came stays, no error is shown.
    bool m_cancelled = false;
};
