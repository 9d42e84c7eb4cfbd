// The Statistics page's jobs against halvo-sim over Telnet: the PP and RFP
// reads with their progress, only-connected, Cancel in the middle of a read,
// and the system read through the session's event dispatch.
#include "PortOnSession.h"
#include "SessionPageHost.h"
#include "SimProcess.h"
#include "pages/PpStatisticPage.h"
#include "pages/RfpStatisticPage.h"
#include "pages/StatisticsPage.h"
#include "pages/SystemStatisticPage.h"
#include "session/ServerSession.h"
#include "session/TelnetConnectionPort.h"
#include "widgets/ExtStringGrid.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int ReadTimeoutMs = 30000;

class StatisticsPageSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const quint16 tcpPort = m_sim.startTcp(QStringList {"--password", "pw"});
        ASSERT_NE(tcpPort, 0);
        m_port = std::make_unique<TTelnetConnectionPort>(QStringLiteral("127.0.0.1"), tcpPort);
        ASSERT_TRUE(host.LogIn(*m_port, "pw", 15000));
        page = std::make_unique<TStatisticsPage>(host);
    }
    void TearDown() override
    {
        page.reset();
        host.session.DetachPort();
    }

    SimProcess m_sim;
    std::unique_ptr<TTelnetConnectionPort> m_port;
    SessionPageHost host;
    std::unique_ptr<TStatisticsPage> page;
};

TEST_F(StatisticsPageSimTest, PpReadShowsTheUsersOfTheRange)
{
    TPpStatisticPage &pp = *page->PpPage();
    pp.FirstPpid()->setValue(2);
    pp.LastPpid()->setValue(40);
    QTest::mouseClick(pp.findChild<QPushButton *>("bbtnPpStatisticReq"), Qt::LeftButton);
    ASSERT_TRUE(pp.IsReading());
    EXPECT_TRUE(pp.Progress()->isVisibleTo(&pp));
    EXPECT_EQ(pp.Progress()->minimum(), 2);
    EXPECT_EQ(pp.Progress()->maximum(), 40);
    // A second click while the job runs starts nothing.
    pp.Read();
    ASSERT_TRUE(waitFor([&] { return !pp.IsReading(); }, ReadTimeoutMs));
    // The simulator's users 2 to 5 have local numbers; PPIDs above have none.
    ASSERT_EQ(pp.Model().rowCount(), 4);
    EXPECT_EQ(pp.Model().index(0, 0).data().toString(), "0002/0x0002");
    EXPECT_EQ(pp.Model().index(0, TPpStatisticModel::LocalNumberColumn).data().toString(), "202");
    EXPECT_FALSE(pp.Progress()->isVisibleTo(&pp));
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

TEST_F(StatisticsPageSimTest, RfpReadOnlyConnectedAndCancel)
{
    TRfpStatisticPage &rfp = *page->RfpPage();
    rfp.FirstRfp()->setValue(5);
    rfp.LastRfp()->setValue(8);
    rfp.OnlyConnected()->setChecked(true);
    rfp.Read();
    ASSERT_TRUE(waitFor([&] { return !rfp.IsReading(); }, ReadTimeoutMs));
    ASSERT_FALSE(host.statusMessages.isEmpty());
    EXPECT_EQ(host.statusMessages.last(), "All RFP's read");
    // RFP 7's link is down.
    ASSERT_EQ(rfp.Model().rowCount(), 3);
    EXPECT_EQ(
        (QList<int> {rfp.Model().RfpNumberAt(0), rfp.Model().RfpNumberAt(1), rfp.Model().RfpNumberAt(2)}),
        (QList<int> {5, 6, 8}));

    // The whole range, cancelled once the first RFP is in.
    rfp.FirstRfp()->setValue(0);
    rfp.LastRfp()->setValue(511);
    rfp.OnlyConnected()->setChecked(false);
    auto *cancel = rfp.findChild<QPushButton *>("bbtnCancelRfpStatistic");
    const QMetaObject::Connection first = QObject::connect(
        &host.session, &TServerSession::jobProgress, cancel, [cancel] { cancel->click(); },
        Qt::QueuedConnection);
    rfp.Read();
    ASSERT_TRUE(waitFor([&] { return !rfp.IsReading(); }, ReadTimeoutMs));
    QObject::disconnect(first);
    EXPECT_EQ(host.statusMessages.last(), "RFP statistic read cancelled");
    EXPECT_GT(rfp.Model().rowCount(), 0);
    EXPECT_LT(rfp.Model().rowCount(), 512);
    // The page reads again after a cancel.
    rfp.FirstRfp()->setValue(3);
    rfp.LastRfp()->setValue(3);
    rfp.Read();
    ASSERT_TRUE(waitFor([&] { return !rfp.IsReading(); }, ReadTimeoutMs));
    ASSERT_EQ(rfp.Model().rowCount(), 1);
    EXPECT_EQ(rfp.Model().RfpNumberAt(0), 3);
}

TEST_F(StatisticsPageSimTest, SystemReadThroughTheSession)
{
    TSystemStatisticPage &system = *page->SystemPage();
    system.Read();
    ASSERT_TRUE(waitFor([&] { return system.Model().Statistic().has_value(); }, ReadTimeoutMs));
    // Counter i is 40 + i: voice incoming total 42.
    EXPECT_EQ(system.Grid()->Cell(3, 4), "42");
    EXPECT_EQ(system.Grid()->Cell(3, 12), "58.4 %");
}

} // namespace
