/*
 * Shows the media-resource statistic as a grid, with a label column and one column per resource,
 * read from the server on request. Read sends the request; the confirmation handler stores the
 * reply in m_resources, redraws the grid through showResources and emits resourcesChanged. Reset
 * does the same with an empty reply. The export button builds its CSV from the grid's model when
 * clicked, so it writes whatever the grid shows at that moment.
 */
#include "pages/MediaResourcePage.h"

#include "data/GridCsv.h"
#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/CsvExportButton.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "widgets/ExtStringGrid.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {
// Added to the widest text of a column; MinColumnWidth is the floor, so short or empty columns
// stay wide enough to click.
constexpr int CellPadding = 10;
constexpr int MinColumnWidth = 50;
// Labels for grid rows 1 to 5; row 0 is the header. The array size must be RowCount - 1, because
// showResources indexes it with row - 1.
constexpr std::array<const char *, 5> RowLabels {TrNoop("Shelf"), TrNoop("Slot"), TrNoop("Active Calls"),
                                                 TrNoop("Max Active Calls"), TrNoop("Total Calls")};
} // namespace

TMediaResourcePage::TMediaResourcePage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsStatisticMediaResources"), parent)
{
    bbtnMediaResourceStatistic = new QPushButton(Tr("Read Media Resource Statistic"), this);
    bbtnMediaResourceStatistic->setObjectName(QStringLiteral("bbtnMediaResourceStatistic"));
    extStatisticMediaResources = new TExtStringGrid(this);
    extStatisticMediaResources->setObjectName(QStringLiteral("extStatisticMediaResources"));
    extStatisticMediaResources->setSelectionMode(QAbstractItemView::NoSelection);
    // The lambda runs when the user exports, not now, so it always reads the current model.
    m_export = new TCsvExportButton(
        host, Tr("Export media resources"),
        [this] { return GridCsv::FromModel(*extStatisticMediaResources->Model(), false); }, this);
    m_export->setObjectName(QStringLiteral("bbtnExportMediaResources"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbtnMediaResourceStatistic);
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(extStatisticMediaResources, 1);

    connect(bbtnMediaResourceStatistic, &QPushButton::clicked, this, &TMediaResourcePage::Read);
    // The stored copy is what Resources() returns and what the signal carries.
    host.EventHandlers().On<TMRStatisticCfm>(this, [this](const TMRStatisticCfm &resources) {
        m_resources = resources;
        showResources(resources);
        emit resourcesChanged(m_resources);
    });
    // Draws the empty default once so the labels are visible before any read.
    showResources(m_resources);
}

QString TMediaResourcePage::Caption() const
{
    return Tr("Media Resources");
}

// Clears the stored reply as well as the grid, so Resources() and listeners agree after a reset.
void TMediaResourcePage::Reset()
{
    m_resources = {};
    showResources(m_resources);
    emit resourcesChanged(m_resources);
}

void TMediaResourcePage::Read()
{
    Host().SendNdu(Host().Session().Gateway().family<TStatisticEventGateway>().MRStatisticReq());
}

void TMediaResourcePage::showResources(const TMRStatisticCfm &resources)
{
    TExtStringGrid &grid = *extStatisticMediaResources;
    // One label column plus one per entry; an empty reply gives a single column holding only the
    // labels.
    const int columns = int(resources.Resources.size()) + 1;
    grid.BeginUpdate();
    grid.Clear();
    grid.SetColCount(columns);
    grid.SetRowCount(RowCount);
    // Cell (0, 0) stays empty; labels start on row 1.
    for (int row = 1; row < RowCount; ++row)
        grid.SetCell(0, row, Tr(RowLabels[std::size_t(row - 1)]));
    for (int column = 1; column < columns; ++column) {
        const TMRStatisticCfm::Entry &entry = resources.Resources[std::size_t(column - 1)];
        // Headers count from 1: the first entry is "MR 1".
        grid.SetCell(column, 0, Tr("MR %d").replace(QLatin1String("%d"), QString::number(column)));
        grid.SetCell(column, 1, QString::number(entry.Shelf));
        grid.SetCell(column, 2, QString::number(entry.Slot));
        grid.SetCell(column, 3, QString::number(entry.ActiveCalls));
        grid.SetCell(column, 4, QString::number(entry.MaxActiveCalls));
        grid.SetCell(column, 5, QString::number(entry.TotalCalls));
    }
    // Widths are measured from the cell texts only after the update has ended.
    grid.EndUpdate();
    // As the system grid: the labels fit, the resources share one width.
    const QFontMetrics metrics = grid.fontMetrics();
    int labels = 0;
    int values = 0;
    // Column 0 takes the widest label. All value columns share the widest text found in any of
    // them, headers included.
    for (int row = 0; row < RowCount; ++row) {
        labels = std::max(labels, metrics.horizontalAdvance(grid.Cell(0, row)));
        for (int column = 1; column < columns; ++column)
            values = std::max(values, metrics.horizontalAdvance(grid.Cell(column, row)));
    }
    // For example, a widest label of 80 px gives 90. A widest value of 30 px gives 40, which is
    // raised to 50.
    grid.SetColWidth(0, std::max(MinColumnWidth, labels + CellPadding));
    for (int column = 1; column < columns; ++column)
        grid.SetColWidth(column, std::max(MinColumnWidth, values + CellPadding));
}
