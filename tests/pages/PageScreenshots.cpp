// Pictures of the pages and settings dialogs for the docs, each filled from
// the simulator's handlers in-process:
//   halvo_page_screenshots OUTPUT_FOLDER
#include "PageSimHost.h"
#include "WaitFor.h"
#include "data/ConfigDiffModel.h"
#include "data/InstallationSummaryData.h"
#include "events/EventMessagesGateway.h"
#include "events/GainSettingEventGateway.h"
#include "events/UserDataEventGateway.h"
#include "foundation/StatusHistory.h"
#include "jobs/AnalogueConfig.h"
#include "jobs/JobHost.h"
#include "jobs/PpStatistic.h"
#include "jobs/RfpConfig.h"
#include "jobs/RfpStatisticReader.h"
#include "jobs/StatisticConversion.h"
#include "pages/AnalogueSettingsPage.h"
#include "pages/BaseStationsPage.h"
#include "pages/CallConfigurationForm.h"
#include "pages/CallStatisticPage.h"
#include "pages/ChangePasswordForm.h"
#include "pages/EmailReportPage.h"
#include "pages/IpConfigForm.h"
#include "pages/MediaResourcePage.h"
#include "pages/MsfDemoPage.h"
#include "pages/OutgoingLinePrefixForm.h"
#include "pages/PhonebookConfigurationPage.h"
#include "pages/PpStatisticPage.h"
#include "pages/RfpHandoverForm.h"
#include "pages/RfpStatisticPage.h"
#include "pages/RfpUpdateForm.h"
#include "pages/RingingModeForm.h"
#include "pages/SipConfigurationPage.h"
#include "pages/StatisticChartsPage.h"
#include "pages/StatisticsPage.h"
#include "pages/SystemConfigurationPage.h"
#include "pages/SystemStatisticPage.h"
#include "pages/TimeAndDateForm.h"
#include "pages/TraceFiltersForm.h"
#include "pages/TracePage.h"
#include "pages/UsersPage.h"
#include "pages/VoiceEncryptionForm.h"
#include "session/RunningJobs.h"
#include "widgets/AnalogueSettingsForm.h"
#include "widgets/ConfigDiffForm.h"
#include "widgets/EditConnectionForm.h"
#include "widgets/JobsPanel.h"
#include "widgets/StatusHistoryView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <optional>

#include <cstdio>

namespace {

// Renders pages and dialogs of the application to PNG files. main fills the PageSimHost's
// installation model, builds each widget against that host, drives it with reads, requests or job
// results as the application would, and hands it to Save. Save shows the widget, lets events run
// for 200 ms and grabs it. ReadSummary and ReportStatistics send requests through the session's
// gateways, collect the simulator's answers with event handlers, and ReportStatistics emits them
// again as job progress. Each result is and-ed into one flag, so a single failed picture makes the
// exit code 1 while the other pictures are still saved.
bool Save(QWidget &widget, const QString &folder, const QString &name)
{
    widget.show();
    // Let the simulator's answers arrive and the layout settle.
    waitFor([] { return false; }, 200);
    const QString path = QDir(folder).filePath(name + ".png");
    // grab renders the widget as shown, so it must have been shown and laid out first. A failed
    // write is reported on stderr and returns false without stopping the caller.
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
        return false;
    }
    std::printf("saved %s\n", qPrintable(path));
    return true;
}

