// The Statistics page against the simulator's statistic handlers: the
// system grid's cells and rates, the reset that goes out only after OK, the
// PP and RFP grids filled from the jobs' reports (entries built from the
// simulator's answers), their sorting and rates, the handover window, the
// call lists in segments, the media resources, the charts' series and the
// CSV of every grid.
#include "pages/StatisticsPage.h"
#include "PageSimHost.h"
#include "WaitFor.h"
#include "data/FeatureSwitches.h"
#include "jobs/JobHost.h"
#include "jobs/PpStatistic.h"
#include "jobs/RfpStatisticReader.h"
#include "jobs/StatisticConversion.h"
#include "pages/CallStatisticPage.h"
#include "pages/CsvExportButton.h"
#include "pages/MediaResourcePage.h"
#include "pages/PpStatisticPage.h"
#include "pages/RfpHandoverForm.h"
#include "pages/RfpStatisticPage.h"
#include "pages/StatisticChartsPage.h"
#include "pages/SystemStatisticPage.h"
#include "widgets/ExtStringGrid.h"
#include "widgets/GroupedHeaderView.h"

#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr std::uint8_t Statistic = 0x28;
constexpr std::uint8_t ResetReq = 0x2A;

using Cfm = TSystemStatisticCfm;

// Each test gets a fresh PageSimHost with a TStatisticsPage built on it. It also gets its own PP
// and RFP statistic tables, which the report helpers fill before they hand entries to the page.
class StatisticsPageTest : public ::testing::Test
{
protected:
    // Each handler stores the latest confirm of its type into the matching optional. The report
    // helpers clear that optional before sending a request and then wait until it is filled again.
    StatisticsPageTest()
    {
        auto &handlers = host.EventHandlers();
        handlers.On<TPPStatisticCfm>(&m_context, [this](const TPPStatisticCfm &confirm) { m_pp = confirm; });
        handlers.On<TRFPStatisticCfm>(&m_context,
                                      [this](const TRFPStatisticCfm &confirm) { m_rfp = confirm; });
        handlers.On<TExtendRFPStatisticCfm>(
            &m_context, [this](const TExtendRFPStatisticCfm &confirm) { m_extended = confirm; });
    }

    // The session gateway's statistic message family, which the report helpers use to build the
    // requests they send to the simulator.
    const TStatisticEventGateway &gateway()
    {
        return host.Session().Gateway().family<TStatisticEventGateway>();
    }

    // What the PP statistic job reports for a PPID, from the simulator's
    // answer.
    void reportPp(std::uint16_t ppid)
    {
        // Clearing first means the wait below succeeds only on the confirm for this request.
        // Otherwise a confirm left over from an earlier PPID would satisfy it.
        m_pp.reset();
        host.SendNdu(gateway().PPStatisticReq(ppid));
        ASSERT_TRUE(waitFor([&] { return m_pp.has_value(); }));
        // The confirm is converted and stored in the fixture's own table. The stored entry then
        // reaches the page through the session's jobProgress signal, the path the PP statistic job
        // uses, so the page's progress handling is what gets exercised.
        ASSERT_TRUE(m_ppTable.Store(ppid, StatisticConversion::ToRecord(*m_pp)));
        emit host.Session().jobProgress(
            int(TJobKind::PpStatistic),
            QVariant::fromValue(TPpStatisticProgress {ppid, m_ppTable.entry(ppid)}));
    }
    // The same for the RFP statistic job: the plain record, then the
    // extended one.
    void reportRfp(std::uint16_t rfp)
    {
        // Both optionals are cleared and both requests sent before a single wait, so the helper
        // goes on only when the plain and the extended confirm for this RFP have both arrived.
        m_rfp.reset();
        m_extended.reset();
        host.SendNdu(gateway().RFPStatisticReq(rfp));
        host.SendNdu(gateway().ExtendRFPStatisticReq(rfp));
        ASSERT_TRUE(waitFor([&] { return m_rfp.has_value() && m_extended.has_value(); }));
        // The plain record is stored before the extended one. Both land in the same table entry,
        // which then goes out with the progress signal.
        ASSERT_TRUE(m_rfpTable.StoreStatistic(StatisticConversion::ToRecord(*m_rfp)));
        ASSERT_TRUE(m_rfpTable.StoreExtendedStatistic(StatisticConversion::ToRecord(*m_extended)));
        emit host.Session().jobProgress(
            int(TJobKind::RfpStatisticReader),
            QVariant::fromValue(TRfpStatisticProgress {rfp, m_rfpTable.entry(rfp)}));
    }
    // Emits jobFinished as a job would at its end. A failure carries a reason text. The outcome is
    // a PP outcome for PpStatistic and an RFP outcome for any other kind.
    void finish(TJobKind kind, bool succeeded)
    {
        TJobResult result;
        result.Succeeded = succeeded;
        result.Reason = succeeded ? QString() : QStringLiteral("no confirm in time");
        if (kind == TJobKind::PpStatistic)
            result.Outcome = QVariant::fromValue(TPpStatisticOutcome {});
        else
            result.Outcome = QVariant::fromValue(TRfpStatisticOutcome {});
        emit host.Session().jobFinished(int(kind), result);
    }

