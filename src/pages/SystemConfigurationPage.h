#pragma once

#include "pages/Page.h"

class QLabel;
class QPushButton;
class TExtStringGrid;
struct TInstallationSummaryData;

// The System Configuration page: the server's current time and the
// installation the summary read, shelf by shelf (`esgSystemInfo`), with a
// count of the interface card types.
class TSystemConfigurationPage : public TPage
{
    Q_OBJECT

public:
    static constexpr int ColumnCount = 11;
    // The ARI row, the header row and the hidden row above them.
    static constexpr int HeadRows = 3;
    static constexpr int RowsPerShelf = 4;
    // Rows of shelf s start here.
    static constexpr int FirstRowOfShelf(int shelf) { return RowsPerShelf * shelf - 1; }

    explicit TSystemConfigurationPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    void Reset() override;
    void InstallationRead(const TInstallationSummaryData &summary) override;

    // The grid empty, with no shelves.
    void Clear();
    TExtStringGrid *Grid() const { return esgSystemInfo; }

signals:
    // "Refresh": the window reads the system information again.
    void refreshRequested();

private:
    // Rebuilds the grid's rows for the shelves and the card type rows.
    void build(int shelves, int cardTypes);
    void fillShelf(const TInstallationSummaryData &summary, int shelf);
    // One row merged over columns from..10 with the text in its first cell.
    void mergedRow(int row, int from, const QString &text);

    QLabel *lblSystemConfiguration_CurrentTime = nullptr;
    QPushButton *bbtnSystemInfoRefresh = nullptr;
    TExtStringGrid *esgSystemInfo = nullptr;
};