// The window's jobs panel and status history, and the connection editor
// after a connection test.
bool SaveComforts(const QString &folder)
{
    // Two jobs run with progress and one waits, so the panel shows each state.
    TRunningJobs jobs;
    jobs.Started(int(TJobKind::RfpConfig));
    jobs.Progressed(int(TJobKind::RfpConfig), QVariant::fromValue(TRfpConfigProgress {37, 96}));
    jobs.Started(int(TJobKind::PpStatistic));
    jobs.Progressed(int(TJobKind::PpStatistic), QVariant::fromValue(TPpStatisticProgress {212, {}}));
    jobs.Waiting(int(TJobKind::RfpStatisticReader));
    TJobsPanel panel(jobs);
    panel.resize(520, 170);
    // saved starts from this first result, and each later one is and-ed in, so one failure sticks.
    bool saved = Save(panel, folder, "panel-jobs");

    TStatusHistory history;
    // Entries are stamped from a fixed start plus 6, 41 and 95 seconds, so the picture does not
    // depend on the clock.
    const QDateTime start(QDate(2026, 5, 4), QTime(9, 12, 3));
    history.Add("Connecting to IP 10.0.0.5:10000 (Telnet)...", start);
    history.Add("Password accepted!", start.addSecs(6));
    history.Add("All users read", start.addSecs(41));
    history.Add("Done (12 sec)", start.addSecs(95));
    TStatusHistoryView view(history);
    view.resize(520, 170);
    saved &= Save(view, folder, "panel-status-history");

    TEditConnectionForm editor({});
    TConnectionData record;
    record.Name = "Site A";
    record.ConnectionType = ConnectionType::Telnet;
    record.IpAddress = "10.0.0.5";
    record.TcpPort = 10000;
    editor.LoadRecord(record);
    // The result label is set to the Passed text directly; no connection is tried.
    editor.findChild<QLabel *>("lblTestResult")
        ->setText(TConnectionTest::OutcomeText(TConnectionTest::Outcome::Passed));
    saved &= Save(editor, folder, "dialog-edit-connection");

    // A compare of a saved configuration with the server.
    TConfigDiffModel differences;
    differences.SetDifferences({{"rfp/4", "band", 2, 1, false},
                                {"sip/proxy", "sip.proxy.domain", "pbx.site-a.example", "pbx.example", false},
                                {"system/prefix", "prefix", "9", "0", false},
                                {"user/7", "name", "Reception", "Front desk", false},
                                {"shelf/1", "softwarePcs", "PCS04F", "PCS04G", true}},
                               "Server");
    TConfigDiffForm compare(differences, "Compare", false);
    compare.resize(640, 300);
    saved &= Save(compare, folder, "dialog-config-diff");
    return saved;
}

// The installation summary as the simulator answers its four reads.
TInstallationSummaryData ReadSummary(PageSimHost &host)
{
    TInstallationSummaryData summary;
    // The handlers write into summary by reference, and both they and their context live only
    // within this call.
    QObject context;
    TEventHandlers &handlers = host.EventHandlers();
    handlers.On<TGetSystemSizeCfm>(&context, [&summary](const TGetSystemSizeCfm &size) {
        summary.ShelfCount = size.Shelves;
        summary.UserCount = size.Users;
    });
    handlers.On<TReadHwConfigCfm>(&context, [&summary](const TReadHwConfigCfm &r) { summary.Store(r); });
    handlers.On<TSystemInformationReadCfm>(
        &context, [&summary](const TSystemInformationReadCfm &r) { summary.Store(r); });
    handlers.On<TReadInviromentInfoCfm>(&context,
                                        [&summary](const TReadInviromentInfoCfm &r) { summary.Store(r); });
    const auto &options = host.Session().Gateway().family<TSystemOptionsEventGateway>();
    // All four requests go out before any answer is awaited.
    host.SendNdu(options.GetSystemSizeReq());
    host.SendNdu(options.ReadHwConfigReq());
    host.SendNdu(options.SystemInformationReadReq());
    host.SendNdu(options.ReadInviromentInfoReq());
    // This is a fixed 200 ms wait, not a check for the answers: a read that has not arrived leaves
    // its part of summary at its default.
    waitFor([] { return false; }, 200);
    return summary;
}

