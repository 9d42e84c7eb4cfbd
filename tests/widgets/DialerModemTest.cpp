#include "SimProcess.h"
#include "TestTimings.h"
#include "link/CcfpDefaultModeFrame.h"
#include "transport/TpaProComImpl.h"
#include "widgets/DialerForm.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr std::uint8_t ModemComNumber = 96;
constexpr int AnswerWaitMs = 5000;
// The simulated modem's guard time, and the dialer's, a little longer.
constexpr int ModemGuardMs = TestTimings::ModemGuardMs;
constexpr int DialerGuardMs = 150;

// The dialer against the simulator's modem front over a real
// pseudo-terminal, wired as the main window wires it.
TEST(DialerModemTest, DialsConnectsPassesDataAndHangsUp)
{
    SimProcess sim;
    const QString device = sim.startSerial({"--modem", "--modem-guard-ms", QString::number(ModemGuardMs)});
    ASSERT_FALSE(device.isEmpty()) << qPrintable(sim.errors());
    qputenv("HALVO_COM96", device.toLocal8Bit());

    TTpaProComImpl port;
    TDialerForm dialer;
    QByteArray received;
    port.OnReceive = [&](TVirtualCom *, QByteArray bytes) {
        received += bytes;
        dialer.InputBytes(bytes);
    };
    const auto write = [&port](const QByteArray &bytes) { port.Write(AsByteView(bytes)); };
    dialer.SetTransmit(write);
    dialer.SetHangUpTimings({DialerGuardMs, AnswerWaitMs});
    port.SetHardwareFlow(false);
    ASSERT_TRUE(port.Open(ModemComNumber, 115200));

    TConnectionData record;
    record.PbxPrefix = "0";
    record.WaitPause = ",";
    record.PhoneNumber = "555";
    record.Extension = "27";
    dialer.LoadRecord(record);
    dialer.btnDialNumberClick();
    EXPECT_EQ(dialer.StatusLines().first(), "Dialing 055527: [ATDT0,555,,27]");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialer.StatusLines().contains("CONNECT 115200"); }, AnswerWaitMs));

    // Connected: a poll reaches the server's side, which answers.
    received.clear();
    const auto poll = CcfpDefaultModeFrame::Poll();
    write(QByteArray(reinterpret_cast<const char *>(poll.data()), qsizetype(poll.size())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, AnswerWaitMs));

    // The escape is answered only when framed by silence; then ATH.
    dialer.btnHangUpClick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialer.IsHangingUp(); }, 4 * AnswerWaitMs));
    const QStringList lines = dialer.StatusLines();
    const qsizetype escape = lines.indexOf("Closing Modem Connection: [+++]");
    const qsizetype hangUp = lines.indexOf("Closing Modem Connection: [ATH]");
    ASSERT_GE(escape, 0) << qPrintable(lines.join('|'));
    ASSERT_GT(hangUp, escape);
    EXPECT_EQ(lines.mid(escape, hangUp - escape).count("OK"), 1) << qPrintable(lines.join('|'));
    EXPECT_EQ(lines.mid(hangUp).count("OK"), 1) << qPrintable(lines.join('|'));

    // Back in command mode, a new dial is answered again.
    dialer.btnDialNumberClick();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return dialer.StatusLines().contains("CONNECT 115200"); }, AnswerWaitMs));
    port.Close();
    qunsetenv("HALVO_COM96");
}

} // namespace