    // The system statistic read with these counters.
    void readSystem(const std::array<std::uint32_t, Cfm::CounterCount> &counters)
    {
        // The counters go into the simulator's model, so the next system statistic read answers
        // with them.
        host.model.statistics.systemCounters = QList<std::uint32_t>(counters.begin(), counters.end());
        // Marks a counter cell as stale before the read, so a check on that cell cannot pass on
        // text left over from an earlier read in the same test.
        system().Grid()->SetCell(1, 4, QStringLiteral("stale"));
        QTest::mouseClick(system().findChild<QPushButton *>("bbtnSystemStatistic"), Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return system().Model().Statistic().has_value(); }));
    }
    // Takes column first, then row, as the grid's Cell does; rfpCell below takes row first.
    QString systemCell(int column, int row) const { return page.SystemPage()->Grid()->Cell(column, row); }
    QString rfpCell(int row, int column) const
    {
        return page.RfpPage()->Model().index(row, column).data().toString();
    }
    // RFP numbers in displayed row order, used to check how the header clicks sort the rows.
    QList<int> rfpOrder() const
    {
        QList<int> order;
        for (int row = 0; row < page.RfpPage()->Model().rowCount(); ++row)
            order << page.RfpPage()->Model().RfpNumberAt(row);
        return order;
    }
    // Gives an empty string when the file cannot be opened, so a missing export shows as a text
    // mismatch.
    QString readFile(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    TSystemStatisticPage &system() { return *page.SystemPage(); }

    PageSimHost host;
    // Declared after host, so host is already built when the page receives it at construction.
    TStatisticsPage page {host};
    TPpStatisticData m_ppTable;
    TRfpStatisticData m_rfpTable;

private:
    QObject m_context;
    std::optional<TPPStatisticCfm> m_pp;
    std::optional<TRFPStatisticCfm> m_rfp;
    std::optional<TExtendRFPStatisticCfm> m_extended;
};

TEST_F(StatisticsPageTest, SystemGridShowsTheCountersWhereTheyBelong)
{
    // Counter i holds 100 + i, so each cell shows which counter landed there. For example, 104 in
    // column 1 of row 5 is counter 4, the first one after the voice row's four.
    std::array<std::uint32_t, Cfm::CounterCount> counters {};
    for (std::size_t i = 0; i < counters.size(); ++i)
        counters[i] = std::uint32_t(100 + i);
    readSystem(counters);
    const QString reset = QStringLiteral("2026-01-01 00:00:00");
    EXPECT_EQ(systemCell(0, 1), "Date and Time");
    EXPECT_EQ(systemCell(1, 1), reset);
    // Only the length is checked because the current time is live; 19 is the length of the reset
    // time's text form above.
    EXPECT_EQ(systemCell(2, 1).size(), 19);
    EXPECT_EQ(systemCell(1, 0), "Reset");
    EXPECT_EQ(systemCell(4, 3), "Abnormal Released");
    // Voice rows have four counters, the others three.
    EXPECT_EQ((QStringList {systemCell(1, 4), systemCell(2, 4), systemCell(3, 4), systemCell(4, 4)}),
              (QStringList {"100", "101", "102", "103"}));
    EXPECT_EQ((QStringList {systemCell(1, 5), systemCell(4, 5)}), (QStringList {"104", "107"}));
    EXPECT_EQ((QStringList {systemCell(0, 6), systemCell(1, 6), systemCell(3, 6), systemCell(4, 6)}),
              (QStringList {"Supplementary Service Calls Incoming", "108", "110", ""}));
    EXPECT_EQ((QStringList {systemCell(0, 11), systemCell(1, 11), systemCell(3, 11)}),
              (QStringList {"Location Registrations", "123", "125"}));
    EXPECT_EQ(systemCell(1, 15), "126");
    EXPECT_EQ(system().Grid()->rowHeight(1), TSystemStatisticPage::TimeRowHeight);
    // Columns 1 to 4 share one width, at least as wide as their widest text.
    const int width = system().Grid()->ColWidth(1);
    // The width must leave at least a 10 pixel margin around the widest label in those columns.
    EXPECT_GE(width, system().Grid()->fontMetrics().horizontalAdvance("Abnormal Released") + 10);
    for (int column = 2; column <= 4; ++column)
        EXPECT_EQ(system().Grid()->ColWidth(column), width);
}

