#pragma once

#include "foundation/ByteView.h"
#include "link/LineSecretMasker.h"

#include <QWidget>

#include <cstdint>
#include <span>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableView;
class TSerialMonitorModel;

// Diagnostic window showing every chunk of bytes sent or received on the
// line, between the main window's information lines. Secret NDU bytes are
// masked before a row is made, so nothing it shows, copies or saves holds a
// password. Destroys itself when closed.
class TSerialMonitorForm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DefaultMaxLines = 5000;
    static constexpr int MaxMaxLines = 100000;
    static constexpr const char *TraceFileName = "SerialTrace.txt";

    explicit TSerialMonitorForm(QWidget *parent = nullptr);
    ~TSerialMonitorForm() override;

    // direction 0 = transmitted, 1 = received. Any thread: calls from other
    // threads are handed to the window's thread in order.
    void LogData(int direction, TByteView bytes);
    void LogComment(const QString &text);
    // Writes every row to folder/SerialTrace.txt; a write error is only logged
    // (the window is closing).
    void SaveTrace(const QString &folder);

    // Serial links carry default mode frames, Telnet unframed NDUs. Until
    // told which, the monitor looks for secrets both ways, so a password
    // never shows even when the owner does not say.
    void SetLineFraming(TLineSecretMasker::Framing framing);
    // The line left or re-entered default mode: forget partial frames.
    void ResetMaskers();

    TSerialMonitorModel *model() const { return FModel; }
    QTableView *list() const { return FList; }
    // Row texts of the selected rows, one per line.
    QString SelectedText() const;
    // Through a temporary file; false, with the reason, when it cannot be written.
    bool SaveRows(const QString &fileName, QString *errorText = nullptr);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void LogDataHere(int direction, QByteArray bytes, const QString &time);
    void LogCommentHere(const QString &text, const QString &time);
    bool Accepting() const;
    void ApplyMaxLines();
    void UpdateLinesUsed();
    void ResetTraceTime();
    QList<int> SelectedRows() const;

    void chkFollowClick();
    void chkStayOnTopClick();
    void bbtnSaveClick();
    void bbtnClearClick();
    void miCopySelectionClick();
    void miConcatenateClick();
    void miShowClick();

    TSerialMonitorModel *FModel = nullptr;
    QTableView *FList = nullptr;
    QCheckBox *chkFollow = nullptr;
    QLabel *lblMaxLines = nullptr;
    QSpinBox *seMaxLines = nullptr;
    QCheckBox *chkOmitNewData = nullptr;
    QCheckBox *chkStayOnTop = nullptr;
    QPushButton *bbtnSave = nullptr;
    QPushButton *bbtnClear = nullptr;
    QLabel *FTraceResetPanel = nullptr;
    QLabel *FLinesUsedPanel = nullptr;
    QMenu *FPopup = nullptr;
    QAction *miCopySelection = nullptr;
    QAction *miConcatenate = nullptr;
    QAction *miShow = nullptr;

    // Per direction (transmitted, received), one masker per framing looked for.
    std::vector<TLineSecretMasker> FMaskers[2];
    // Saving, clearing or closing: new rows are dropped meanwhile.
    bool FBusy = false;
};