// The statistic jobs' reports, built from the simulator's answers as the
// jobs would store them.
void ReportStatistics(PageSimHost &host)
{
    const auto &gateway = host.Session().Gateway().family<TStatisticEventGateway>();
    std::optional<TPPStatisticCfm> pp;
    std::optional<TRFPStatisticCfm> rfp;
    std::optional<TExtendRFPStatisticCfm> extended;
    QObject context;
    host.EventHandlers().On<TPPStatisticCfm>(&context,
                                             [&pp](const TPPStatisticCfm &confirm) { pp = confirm; });
    host.EventHandlers().On<TRFPStatisticCfm>(&context,
                                              [&rfp](const TRFPStatisticCfm &confirm) { rfp = confirm; });
    host.EventHandlers().On<TExtendRFPStatisticCfm>(
        &context, [&extended](const TExtendRFPStatisticCfm &confirm) { extended = confirm; });
    TPpStatisticData ppTable;
    for (std::uint16_t ppid = 1; ppid <= 5; ++ppid) {
        // Reset before each request, so that the previous PP's answer cannot satisfy the wait.
        pp.reset();
        host.SendNdu(gateway.PPStatisticReq(ppid));
        // If an answer does not come, the function returns at once: the tables stay partial and no
        // job finishes.
        if (!waitFor([&pp] { return pp.has_value(); }))
            return;
        ppTable.Store(ppid, StatisticConversion::ToRecord(*pp));
        // The progress carries the entry just stored, in the form the statistic job reports it.
        emit host.Session().jobProgress(
            int(TJobKind::PpStatistic),
            QVariant::fromValue(TPpStatisticProgress {ppid, ppTable.entry(ppid)}));
    }
    TRfpStatisticData rfpTable;
    // RFP numbers 0 to 11 are read, and each needs both the normal and the extended answer before
    // it is stored.
    for (std::uint16_t number = 0; number < 12; ++number) {
        rfp.reset();
        extended.reset();
        host.SendNdu(gateway.RFPStatisticReq(number));
        host.SendNdu(gateway.ExtendRFPStatisticReq(number));
        if (!waitFor([&] { return rfp.has_value() && extended.has_value(); }))
            return;
        rfpTable.StoreStatistic(StatisticConversion::ToRecord(*rfp));
        rfpTable.StoreExtendedStatistic(StatisticConversion::ToRecord(*extended));
        emit host.Session().jobProgress(
            int(TJobKind::RfpStatisticReader),
            QVariant::fromValue(TRfpStatisticProgress {number, rfpTable.entry(number)}));
    }
    // Only the RFP reader gets a finished signal, with an empty outcome; the PP job is left at its
    // last progress.
    TJobResult done;
    done.Succeeded = true;
    done.Outcome = QVariant::fromValue(TRfpStatisticOutcome {});
    emit host.Session().jobFinished(int(TJobKind::RfpStatisticReader), done);
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is chosen when QApplication is built, so the offscreen default must be set
    // before it. A value already set is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Exit code 2 for a wrong argument count, 1 if any picture failed, 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: halvo_page_screenshots OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parents. Its result is not checked, so a folder that cannot be
    // made shows up as failed saves.
    QDir().mkpath(folder);

    PageSimHost host;
    host.model.company = {"Example Installations",
                          "1 Harbour Road",
                          "10115",
                          "Berlin",
                          "",
                          "Germany",
                          "A. Installer",
                          "+49 30 1111",
                          "installer@example.com",
                          "+49 30 1000",
                          "+49 30 1001"};
    host.model.email
        = {"smtp.example.com", "reports", "halvo@example.com", "service@example.com", "", "", ""};
    host.model.phoneBook = {"ldap",
                            "utf-8",
                            "2",
                            "ldap://directory.example.com",
                            "cn=reader",
                            "secret",
                            "ou=people,dc=example,dc=com",
                            "(objectClass=person)",
                            "cn,telephoneNumber",
                            "telephoneNumber",
                            "Name,Number",
                            "+49=0",
                            "60"};
    bool saved = true;

    host.model.shelfCount = 2;
    host.model.softwarePcs = "PCS04G";
    // Each shelf has eight card slots, and an empty type leaves the slot empty.
    const QByteArray shelves[][8]
        = {{"CPU", "AB08", "AB16", "AB08", "", "", "", ""}, {"", "AB16", "AB16", "", "", "", "", "AB08"}};
    for (int shelf = 0; shelf < 2; ++shelf) {
        for (int card = 0; card < 8; ++card) {
            auto &slot = host.model.shelves[std::size_t(shelf)].cards[std::size_t(card)];
            slot.type = shelves[shelf][card];
            slot.hardwarePcs
                = slot.type.isEmpty() ? QByteArray() : QByteArray("PCS0") + char('1' + card) + "B";
        }
    }
    host.model.shelves[1].temperature = 27250;
    host.model.shelves[1].powerOn = {true, true, false, false};
    TSystemConfigurationPage system(host);
    system.resize(1000, 520);
    // InstallationRead is handed the summary built from the four reads instead of reading itself.
    system.InstallationRead(ReadSummary(host));
    saved &= Save(system, folder, "page-system-configuration");

    TEmailReportPage email(host);
    email.resize(900, 520);
    email.Read();
    saved &= Save(email, folder, "page-email-report");

    TPhonebookConfigurationPage phonebook(host);
    phonebook.resize(640, 560);
    phonebook.Read();
    saved &= Save(phonebook, folder, "page-phonebook-configuration");

    host.model.sipSettings["sip.media.codecs"] = "2,1,64";
    host.model.sipSettings["sip.proxy.domain2"] = "proxy2.example.com";
    host.model.sipSettings["sip.proxy.weight2"] = "50";
    TSipConfigurationPage sip(host);
    sip.resize(980, 720);
    // Shown for the first time: it reads by itself.
    saved &= Save(sip, folder, "page-sip-configuration");

    // The simulator's users, read one by one as the user job does.
    TUsersPage users(host);
    users.resize(1200, 420);
    const TEventMessagesGateway &gateway = host.Session().Gateway();
    // Two requests per PPID from 1 to 5 and no wait here: Save's pause is the only time given for
    // the answers.
    for (int ppid = 1; ppid <= 5; ++ppid) {
        host.SendNdu(gateway.family<TUserDataEventGateway>().ReadUserDataReq(
            TUserDataEventGateway::TUserKey::ByPpid(ppid), UserField::UserReadFields));
        host.SendNdu(gateway.family<TGainSettingEventGateway>().UserGainReadReq(ppid));
    }
    saved &= Save(users, folder, "page-users");

    TTracePage trace(host);
    trace.resize(900, 480);
    trace.AddTraceLine(QStringLiteral("Password accepted!"));
    // Eight trace lines from the simulator follow the one added directly.
    for (int i = 0; i < 8; ++i)
        host.trace.sendTrace();
    // A search, so that the picture shows the highlight.
    trace.findChild<QLineEdit *>("edtFindTrace")->setText(QStringLiteral("call"));
    saved &= Save(trace, folder, "page-trace");
    trace.ShowTraceFilters();
    // ShowTraceFilters opens the dialog that is saved next.
    saved &= Save(*trace.TraceFilters(), folder, "dialog-trace-filters");
    TMsfDemoPage msf(host);
    msf.resize(1100, 760);
    msf.SetLoggedIn(true);
    msf.findChild<QLineEdit *>("edtMsfLocalNumber")->setText("201");
    msf.findChild<QCheckBox *>("chkTc")->setChecked(true);
    // A text call to 201 and then a charger report from 202 give the picture both sent and
    // received lines.
    msf.SendSetupRequest();
    host.msf.command("202 charger in");
    saved &= Save(msf, folder, "page-msf-demo");

    TTimeAndDateForm time(host);
    time.Open(true);
    saved &= Save(time, folder, "dialog-date-and-time");

    TIpConfigForm ip(host);
    ip.findChild<QSpinBox *>("seCard")->setValue(1);
    ip.Open(true);
    saved &= Save(ip, folder, "dialog-ip-address");

    TVoiceEncryptionForm security(host);
    security.Read();
    saved &= Save(security, folder, "dialog-security");

    TRingingModeForm ringing(host);
    ringing.Read();
    saved &= Save(ringing, folder, "dialog-ringing-mode");

    TCallConfigurationForm calls(host);
    calls.Read();
    saved &= Save(calls, folder, "dialog-call-configuration");

    TOutgoingLinePrefixForm prefix(host);
    prefix.Read();
    saved &= Save(prefix, folder, "dialog-outgoing-line-prefix");

    TChangePasswordForm password(host);
    saved &= Save(password, folder, "dialog-change-password");

    // The two configuration pages as their read jobs leave them.
    TJobResult read;
    read.Succeeded = true;
    TRfpConfigOutcome rfps;
    // Each model RFP becomes one details row. Any nonzero status fills both status fields and
    // marks the row as an error.
    for (const InstallationModel::Rfp &rfp : std::as_const(host.model.rfps)) {
        TRfpInfoDetails details;
        details.RfpNumber = rfp.number;
        details.Pcs = rfp.pcs.toStdString();
        details.PartNumber = rfp.partNumber.toStdString();
        details.CableDelay = rfp.cableDelay;
        details.FreqBand = rfp.band;
        details.TimeSlot = rfp.timeslot;
        details.FreqBandStatus = details.TimeSlotStatus = rfp.status;
        details.Error = rfp.status != 0;
        rfps.List.Add(details);
    }
    TBaseStationsPage bases(host);
    bases.resize(900, 520);
    // The page is handed a finished read directly instead of running the job.
    bases.ReadFinished(read, rfps);
    saved &= Save(bases, folder, "page-base-stations");

    TAnalogueOutcome cards;
    for (int shelf = 1; shelf <= TAnalogueSettings::Shelves; ++shelf) {
        for (int card = 1; card <= TAnalogueSettings::Cards; ++card) {
            // Each card's record from the simulator is copied byte for byte into its settings. The
            // gain values are the same for every card apart from the shelf and card numbers.
            const QByteArray record = host.iwuCards.abRecord(shelf, card);
            TAnalogueSettings::Card &values = cards.Settings.at(shelf, card);
            std::copy(record.begin(), record.end(), values.Settings.Bytes.begin());
            values.Gain = {std::uint8_t(shelf), std::uint8_t(card), 0, -2, 1};
        }
    }
    TAnalogueSettingsPage analogue(host);
    analogue.resize(1100, 520);
    analogue.JobFinished(read, cards);
    saved &= Save(analogue, folder, "page-analogue-settings");
    // A click on the ringer cell of shelf 1, card 2, below the header rows, opens the form that is
    // saved next.
    analogue.CellClicked(Qt::LeftButton, TAnalogueSettingsModel::RingerMaxFrequencyColumn,
                         TAnalogueSettingsModel::HeaderRows + TAnalogueSettingsModel::RowOf(1, 2));
    saved &= Save(*analogue.Form(), folder, "dialog-analogue-settings");
    TStatisticsPage statistics(host);
    statistics.resize(1100, 560);
    statistics.show();
    statistics.SystemPage()->Read();
    saved &= Save(statistics, folder, "page-statistics-system");
    // Statistics are reported once, after the system picture and before the PP and RFP tabs are
    // saved.
    ReportStatistics(host);
    statistics.Tabs()->setCurrentWidget(statistics.PpPage());
    saved &= Save(statistics, folder, "page-statistics-pp");
    statistics.Tabs()->setCurrentWidget(statistics.RfpPage());
    saved &= Save(statistics, folder, "page-statistics-rfp");
    // The cell in row 2 of the completed-from column opens the handover form, which is closed
    // again before the next tabs.
    statistics.RfpPage()->CellClicked(2, TRfpStatisticModel::CompletedFromColumn);
    saved &= Save(*statistics.RfpPage()->HandoverForm(), folder, "dialog-rfp-handover");
    statistics.RfpPage()->HandoverForm()->close();
    statistics.Tabs()->setCurrentWidget(statistics.CallPage());
    statistics.CallPage()->ReadAbnormalReleases();
    saved &= Save(statistics, folder, "page-statistics-calls");
    statistics.Tabs()->setCurrentWidget(statistics.MediaResourcePage());
    statistics.MediaResourcePage()->Read();
    saved &= Save(statistics, folder, "page-statistics-media-resources");
    statistics.resize(1100, 760);
    statistics.Tabs()->setCurrentWidget(statistics.ChartsPage());
    // Drawn again at the size shown.
    waitFor([] { return false; }, 200);
    // The charts take their data from the RFP model and the media resources already read on the
    // other tabs, so they must follow those reads.
    statistics.ChartsPage()->ShowRfpStatistics(statistics.RfpPage()->Model());
    statistics.ChartsPage()->ShowMediaResources(statistics.MediaResourcePage()->Resources());
    saved &= Save(statistics, folder, "page-statistics-charts");

    // The RFP update window after an update of three generation 4 RFPs, the
    // simulator's RFPs given the part numbers that take an update.
    for (InstallationModel::Rfp &rfp : host.model.rfps)
        rfp.partNumber = rfp.generation == 4 ? "PN:31840517" : "PN:31990824";
    // RFP 3 gets a nonzero update error.
    host.model.findRfp(3)->updateError = 9;
    // As the System menu does in the main window.
    host.EventHandlers().SetFamily<TRfpManagementEventGateway>(QStringLiteral("ProcessRfpManagementNdu"),
                                                               TEventHandlers::Unlisted::Ignored);
    TRfpUpdateForm rfpUpdate(host);
    rfpUpdate.show();
    // Waits until the update has read the RFP list before rows are chosen.
    waitFor([&] { return rfpUpdate.Update().RfpListRead(); });
    rfpUpdate.findChild<QComboBox *>("cbRfpType")->setCurrentIndex(0);
    rfpUpdate.findChild<QRadioButton *>("rbUpdateSelected")->setChecked(true);
    for (const int rfp : {3, 7, 11})
        rfpUpdate.findChild<QCheckBox *>(QStringLiteral("chkRfp_%1").arg(rfp))->setChecked(true);
    rfpUpdate.UpdateRfps();
    // Saved only once the update has stopped running.
    waitFor([&] { return !rfpUpdate.Update().IsUpdating(); });
    saved &= Save(rfpUpdate, folder, "dialog-rfp-update");
    // The widgets that need no host come last and join the same result.
    saved &= SaveComforts(folder);
    return saved ? 0 : 1;
}
