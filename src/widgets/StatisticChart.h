#pragma once

#include <QChartView>
#include <QList>
#include <QStringList>

// One chart of the statistics: grouped bars over categories, or a heat map
// of counts between two lists of labels. A thin layer over Qt Charts that
// keeps the values it was given, so what a chart shows can be read back.
class TStatisticChart : public QChartView
{
    Q_OBJECT

public:
    // One bar set: a value per category.
    struct Bars
    {
        QString Name;
        QList<qreal> Values;
    };
    // One heat map cell at X, Y (the numbers themselves, say two RFPs).
    struct HeatCell
    {
        int X = 0;
        int Y = 0;
        qreal Value = 0;
        bool operator==(const HeatCell &) const = default;
    };

    explicit TStatisticChart(QWidget *parent = nullptr);

    void ShowBars(const QString &title, const QStringList &categories, const QList<Bars> &bars,
                  const QString &valueTitle = {}, const QString &categoryTitle = {});
    // Cells of value 0 are left out; a larger value draws a bigger, darker mark.
    void ShowHeatMap(const QString &title, const QString &xTitle, const QString &yTitle,
                     const QList<HeatCell> &cells);
    void Clear();

    QString Title() const;
    QStringList Categories() const { return m_categories; }
    // The values of the bar set of that name as drawn, empty when there is
    // none.
    QList<qreal> BarValues(const QString &name) const;
    // The heat map's marks as drawn, by X then Y, as the cells are kept.
    QList<QPointF> HeatPoints() const;
    QList<HeatCell> HeatCells() const { return m_cells; }

private:
    void reset(const QString &title);

    QStringList m_categories;
    QList<HeatCell> m_cells;
};
