/*
 * Checks that TFirmwareImage loads a whole file with its check byte. When a load is refused, it
 * either keeps or clears the image loaded before, depending on the kind of refusal. Each file is
 * first written into a temporary folder.
 */
#include "jobs/FirmwareImage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class FirmwareImageTest : public ::testing::Test
{
protected:
    // The QFile closes at the end of this scope, so the content is on disk before the path is
    // returned.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
    TFirmwareImage image;
};

TEST_F(FirmwareImageTest, LoadsTheWholeFileAndItsCheckByte)
{
    // The upper-case extension is accepted.
    const QString path = write("cpu.BIN", "abc");
    ASSERT_EQ(image.Load(path), TFirmwareImage::LoadResult::Loaded);
    EXPECT_EQ(image.Bytes(), "abc");
    EXPECT_EQ(image.Size(), 3);
    // 0x26 is the low byte of 0x61 + 0x62 + 0x63 = 0x126.
    EXPECT_EQ(image.Checksum(), 0x26);
    EXPECT_EQ(image.Path(), path);
}

TEST_F(FirmwareImageTest, RefusedFilesKeepOrDiscardTheImageLoadedBefore)
{
    using Result = TFirmwareImage::LoadResult;
    struct Case
    {
        const char *name;
        QString path;
        Result result;
        // A wrong extension changes nothing; any other failure discards.
        bool keepsImage;
    };
    const Case cases[] = {
        {"other extension", write("cpu.hex", "xyz"), Result::WrongExtension, true},
        {"no extension", write("bin", "xyz"), Result::WrongExtension, true},
        {"empty", write("empty.bin", {}), Result::Empty, false},
        {"missing", dir.filePath("missing.bin"), Result::Unreadable, false},
    };
    const QString good = write("good.bin", "abc");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a loaded image, so keepsImage shows whether the refusal cleared
        // it.
        ASSERT_EQ(image.Load(good), Result::Loaded);
        EXPECT_EQ(image.Load(c.path), c.result);
        EXPECT_FALSE(TFirmwareImage::ErrorText(c.result, c.path).isEmpty());
        EXPECT_EQ(image.IsLoaded(), c.keepsImage);
        EXPECT_EQ(image.Bytes(), c.keepsImage ? QByteArray("abc") : QByteArray());
        EXPECT_EQ(image.Checksum(), c.keepsImage ? 0x26 : 0);
    }
}

} // namespace
