#pragma once

#include "data/PpStatisticModel.h"
#include "pages/Page.h"

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableView;
class TCsvExportButton;
class TGroupedHeaderView;
struct TJobResult;
struct TPpStatisticOutcome;
struct TPpStatisticProgress;

// The PP statistics: the handsets of a PPID range read by the PP statistic
// job, one row per handset with a local number, sorted by a header click.
class TPpStatisticPage : public TPage
{
    Q_OBJECT

public:
    explicit TPpStatisticPage(TPageHost &host, QWidget *parent = nullptr);
    ~TPpStatisticPage() override;

    QString Caption() const override;
    void Reset() override;

    // Starts the job for the range; ignored while one runs or without a link.
    void Read();
    void Cancel();
    // The last PPID offered: the server's PP count, within 1 to 4,095.
    void SetPpCount(int count);
    void HeaderClicked(int column);

    void ReadProgress(const TPpStatisticProgress &progress);
    void ReadFinished(const TJobResult &result, const TPpStatisticOutcome &outcome);

    TPpStatisticModel &Model() { return m_model; }
    QTableView *Grid() const { return esgStatisticsUserPp; }
    TGroupedHeaderView *Header() const { return m_header; }
    QSpinBox *FirstPpid() const { return sePpFirst; }
    QSpinBox *LastPpid() const { return sePpLast; }
    QProgressBar *Progress() const { return pbPpStatistic; }
    bool IsReading() const { return m_reading; }
    TCsvExportButton *ExportButton() const { return m_export; }

private:
    void showReading(bool reading);

    // The job's table; the model keeps its own copy of each reported entry.
    std::unique_ptr<TPpStatisticData> m_data;
    TPpStatisticModel m_model;
    QTableView *esgStatisticsUserPp = nullptr;
    TGroupedHeaderView *m_header = nullptr;
    QSpinBox *sePpFirst = nullptr;
    QSpinBox *sePpLast = nullptr;
    QPushButton *bbtnPpStatisticReq = nullptr;
    QPushButton *bbtnCancelPpStatistic = nullptr;
    QProgressBar *pbPpStatistic = nullptr;
    QLabel *lblPpStatisticWait = nullptr;
    TCsvExportButton *m_export = nullptr;
    int m_sortColumn = TPpStatisticModel::PpidColumn;
    bool m_ascending = true;
    bool m_reading = false;
    // The user ended the read: what came stays, no error is shown.
    bool m_cancelled = false;
};
