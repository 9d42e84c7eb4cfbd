/*
 * Tests the serial port over a pseudo-terminal pair. The port opens the slave side, either by an
 * explicit device path or through a HALVO_COM variable, and the test reads and writes the master
 * file descriptor directly. Cases cover data both ways, writes handed over from other threads, the
 * open and close rules, loss of the device, modem line changes played by a subclass that overrides
 * readPinout, and write failures injected by a subclass that overrides writeDevice.
 */
#include "transport/TpaProComImpl.h"
#include "EventLoopTest.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

class TpaProComImplTest : public EventLoopTest
{
protected:
    void SetUp() override
    {
        EventLoopTest::SetUp();
        QString error;
        ASSERT_TRUE(m_pty.open(&error)) << error.toStdString();
    }

    // Collects master-side bytes in chunks until at least wanted have come or the wait runs out; a
    // chunk may bring more than was asked for.
    QByteArray readMaster(int wanted)
    {
        QByteArray bytes;
        waitFor([&] {
            char chunk[256];
            const ssize_t n = ::read(m_pty.masterFd(), chunk, sizeof chunk);
            if (n > 0)
                bytes.append(chunk, int(n));
            return bytes.size() >= wanted;
        });
        return bytes;
    }

    PtyPair m_pty;
};

TEST_F(TpaProComImplTest, MovesBytesBothWaysOverAPseudoTerminal)
{
    TTpaProComImpl port;
    port.SetDevicePath(m_pty.slavePath());
    QByteArray received;
    port.OnReceive = [&](TVirtualCom *sender, QByteArray bytes) {
        EXPECT_EQ(sender, &port);
        received += bytes;
    };
    // The device path set above takes the place of the COM number's own path, yet the port still
    // reports the number it was opened with.
    ASSERT_TRUE(port.Open(3, 115200));
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.ComNumber(), 3);
    EXPECT_EQ(port.Baud(), 115200);

    // Bytes from the master may arrive in several OnReceive calls, which is why received
    // accumulates them.
    ASSERT_EQ(::write(m_pty.masterFd(), "\x10\x17\x00", 3), 3);
    ASSERT_TRUE(waitFor([&] { return received.size() == 3; }));
    EXPECT_EQ(received, QByteArray("\x10\x17\x00", 3));

    const std::uint8_t poll[] = {0x05, 0x31};
    EXPECT_EQ(port.Write(TByteView(poll, 2)), 2);
    EXPECT_EQ(readMaster(2), QByteArray("\x05\x31"));

    // From another thread the bytes are handed to the port's own thread.
    const std::uint8_t frame[] = {0x00, 0x01, 0x10, 0x10, 0x02, 0x10, 0x1E, 0x13};
    int result = -1;
    // The write returns the full count once the bytes are handed over, and they then reach the
    // device in order.
    std::thread writer([&] { result = port.Write(frame); });
    writer.join();
    EXPECT_EQ(result, int(sizeof frame));
    EXPECT_EQ(readMaster(int(sizeof frame)), QByteArray(reinterpret_cast<const char *>(frame), 8));

    EXPECT_EQ(port.Write(TByteView(poll, 0)), 0);
}

TEST_F(TpaProComImplTest, OpenCloseRules)
{
    PtyPair second;
    ASSERT_TRUE(second.open(nullptr));
    qputenv("HALVO_COM90", m_pty.slavePath().toLocal8Bit());
    qputenv("HALVO_COM91", second.slavePath().toLocal8Bit());

    TTpaProComImpl port;
    // Closed: the lines read false and Close succeeds.
    EXPECT_FALSE(port.DCD() || port.CTS() || port.DSR());
    // Closing a port that is not open succeeds.
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpen());

    ASSERT_TRUE(port.Open(90, 115200));
    // Same number, already open: only the baud rate changes.
    EXPECT_TRUE(port.Open(90, 57600));
    EXPECT_EQ(port.Baud(), 57600);
    EXPECT_TRUE(port.IsOpen());

    // Another number closes the first port before opening the second.
    ASSERT_TRUE(port.Open(91, 115200));
    EXPECT_EQ(port.ComNumber(), 91);
    TTpaProComImpl other;
    // This second port can open COM90 only once the first port has let go of that device.
    EXPECT_TRUE(other.Open(90, 115200)) << "the first device was left open";

    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpen());
    const std::uint8_t byte = 0x05;
    EXPECT_EQ(port.Write(TByteView(&byte, 1)), 0);
    qunsetenv("HALVO_COM90");
    qunsetenv("HALVO_COM91");
}

