// What the main window makes of received NDUs, fed as hand-written bytes
// through the session's receive path.
#include "AppTestSupport.h"
#include "ByteList.h"
#include "FakeConnectionPort.h"
#include "app/MainForm.h"
#include "widgets/EnterPasswordForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

class MainFormEventsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_form = std::make_unique<TMainForm>(TCommandLineSwitches {}, FastTimings()); }

    void receive(const QByteArray &ndu) { m_form->Session().ReceiveNdu(ndu); }
    // A password confirm counts only as the answer to a password sent.
    void sendPassword()
    {
        if (!m_form->Session().HasLink()) {
            // An open line under the window's session, so the password has
            // a link to go out on.
            m_port.Open();
            m_port.finishOpen(true);
            m_form->Session().AttachPort(&m_port);
            m_form->Session().BuildLink();
        }
        m_form->Session().SendPassword("pw");
    }
    QStringList trace() const { return m_form->TraceText().split('\n', Qt::SkipEmptyParts); }
    TEnterPasswordForm *passwordForm() const { return m_form->findChild<TEnterPasswordForm *>(); }

    TempDataHome m_home;
    QStringList m_portLog;
    // Declared before the window, whose session must let go of it first.
    FakeConnectionPort m_port {m_portLog, false};
    std::unique_ptr<TMainForm> m_form;
};

TEST_F(MainFormEventsTest, UndecodableNduGivesOneApplicationErrorLine)
{
    receive(bytes({0x7F, 0x01, 0x00, 0x00}));
    const QStringList lines = trace();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("Application Error -> ")) << qPrintable(lines[0]);
    EXPECT_GT(lines[0].size(), QString("Application Error -> ").size());
    EXPECT_EQ(m_form->StatusPanelText(6), lines[0]);
}

TEST_F(MainFormEventsTest, UnsupportedSubEventIsReportedByItsHandler)
{
    // The decoders refuse unknown sub-events themselves, so this record is
    // one they never give: a family code with no message of that family.
    auto event = std::make_shared<TDecodedEvent>();
    event->Event = 0x31;
    event->SubEvent = 0x2a;
    event->Error = false;
    m_form->ProcessReceivedEvent(event);
    EXPECT_EQ(trace(),
              QStringList {"ProcessCommandModeNdu Exception (SubEvent 0x2A): SubEvent not supported!"});
    event->Event = 0x20;
    event->SubEvent = 0x0b;
    m_form->ProcessReceivedEvent(event);
    EXPECT_EQ(trace().last(), "ProcessControlNdu Exception (SubEvent 0x0B): SubEvent not supported!");
}

struct ControlCase
{
    QByteArray ndu;
    QString line;
    bool prompts;
    bool afterPassword = false;
};

TEST_F(MainFormEventsTest, ControlEventsGiveTheirTraceLines)
{
    const ControlCase cases[] = {
        {bytes({0x20, 0x23, 1, 0, 0x03}), "Password not accepted! All tries used!", false, true},
        {bytes({0x20, 0x23, 1, 0, 0x02}), "SE_CONTROL_ENTERPASSWORDCFM_GATEWAY: Unknown status", false, true},
        {bytes({0x20, 0x55, 4, 0, 0x01, 0x99, 0x10, 0x00}),
         "Error: Unknown Request (Event: 0x99, Subevent: 0x10, Capability State: 0x01)", false},
        {bytes({0x20, 0x49, 4, 0, 0x05, 0x24, 0x3E, 0x77}),
         "Error: Illegal Request (Event: 0x24, Subevent: 0x3E, Capability State: 0x05)", false},
        {bytes({0x20, 0x24, 0, 0}), "Password needed!", true},
        {bytes({0x20, 0x23, 1, 0, 0x00}), "Password not accepted!", true, true},
        {bytes({0x20, 0x23, 1, 0, 0x01}), "Password accepted!", false, true},
        // Once logged in, a refused date and time read is an error again.
        {bytes({0x20, 0x49, 4, 0, 0x01, 0x24, 0x2D, 0x00}),
         "Error: Illegal Request (Event: 0x24, Subevent: 0x2D, Capability State: 0x01)", false},
    };
    for (const ControlCase &c : cases) {
        if (c.afterPassword)
            sendPassword();
        receive(c.ndu);
        EXPECT_EQ(trace().last(), c.line);
        ASSERT_NE(passwordForm(), nullptr);
        // The prompt does not block the NDU's delivery: it is still open here.
        EXPECT_EQ(passwordForm()->isVisible(), c.prompts) << qPrintable(c.line);
        passwordForm()->hide();
    }
}

