/*
 * Implements the growable byte buffer on a std::vector. Reads are bounds-checked and throw
 * EOutOfArrayError, appends report allocation failure as false, and the buffer can be loaded from
 * and saved to a file. LoadFromFile appends fixed-size blocks through AppendBytes. SaveToFile
 * wraps the bytes with QByteArray::fromRawData, without copying them, and passes them to
 * FileSaving.
 */
#include "DynamicByteBuffer.h"
#include "FileSaving.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>
#include <system_error>

namespace {

const char *const SingleIndexMessage = "TDynamicByteBuffer: Number outside of Array \"FOpenBuf\"";
const char *const RangeMessage = "TDynamicByteBuffer: Numbers outside of Array \"FOpenBuf\"";

// Closes the file when the FilePtr leaves scope, including when a read throws.
struct FileCloser
{
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr openFile(const std::string &fileName, const char *mode)
{
    FilePtr file(std::fopen(fileName.c_str(), mode));
    // The errno left by fopen carries the reason, with the file name as the message.
    if (!file)
        throw std::system_error(errno, std::generic_category(), fileName);
    return file;
}

} // namespace

bool TDynamicByteBuffer::AppendByte(std::uint8_t value)
{
    return AppendBytes(TByteView(&value, 1));
}

bool TDynamicByteBuffer::AppendBytes(TByteView bytes)
{
    if (bytes.empty())
        return true;
    // An allocation failure becomes false instead of an exception.
    try {
        FOpenBuf.insert(FOpenBuf.end(), bytes.begin(), bytes.end());
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        return false;
    }
    return true;
}

std::uint8_t TDynamicByteBuffer::GetByte(unsigned index) const
{
    if (index >= FOpenBuf.size())
        throw EOutOfArrayError(SingleIndexMessage);
    return FOpenBuf[index];
}

void TDynamicByteBuffer::CopyTo(std::uint8_t *destination, unsigned start, unsigned count) const
{
    // An empty buffer throws even for a count of 0; a non-empty one returns on a count of 0 before
    // any range check.
    if (FOpenBuf.empty())
        throw EOutOfArrayError(RangeMessage);
    if (count == 0)
        return;
    // 64-bit arithmetic so that start + count cannot wrap around.
    if (std::uint64_t(start) + count > FOpenBuf.size())
        throw EOutOfArrayError(RangeMessage);
    std::copy_n(FOpenBuf.begin() + start, count, destination);
}

void TDynamicByteBuffer::ClearBuffer()
{
    // Swapping with an empty vector frees the storage, which clear would keep.
    std::vector<std::uint8_t>().swap(FOpenBuf);
}

void TDynamicByteBuffer::DeleteByte(unsigned index)
{
    // An index past the end is ignored without error.
    if (index < FOpenBuf.size())
        FOpenBuf.erase(FOpenBuf.begin() + index);
}

std::vector<std::size_t> TDynamicByteBuffer::LoadFromFile(const std::string &fileName)
{
    const FilePtr file = openFile(fileName, "rb");
    std::vector<std::size_t> blocks;
    std::uint8_t block[LoadBlockSize];
    for (;;) {
        // A 2500-byte file yields blocks 1024, 1024 and 452. A 2048-byte file ends on a read of 0,
        // which records no block.
        const std::size_t got = std::fread(block, 1, sizeof block, file.get());
        if (got > 0) {
            // A failed append is raised as std::bad_alloc, since this method has no status to
            // return.
            if (!AppendBytes(TByteView(block, got)))
                throw std::bad_alloc();
            blocks.push_back(got);
        }
        // A short read means end of file or an error; ferror tells them apart.
        if (got < sizeof block) {
            if (std::ferror(file.get()))
                throw std::system_error(EIO, std::generic_category(), fileName);
            break;
        }
    }
    return blocks;
}

void TDynamicByteBuffer::SaveToFile(const std::string &fileName) const
{
    // Through a temporary file, so a failed write keeps the previous file.
    QString error;
    const QByteArray content = QByteArray::fromRawData(reinterpret_cast<const char *>(FOpenBuf.data()),
                                                       qsizetype(FOpenBuf.size()));
    if (!FileSaving::SaveAtomically(QString::fromStdString(fileName), content, &error))
        throw std::system_error(std::make_error_code(std::errc::io_error),
                                fileName + ": " + error.toStdString());
}
