/*
 * Tests serial port discovery. Device names become a per-port presence list, which yields status
 * codes for a range of ports and the labels of a port chooser. An overridden device path counts as
 * present only while its file exists.
 */
#include "transport/SerialPortDiscovery.h"

#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace {

using namespace SerialPortDiscovery;

TEST(SerialPortDiscoveryTest, PresenceFromDeviceNames)
{
    // Only COMn names within the port range count; "COM0", "COM300" and "SERIAL" are ignored.
    const TPresenceList presence = PresenceFromNames({"COM1", "COM10", "SERIAL", "COM300", "COM0"});
    for (int port = 1; port <= PortCount; ++port)
        EXPECT_EQ(presence[port - 1], port == 1 || port == 10 ? Present : Absent) << port;
}

TEST(SerialPortDiscoveryTest, StatusesAndLabels)
{
    const TPresenceList presence = PresenceFromNames({"COM2", "COM254"});
    // Ranges are 1-based and inclusive, and an absent port reports Undetermined rather than
    // Absent.
    EXPECT_EQ(PortStatuses(presence, 1, 3),
              (std::vector<std::uint8_t> {Undetermined, Present, Undetermined}));
    EXPECT_EQ(PortStatuses(presence, 253, 254), (std::vector<std::uint8_t> {Undetermined, Present}));

    const QStringList labels = ComPortLabels(presence);
    ASSERT_EQ(labels.size(), 255);
    EXPECT_EQ(labels[0], "COM1 (not found)");
    EXPECT_EQ(labels[1], "COM2");
    EXPECT_EQ(labels[98], "COM99 (not found)");
    EXPECT_EQ(labels[253], "COM254");
    EXPECT_EQ(labels[254], "COM255 (not found)");

    const QStringList none = ComPortLabels(PresenceFromNames({}));
    EXPECT_TRUE(
        std::all_of(none.begin(), none.end(), [](const QString &l) { return l.endsWith(" (not found)"); }));
}

TEST(SerialPortDiscoveryTest, OverriddenDeviceCountsAsPresent)
{
    QTemporaryFile device;
    ASSERT_TRUE(device.open());
    qputenv("HALVO_COM77", device.fileName().toUtf8());
    // Index 76 is COM77, because the list is 0-based.
    EXPECT_EQ(ListSerialPorts()[76], Present);
    qputenv("HALVO_COM77", "/nonexistent/device");
    EXPECT_EQ(ListSerialPorts()[76], Absent);
    qunsetenv("HALVO_COM77");
}

} // namespace
