/*
 * Draws statistics in one QChart that is rebuilt on each Show call. reset removes every series and
 * axis and clears the kept categories and cells, then ShowBars or ShowHeatMap adds fresh ones. The
 * heat map sorts cells into HeatSteps scatter series by their share of the largest value, and each
 * series has its own marker size and opacity. BarValues and HeatPoints read back from the series
 * in the chart, while Categories and HeatCells return the copies kept from the last call.
 */
#include "StatisticChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal SmallestMark = 6;
constexpr qreal LargestMark = 14;
constexpr int HeatSteps = 4;
// Head room above the highest bar.
constexpr qreal ValueMargin = 1.1;

// Whole numbers from one below the lowest to one above the highest.
QValueAxis *NumberAxis(const QString &title, int lowest, int highest)
{
    auto *axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.0f"));
    // Example: cells from 3 to 7 give an axis from 2 to 8, so marks at the edges do not sit on the
    // chart border.
    axis->setRange(lowest - 1, highest + 1);
    return axis;
}
} // namespace

TStatisticChart::TStatisticChart(QWidget *parent) : QChartView(new QChart, parent)
{
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    setMinimumSize(320, 220);
}

void TStatisticChart::reset(const QString &title)
{
    QChart *shown = chart();
    // removeAllSeries deletes the series, but removeAxis only detaches an axis, so each axis is
    // deleted by hand.
    shown->removeAllSeries();
    for (QAbstractAxis *axis : shown->axes()) {
        shown->removeAxis(axis);
        delete axis;
    }
    shown->setTitle(title);
    m_categories.clear();
    m_cells.clear();
}

void TStatisticChart::Clear()
{
    // Empties the chart but keeps its current title.
    reset(chart()->title());
}

QString TStatisticChart::Title() const
{
    return chart()->title();
}

void TStatisticChart::ShowBars(const QString &title, const QStringList &categories, const QList<Bars> &bars,
                               const QString &valueTitle, const QString &categoryTitle)
{
    reset(title);
    m_categories = categories;
    auto *series = new QBarSeries;
    // highest starts at 0, so with no values, or only zero or negative ones, the value axis
    // becomes 0 to 1.
    qreal highest = 0;
    for (const Bars &bar : bars) {
        auto *set = new QBarSet(bar.Name);
        for (const qreal value : bar.Values) {
            set->append(value);
            highest = std::max(highest, value);
        }
        series->append(set);
    }
    chart()->addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(categoryTitle);
    chart()->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    // Example: a highest bar of 20 gives an axis from 0 to 22.
    y->setRange(0, highest > 0 ? highest * ValueMargin : 1);
    y->setTitleText(valueTitle);
    chart()->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // A single bar set needs no legend.
    chart()->legend()->setVisible(bars.size() > 1);
}

void TStatisticChart::ShowHeatMap(const QString &title, const QString &xTitle, const QString &yTitle,
                                  const QList<HeatCell> &cells)
{
    reset(title);
    qreal highest = 0;
    // The bounds start from the first cell rather than from 0, so the axes cover only the labels
    // present. Cells of value 0 still widen them. With no cells, both axes span −1 to 1.
    int lowestX = cells.isEmpty() ? 0 : cells.first().X;
    int highestX = lowestX;
    int lowestY = cells.isEmpty() ? 0 : cells.first().Y;
    int highestY = lowestY;
    for (const HeatCell &cell : cells) {
        highest = std::max(highest, cell.Value);
        lowestX = std::min(lowestX, cell.X);
        highestX = std::max(highestX, cell.X);
        lowestY = std::min(lowestY, cell.Y);
        highestY = std::max(highestY, cell.Y);
    }
    // Marks in a few steps of size and shade, one series each.
    QList<QScatterSeries *> steps;
    for (int step = 0; step < HeatSteps; ++step) {
        auto *series = new QScatterSeries;
        series->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
        // With four steps the shares are 0.25, 0.5, 0.75 and 1. That gives marker sizes 8, 10, 12
        // and 14 and opacities 0.4375, 0.625, 0.8125 and 1.
        const qreal share = qreal(step + 1) / HeatSteps;
        QColor colour(Qt::red);
        colour.setAlphaF(float(0.25 + 0.75 * share));
        series->setColor(colour);
        series->setBorderColor(colour);
        series->setMarkerSize(SmallestMark + (LargestMark - SmallestMark) * share);
        steps << series;
    }
    for (const HeatCell &cell : cells) {
        // Cells of 0 or below get no mark and are not kept. Skipping them also means the division
        // below never runs when highest is 0.
        if (cell.Value <= 0)
            continue;
        m_cells << cell;
        // Example with highest 10: a value of 10 gives ceil(4)−1 = 3, the top step; 6 gives
        // ceil(2.4)−1 = 2; 1 gives ceil(0.4)−1 = 0. The clamp keeps the index within 0 to 3.
        const int step = std::clamp(int(std::ceil(cell.Value / highest * HeatSteps)) - 1, 0, HeatSteps - 1);
        steps[step]->append(qreal(cell.X), qreal(cell.Y));
    }
    QValueAxis *x = NumberAxis(xTitle, lowestX, highestX);
    chart()->addAxis(x, Qt::AlignBottom);
    QValueAxis *y = NumberAxis(yTitle, lowestY, highestY);
    chart()->addAxis(y, Qt::AlignLeft);
    // Each series is added to the chart before it attaches to the axes. All four steps are added,
    // even those with no marks.
    for (QScatterSeries *series : steps) {
        chart()->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    chart()->legend()->setVisible(false);
}

// Read back from the series drawn, not from what was asked for.
QList<qreal> TStatisticChart::BarValues(const QString &name) const
{
    // Returns the first bar set whose label matches, searching the series in order. With duplicate
    // names, later sets are never returned.
    for (QAbstractSeries *series : chart()->series()) {
        const auto *bars = qobject_cast<QBarSeries *>(series);
        if (!bars)
            continue;
        for (const QBarSet *set : bars->barSets()) {
            if (set->label() != name)
                continue;
            QList<qreal> values;
            for (int i = 0; i < set->count(); ++i)
                values << set->at(i);
            return values;
        }
    }
    return {};
}

QList<QPointF> TStatisticChart::HeatPoints() const
{
    QList<QPointF> points;
    for (QAbstractSeries *series : chart()->series())
        if (const auto *scatter = qobject_cast<QScatterSeries *>(series))
            points += scatter->points();
    // Points from all step series are merged and then sorted by X, then Y, so the order does not
    // depend on which step a mark fell into.
    std::sort(points.begin(), points.end(), [](const QPointF &a, const QPointF &b) {
        return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
    });
    return points;
}
