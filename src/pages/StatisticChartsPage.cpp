/*
 * Fills the four statistic charts, which sit two by two: per-RFP rates and busy periods on top,
 * RFP-to-RFP handovers and media resources below. ShowRfpStatistics rebuilds the first three
 * charts from an RFP model on each call, and ShowMediaResources rebuilds the fourth from a media
 * resource confirm; neither keeps data between calls. Reset draws all four from an empty model and
 * an empty confirm. The constructor calls Reset, so the charts exist with no bars before any
 * reading.
 */
#include "pages/StatisticChartsPage.h"

#include "data/RfpStatisticModel.h"
#include "foundation/Translation.h"

#include <QGridLayout>

#include <map>

namespace {

// Translates the format first and then puts the number in place of every %d, so TrNoop("MR %d")
// with 2 gives "MR 2" in the current language.
QString Numbered(const char *format, int number)
{
    return Tr(format).replace(QLatin1String("%d"), QString::number(number));
}

} // namespace

QString TStatisticChartsPage::DroppedCallRateName()
{
    return Tr("Dropped Call Rate");
}

QString TStatisticChartsPage::CancelHandoverRateName()
{
    return Tr("Cancel Handover Rate");
}

QString TStatisticChartsPage::BusyPeriodsName()
{
    return Tr("Number Of Busy Periods");
}

QString TStatisticChartsPage::ActiveCallsName()
{
    return Tr("Active Calls");
}

QString TStatisticChartsPage::MaxActiveCallsName()
{
    return Tr("Max Active Calls");
}

TStatisticChartsPage::TStatisticChartsPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsStatisticCharts"), parent)
{
    chtRfpRates = new TStatisticChart(this);
    chtRfpRates->setObjectName(QStringLiteral("chtRfpRates"));
    chtBusyPeriods = new TStatisticChart(this);
    chtBusyPeriods->setObjectName(QStringLiteral("chtBusyPeriods"));
    chtHandovers = new TStatisticChart(this);
    chtHandovers->setObjectName(QStringLiteral("chtHandovers"));
    chtMediaResources = new TStatisticChart(this);
    chtMediaResources->setObjectName(QStringLiteral("chtMediaResources"));
    auto *layout = new QGridLayout(this);
    layout->addWidget(chtRfpRates, 0, 0);
    layout->addWidget(chtBusyPeriods, 0, 1);
    layout->addWidget(chtHandovers, 1, 0);
    layout->addWidget(chtMediaResources, 1, 1);
    Reset();
}

QString TStatisticChartsPage::Caption() const
{
    return Tr("Charts");
}

void TStatisticChartsPage::Reset()
{
    const TRfpStatisticModel none;
    ShowRfpStatistics(none);
    ShowMediaResources({});
}

void TStatisticChartsPage::ShowRfpStatistics(const TRfpStatisticModel &model)
{
    QStringList rfps;
    QList<qreal> dropped;
    QList<qreal> cancelled;
    // Holds one sum per busy period class over all RFPs, starting at zero; for example, two RFPs
    // with 4 and 6 in the first class give 10 there.
    QList<qreal> busy(TExtendRfpStatisticRecord::BusyPeriodCount, 0);
    // Keyed by (from RFP, to RFP). std::map merges repeated pairs and hands out the heat cells
    // sorted by from RFP, then by to RFP. For example, RFP 3 with a handover entry to RFP 5 of 2
    // completed and 1 cancelled adds 3 to cell (3, 5).
    std::map<std::pair<std::uint16_t, std::uint16_t>, qreal> handovers;
    for (int row = 0; row < model.rowCount(); ++row) {
        const std::uint16_t rfp = model.RfpNumberAt(row);
        const TRfpStatisticEntry &entry = model.EntryAt(row);
        rfps << QString::number(rfp);
        dropped << entry.droppedCallRate();
        cancelled << entry.cancelHandoverRate();
        for (qsizetype k = 0; k < busy.size(); ++k)
            busy[k] += qreal(entry.Extended.BusyPeriods[std::size_t(k)]);
        for (const THandoverEntry &handover : entry.Statistic.Handovers.entries())
            handovers[{rfp, handover.RfpNumber}] += qreal(handover.Completed) + qreal(handover.Cancelled);
    }
    // Labels and values come in model row order, so the bars follow the grid's current sort.
    chtRfpRates->ShowBars(Tr("Dropped calls and cancelled handovers per RFP"), rfps,
                          {{DroppedCallRateName(), dropped}, {CancelHandoverRateName(), cancelled}},
                          QStringLiteral("%"), Tr("RFP"));

    // The busy period bar labels are the model's own header captions for its busy period columns.
    QStringList classes;
    for (int column = TRfpStatisticModel::FirstBusyPeriodColumn; column < TRfpStatisticModel::ColumnCount;
         ++column)
        classes << model.headerData(column, Qt::Horizontal).toString();
    chtBusyPeriods->ShowBars(BusyPeriodsName(), classes, {{BusyPeriodsName(), busy}});

    QList<TStatisticChart::HeatCell> cells;
    for (const auto &[pair, count] : handovers)
        cells << TStatisticChart::HeatCell {pair.first, pair.second, count};
    chtHandovers->ShowHeatMap(Tr("Handovers between RFPs"), Tr("From RFP"), Tr("To RFP"), cells);
}

void TStatisticChartsPage::ShowMediaResources(const TMRStatisticCfm &resources)
{
    QStringList names;
    QList<qreal> active;
    QList<qreal> most;
    // Makes one bar pair per resource, named MR 1, MR 2 and so on by position in the confirm; an
    // empty confirm, as Reset passes, leaves the chart with no bars.
    for (std::size_t i = 0; i < resources.Resources.size(); ++i) {
        names << Numbered(TrNoop("MR %d"), int(i + 1));
        active << resources.Resources[i].ActiveCalls;
        most << resources.Resources[i].MaxActiveCalls;
    }
    chtMediaResources->ShowBars(Tr("Media Resources"), names,
                                {{ActiveCallsName(), active}, {MaxActiveCallsName(), most}});
}
