/*
 * Shows the server's system statistics in a fixed grid filled from a TSystemStatisticModel, with
 * buttons to read them, reset them after a confirmation and export them as CSV. The statistic
 * confirm fills the model and redraw copies every cell into the grid, colours the inner header
 * cells and sizes the columns to their text. Read and Reset clear the model first, so the grid
 * never shows old values while an answer is pending. The reset confirm only reports the reset time
 * on the status bar.
 */
#include "pages/SystemStatisticPage.h"

#include "data/GridCsv.h"
#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/CsvExportButton.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "widgets/ExtStringGrid.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Added to the widest text of a column when its width is set.
constexpr int CellPadding = 10;
// Lower bound for every column, so empty columns stay readable.
constexpr int MinColumnWidth = 50;
} // namespace

TSystemStatisticPage::TSystemStatisticPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsStatisticsSystem"), parent)
{
    bbtnSystemStatistic = new QPushButton(Tr("Read System Statistics"), this);
    bbtnSystemStatistic->setObjectName(QStringLiteral("bbtnSystemStatistic"));
    bbtnResetStatisticsReq = new QPushButton(Tr("Reset Statistics"), this);
    bbtnResetStatisticsReq->setObjectName(QStringLiteral("bbtnResetStatisticsReq"));
    // The export reads the model, not the grid, so it writes the same values that redraw shows.
    m_export = new TCsvExportButton(
        host, Tr("Export system statistics"), [this] { return GridCsv::FromModel(m_model, false); }, this);
    m_export->setObjectName(QStringLiteral("bbtnExportSystemStatistic"));

    esgStatisticsSystem = new TExtStringGrid(this);
    esgStatisticsSystem->setObjectName(QStringLiteral("esgStatisticsSystem"));
    esgStatisticsSystem->setSelectionMode(QAbstractItemView::NoSelection);
    esgStatisticsSystem->SetColCount(TSystemStatisticModel::ColumnCount);
    esgStatisticsSystem->SetRowCount(TSystemStatisticModel::RowCount);
    // The time row gets its own fixed height; the other rows keep the grid's default height.
    esgStatisticsSystem->setRowHeight(TSystemStatisticModel::TimeRow, TimeRowHeight);

    // One question box is built here and reused; open() shows it without blocking, and only OK
    // sends the reset request.
    m_resetQuestion = new QMessageBox(QMessageBox::Question, Tr("Reset Statistics"), Tr("Reset statistic?"),
                                      QMessageBox::Ok | QMessageBox::Cancel, this);
    m_resetQuestion->setObjectName(QStringLiteral("ResetStatisticBox"));
    connect(m_resetQuestion, &QMessageBox::finished, this, [this](int result) {
        if (result == QMessageBox::Ok)
            Host().SendNdu(Host().Session().Gateway().family<TStatisticEventGateway>().ResetStatisticsReq());
    });

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(bbtnSystemStatistic);
    buttons->addWidget(bbtnResetStatisticsReq);
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(esgStatisticsSystem, 1);

    connect(bbtnSystemStatistic, &QPushButton::clicked, this, &TSystemStatisticPage::Read);
    connect(bbtnResetStatisticsReq, &QPushButton::clicked, this, &TSystemStatisticPage::AskReset);
    TEventHandlers &handlers = host.EventHandlers();
    handlers.On<TSystemStatisticCfm>(this, [this](const TSystemStatisticCfm &statistic) {
        m_model.SetStatistic(statistic);
        redraw();
    });
    handlers.On<TResetStatisticsCfm>(this, [this](const TResetStatisticsCfm &confirm) {
        Host().ShowStatusMessage(
            Tr("Statistics reset %s").replace(QLatin1String("%s"), confirm.ResetTime.toQString()),
            TPageHost::ToStatusBar);
    });
    // Drawing the empty model at construction already shows the grid's labels before any
    // statistics arrive.
    redraw();
}

QString TSystemStatisticPage::Caption() const
{
    return Tr("System");
}

void TSystemStatisticPage::Reset()
{
    // This page reset only clears what is shown and sends nothing to the server.
    m_model.Clear();
    redraw();
}

void TSystemStatisticPage::Read()
{
    // The grid is cleared before the request, so the values shown afterwards always come from this
    // request's confirm.
    m_model.Clear();
    redraw();
    Host().SendNdu(Host().Session().Gateway().family<TStatisticEventGateway>().SystemStatisticReq());
}

void TSystemStatisticPage::AskReset()
{
    m_resetQuestion->open();
}

void TSystemStatisticPage::redraw()
{
    TExtStringGrid &grid = *esgStatisticsSystem;
    grid.BeginUpdate();
    for (int row = 0; row < TSystemStatisticModel::RowCount; ++row) {
        for (int column = 0; column < TSystemStatisticModel::ColumnCount; ++column) {
            grid.SetCell(column, row, m_model.Cell(column, row));
            // The header rows inside the grid look like its fixed cells.
            if (TSystemStatisticModel::IsHeaderCell(column, row) && row > 0 && column > 0)
                grid.CellProperties(column, row).SetColor(grid.Model()->FixedColor);
        }
    }
    grid.EndUpdate();
    // Column 0 fits its widest text; columns 1 to 4 share the widest of theirs.
    const QFontMetrics metrics = grid.fontMetrics();
    int labels = 0;
    int values = 0;
    for (int row = 0; row < TSystemStatisticModel::RowCount; ++row) {
        // Every row counts toward the width, header rows included, so one long label widens the
        // whole first column.
        labels = std::max(labels, metrics.horizontalAdvance(m_model.Cell(0, row)));
        for (int column = 1; column < TSystemStatisticModel::ColumnCount; ++column)
            values = std::max(values, metrics.horizontalAdvance(m_model.Cell(column, row)));
    }
    // Each width is the widest text plus 10, but at least 50. For example, labels up to 120 pixels
    // give 130, and values up to 30 pixels give 50.
    grid.SetColWidth(0, std::max(MinColumnWidth, labels + CellPadding));
    for (int column = 1; column < TSystemStatisticModel::ColumnCount; ++column)
        grid.SetColWidth(column, std::max(MinColumnWidth, values + CellPadding));
}