TEST_F(StatisticsPageTest, SystemRatesAndTheirZeroDenominators)
{
    // Each case sets only the voice and handover counters and leaves the rest at zero.
    struct Case
    {
        const char *name;
        std::uint32_t incomingTotal, incomingAbnormal, outgoingTotal, outgoingAbnormal, completed, cancelled;
        const char *droppedRate;
        const char *handovers;
    };
    // Worked example for "rates": 3 + 2 = 5 abnormal releases over 30 + 15 calls plus 20 completed
    // handovers gives 5 / 65, shown as 7.7 %. Handovers are 5 cancelled of 25, shown as 20.0 %.
    // Zero results show as "0 %" with no decimal.
    const Case cases[] = {
        {"nothing at all", 0, 0, 0, 0, 0, 0, "0 %", "0  (0 %)"},
        {"no abnormal releases", 40, 0, 10, 0, 20, 0, "0 %", "0  (0 %)"},
        // Abnormal releases with no call counted would divide by zero.
        {"releases without calls", 0, 2, 0, 1, 0, 0, "0 %", "0  (0 %)"},
        {"rates", 30, 3, 15, 2, 20, 5, "7.7 %", "5   (20.0 %)"},
        {"cancelled only", 10, 0, 0, 0, 0, 4, "0 %", "4   (100.0 %)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::array<std::uint32_t, Cfm::CounterCount> counters {};
        counters[Cfm::VoiceIncomingTotal] = c.incomingTotal;
        counters[Cfm::VoiceIncomingAbnormal] = c.incomingAbnormal;
        counters[Cfm::VoiceOutgoingTotal] = c.outgoingTotal;
        counters[Cfm::VoiceOutgoingAbnormal] = c.outgoingAbnormal;
        counters[Cfm::HandoversCompleted] = c.completed;
        counters[Cfm::HandoversCancelled] = c.cancelled;
        readSystem(counters);
        // Column 3 of row 12 holds the dropped call rate; row 15 holds the handover counts.
        EXPECT_EQ(systemCell(3, 12), c.droppedRate);
        EXPECT_EQ(systemCell(1, 15), QString::number(c.completed));
        EXPECT_EQ(systemCell(2, 15), c.handovers);
    }
}

TEST_F(StatisticsPageTest, ResetGoesOutOnlyAfterOkAndItsConfirmIsShown)
{
    // The first part cancels the question, the second confirms it; the same message box is reused
    // for both clicks.
    auto *reset = system().findChild<QPushButton *>("bbtnResetStatisticsReq");
    QTest::mouseClick(reset, Qt::LeftButton);
    QMessageBox *question = system().ResetQuestion();
    ASSERT_TRUE(question->isVisible());
    EXPECT_EQ(question->text(), "Reset statistic?");
    // While the question is still open, no reset request may have been sent.
    EXPECT_TRUE(host.SentOf(Statistic, ResetReq).isEmpty());
    question->done(QMessageBox::Cancel);
    // The predicate is always false, so this only runs the event loop for 50 ms. A request queued
    // after Cancel would have time to show up.
    waitFor([] { return false; }, 50);
    EXPECT_TRUE(host.SentOf(Statistic, ResetReq).isEmpty());
    EXPECT_FALSE(host.model.statistics.cleared);

    QTest::mouseClick(reset, Qt::LeftButton);
    ASSERT_TRUE(question->isVisible());
    question->done(QMessageBox::Ok);
    // The status message appears once the reset's confirm has been handled, so it serves as the
    // point to check what was sent.
    ASSERT_TRUE(waitFor([&] { return !host.statusMessages.isEmpty(); }));
    EXPECT_EQ(host.SentOf(Statistic, ResetReq).size(), 1);
    EXPECT_TRUE(host.model.statistics.cleared);
    // The expected text is built from the simulator's reset time with the same formatter, so the
    // test does not depend on the exact time.
    const QString resetTime = StatisticHandlers::timeText(host.model.statistics.resetTime);
    EXPECT_EQ(host.statusMessages.last(), "Statistics reset " + resetTime);
    EXPECT_EQ(host.statusFlags.last(), int(TPageHost::ToStatusBar));
}

TEST_F(StatisticsPageTest, PpRowsShowTheSimulatorsCountersAndRates)
{
    TPpStatisticPage &pp = *page.PpPage();
    // PPIDs 1 to 5 are the simulator's users: incoming p % 7 + 3, outgoing
    // p % 5 + 1, handovers p % 4 and p % 2, dropped incoming when p % 3 = 0.
    for (const std::uint16_t ppid : {3, 1, 2})
        reportPp(ppid);
    ASSERT_EQ(pp.Model().rowCount(), 3);
    const auto cell = [&](int row, int column) { return pp.Model().index(row, column).data().toString(); };
    EXPECT_EQ((QStringList {cell(0, 0), cell(0, 3), cell(0, 4), cell(0, 5), cell(0, 6), cell(0, 7)}),
              (QStringList {"0003/0x0003", "6", "4", "3", "1", "1"}));
    // 1 of 4 handovers cancelled; 1 dropped of 6 + 4 calls and 3 handovers.
    EXPECT_EQ(cell(0, TPpStatisticModel::CancelledHandoverRateColumn), "25.0 %");
    EXPECT_EQ(cell(0, TPpStatisticModel::DroppedCallRateColumn), "7.7 %");
    // PPID 1 has no dropped call (1 % 3 is not 0), and PPID 2 has no cancelled handover (2 % 2 is
    // 0), so both rates are 0.0 %.
    EXPECT_EQ(cell(1, TPpStatisticModel::DroppedCallRateColumn), "0.0 %");
    EXPECT_EQ(cell(2, TPpStatisticModel::CancelledHandoverRateColumn), "0.0 %");
    // Columns widen to what they show.
    const QFontMetrics metrics = pp.Grid()->fontMetrics();
    // The PPID column must be at least 10 pixels wider than its widest text.
    EXPECT_GE(pp.Grid()->columnWidth(0), metrics.horizontalAdvance("0003/0x0003") + 10);
}

TEST_F(StatisticsPageTest, PpRangeStaysWithinTheTable)
{
    TPpStatisticPage &pp = *page.PpPage();
    EXPECT_EQ(pp.FirstPpid()->minimum(), 1);
    EXPECT_EQ(pp.LastPpid()->maximum(), 4095);
    // These are the spin box limits: PPIDs from 1 to 4095, RFPs up to 511.
    EXPECT_EQ(page.RfpPage()->LastRfp()->maximum(), 511);
    // The system size read presets the ends: 2 shelves, 5000 users.
    host.Deliver(QByteArray::fromHex("2491030002881300"));
    EXPECT_EQ(pp.LastPpid()->value(), 4095);
    EXPECT_EQ(page.RfpPage()->LastRfp()->value(), 127);
    // With 9 shelves, the last RFP lands on the spin's maximum of 511. The last PPID follows the
    // 40 users.
    page.SetSystemSize(9, 40);
    EXPECT_EQ(pp.LastPpid()->value(), 40);
    EXPECT_EQ(page.RfpPage()->LastRfp()->value(), 511);
    // A report naming a PPID outside the table adds no row.
    TPpStatisticEntry entry;
    entry.Empty = false;
    // PPID 4096 is one past the table's last PPID of 4095.
    emit host.Session().jobProgress(int(TJobKind::PpStatistic),
                                    QVariant::fromValue(TPpStatisticProgress {4096, entry}));
    EXPECT_EQ(pp.Model().rowCount(), 0);
    // The out-of-range report must also raise no guard report; on failure, the reports are
    // printed.
    EXPECT_TRUE(host.guardReports.isEmpty()) << host.guardReports.join('\n').toStdString();
}

TEST_F(StatisticsPageTest, PpHeaderClicksSortAndToggleTheDirection)
{
    TPpStatisticPage &pp = *page.PpPage();
    // The page is sized, shown and switched to the PP tab so the header has real geometry for the
    // click positions below.
    page.resize(1400, 500);
    page.show();
    page.Tabs()->setCurrentWidget(&pp);
    for (const std::uint16_t ppid : {1, 2, 3, 4, 5})
        reportPp(ppid);
    const auto order = [&] {
        QList<int> ppids;
        for (int row = 0; row < pp.Model().rowCount(); ++row)
            ppids << pp.Model().PpidAt(row);
        return ppids;
    };
    // Incoming calls: 4, 5, 6, 7, 8 for PPIDs 1 to 5; outgoing 2, 3, 4, 5, 1.
    struct Click
    {
        int column;
        QList<int> order;
        bool ascending;
    };
    const Click clicks[] = {
        {TPpStatisticModel::IncomingCallsColumn, {1, 2, 3, 4, 5}, true},
        {TPpStatisticModel::IncomingCallsColumn, {5, 4, 3, 2, 1}, false},
        // Another column keeps the direction.
        {TPpStatisticModel::OutgoingCallsColumn, {4, 3, 2, 1, 5}, false},
        {TPpStatisticModel::OutgoingCallsColumn, {5, 1, 2, 3, 4}, true},
    };
    for (const Click &click : clicks) {
        // Clicks at the horizontal middle of the section and 3 pixels above the header's bottom
        // edge, rather than at its vertical middle.
        QTest::mouseClick(pp.Header()->viewport(), Qt::LeftButton, {},
                          QPoint(pp.Header()->sectionViewportPosition(click.column)
                                     + pp.Header()->sectionSize(click.column) / 2,
                                 pp.Header()->height() - 3));
        EXPECT_EQ(order(), click.order) << "column " << click.column;
        // The header's sort mark must follow each click's column and direction.
        EXPECT_EQ(pp.Header()->SortMarkColumn(), click.column);
        EXPECT_EQ(pp.Header()->SortMarkAscending(), click.ascending);
    }
}

TEST_F(StatisticsPageTest, RfpRowsShowCountersRatesAndTheReadingTime)
{
    TRfpStatisticPage &rfp = *page.RfpPage();
    // RFP 100 is not installed: zero counters, both rates "0.0%".
    for (const std::uint16_t number : {5, 100})
        reportRfp(number);
    ASSERT_EQ(rfp.Model().rowCount(), 2);
    // RFP 5: 115 calls, handovers from 15 and 0, to 13 and 2, 1 dropped.
    EXPECT_EQ((QStringList {rfpCell(0, 0), rfpCell(0, 1), rfpCell(0, 2), rfpCell(0, 5), rfpCell(0, 6),
                            rfpCell(0, 7), rfpCell(0, 8), rfpCell(0, 11), rfpCell(0, 12)}),
              (QStringList {"5", "5", "Connected", "15", "0", "13", "2", "115", "1"}));
    // Cancel rate: 2 cancelled of 15 + 0 + 13 + 2 = 30 handovers is 6.67, shown as 6.7%. RFP rates
    // have no space before the percent sign, unlike the PP and system rates.
    EXPECT_EQ(rfpCell(0, TRfpStatisticModel::CancelHandoverRateColumn), "6.7%");
    // The 1 dropped call over a denominator of 130 is 0.77, shown as 0.8%; the charts test uses
    // the same 130.
    EXPECT_EQ(rfpCell(0, TRfpStatisticModel::DroppedCallRateColumn), "0.8%");
    EXPECT_EQ(rfpCell(1, TRfpStatisticModel::StatusColumn), "Not connected");
    EXPECT_EQ(rfpCell(1, TRfpStatisticModel::CancelHandoverRateColumn), "0.0%");
    EXPECT_EQ(rfpCell(1, TRfpStatisticModel::DroppedCallRateColumn), "0.0%");
    // Busy periods: 5 % (k + 2) for the seven classes.
    QStringList busy;
    for (int column = TRfpStatisticModel::FirstBusyPeriodColumn; column < TRfpStatisticModel::ColumnCount;
         ++column)
        busy << rfpCell(0, column);
    // For k = 0 to 6, 5 % (k + 2) gives 1, 2, 1, 0, 5, 5, 5.
    EXPECT_EQ(busy, (QStringList {"1", "2", "1", "0", "5", "5", "5"}));
    // Only the prefix is checked because the reading time is live.
    EXPECT_TRUE(rfp.TimeLabel()->text().startsWith("System time at last reading: 20"));

    // A finished read reports success or failure in the status text, depending on the job result.
    finish(TJobKind::RfpStatisticReader, true);
    EXPECT_EQ(host.statusMessages.last(), "All RFP's read");
    finish(TJobKind::RfpStatisticReader, false);
    EXPECT_EQ(host.statusMessages.last(), "RFP statistic read error!");
}

TEST_F(StatisticsPageTest, RfpHeaderSortsRatesWithZeroDenominatorsFirst)
{
    TRfpStatisticPage &rfp = *page.RfpPage();
    for (const std::uint16_t number : {5, 100, 15, 8})
        reportRfp(number);
    // Cancel rates: RFP 5 2 / 30, RFP 8 5 / 39, RFP 15 0 / 48, RFP 100 no
    // handovers at all.
    rfp.HeaderClicked(TRfpStatisticModel::CancelHandoverRateColumn);
    EXPECT_EQ(rfpOrder().mid(2), (QList<int> {5, 8}));
    EXPECT_TRUE(rfpOrder().mid(0, 2).contains(100));
    // The second click on the same column reverses the order, so RFP 8 now leads.
    rfp.HeaderClicked(TRfpStatisticModel::CancelHandoverRateColumn);
    EXPECT_EQ(rfpOrder().mid(0, 2), (QList<int> {8, 5}));
    // A new column keeps the current descending direction, so the RFP numbers run from high to
    // low; the next click turns them ascending.
    rfp.HeaderClicked(TRfpStatisticModel::RfpColumn);
    EXPECT_EQ(rfpOrder(), (QList<int> {100, 15, 8, 5}));
    rfp.HeaderClicked(TRfpStatisticModel::RfpColumn);
    EXPECT_EQ(rfpOrder(), (QList<int> {5, 8, 15, 100}));
}

TEST_F(StatisticsPageTest, HandoverColumnsOpenTheRfpsHandoversInEitherDirection)
{
    TRfpStatisticPage &rfp = *page.RfpPage();
    page.resize(1800, 500);
    page.show();
    // The page must be shown on the RFP tab so that visualRect below gives real cell geometry for
    // the mouse click.
    page.Tabs()->setCurrentWidget(&rfp);
    reportRfp(5);
    TRfpHandoverForm &form = *rfp.HandoverForm();
    EXPECT_FALSE(form.isVisible());
    // Other columns open nothing.
    rfp.CellClicked(0, TRfpStatisticModel::TotalCallsColumn);
    EXPECT_FALSE(form.isVisible());

    // A real click on "Cancelled" under "Handover (to)".
    QTableView &grid = *rfp.Grid();
    const QRect cell = grid.visualRect(rfp.Model().index(0, TRfpStatisticModel::CancelledToColumn));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Handover to RFP 5 from ...");
    // The simulator lists RFPs 6 and 7: 5 and 6 completed, 0 and 1 cancelled.
    const THandoverModel &model = form.Model();
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "RFP 6");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "RFP 7");
    EXPECT_EQ(model.headerData(THandoverModel::CancelledRow, Qt::Vertical).toString(), "Cancelled");
    // Column 1 is RFP 7, with 6 completed handovers and 1 cancelled.
    EXPECT_EQ(model.index(THandoverModel::CompletedRow, 1).data().toString(), "6");
    EXPECT_EQ(model.index(THandoverModel::CancelledRow, 1).data().toString(), "1");

    // A "from" column reuses the same form and reverses its title.
    rfp.CellClicked(0, TRfpStatisticModel::CompletedFromColumn);
    EXPECT_EQ(form.windowTitle(), "Handover from RFP 5 to ...");
    // The Escape key closes the form.
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(StatisticsPageTest, CallListsCollectEverySegment)
{
    TCallStatisticPage &calls = *page.CallPage();
    host.model.statistics.abnormalReleases = 23;
    // 23 abnormal releases in segments of 10 arrive as 10, 10 and 3. With the header row, the grid
    // ends at 24 rows.
    host.model.statistics.segmentSize = 10;
    QTest::mouseClick(calls.findChild<QPushButton *>("bbtnAbnormalCallRelease"), Qt::LeftButton);
    TExtStringGrid &abnormal = *calls.AbnormalGrid();
    ASSERT_TRUE(waitFor([&] { return abnormal.RowCount() == 24; }));
    // Only one message with this key goes out, although the answer spans three segments.
    EXPECT_EQ(host.SentOf(Statistic, 0x26).size(), 1);
    EXPECT_EQ(abnormal.Cell(1, 0), "Time of incident");
    // Column 0 numbers the rows from 1.
    EXPECT_EQ(abnormal.Cell(0, 1), "1");
    EXPECT_EQ(abnormal.Cell(0, 23), "23");
    // The first release: an hour after the reset, the first user, RFP 0.
    EXPECT_EQ(
        (QStringList {abnormal.Cell(1, 1), abnormal.Cell(4, 1), abnormal.Cell(5, 1), abnormal.Cell(5, 2)}),
        (QStringList {"2026-01-01 01:00:00", "1", "0", "1"}));
    EXPECT_TRUE(calls.AbnormalLabel()->text().startsWith("System time at last reading: "));
    // A new read starts the grid over.
    QTest::mouseClick(calls.findChild<QPushButton *>("bbtnAbnormalCallRelease"), Qt::LeftButton);
    // A new read clears the grid down to its header row at once, before any answer arrives.
    EXPECT_EQ(abnormal.RowCount(), 1);
    ASSERT_TRUE(waitFor([&] { return abnormal.RowCount() == 24; }));

    host.model.statistics.activeCalls = 3;
    QTest::mouseClick(calls.findChild<QPushButton *>("bbtnActiveCallStatistic"), Qt::LeftButton);
    TExtStringGrid &active = *calls.ActiveGrid();
    // The 3 active calls plus the header row make 4 rows.
    ASSERT_TRUE(waitFor([&] { return active.RowCount() == 4; }));
    // Durations (i + 1) * 60 + i; directions I, O; interfaces A, D, S.
    EXPECT_EQ((QStringList {active.Cell(2, 1), active.Cell(3, 1), active.Cell(4, 1)}),
              (QStringList {"60 sec", "Incoming", "Analog"}));
    EXPECT_EQ((QStringList {active.Cell(2, 2), active.Cell(3, 2), active.Cell(4, 2)}),
              (QStringList {"121 sec", "Outgoing", "DECT to DECT"}));
    EXPECT_EQ(active.Cell(4, 3), "SIP");
    // A direction letter other than the known ones shows as "Error".
    EXPECT_EQ(TCallStatisticPage::DirectionText('X'), "Error");
}

