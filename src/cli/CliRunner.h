#pragma once
#include "CliOptions.h"
#include "ExitCode.h"
#include "PasswordSource.h"
#include "ProgressReporter.h"
#include "data/AnalogueSettings.h"
#include "data/ConfigApplyPlan.h"
#include "jobs/ConfigApply.h"
#include "jobs/FirmwareImage.h"
#include "jobs/FlashLoader.h"
#include "jobs/UserDataBackup.h"
#include "session/ConnectionController.h"
#include "session/ServerSession.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>
#include <memory>

class QAbstractItemModel;
class TPpStatisticData;
class TRfpInfo;
class TRfpSoftwareUpdate;
class TRegistrationData;
class TRfpStatisticData;
class TSystemLogCollection;
class TTerminalQuestion;
struct TSystemStatisticCfm;

// One run of halvo-cli: connects, logs in, runs the communication test, then
// the command, and ends with an exit code. Results go to standard output,
// progress and the one-line failure message to standard error.
class TCliRunner : public QObject
{
    Q_OBJECT
public:
    // request: a series of answers without an end mark is over after this
    // much quiet.
    static constexpr int SeriesQuietMs = 1000;

    TCliRunner(const TCliOptions &options, const TConnectionData &connection, const QString &devicePath,
               QObject *parent = nullptr);
    ~TCliRunner() override;

    // config diff FILE --against FILE2: no server; returns the exit code.
    static int RunOfflineConfigDiff(const TCliOptions &options);

    // Starts from the event loop; finished() tells the outcome once.
    void Start();
    // Ends a running monitor (an interrupt).
    void Interrupt();

signals:
    void finished(int exitCode);

private:
    enum class Stage { Connecting, CommunicationTest, Command, Monitoring, Done };

    void onNdu(const QByteArray &ndu, bool sent);
    void onEvent(const std::shared_ptr<const TDecodedEvent> &event, const QByteArray &ndu);
    void onPasswordNeeded();
    void askPassword();
    void onLogin(TServerSession::LoginOutcome outcome, int status);
    void onTestStarted();
    void onTestEnded(int status);
    void runCommand();
    void sendCommand();
    bool answersCommand(const TDecodedEvent &event) const;
    void commandAnswered(const TDecodedEvent &event);
    void requestAnswered(const TDecodedEvent &event, const QByteArray &ndu);
    void startUserRead();
    void userReadFinished(const TJobResult &result, int serverUsers);
    // rfps, analogue and stats (CliTables.cpp).
    void startRfpRead();
    void startStatisticRead();
    // groupOf names the group header over a column, for unique JSON keys.
    void printTable(const QAbstractItemModel &model, const char *(*groupOf)(int) = nullptr);
    // rfps --write, analogue --write: the file read before connecting;
    // false after finishing the run.
    bool prepareTableWrite();
    void startRfpWrite();
    void startAnalogueRead();
    void startAnalogueWrite(const TAnalogueSettings &read);
    // report (CliReport.cpp): the file can be written, before connecting.
    bool prepareReport();
    void startReport();
    // info (CliInfo.cpp).
    void startInfoRead();
    void printSystemStatistic(const TSystemStatisticCfm &statistic);
    // config and support-bundle (CliConfig.cpp): the file is read (or its
    // folder checked) before connecting; false after finishing the run.
    bool prepareConfig();
    void bindConfigJobs();
    void startConfigRead(bool verifying);
    void configRead(const TConfigDocument &server);
    void planApply(const TConfigDocument &server);
    void startConfigApply();
    void reportRefusals();
    void configVerified(const TConfigDocument &readBack);
    void writeSupportBundle(const TConfigDocument &server);
    void onTimeout();
    void onConnectFailed(const QString &reason);
    void onConnectionLost(TConnectionController::LineLoss loss);
    QString description() const;
    void finish(ExitCode code, const QString &error = {});
    void finishRejected();
    // flash: the image and the burn question, before connecting.
    bool prepareFlash();
    void startFlash();
    void flashFinished(const TJobResult &result, TFlashLoadResult outcome);
    void flashDone();
    void printResult(const QJsonObject &json, const QString &text);
    // rfp-update (CliRfpUpdate.cpp): the file read before connecting.
    bool prepareRfpUpdate();
    void startRfpUpdate();
    void afterRfpUpload();
    void sendRfpUpdate();
    void rfpUpdateFinished(bool succeeded, bool timedOut, const QString &message);

