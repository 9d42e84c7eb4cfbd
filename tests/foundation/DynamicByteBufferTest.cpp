/*
 * Tests TDynamicByteBuffer, a growable byte buffer with checked access. Reads by index and copies
 * of a range throw EOutOfArrayError with one of two fixed texts. Appends report success, and
 * deleting past the end does nothing. LoadFromFile adds a file's bytes after the current contents
 * in blocks of up to 1024 bytes and returns each block's size. The buffer can be saved to a file
 * and read back, and both file operations throw std::system_error when the file cannot be used.
 */
#include "foundation/DynamicByteBuffer.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <system_error>

namespace {

// The single-index and range errors differ only in "Number" against "Numbers", so the tests
// compare the whole text.
const char *const SingleIndexMessage = "TDynamicByteBuffer: Number outside of Array \"FOpenBuf\"";
const char *const RangeMessage = "TDynamicByteBuffer: Numbers outside of Array \"FOpenBuf\"";

TDynamicByteBuffer bufferOf(std::initializer_list<std::uint8_t> bytes)
{
    TDynamicByteBuffer buffer;
    for (auto b : bytes)
        EXPECT_TRUE(buffer.AppendByte(b));
    return buffer;
}

std::vector<std::uint8_t> contents(const TDynamicByteBuffer &buffer)
{
    return {buffer.bytes().begin(), buffer.bytes().end()};
}

// Returns the text of the EOutOfArrayError that f throws, or "no exception" when f returns
// normally.
template<typename F> std::string messageOf(F &&f)
{
    try {
        f();
    } catch (const EOutOfArrayError &e) {
        return e.what();
    }
    return "no exception";
}

TEST(DynamicByteBuffer, EmptyBufferRejectsEveryIndex)
{
    TDynamicByteBuffer buffer;
    EXPECT_EQ(buffer.ByteCount(), 0u);
    EXPECT_EQ(messageOf([&] { buffer.GetByte(0); }), SingleIndexMessage);
    std::uint8_t out[1];
    EXPECT_EQ(messageOf([&] { buffer.CopyTo(out, 0, 0); }), RangeMessage);
}

TEST(DynamicByteBuffer, GetByteChecksTheLastIndex)
{
    const auto buffer = bufferOf({1, 2, 3});
    EXPECT_EQ(buffer.GetByte(2), 3);
    EXPECT_EQ(messageOf([&] { buffer.GetByte(3); }), SingleIndexMessage);
}

TEST(DynamicByteBuffer, CopyToRanges)
{
    const auto buffer = bufferOf({10, 11, 12, 13});
    struct Case
    {
        unsigned start, count;
        bool throws;
        std::vector<std::uint8_t> copied;
    };
    const Case cases[] = {
        {0, 4, false, {10, 11, 12, 13}},
        {1, 3, false, {11, 12, 13}},
        {2, 3, true, {}}, // last index 4 > 3
        {3, 0, false, {}}, // nothing copied
        {0xFFFFFFFFu, 2, true, {}}, // start + count must not wrap
    };
    for (const auto &c : cases) {
        // The 0xEE bytes show any write past count.
        std::vector<std::uint8_t> out(8, 0xEE);
        if (c.throws) {
            EXPECT_EQ(messageOf([&] { buffer.CopyTo(out.data(), c.start, c.count); }), RangeMessage)
                << c.start << "," << c.count;
        } else {
            buffer.CopyTo(out.data(), c.start, c.count);
            EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + c.count), c.copied);
            EXPECT_EQ(out[c.count], 0xEE) << "wrote past count";
        }
    }
}

TEST(DynamicByteBuffer, AppendAndDelete)
{
    auto buffer = bufferOf({1, 2, 3, 4});
    const std::uint8_t more[] = {5, 6, 7};
    // A zero-length view appends nothing but still returns true.
    EXPECT_TRUE(buffer.AppendBytes(TByteView(more, 0)));
    EXPECT_EQ(buffer.ByteCount(), 4u);
    EXPECT_TRUE(buffer.AppendBytes(TByteView(more, 2)));
    EXPECT_EQ(contents(buffer), (std::vector<std::uint8_t> {1, 2, 3, 4, 5, 6}));

    // Deleting shifts the later bytes down by one, so after removing index 1 the 3 moves to index
    // 1.
    buffer.DeleteByte(5); // last byte
    EXPECT_EQ(contents(buffer), (std::vector<std::uint8_t> {1, 2, 3, 4, 5}));
    buffer.DeleteByte(1);
    EXPECT_EQ(contents(buffer), (std::vector<std::uint8_t> {1, 3, 4, 5}));
    buffer.DeleteByte(4); // past the end
    EXPECT_EQ(contents(buffer), (std::vector<std::uint8_t> {1, 3, 4, 5}));

    buffer.ClearBuffer();
    EXPECT_EQ(buffer.ByteCount(), 0u);
}

TEST(DynamicByteBuffer, LoadFromFileAppendsInBlocks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.filePath("data.bin").toStdString();
    // i * 7 wraps in the byte, so the content does not repeat every 256 bytes.
    std::vector<std::uint8_t> data(2500);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(data.data()), data.size());

    auto buffer = bufferOf({0xAA, 0xBB});
    const auto blocks = buffer.LoadFromFile(path);
    // 2500 bytes is two full 1024-byte blocks plus 452, and they are added after the two bytes
    // already there, making 2502.
    EXPECT_EQ(blocks, (std::vector<std::size_t> {1024, 1024, 452}));
    ASSERT_EQ(buffer.ByteCount(), 2502u);
    EXPECT_EQ(buffer.GetByte(0), 0xAA);
    EXPECT_EQ(buffer.GetByte(1), 0xBB);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.bytes().begin() + 2, buffer.bytes().end()), data);

    const std::string copy = dir.filePath("copy.bin").toStdString();
    buffer.SaveToFile(copy);
    TDynamicByteBuffer reloaded;
    reloaded.LoadFromFile(copy);
    EXPECT_EQ(contents(reloaded), contents(buffer));

    // The failed load leaves the 2502 bytes as they were.
    EXPECT_THROW(buffer.LoadFromFile(dir.filePath("missing").toStdString()), std::system_error);
    EXPECT_EQ(buffer.ByteCount(), 2502u);
    EXPECT_THROW(buffer.SaveToFile(dir.filePath("no/such/folder/file").toStdString()), std::system_error);
}

} // namespace
