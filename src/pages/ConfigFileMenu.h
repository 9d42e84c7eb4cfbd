#pragma once

#include "data/ConfigApplyPlan.h"
#include "data/ConfigDocument.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QProgressDialog;
class QWidget;
class TConfigDiffForm;
class TConfigDiffModel;
class TPageHost;
struct TConfigApplyOutcome;
struct TJobResult;

// The File menu's configuration file actions: "Export configuration...",
// "Compare with file..." (a difference view that filters and exports CSV),
// "Apply configuration file..." (the differences shown and confirmed, then
// written, read back and reported) and "Create support bundle...". Each
// read and write shows its progress with Cancel; nothing waits in a nested
// loop.
class TConfigFileMenu : public QObject
{
    Q_OBJECT

public:
    // What the window adds to a support bundle: its recent status messages,
    // and its monitors and traces as named files.
    using TAttachments = std::function<std::vector<std::pair<QString, QByteArray>>()>;
    using TMessages = std::function<QStringList()>;

    TConfigFileMenu(TPageHost &host, QWidget *window, QMenu *menu, TMessages messages,
                    TAttachments attachments);
    ~TConfigFileMenu() override;

    // The steps behind the actions, once a file is chosen; false when a
    // read or write already runs or the file is refused.
    bool StartExport(const QString &fileName, bool withSecrets);
    bool StartCompare(const QString &fileName);
    bool StartApply(const QString &fileName);
    bool StartSupportBundle(const QString &fileName);
    // The difference view of the last compare or apply.
    TConfigDiffForm *DiffForm() const;
    // Starts the writes the last apply's view showed.
    void ConfirmApply();

    QAction *actExport = nullptr;
    QAction *actCompare = nullptr;
    QAction *actApply = nullptr;
    QAction *actSupportBundle = nullptr;

signals:
    // The outcome of each step for the window and the tests: a sentence
    // also shown on the status bar.
    void finished(bool succeeded, const QString &text);

private:
    enum class Step { Idle, Export, Compare, Apply, Writing, Verify, Bundle };

    bool startRead(Step step, const QString &fileName);
    bool loadFile(const QString &fileName);
    void showProgress(const QString &label);
    void read(const TJobResult &result, const std::shared_ptr<const TConfigDocument> &server);
    void applied(const TJobResult &result, const TConfigApplyOutcome &outcome);
    void verified(const TConfigDocument &readBack);
    void showDiff(const TConfigDocument &server, bool offerApply);
    void end(bool succeeded, const QString &text);
    void cancel();

    TPageHost &m_host;
    QWidget *m_window;
    TMessages m_messages;
    TAttachments m_attachments;
    Step m_step = Step::Idle;
    QString m_fileName;
    bool m_withSecrets = false;
    std::unique_ptr<TConfigDocument> m_file;
    std::vector<TConfigWrite> m_plan;
    QStringList m_refusals;
    std::unique_ptr<TConfigDiffModel> m_diffModel;
    QPointer<TConfigDiffForm> m_diffForm;
    QPointer<QProgressDialog> m_progress;
};
