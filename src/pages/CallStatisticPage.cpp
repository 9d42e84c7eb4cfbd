/*
 * Builds two tabs of call statistics, each with a read button, a label for the server time of the
 * last reading, a grid and a CSV export of that grid. A read button empties its grid to the header
 * row and then sends the request. Each confirmation appends one numbered row per entry and sets
 * the label, so several confirmations for one request fill the same grid in turn. Columns widen as
 * rows arrive and only shrink back when Rebuild runs again, on a new read or on Reset.
 */
#include "pages/CallStatisticPage.h"

#include "data/GridCsv.h"
#include "events/EventMessagesGateway.h"
#include "foundation/Translation.h"
#include "pages/CsvExportButton.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"
#include "session/ServerSession.h"
#include "widgets/ExtStringGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// These are the pixels added to a text's width and the narrowest a column may be, in both Rebuild
// and AppendRow: a header 30 pixels wide gets a 40-pixel column, and a 3-pixel one gets 15.
constexpr int CellPadding = 10;
constexpr int MinColumnWidth = 15;

// Header texts are kept untranslated here and passed through Tr at each rebuild, so a rebuild
// shows them in the current language.
const std::array<const char *, 6> AbnormalHeaders {
    TrNoop("#"),    TrNoop("Time of incident"), TrNoop("Local number (DN)"), TrNoop("Name"),
    TrNoop("PPID"), TrNoop("RFP Number"),
};
const std::array<const char *, 7> ActiveHeaders {
    TrNoop("#"),         TrNoop("Established time"),  TrNoop("Duration"), TrNoop("Direction"),
    TrNoop("Interface"), TrNoop("Local number (DN)"), TrNoop("Name"),
};

// Back to the header row alone.
template<std::size_t N> void Rebuild(TExtStringGrid &grid, const std::array<const char *, N> &headers)
{
    // The header cells are written between BeginUpdate and EndUpdate. The widths are then measured
    // from the stored header texts, so every column is reset to fit its header alone and any
    // widening from earlier rows is dropped.
    grid.BeginUpdate();
    grid.Clear();
    grid.SetColCount(int(N));
    grid.SetRowCount(1);
    for (std::size_t column = 0; column < N; ++column)
        grid.SetCell(int(column), 0, Tr(headers[column]));
    grid.EndUpdate();
    const QFontMetrics metrics = grid.fontMetrics();
    for (int column = 0; column < int(N); ++column)
        grid.SetColWidth(
            column, std::max(MinColumnWidth, metrics.horizontalAdvance(grid.Cell(column, 0)) + CellPadding));
}

void AppendRow(TExtStringGrid &grid, const QStringList &texts)
{
    // The new row goes after the last one. Texts beyond the grid's column count are dropped, and a
    // column only grows to fit a text, never shrinks.
    const int row = grid.RowCount();
    grid.SetRowCount(row + 1);
    const QFontMetrics metrics = grid.fontMetrics();
    for (int column = 0; column < int(texts.size()) && column < grid.ColCount(); ++column) {
        grid.SetCell(column, row, texts[column]);
        const int needed = std::max(MinColumnWidth, metrics.horizontalAdvance(texts[column]) + CellPadding);
        if (grid.ColWidth(column) < needed)
            grid.SetColWidth(column, needed);
    }
}

// Row 0 is fixed as the header that Rebuild writes; data rows start at row 1.
TExtStringGrid *NewGrid(const QString &name, QWidget *parent)
{
    auto *grid = new TExtStringGrid(parent);
    grid->setObjectName(name);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->Model()->SetFixedCols(0);
    grid->Model()->SetFixedRows(1);
    return grid;
}

QString TimeLabel(const TStatisticTime &time)
{
    // The time is put in by replacing %s in the translated string, so a translation must keep that
    // marker.
    return Tr("System time at last reading: %s").replace(QLatin1String("%s"), time.toQString());
}

} // namespace

