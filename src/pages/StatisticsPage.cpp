/*
 * Builds the Statistics tab as a tab widget of six sub-pages and wires them to the event handlers
 * and to each other. The constructor registers the statistic event family and the confirm
 * handlers, then creates the sub-pages in tab order. After that, changes on the RFP page and
 * re-layouts of its model redraw the RFP charts, and changes on the media resource page redraw the
 * media resource chart. Reset, ClearReadingTimes and SetSystemSize pass straight on to the
 * sub-pages that hold the data.
 */
#include "pages/StatisticsPage.h"

#include "data/FeatureSwitches.h"
#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/CallStatisticPage.h"
#include "pages/MediaResourcePage.h"
#include "pages/PageHost.h"
#include "pages/PpStatisticPage.h"
#include "pages/RfpStatisticPage.h"
#include "pages/StatisticChartsPage.h"
#include "pages/SystemStatisticPage.h"
#include "session/EventHandlers.h"

#include <QTabWidget>
#include <QVBoxLayout>

TStatisticsPage::TStatisticsPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsStatistics"), parent)
{
    TEventHandlers &handlers = host.EventHandlers();
    handlers.SetFamily<TStatisticEventGateway>(QStringLiteral("ProcessStatisticNdu"),
                                               TEventHandlers::Unlisted::NotSupported);
    // The jobs' confirms.
    handlers.On<TRFPStatisticCfm>(this, [](const TRFPStatisticCfm &) {});
    // These handlers are empty: the page takes no action of its own on these confirms.
    handlers.On<TPPStatisticCfm>(this, [](const TPPStatisticCfm &) {});
    handlers.On<TExtendRFPStatisticCfm>(this, [](const TExtendRFPStatisticCfm &) {});
    // Whoever reads the system size (the installation summary) presets the
    // ranges.
    handlers.On<TGetSystemSizeCfm>(
        this, [this](const TGetSystemSizeCfm &size) { SetSystemSize(size.Shelves, size.Users); });

    pcStatistics = new QTabWidget(this);
    pcStatistics->setObjectName(QStringLiteral("pcStatistics"));
    tsStatisticsSystem = new TSystemStatisticPage(host, pcStatistics);
    tsStatisticsUserPp = new TPpStatisticPage(host, pcStatistics);
    tsStatisticsRfp = new TRfpStatisticPage(host, pcStatistics);
    tsStatisticCall = new TCallStatisticPage(host, pcStatistics);
    tsStatisticMediaResources = new TMediaResourcePage(host, pcStatistics);
    tsStatisticCharts = new TStatisticChartsPage(host, pcStatistics);
    // Tabs appear in this list's order, each captioned by its page's own Caption().
    for (TPage *page :
         std::initializer_list<TPage *> {tsStatisticsSystem, tsStatisticsUserPp, tsStatisticsRfp,
                                         tsStatisticCall, tsStatisticMediaResources, tsStatisticCharts})
        pcStatistics->addTab(page, page->Caption());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcStatistics);

    // Rebuilds all three RFP charts from the RFP page's model, so they show the same rows, in the
    // same order, as the grid.
    const auto showRfps = [this] { tsStatisticCharts->ShowRfpStatistics(tsStatisticsRfp->Model()); };
    connect(tsStatisticsRfp, &TRfpStatisticPage::statisticsChanged, this, showRfps);
    // The rate chart keeps the grid's order.
    connect(&tsStatisticsRfp->Model(), &QAbstractItemModel::layoutChanged, this, showRfps);
    // The resources signal goes straight to the chart page's slot, so that chart redraws whenever
    // the media resource page's data changes.
    connect(tsStatisticMediaResources, &TMediaResourcePage::resourcesChanged, tsStatisticCharts,
            &TStatisticChartsPage::ShowMediaResources);
}

QString TStatisticsPage::Caption() const
{
    return Tr("Statistics");
}

void TStatisticsPage::Reset()
{
    // Every sub-page is cleared, the charts last; their Reset also empties every bar.
    tsStatisticsSystem->Reset();
    tsStatisticsUserPp->Reset();
    tsStatisticsRfp->Reset();
    tsStatisticCall->Reset();
    tsStatisticMediaResources->Reset();
    tsStatisticCharts->Reset();
}

void TStatisticsPage::ClearReadingTimes()
{
    tsStatisticsRfp->ClearReadingTime();
    tsStatisticCall->ClearReadingTimes();
}

void TStatisticsPage::ApplyFeatures(const TFeatureSwitches &features)
{
    // indexOf finds the tab by its page, so this works wherever the tab stands. The tab is hidden,
    // not removed, and shows again when the feature is set.
    pcStatistics->setTabVisible(pcStatistics->indexOf(tsStatisticMediaResources),
                                features.MediaResourcesPage);
}

void TStatisticsPage::SetSystemSize(int shelves, int ppCount)
{
    tsStatisticsRfp->SetShelfCount(shelves);
    tsStatisticsUserPp->SetPpCount(ppCount);
}