TEST_F(StatisticsPageTest, MediaResourcesAColumnEachAndTheTabFollowsTheFeatures)
{
    TMediaResourcePage &media = *page.MediaResourcePage();
    host.model.statistics.mediaResources = 3;
    QTest::mouseClick(media.findChild<QPushButton *>("bbtnMediaResourceStatistic"), Qt::LeftButton);
    TExtStringGrid &grid = *media.Grid();
    // The 3 resources plus the label column make 4 columns; each resource gets a column.
    ASSERT_TRUE(waitFor([&] { return grid.ColCount() == 4; }));
    EXPECT_EQ((QStringList {grid.Cell(0, 1), grid.Cell(0, 5)}), (QStringList {"Shelf", "Total Calls"}));
    EXPECT_EQ(grid.Cell(3, 0), "MR 3");
    // Resource i: shelf 1, slot i + 1, active i % 3, max i % 3 + 2, total 100 i + 7.
    QStringList third;
    for (int row = 1; row < TMediaResourcePage::RowCount; ++row)
        third << grid.Cell(3, row);
    // Column 3 is resource i = 2: shelf 1, slot 3, 2 active, max 4, total 207.
    EXPECT_EQ(third, (QStringList {"1", "3", "2", "4", "207"}));

    TFeatureSwitches features;
    features.MediaResourcesPage = false;
    // ApplyFeatures hides or shows the media tab by the switch, without removing it.
    page.ApplyFeatures(features);
    EXPECT_FALSE(page.Tabs()->isTabVisible(page.Tabs()->indexOf(&media)));
    features.MediaResourcesPage = true;
    page.ApplyFeatures(features);
    EXPECT_TRUE(page.Tabs()->isTabVisible(page.Tabs()->indexOf(&media)));
}

