/*
 * Shared helpers for the traffic monitor tables: building the read-only view, capping cell text,
 * and sizing columns from captions, sample texts and the free width.
 */
#include "MonitorView.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

namespace MonitorView {

namespace {
constexpr int WiderSharePercent = 70;
constexpr int ShareMargin = 2;
// Room beside the text for the cell's margins and a little air.
constexpr int CellPadding = 12;
} // namespace

QString Shown(const QString &text)
{
    // Only the first MaxShownCharacters are kept; shorter texts are returned unchanged.
    return text.size() > MaxShownCharacters ? text.left(MaxShownCharacters) : text;
}

QTableView *Create(QAbstractItemModel *model, QWidget *parent)
{
    auto *view = new QTableView(parent);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setWordWrap(false);
    view->setShowGrid(false);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Fixed rows of font height plus 4, so the view never measures rows by their content.
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

void FitColumn(QTableView *view, int column, std::initializer_list<QString> samples)
{
    const QHeaderView *header = view->horizontalHeader();
    const QString caption = view->model()->headerData(column, Qt::Horizontal).toString();
    // The caption is measured in the header's font, with both header margins added, so the caption
    // itself is never cut.
    int width = header->fontMetrics().horizontalAdvance(caption) + CellPadding
        + 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const QFontMetrics metrics = view->fontMetrics();
    // Samples are measured in the view's font, and the widest one wins over the caption only if it
    // is wider.
    for (const QString &sample : samples)
        width = std::max(width, metrics.horizontalAdvance(sample) + CellPadding);
    view->setColumnWidth(column, width);
}

QString WidestTimeStamp(const QFontMetrics &metrics)
{
    // Digits need not share one width in every font.
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        // A strictly wider digit is needed to replace the current one, so on a tie the lower digit
        // stays.
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    QString stamp = QStringLiteral("00:00:00:000000");
    stamp.replace(QLatin1Char('0'), widest);
    return stamp;
}

void ShareLastTwoColumns(QTableView *view)
{
    const int columns = view->model()->columnCount();
    if (columns < 2)
        return;
    int free = view->viewport()->width();
    for (int column = 0; column < columns - 2; ++column)
        free -= view->columnWidth(column);
    // E.g. a viewport of 1000 with earlier columns of 100 and 150 leaves 750; 750*70/100-2 = 523
    // and 750*30/100-2 = 223. Results below zero are clamped to 0.
    view->setColumnWidth(columns - 2, std::max(0, free * WiderSharePercent / 100 - ShareMargin));
    view->setColumnWidth(columns - 1, std::max(0, free * (100 - WiderSharePercent) / 100 - ShareMargin));
}

} // namespace MonitorView
