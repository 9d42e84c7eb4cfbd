#pragma once

#include "data/AnalogueSettingsModel.h"
#include "pages/Page.h"

class QAction;
class QLabel;
class QMenu;
class QMessageBox;
class QProgressBar;
class QPushButton;
class TAnalogueSettingsForm;
class TExtStringGrid;
struct TAnalogueOutcome;
struct TAnalogueProgress;
struct TJobResult;

// The Analogue Settings page: the AB line settings and card gains of every
// IWU card position in one grid, read and written through the analogue
// configuration job, one card edited in "Analogue Settings", settings copied
// onto the other cards, and every card reset to its defaults.
class TAnalogueSettingsPage : public TPage
{
    Q_OBJECT

public:
    explicit TAnalogueSettingsPage(TPageHost &host, QWidget *parent = nullptr);

    QString Caption() const override;
    void Reset() override;

    // Start the job; ignored while it runs or without a link. Writing needs
    // cards read first.
    void Read();
    void Write();
    void CancelJob();
    // Asks first; OK sends the defaults request for every card.
    void AskResetToDefaults();

    // A click on a grid cell (header rows and positions without a card do
    // nothing): the right button prepares and returns the menu, the left
    // opens the dialog.
    QMenu *CellClicked(Qt::MouseButton button, int column, int row);
    // The menu's items for the cell it was prepared for.
    void UseAllSettingsOnAll();
    void UseValueOnAll();

    // The job's reports, as the session relays them.
    void JobProgress(const TAnalogueProgress &progress);
    void JobFinished(const TJobResult &result, const TAnalogueOutcome &outcome);

    TAnalogueSettingsModel &Model() { return m_model; }
    TExtStringGrid *Grid() const { return esgAnalogue; }
    TAnalogueSettingsForm *Form() const { return m_form; }
    QAction *UseValueAction() const { return actUseValue; }
    QAction *TitleAction() const { return actTitle; }
    QMessageBox *ResetQuestion() const { return m_resetQuestion; }
    bool IsBusy() const { return m_busy; }

private:
    void redraw();
    void showBusy(bool busy, const QString &text);
    void setUpGrid();

    TAnalogueSettingsModel m_model;
    TExtStringGrid *esgAnalogue = nullptr;
    TAnalogueSettingsForm *m_form = nullptr;
    QPushButton *bbtnReadABSettings = nullptr;
    QPushButton *bbtnWriteABSettings = nullptr;
    QPushButton *bbtnAnalogueDefault = nullptr;
    QPushButton *bbtnCancelAnalogue = nullptr;
    QLabel *lblAnalogueProgress = nullptr;
    QProgressBar *pbAnalogue = nullptr;
    QMenu *PopupMenuAnalogue = nullptr;
    QAction *actTitle = nullptr;
    QAction *actUseAll = nullptr;
    QAction *actUseValue = nullptr;
    QMessageBox *m_resetQuestion = nullptr;
    // The card and column a click chose.
    int m_shelf = 0;
    int m_card = 0;
    int m_column = -1;
    bool m_busy = false;
};
