#pragma once

#include "events/StatisticMessages.h"
#include "pages/Page.h"
#include "widgets/StatisticChart.h"

class TRfpStatisticModel;

// The statistics as charts: dropped call and cancelled handover rate per
// RFP, busy periods by duration, handovers between RFPs as a heat map, and
// media resource use. They follow the RFP grid and the media resource grid.
class TStatisticChartsPage : public TPage
{
    Q_OBJECT

public:
    // Bar set names.
    static QString DroppedCallRateName();
    static QString CancelHandoverRateName();
    static QString BusyPeriodsName();
    static QString ActiveCallsName();
    static QString MaxActiveCallsName();

    explicit TStatisticChartsPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    void Reset() override;

    // The RFPs as the grid shows them, in its order.
    void ShowRfpStatistics(const TRfpStatisticModel &model);
    void ShowMediaResources(const TMRStatisticCfm &resources);

    TStatisticChart *RatesChart() const { return chtRfpRates; }
    TStatisticChart *BusyPeriodsChart() const { return chtBusyPeriods; }
    TStatisticChart *HandoverChart() const { return chtHandovers; }
    TStatisticChart *MediaResourcesChart() const { return chtMediaResources; }

private:
    TStatisticChart *chtRfpRates = nullptr;
    TStatisticChart *chtBusyPeriods = nullptr;
    TStatisticChart *chtHandovers = nullptr;
    TStatisticChart *chtMediaResources = nullptr;
};
