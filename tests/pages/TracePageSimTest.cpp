// The Trace page against halvo-sim over Telnet: a trace burst, hundreds of
// texts in one write, logged to a .tmf file through the page and compared
// with what the simulator recorded as sent.
#include "PortOnSession.h"
#include "ReadFile.h"
#include "SessionPageHost.h"
#include "SimProcess.h"
#include "WaitFor.h"
#include "pages/TracePage.h"
#include "session/ServerSession.h"
#include "session/TelnetConnectionPort.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int LoginTimeoutMs = 15000;
constexpr int BurstTexts = 400;

// The texts of the trace message indications (event 0x33, sub-event 0x22:
// a text ended by its 0 byte) among the NDUs the record lists as sent
// ("tx" and the NDU in hex), in order.
QByteArrayList SentTraceTexts(const QString &recordPath)
{
    QByteArrayList texts;
    for (const QByteArray &line : ReadFile(recordPath).split('\n')) {
        if (!line.startsWith("tx "))
            continue;
        const QByteArray ndu = QByteArray::fromHex(line.mid(3));
        if (ndu.size() < 4 || std::uint8_t(ndu[0]) != 0x33 || std::uint8_t(ndu[1]) != 0x22)
            continue;
        const QByteArray data = ndu.mid(4, std::uint8_t(ndu[2]) | std::uint8_t(ndu[3]) << 8);
        texts << data.left(data.indexOf('\0'));
    }
    return texts;
}

class TracePageSimTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // No paced texts: only the burst the level write brings.
        QFile config(m_dir.filePath("sim.ini"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("[trace]\nintervalMs=3600000\nburst=%1\n").arg(BurstTexts).toLatin1());
        config.close();
        const quint16 tcpPort
            = m_sim.startTcp({"--password", "pw", "--config", config.fileName(), "--record", recordPath()});
        ASSERT_NE(tcpPort, 0) << m_sim.errors().toStdString();
        m_port = std::make_unique<TTelnetConnectionPort>(QStringLiteral("127.0.0.1"), tcpPort);
        ASSERT_TRUE(host.LogIn(*m_port, "pw", LoginTimeoutMs));
        page = std::make_unique<TTracePage>(host);
    }
    void TearDown() override
    {
        page.reset();
        host.session.DetachPort();
    }

    QString recordPath() const { return m_dir.filePath("record.txt"); }

    QTemporaryDir m_dir;
    SimProcess m_sim;
    std::unique_ptr<TTelnetConnectionPort> m_port;
    SessionPageHost host;
    std::unique_ptr<TTracePage> page;
};

TEST_F(TracePageSimTest, TraceBurstIsLoggedToTheFileAsTheSimulatorSentIt)
{
    const QString path = m_dir.filePath("burst.tmf");
    page->SetSaveFileChooser([path] { return path; });
    page->StartTraceMessageLogAction()->trigger();
    ASSERT_TRUE(page->IsLoggingToFile());
    const QByteArray header = ReadFile(path);
    ASSERT_TRUE(header.endsWith(QByteArray(TTracePage::HeaderStars, '*') + "\r\n")) << header.toStdString();

    auto *levelTwo = page->findChild<QAction *>("actTraceLevel2");
    ASSERT_NE(levelTwo, nullptr);
    levelTwo->trigger();
    ASSERT_TRUE(waitFor([&] { return levelTwo->isChecked(); }, LoginTimeoutMs))
        << host.statusMessages.join('|').toStdString();

    QByteArrayList sent;
    ASSERT_TRUE(waitFor(
        [&] {
            sent = SentTraceTexts(recordPath());
            return sent.size() >= BurstTexts;
        },
        LoginTimeoutMs))
        << sent.size();
    ASSERT_EQ(sent.size(), BurstTexts);
    const QByteArray all = sent.join();
    // Every text, whole and in order, after the header: nothing lost,
    // doubled or reordered.
    EXPECT_TRUE(waitFor([&] { return ReadFile(path).size() >= header.size() + all.size(); }, LoginTimeoutMs));
    page->StartTraceMessageLogAction()->trigger();
    ASSERT_FALSE(page->IsLoggingToFile());
    const QByteArray logged = ReadFile(path);
    EXPECT_EQ(logged.left(header.size()), header);
    EXPECT_EQ(logged.mid(header.size()), all);

    // The box shows the same texts, line ends as lines.
    EXPECT_EQ(page->Text(), QString::fromLatin1(all).replace("\r\n", "\n"));
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
}

} // namespace