// Not the answer to anything sent, or the answer expected before the login:
// neither gives a trace line or a prompt.
TEST_F(MainFormEventsTest, StaleConfirmsAndRefusalsBeforeLoginAreNotShown)
{
    const QByteArray ndus[] = {
        bytes({0x20, 0x23, 1, 0, 0x01}),
        bytes({0x20, 0x23, 1, 0, 0x00}),
        bytes({0x20, 0x49, 4, 0, 0x00, 0x24, 0x2D, 0x00}),
    };
    for (const QByteArray &ndu : ndus)
        receive(ndu);
    receive(bytes({0x20, 0x24, 0, 0}));
    passwordForm()->hide();
    receive(bytes({0x20, 0x49, 4, 0, 0x00, 0x24, 0x2D, 0x00}));
    EXPECT_EQ(trace(), QStringList {"Password needed!"});
    EXPECT_FALSE(passwordForm()->isVisible());
}

TEST_F(MainFormEventsTest, DebugSwitchReportsTheStartSettings)
{
    TCommandLineSwitches debug;
    debug.Debug = true;
    m_form = std::make_unique<TMainForm>(debug, FastTimings());
    sendPassword();
    receive(bytes({0x20, 0x23, 1, 0, 0x01}));
    EXPECT_EQ(trace(),
              (QStringList {"Password accepted!",
                            "Debug info: Application \"InitCcfpStartSettings\" not all implemented"}));
}

// Times of readings from before a new login no longer hold.
TEST_F(MainFormEventsTest, AcceptedPasswordClearsTheReadingTimes)
{
    const char *labels[] = {"lblRfpStatistic", "lblActiveCallStatistic", "lblAbnormalCallRelease"};
    for (const char *name : labels) {
        auto *label = m_form->findChild<QLabel *>(name);
        ASSERT_NE(label, nullptr) << name;
        label->setText(QStringLiteral("System time at last reading: 2026-12-13 08:00:00"));
    }
    sendPassword();
    receive(bytes({0x20, 0x23, 1, 0, 0x01}));
    for (const char *name : labels)
        EXPECT_TRUE(m_form->findChild<QLabel *>(name)->text().isEmpty()) << name;
}

TEST_F(MainFormEventsTest, CommandModeTextGoesToTheTrace)
{
    receive(bytes({0x31, 0x20, 6, 0, 'd', 'o', 'n', 'e', 0, 'x'}));
    EXPECT_EQ(trace(), QStringList {"done"});
}

TEST_F(MainFormEventsTest, PasswordFieldIsEmptyAtEveryPrompt)
{
    receive(bytes({0x20, 0x24, 0, 0}));
    auto *field = passwordForm()->findChild<QLineEdit *>("ledtPassword");
    ASSERT_NE(field, nullptr);
    field->setText("typed");
    passwordForm()->findChild<QPushButton *>("bbtnClose")->click();
    EXPECT_FALSE(passwordForm()->isVisible());
    sendPassword();
    receive(bytes({0x20, 0x23, 1, 0, 0x00}));
    EXPECT_TRUE(passwordForm()->isVisible());
    EXPECT_TRUE(field->text().isEmpty());
}