TEST_F(StatisticsPageTest, ChartsFollowTheRfpGridAndTheMediaResources)
{
    for (const std::uint16_t number : {5, 8})
        reportRfp(number);
    finish(TJobKind::RfpStatisticReader, true);
    TStatisticChartsPage &charts = *page.ChartsPage();
    const TRfpStatisticModel &model = page.RfpPage()->Model();
    // The chart's categories are the RFP numbers in the grid's row order.
    ASSERT_EQ(charts.RatesChart()->Categories(), (QStringList {"5", "8"}));
    EXPECT_EQ(charts.RatesChart()->BarValues(TStatisticChartsPage::CancelHandoverRateName()),
              (QList<qreal> {model.EntryAt(0).cancelHandoverRate(), model.EntryAt(1).cancelHandoverRate()}));
    // The dropped call rate of RFP 5 is 1 call over 130, expressed in percent.
    EXPECT_DOUBLE_EQ(charts.RatesChart()->BarValues(TStatisticChartsPage::DroppedCallRateName()).at(0),
                     100.0 / 130.0);
    // Busy periods summed: 5 % (k + 2) + 8 % (k + 2).
    EXPECT_EQ(charts.BusyPeriodsChart()->BarValues(TStatisticChartsPage::BusyPeriodsName()),
              (QList<qreal> {1, 4, 1, 3, 7, 6, 5}));
    // RFP 5 hands over to 6 and 7, RFP 8 to 9 and 10: 5 + 0 and 6 + 1 each.
    using Cell = TStatisticChart::HeatCell;
    // Each heat cell is the source RFP, the target RFP and completed plus cancelled handovers: 5 +
    // 0 = 5 and 6 + 1 = 7.
    EXPECT_EQ(charts.HandoverChart()->HeatCells(),
              (QList<Cell> {{5, 6, 5}, {5, 7, 7}, {8, 9, 5}, {8, 10, 7}}));
    ASSERT_EQ(charts.HandoverChart()->HeatPoints().size(), 4);
    // The second point is the source and target of the second heat cell.
    EXPECT_EQ(charts.HandoverChart()->HeatPoints().at(1), QPointF(5, 7));
    // The rate chart follows the grid's order.
    page.RfpPage()->HeaderClicked(TRfpStatisticModel::RfpColumn);
    // After the click, the rows run 8, 5, and the chart's categories follow the grid.
    EXPECT_EQ(charts.RatesChart()->Categories(), (QStringList {"8", "5"}));

    host.model.statistics.mediaResources = 2;
    page.MediaResourcePage()->Read();
    ASSERT_TRUE(waitFor([&] { return charts.MediaResourcesChart()->Categories().size() == 2; }));
    EXPECT_EQ(charts.MediaResourcesChart()->BarValues(TStatisticChartsPage::ActiveCallsName()),
              (QList<qreal> {0, 1}));
    EXPECT_EQ(charts.MediaResourcesChart()->BarValues(TStatisticChartsPage::MaxActiveCallsName()),
              (QList<qreal> {2, 3}));

    // The page's reset empties the RFP-based chart series as well.
    page.Reset();
    EXPECT_TRUE(charts.RatesChart()->Categories().isEmpty());
    EXPECT_TRUE(charts.HandoverChart()->HeatCells().isEmpty());
}

