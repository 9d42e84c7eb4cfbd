/*
 * Checks the mapping between COM numbers and Linux serial device paths both ways: numbers fall
 * into blocks of 32 for ttyS, ttyUSB and ttyACM, each counted from 0; an environment variable can
 * point one number at any path; and a symbolic link counts as the device it names.
 */
#include "transport/ComPortMap.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(ComPortMap, MapsNumbersToDevicesAndBack)
{
    struct Case
    {
        int com;
        const char *device;
    };
    // These are the ends of each block. For example, COM33 is the first number of the second
    // block, so it maps to index 33 - 32 - 1 = 0, which is ttyUSB0.
    const Case cases[] = {
        {1, "/dev/ttyS0"},     {32, "/dev/ttyS31"},  {33, "/dev/ttyUSB0"},
        {64, "/dev/ttyUSB31"}, {65, "/dev/ttyACM0"}, {96, "/dev/ttyACM31"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ComPortMap::StandardDevicePath(c.com), QString::fromLatin1(c.device));
        EXPECT_EQ(ComPortMap::ComNumber(QString::fromLatin1(c.device)), c.com);
    }
    for (const int outside : {0, -1, 97, 255})
        EXPECT_TRUE(ComPortMap::StandardDevicePath(outside).isEmpty()) << outside;
    // Each of these gives 0: a name past the end of a block (ttyS32), one with no number, one with
    // a leading zero or a negative number, another kind of device, or an empty name.
    for (const char *unknown :
         {"/dev/ttyS32", "/dev/ttyUSB", "/dev/ttyS01", "/dev/pts/3", "/dev/ttyACM-1", ""})
        EXPECT_EQ(ComPortMap::ComNumber(QString::fromLatin1(unknown)), 0) << unknown;
}

TEST(ComPortMap, EnvironmentOverrideReachesAnyPath)
{
    qputenv("HALVO_COM7", "/dev/pts/9");
    EXPECT_EQ(ComPortMap::DevicePath(7), QStringLiteral("/dev/pts/9"));
    EXPECT_EQ(ComPortMap::DevicePath(8), QStringLiteral("/dev/ttyS7"));
    qunsetenv("HALVO_COM7");
    // Once the variable is unset, COM7 falls back to its standard path.
    EXPECT_EQ(ComPortMap::DevicePath(7), QStringLiteral("/dev/ttyS6"));
    EXPECT_TRUE(ComPortMap::DevicePath(97).isEmpty());
}

TEST(ComPortMap, SymbolicLinksResolveToTheirDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString link = dir.filePath("usb-adapter");
    ASSERT_TRUE(QFile::link("/dev/ttyS4", link));
    // Resolved by name, so the device need not exist here.
    EXPECT_EQ(ComPortMap::ComNumber(link), 5);
}

} // namespace