TEST_F(TpaProComImplTest, DeviceThatGoesAwayClosesThePortAndFiresOnce)
{
    TTpaProComImpl port;
    port.SetDevicePath(m_pty.slavePath());
    int lost = 0;
    bool openWhenFired = true;
    port.OnLost = [&](TVirtualCom *sender) {
        EXPECT_EQ(sender, &port);
        // Records whether the port had already closed when the report came; the test expects it
        // closed.
        openWhenFired = port.IsOpen();
        ++lost;
    };
    ASSERT_TRUE(port.Open(1, 115200));
    // The other end goes: the simulator exits, a USB adapter is pulled.
    m_pty.close();
    ASSERT_TRUE(waitFor([&] { return lost > 0; }, 2000));
    // The pause after the first report shows that it is not repeated.
    pump(100);
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(openWhenFired);
    EXPECT_FALSE(port.IsOpen());
    const std::uint8_t byte = 0x05;
    EXPECT_EQ(port.Write(TByteView(&byte, 1)), 0);

    // Opened again on a new device, the port reports a loss again.
    PtyPair second;
    ASSERT_TRUE(second.open(nullptr));
    port.SetDevicePath(second.slavePath());
    ASSERT_TRUE(port.Open(1, 115200));
    second.close();
    ASSERT_TRUE(waitFor([&] { return lost == 2; }, 2000));
}

TEST_F(TpaProComImplTest, OpenFailsForAMissingDevice)
{
    TTpaProComImpl port;
    port.SetDevicePath(QStringLiteral("/dev/halvo-no-such-device"));
    EXPECT_FALSE(port.Open(1, 115200));
    EXPECT_FALSE(port.IsOpen());
}

// Pseudo-terminals have no modem lines: this port plays them from a script.
class ScriptedLinesPort : public TTpaProComImpl
{
public:
    QSerialPort::PinoutSignals lines;

protected:
    // Overriding the pinout read lets the test set the lines by hand, and the port picks up
    // changes by calling it.
    QSerialPort::PinoutSignals readPinout() override { return lines; }
};

TEST_F(TpaProComImplTest, EveryLineChangeFires)
{
    ScriptedLinesPort port;
    port.SetDevicePath(m_pty.slavePath());
    int dcd = 0, cts = 0, dsr = 0;
    port.OnDcdChange = [&](TVirtualCom *) { ++dcd; };
    port.OnCtsChange = [&](TVirtualCom *) { ++cts; };
    port.OnDsrChange = [&](TVirtualCom *) { ++dsr; };
    ASSERT_TRUE(port.Open(1, 115200));

    for (int i = 1; i <= 3; ++i) {
        // Each toggle of DCD must fire exactly one callback, and DCD reads true after the odd
        // toggles (1 and 3).
        port.lines ^= QSerialPort::DataCarrierDetectSignal;
        ASSERT_TRUE(waitFor([&] { return dcd == i; })) << "change " << i;
        EXPECT_EQ(port.DCD(), i % 2 == 1);
    }
    port.lines |= QSerialPort::ClearToSendSignal | QSerialPort::DataSetReadySignal;
    ASSERT_TRUE(waitFor([&] { return cts == 1 && dsr == 1; }));
    EXPECT_TRUE(port.CTS() && port.DSR());
    // Raising CTS and DSR leaves DCD's count at 3, because only lines that changed fire.
    EXPECT_EQ(dcd, 3);

    port.Close();
    // Once closed, every line reads false whatever the script says.
    EXPECT_FALSE(port.DCD() || port.CTS() || port.DSR());
}

// A device that stops taking writes when told.
class FailingWritePort : public TTpaProComImpl
{
public:
    std::atomic<bool> fail {false};

protected:
    qint64 writeDevice(const QByteArray &bytes) override
    {
        // The write fails only while fail is set; otherwise it goes to the device as usual.
        return fail ? -1 : TTpaProComImpl::writeDevice(bytes);
    }
};

TEST_F(TpaProComImplTest, WriteThatFailsAfterTheHandOverIsReported)
{
    FailingWritePort port;
    port.SetDevicePath(m_pty.slavePath());
    int failed = 0;
    port.OnWriteFailed = [&](TVirtualCom *sender) {
        EXPECT_EQ(sender, &port);
        ++failed;
    };
    ASSERT_TRUE(port.Open(1, 115200));
    const std::uint8_t poll[] = {0x05, 0x31};
    port.fail = true;
    int handedOver = -1;
    std::thread([&] { handedOver = port.Write(TByteView(poll, 2)); }).join();
    // The link thread cannot wait for the device: it learns later.
    EXPECT_EQ(handedOver, 2);
    // The report arrives later from the port's own thread, so the test waits for it.
    ASSERT_TRUE(waitFor([&] { return failed > 0; }));
    // Every later write fails at once, from any thread, with no new report.
    EXPECT_EQ(port.Write(TByteView(poll, 2)), 0);
    int later = -1;
    std::thread([&] { later = port.Write(TByteView(poll, 2)); }).join();
    EXPECT_EQ(later, 0);
    pump(100);
    EXPECT_EQ(failed, 1);

    // Opened again, the port writes, and reports the next failure again.
    port.fail = false;
    // Closing and opening again clears the failed state.
    port.Close();
    ASSERT_TRUE(port.Open(1, 115200));
    EXPECT_EQ(port.Write(TByteView(poll, 2)), 2);
    EXPECT_EQ(readMaster(2), QByteArray("\x05\x31"));
    port.fail = true;
    // On the owner thread the failing write returns 0 at once and leads to a second report.
    EXPECT_EQ(port.Write(TByteView(poll, 2)), 0);
    ASSERT_TRUE(waitFor([&] { return failed == 2; }));
}

} // namespace