TEST_F(StatisticsPageTest, EveryGridExportsAsCsv)
{
    QTemporaryDir dir;
    // All counters are zero, so the dropped rate in row 12 is "0 %".
    readSystem({});
    reportPp(1);
    reportRfp(5);
    host.model.statistics.mediaResources = 1;
    page.MediaResourcePage()->Read();
    ASSERT_TRUE(waitFor([&] { return page.MediaResourcePage()->Grid()->ColCount() == 2; }));

    const QString systemCsv = dir.filePath("system.csv");
    ASSERT_TRUE(system().ExportButton()->ExportTo(systemCsv));
    const QStringList systemLines = readFile(systemCsv).split("\r\n");
    // The header line starts with an empty cell for the label column. Lines end in CRLF, and the
    // split relies on that.
    EXPECT_EQ(systemLines.at(0), ",Reset,Current,,");
    EXPECT_EQ(systemLines.at(12), "Dropped Calls,,,0 %,");

    const QString ppCsv = dir.filePath("pp.csv");
    ASSERT_TRUE(page.PpPage()->ExportButton()->ExportTo(ppCsv));
    // Grouped header labels appear as the group and the column label joined by ": ".
    EXPECT_TRUE(readFile(ppCsv).startsWith("PPID,Local Number (DN),Name,Calls: Incoming,Calls: Outgoing,"));
    EXPECT_EQ(readFile(ppCsv).split("\r\n").at(1).section(',', 0, 0), "0001/0x0001");

    const QString rfpCsv = dir.filePath("rfp.csv");
    ASSERT_TRUE(page.RfpPage()->ExportButton()->ExportTo(rfpCsv));
    const QStringList rfpLines = readFile(rfpCsv).split("\r\n");
    EXPECT_EQ(rfpLines.at(0).section(',', 5, 6), "Handover (from): Completed,Handover (from): Cancelled");
    // Field 9 of RFP 5's line is its cancel rate, as shown in the grid.
    EXPECT_EQ(rfpLines.at(1).section(',', 9, 9), "6.7%");

    const QString mediaCsv = dir.filePath("media.csv");
    ASSERT_TRUE(page.MediaResourcePage()->ExportButton()->ExportTo(mediaCsv));
    EXPECT_EQ(readFile(mediaCsv).split("\r\n").at(0), ",MR 1");

    const QString callsCsv = dir.filePath("calls.csv");
    ASSERT_TRUE(page.CallPage()->ActiveExport()->ExportTo(callsCsv));
    // The active call list was never read, so only its header line is written.
    EXPECT_EQ(readFile(callsCsv),
              "#,Established time,Duration,Direction,Interface,Local number (DN),Name\r\n");

    // A file that cannot be written is shown, and the old one stays.
    EXPECT_FALSE(system().ExportButton()->ExportTo(dir.filePath("missing/system.csv")));
    ASSERT_FALSE(host.errors.isEmpty());
    EXPECT_TRUE(host.errors.last().startsWith("Could not write "));
}

} // namespace
