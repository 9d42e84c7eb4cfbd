#include "StatisticChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>

namespace {
constexpr qreal SmallestMark = 8;
constexpr qreal LargestMark = 24;
// Head room above the highest bar.
constexpr qreal ValueMargin = 1.1;

QCategoryAxis *LabelAxis(const QStringList &labels)
{
    auto *axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (qsizetype i = 0; i < labels.size(); ++i)
        axis->append(labels[i], qreal(i));
    axis->setRange(-0.5, std::max<qreal>(0.5, qreal(labels.size()) - 0.5));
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
    reset(chart()->title());
}

QString TStatisticChart::Title() const
{
    return chart()->title();
}

void TStatisticChart::ShowBars(const QString &title, const QStringList &categories, const QList<Bars> &bars,
                               const QString &valueTitle)
{
    reset(title);
    m_categories = categories;
    auto *series = new QBarSeries;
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
    chart()->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setRange(0, highest > 0 ? highest * ValueMargin : 1);
    y->setTitleText(valueTitle);
    chart()->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart()->legend()->setVisible(bars.size() > 1);
}

void TStatisticChart::ShowHeatMap(const QString &title, const QStringList &columnLabels,
                                  const QStringList &rowLabels, const QList<HeatCell> &cells)
{
    reset(title);
    qreal highest = 0;
    for (const HeatCell &cell : cells)
        highest = std::max(highest, cell.Value);
    auto *series = new QScatterSeries;
    series->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    for (const HeatCell &cell : cells) {
        if (cell.Value <= 0)
            continue;
        m_cells << cell;
        series->append(qreal(cell.X), qreal(cell.Y));
        const qreal share = cell.Value / highest;
        QColor colour = QColor(Qt::red);
        colour.setAlphaF(float(0.2 + 0.8 * share));
        series->setPointConfiguration(
            int(series->count() - 1),
            {{QXYSeries::PointConfiguration::Color, colour},
             {QXYSeries::PointConfiguration::Size, SmallestMark + (LargestMark - SmallestMark) * share}});
    }
    chart()->addSeries(series);
    QCategoryAxis *x = LabelAxis(columnLabels);
    chart()->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    QCategoryAxis *y = LabelAxis(rowLabels);
    chart()->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    chart()->legend()->setVisible(false);
}

// Read back from the series drawn, not from what was asked for.
QList<qreal> TStatisticChart::BarValues(const QString &name) const
{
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
    for (QAbstractSeries *series : chart()->series())
        if (const auto *scatter = qobject_cast<QScatterSeries *>(series))
            return scatter->points();
    return {};
}