TCallStatisticPage::TCallStatisticPage(TPageHost &host, QWidget *parent)
    : TPage(host, QStringLiteral("tsStatisticCall"), parent)
{
    auto *tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("pcStatisticCall"));

    auto *abnormal = new QWidget(tabs);
    abnormal->setObjectName(QStringLiteral("tsAbnormalCallRelease"));
    bbtnAbnormalCallRelease = new QPushButton(Tr("Read Abnormal Call Release"), abnormal);
    bbtnAbnormalCallRelease->setObjectName(QStringLiteral("bbtnAbnormalCallRelease"));
    lblAbnormalCallRelease = new QLabel(abnormal);
    lblAbnormalCallRelease->setObjectName(QStringLiteral("lblAbnormalCallRelease"));
    esgAbnormalCallRelease = NewGrid(QStringLiteral("esgAbnormalCallRelease"), abnormal);
    m_abnormalExport = new TCsvExportButton(
        host, Tr("Export abnormal call releases"),
        [this] { return GridCsv::FromModel(*esgAbnormalCallRelease->Model(), false); }, abnormal);
    m_abnormalExport->setObjectName(QStringLiteral("bbtnExportAbnormalCallRelease"));
    auto *abnormalButtons = new QHBoxLayout;
    abnormalButtons->addWidget(bbtnAbnormalCallRelease);
    abnormalButtons->addWidget(m_abnormalExport);
    abnormalButtons->addWidget(lblAbnormalCallRelease, 1);
    auto *abnormalLayout = new QVBoxLayout(abnormal);
    abnormalLayout->addLayout(abnormalButtons);
    abnormalLayout->addWidget(esgAbnormalCallRelease, 1);
    tabs->addTab(abnormal, Tr("Abnormal Call Release"));

    auto *active = new QWidget(tabs);
    active->setObjectName(QStringLiteral("tsActiveCallStatistic"));
    bbtnActiveCallStatistic = new QPushButton(Tr("Read Active Call Statistic"), active);
    bbtnActiveCallStatistic->setObjectName(QStringLiteral("bbtnActiveCallStatistic"));
    lblActiveCallStatistic = new QLabel(active);
    lblActiveCallStatistic->setObjectName(QStringLiteral("lblActiveCallStatistic"));
    esgActiveCallStatistic = NewGrid(QStringLiteral("esgActiveCallStatistic"), active);
    m_activeExport = new TCsvExportButton(
        host, Tr("Export active calls"),
        [this] { return GridCsv::FromModel(*esgActiveCallStatistic->Model(), false); }, active);
    m_activeExport->setObjectName(QStringLiteral("bbtnExportActiveCallStatistic"));
    auto *activeButtons = new QHBoxLayout;
    activeButtons->addWidget(bbtnActiveCallStatistic);
    activeButtons->addWidget(m_activeExport);
    activeButtons->addWidget(lblActiveCallStatistic, 1);
    auto *activeLayout = new QVBoxLayout(active);
    activeLayout->addLayout(activeButtons);
    activeLayout->addWidget(esgActiveCallStatistic, 1);
    tabs->addTab(active, Tr("Active Call Statistic"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    // Both grids show their header rows before any reading.
    Rebuild(*esgAbnormalCallRelease, AbnormalHeaders);
    Rebuild(*esgActiveCallStatistic, ActiveHeaders);

    connect(bbtnAbnormalCallRelease, &QPushButton::clicked, this, &TCallStatisticPage::ReadAbnormalReleases);
    connect(bbtnActiveCallStatistic, &QPushButton::clicked, this, &TCallStatisticPage::ReadActiveCalls);
    TEventHandlers &handlers = host.EventHandlers();
    handlers.On<TAbnormalReleaseCfm>(
        this, [this](const TAbnormalReleaseCfm &confirm) { onAbnormalReleases(confirm); });
    handlers.On<TActiveCallsStatisticCfm>(
        this, [this](const TActiveCallsStatisticCfm &confirm) { onActiveCalls(confirm); });
}

QString TCallStatisticPage::Caption() const
{
    return Tr("Calls");
}

void TCallStatisticPage::Reset()
{
    Rebuild(*esgAbnormalCallRelease, AbnormalHeaders);
    Rebuild(*esgActiveCallStatistic, ActiveHeaders);
    // Reset also blanks both labels, since their times belonged to the readings just cleared.
    ClearReadingTimes();
}

void TCallStatisticPage::ClearReadingTimes()
{
    lblAbnormalCallRelease->clear();
    lblActiveCallStatistic->clear();
}

void TCallStatisticPage::ReadAbnormalReleases()
{
    // The grid is emptied when the request goes out, not when the answer comes, because every
    // confirmation appends to it.
    Rebuild(*esgAbnormalCallRelease, AbnormalHeaders);
    Host().SendNdu(Host().Session().Gateway().family<TStatisticEventGateway>().AbnormalReleaseReq());
}

void TCallStatisticPage::ReadActiveCalls()
{
    Rebuild(*esgActiveCallStatistic, ActiveHeaders);
    Host().SendNdu(Host().Session().Gateway().family<TStatisticEventGateway>().ActiveCallsStatisticReq());
}

QString TCallStatisticPage::DirectionText(char direction)
{
    switch (direction) {
    case TActiveCallsStatisticCfm::Incoming:
        return Tr("Incoming");
    case TActiveCallsStatisticCfm::Outgoing:
        return Tr("Outgoing");
    default:
        return Tr("Error");
    }
}

QString TCallStatisticPage::InterfaceText(char interface)
{
    switch (interface) {
    case TActiveCallsStatisticCfm::Analogue:
        return Tr("Analog");
    case TActiveCallsStatisticCfm::DectToDect:
        return Tr("DECT to DECT");
    case TActiveCallsStatisticCfm::Sip:
        return Tr("SIP");
    default:
        return {};
    }
}

void TCallStatisticPage::onAbnormalReleases(const TAbnormalReleaseCfm &confirm)
{
    lblAbnormalCallRelease->setText(TimeLabel(confirm.CurrentTime));
    TExtStringGrid &grid = *esgAbnormalCallRelease;
    // The number column is the row count before appending. With only the header row the first
    // entry gets 1, and the numbering carries on across confirmations until the next Rebuild.
    for (const TAbnormalReleaseCfm::Entry &entry : confirm.Entries)
        AppendRow(grid,
                  {QString::number(grid.RowCount()), entry.Time.toQString(), entry.LocalNumber.toQString(),
                   entry.Name.toQString(), QString::number(entry.Ppid), QString::number(entry.Rfp)});
}

void TCallStatisticPage::onActiveCalls(const TActiveCallsStatisticCfm &confirm)
{
    lblActiveCallStatistic->setText(TimeLabel(confirm.CurrentTime));
    TExtStringGrid &grid = *esgActiveCallStatistic;
    // The duration is shown by replacing %d in the translated "%d sec", so 75 becomes "75 sec".
    // The direction and interface codes go through the static mappers, where an unknown direction
    // reads "Error" and an unknown interface stays blank.
    for (const TActiveCallsStatisticCfm::Entry &entry : confirm.Entries)
        AppendRow(grid,
                  {QString::number(grid.RowCount()), entry.Established.toQString(),
                   Tr("%d sec").replace(QLatin1String("%d"), QString::number(entry.Duration)),
                   DirectionText(entry.Direction), InterfaceText(entry.Interface),
                   entry.LocalNumber.toQString(), entry.Name.toQString()});
}