    // backup, restore and logs (CliTransfers.cpp).
    // Before connecting: the file or folder is usable and a restore is
    // confirmed; false after finishing the run.
    bool prepareTransfer();
    void runTransfer();
    bool transferRefused(const TDecodedEvent &event);
    void backupProgress(const TUserDataBackup::Progress &progress);
    void backupFinished(const TJobResult &result, const TUserDataBackup::Outcome &outcome);
    void logEvent(const TDecodedEvent &event);
    void saveLogs();
    void failLine(const QString &text);

    const TCliOptions m_options;
    const TConnectionData m_connection;
    const QString m_devicePath;
    TPasswordSource m_passwords;
    TProgressReporter m_progress;
    // users: the table the job fills; declared before the controller, whose
    // session joins the job, so it outlives the job.
    std::unique_ptr<TRegistrationData> m_users;
    // stats: the same for the statistics tables.
    std::unique_ptr<TRfpStatisticData> m_rfpStatistics;
    std::unique_ptr<TPpStatisticData> m_ppStatistics;
    // rfps --write: the RFPs of the file.
    std::unique_ptr<TRfpInfo> m_rfpsToWrite;
    // analogue --write: each row of the file, the values it gives by column.
    struct TAnalogueRow
    {
        int Shelf = 0;
        int Card = 0;
        std::vector<std::pair<int, int>> Values;
    };
    std::vector<TAnalogueRow> m_analogueRows;
    // The write after the read has started; rows naming positions without
    // a card.
    bool m_analogueWriting = false;
    QStringList m_analogueWithoutCard;
    // Ends on a lost line rather than reconnecting.
    TConnectionController m_controller;
    TServerSession &m_session;
    int m_exitCode = 0;
    Stage m_stage = Stage::Connecting;
    // Bounds every wait for the server.
    QTimer m_timeout;
    QTimer m_monitorEnd;
    // request: ends the answers of a series that does not say it is complete.
    QTimer m_quiet;
    std::uint8_t m_awaitEvent = 0;
    std::uint8_t m_awaitSubEvent = 0;
    // The command's request was refused for a login in progress: it goes out
    // again once the communication test passed.
    bool m_resendAfterLogin = false;
    int m_answers = 0;
    int m_shelvesAnswered = 0;
    // logs: the collection while it runs, the total the server announced
    // and the files it refused or could not save.
    std::unique_ptr<TSystemLogCollection> m_logs;
    qint64 m_logTotal = 0;
    int m_logFailures = 0;
    // config: the file given, what an apply writes and what it reported;
    // the second read of an apply checks what took.
    std::unique_ptr<TConfigDocument> m_configFile;
    std::vector<TConfigWrite> m_configPlan;
    TConfigApplyOutcome m_configApplied;
    bool m_configVerifying = false;
    std::unique_ptr<TTerminalQuestion> m_configQuestion;
    // support-bundle: the phases and messages of this run.
    QStringList m_messages;
    TFirmwareImage m_image;
    // The burn request is on its way out; the run ends once it went.
    bool m_burnPending = false;
    bool m_flashInterrupted = false;
    // rfp-update: the software to upload, the update, each RFP's outcome.
    QByteArray m_rfpSoftware;
    std::unique_ptr<TRfpSoftwareUpdate> m_rfpUpdate;
    QJsonArray m_rfpOutcomes;
};
