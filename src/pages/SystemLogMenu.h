#pragma once

#include "events/DecodedEvent.h"

#include <QObject>
#include <QPointer>
#include <QProgressDialog>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class TPageHost;
class TSystemLogCollection;
struct TFeatureSwitches;

// The File menu's collection of the server's system, configuration and
// trace files into a folder, one collection at a time, with its progress
// and a way to end it.
class TSystemLogMenu : public QObject
{
    Q_OBJECT

public:
    // Asks for the folder; empty when the user cancelled.
    using FolderChooser = std::function<QString()>;

    TSystemLogMenu(TPageHost &host, QWidget *window, QMenu *menu);
    ~TSystemLogMenu() override;

    void ApplyFeatures(const TFeatureSwitches &features);
    void SetFolderChooser(FolderChooser chooser) { m_chooseFolder = std::move(chooser); }

    void GetSystemAndTraceFiles();
    void TerminateGettingSystemAndTraceFiles();
    bool IsCollecting() const { return m_collection != nullptr; }
    // Null while nothing is collected.
    QProgressDialog *Progress() const { return m_progress; }

signals:
    // The trace shows how the collection goes.
    void showTrace();

private:
    void Receive(const TDecodedEvent &event);
    void ShowProgress(qint64 collected);
    void Finish();
    void Drop();

    TPageHost &m_host;
    QWidget *m_window;
    FolderChooser m_chooseFolder;
    std::unique_ptr<TSystemLogCollection> m_collection;
    QPointer<QProgressDialog> m_progress;
    qint64 m_total = 0;
    QAction *actGetSystemAndTraceFiles = nullptr;
    QAction *actTerminateGettingSystemAndTraceFiles = nullptr;
};