TEST_F(MainFormEventsTest, OnlyNdusThatCannotBeDecodedAreApplicationErrors)
{
    struct Case
    {
        QByteArray ndu;
        QStringList lines;
    };
    const Case cases[] = {
        // Families without a decoder or a handler yet: for the jobs only.
        {bytes({0x30, 0x01, 0, 0}), {}},
        {bytes({0x35, 0x02, 1, 0, 0x00}), {}},
        // A family handler that ignores what it does not handle.
        {bytes({0x24, 0x7A, 0, 0}), {}},
        // A handler that refuses what it does not handle says so.
        {bytes({0x20, 0x99, 0, 0}), {"ProcessControlNdu Exception (SubEvent 0x99): SubEvent not supported!"}},
        // Shorter than its length field: not a confirm with a zero status.
        {bytes({0x20, 0x23, 2, 0, 0x01}),
         {"Application Error -> Event: 20, SubEvent: 23 -> NDU cut short (5 of 6 bytes)."}},
        {bytes({0x23, 0x01, 0, 0}), {"Application Error -> Event: 23, SubEvent: 1 -> Event not found."}},
    };
    for (const Case &c : cases) {
        m_form = std::make_unique<TMainForm>(TCommandLineSwitches {}, FastTimings());
        receive(c.ndu);
        EXPECT_EQ(trace(), c.lines) << qPrintable(c.ndu.toHex());
    }
}

TEST_F(MainFormEventsTest, ApplicationErrorTextIsCutAt71Characters)
{
    auto event = std::make_shared<TDecodedEvent>();
    event->Event = 0x7F;
    const QString text = QString(70, 'a') + "bc";
    event->SetError(text);
    m_form->ProcessReceivedEvent(event);
    EXPECT_EQ(trace(), QStringList {"Application Error -> " + QString(70, 'a') + "b"});
}

TEST_F(MainFormEventsTest, UnknownLinkModeIsSpelledOut)
{
    emit m_form->Session().linkModeChanged(7);
    EXPECT_EQ(m_form->StatusPanelText(4), "Unknown Protocol");
}

TEST_F(MainFormEventsTest, SipTabAndFeatureCodesFollowTheServersSoftware)
{
    auto *tabs = m_form->findChild<QTabWidget *>("PageControl");
    auto *sip = m_form->findChild<QWidget *>("tsSip");
    ASSERT_NE(sip, nullptr);
    auto *featureCodes = sip->findChild<QWidget *>("pnlFeatureCodes");
    ASSERT_NE(featureCodes, nullptr);
    // Hidden until the server's software is known.
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(sip)));

    // An installation summary whose shelf 1 reports only its PCS text.
    const auto summary = [](const char *pcs) {
        TInstallationSummaryData read;
        read.ShelfCount = 1;
        TSystemInformationReadCfm software;
        software.Shelf = 1;
        software.Present[TSystemInformationReadCfm::Pcs] = true;
        software.Texts[TSystemInformationReadCfm::Pcs] = pcs;
        read.Store(software);
        return read;
    };
    // A system information confirm outside the summary switches nothing.
    receive(bytes({0x24, 0x33, 12, 0, 0x01, 0x02, 0x00, 0x00, 0x00}) + QByteArray("PCS04G") + '\0');
    EXPECT_FALSE(tabs->isTabVisible(tabs->indexOf(sip)));

    const struct
    {
        const char *pcs;
        bool sip;
        bool featureCodes;
    } cases[] = {
        {"PCS04G", true, true},
        {"PCS049", false, false},
        {"PCS04C", true, false},
        {"trunk_build_17", true, true},
    };
    // The media resource statistics come with the same software.
    auto *statistics = m_form->findChild<QTabWidget *>("pcStatistics");
    auto *media = m_form->findChild<QWidget *>("tsStatisticMediaResources");
    ASSERT_NE(statistics, nullptr);
    ASSERT_NE(media, nullptr);
    for (const auto &c : cases) {
        m_form->InstallationSummaryDone(0, summary(c.pcs));
        EXPECT_EQ(tabs->isTabVisible(tabs->indexOf(sip)), c.sip) << c.pcs;
        EXPECT_EQ(featureCodes->isVisibleTo(sip), c.featureCodes) << c.pcs;
        EXPECT_EQ(statistics->isTabVisible(statistics->indexOf(media)), c.sip) << c.pcs;
    }

    // A failed summary says which read failed and leaves the features.
    m_form->InstallationSummaryDone(4, summary("PCS049"));
    EXPECT_TRUE(tabs->isTabVisible(tabs->indexOf(sip)));
    EXPECT_EQ(m_form->StatusPanelText(6),
              "Could not read needed system configuration from the system! (Error code: 4)");
    EXPECT_TRUE(m_form->TraceText().contains("(Error code: 4)"));
}

} // namespace
