#pragma once

#include "data/RfpInfoModel.h"
#include "pages/Page.h"

#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
struct TJobResult;
struct TRfpConfigOutcome;
struct TRfpConfigProgress;
struct TRfpWriteOutcome;
struct TRfpWriteProgress;
struct TRfpWriteAnswer;

// The Base Stations page: every configured RFP with its region and time
// slot, read and written through the RFP configuration jobs, changed one RFP
// at a time or for all through the grid's context menu, and single RFPs
// written or reset.
class TBaseStationsPage : public TPage
{
    Q_OBJECT

public:
    explicit TBaseStationsPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    void Reset() override;

    // Start the read or write job; ignored while either runs or without a
    // link. Writing needs a list read first.
    void ReadAll();
    void WriteAll();
    void CancelJob();

    // The context menu of a grid row, prepared for it; none for a row
    // outside the list.
    QMenu *PopupFor(int row);
    // The menu's actions on the row it was prepared for.
    void SetRegion(std::uint8_t band);
    void SetSlot(std::uint8_t slot);
    void UseOnAll();
    void WriteSingle();
    void ResetSingle();

    // The jobs' reports, as the session relays them.
    void ReadProgress(const TRfpConfigProgress &progress);
    void ReadFinished(const TJobResult &result, const TRfpConfigOutcome &outcome);
    void WriteProgress(const TRfpWriteProgress &progress);
    void WriteFinished(const TJobResult &result, const TRfpWriteOutcome &outcome);

    TRfpInfoModel &Model() { return m_model; }
    QTableView *Grid() const { return sgRfpInfo; }
    QAction *UseOnAllAction() const { return actUseOnAll; }
    QAction *TitleAction() const { return actTitle; }
    bool IsBusy() const { return m_job != Job::None; }

private:
    enum class Job { None, Read, Write };

    void registerHandlers();
    void onWriteAnswer(const TRfpWriteAnswer &answer, const char *what);
    void showBusy(Job job, const QString &text);
    void resizeColumns();
    void changeRow(const std::function<void(TRfpInfoDetails &)> &change);

    TRfpInfoModel m_model;
    QTableView *sgRfpInfo = nullptr;
    QPushButton *bbtnReadAllRfp = nullptr;
    QPushButton *bbtnWriteAllRfp = nullptr;
    QPushButton *bbtnCancelRfp = nullptr;
    QLabel *lblRfpProgress = nullptr;
    QProgressBar *pbRfp = nullptr;
    QMenu *PopupMenuRfpConfig = nullptr;
    QAction *actTitle = nullptr;
    QAction *actUseOnAll = nullptr;
    // The row the menu was opened on.
    int m_popupRow = -1;
    Job m_job = Job::None;
};
