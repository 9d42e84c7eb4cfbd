/*
 * Declares the media-resource page: its grid, its export button and the last reply, with
 * resourcesChanged sent after each reply and each reset.
 */
#pragma once

#include "events/StatisticMessages.h"
#include "pages/Page.h"

class QPushButton;
class TCsvExportButton;
class TExtStringGrid;

// The media resources: a column per resource ("MR 1", ...) with its shelf,
// slot, active, most active and total calls.
class TMediaResourcePage : public TPage
{
    Q_OBJECT

public:
    // One header row plus the five labelled rows; RowLabels in the source must keep one entry
    // fewer than this.
    static constexpr int RowCount = 6;

    explicit TMediaResourcePage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    void Reset() override;

    void Read();
    // The last confirmation received; after Reset it holds an empty reply.
    const TMRStatisticCfm &Resources() const { return m_resources; }
    TExtStringGrid *Grid() const { return extStatisticMediaResources; }
    TCsvExportButton *ExportButton() const { return m_export; }

signals:
    // Carries the reply that is now shown.
    void resourcesChanged(const TMRStatisticCfm &resources);

private:
    void showResources(const TMRStatisticCfm &resources);

    TMRStatisticCfm m_resources;
    TExtStringGrid *extStatisticMediaResources = nullptr;
    QPushButton *bbtnMediaResourceStatistic = nullptr;
    TCsvExportButton *m_export = nullptr;
};
