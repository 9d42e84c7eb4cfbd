#pragma once

#include "pages/Page.h"

class QTabWidget;
class TCallStatisticPage;
class TMediaResourcePage;
class TPpStatisticPage;
class TRfpStatisticPage;
class TStatisticChartsPage;
class TSystemStatisticPage;
struct TFeatureSwitches;

// The Statistics tab: System, PP, RFP, Calls, Media Resources and the charts
// drawn from them. It handles the statistic family for its sub-pages.
class TStatisticsPage : public TPage
{
    Q_OBJECT

public:
    explicit TStatisticsPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    void Reset() override;
    // The captions with the time of the last RFP and call readings.
    void ClearReadingTimes();

    // The Media Resources tab only where the server has them.
    void ApplyFeatures(const TFeatureSwitches &features);
    // The ranges the PP and RFP reads offer end at the system's size.
    void SetSystemSize(int shelves, int ppCount);

    QTabWidget *Tabs() const { return pcStatistics; }
    TSystemStatisticPage *SystemPage() const { return tsStatisticsSystem; }
    TPpStatisticPage *PpPage() const { return tsStatisticsUserPp; }
    TRfpStatisticPage *RfpPage() const { return tsStatisticsRfp; }
    TCallStatisticPage *CallPage() const { return tsStatisticCall; }
    TMediaResourcePage *MediaResourcePage() const { return tsStatisticMediaResources; }
    TStatisticChartsPage *ChartsPage() const { return tsStatisticCharts; }

private:
    QTabWidget *pcStatistics = nullptr;
    TSystemStatisticPage *tsStatisticsSystem = nullptr;
    TPpStatisticPage *tsStatisticsUserPp = nullptr;
    TRfpStatisticPage *tsStatisticsRfp = nullptr;
    TCallStatisticPage *tsStatisticCall = nullptr;
    TMediaResourcePage *tsStatisticMediaResources = nullptr;
    TStatisticChartsPage *tsStatisticCharts = nullptr;
};
