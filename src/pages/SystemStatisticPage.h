#pragma once

#include "data/SystemStatisticModel.h"
#include "pages/Page.h"

class QMessageBox;
class QPushButton;
class TCsvExportButton;
class TExtStringGrid;

// The system statistics: the server's counters in a fixed 16 x 5 grid with
// the dropped call and cancelled handover rates, and the reset of every
// statistic after a confirmation.
class TSystemStatisticPage : public TPage
{
    Q_OBJECT

public:
    static constexpr int TimeRowHeight = 30;

    explicit TSystemStatisticPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    void Reset() override;

    // Rebuilds the grid and asks for the statistics.
    void Read();
    // "Reset statistic?"; only OK sends the reset.
    void AskReset();
    QMessageBox *ResetQuestion() const { return m_resetQuestion; }

    const TSystemStatisticModel &Model() const { return m_model; }
    TExtStringGrid *Grid() const { return esgStatisticsSystem; }
    TCsvExportButton *ExportButton() const { return m_export; }

private:
    void redraw();

    TSystemStatisticModel m_model;
    TExtStringGrid *esgStatisticsSystem = nullptr;
    QPushButton *bbtnSystemStatistic = nullptr;
    QPushButton *bbtnResetStatisticsReq = nullptr;
    TCsvExportButton *m_export = nullptr;
    QMessageBox *m_resetQuestion = nullptr;
};
