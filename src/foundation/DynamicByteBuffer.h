#pragma once

#include "HalvoException.h"
#include "foundation/ByteView.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class EOutOfArrayError : public EHalvoException
{
public:
    using EHalvoException::EHalvoException;
};

// Growable byte buffer. Not locked: callers that share one between threads
// protect it themselves.
class TDynamicByteBuffer
{
public:
    static constexpr int LoadBlockSize = 1024;

    TDynamicByteBuffer() = default;
    ~TDynamicByteBuffer() { ClearBuffer(); }

    TDynamicByteBuffer(const TDynamicByteBuffer &) = default;
    TDynamicByteBuffer &operator=(const TDynamicByteBuffer &) = default;
    TDynamicByteBuffer(TDynamicByteBuffer &&) noexcept = default;
    TDynamicByteBuffer &operator=(TDynamicByteBuffer &&) noexcept = default;

    bool AppendByte(std::uint8_t value);
    bool AppendBytes(TByteView bytes);
    std::uint8_t GetByte(unsigned index) const;
    void CopyTo(std::uint8_t *destination, unsigned start, unsigned count) const;
    void ClearBuffer();
    void DeleteByte(unsigned index);
    // Appends the file's contents; returns the sizes of the blocks read so a
    // caller can show progress. Throws std::system_error on file errors.
    std::vector<std::size_t> LoadFromFile(const std::string &fileName);
    void SaveToFile(const std::string &fileName) const;
    unsigned ByteCount() const { return static_cast<unsigned>(FOpenBuf.size()); }

    std::span<const std::uint8_t> bytes() const { return FOpenBuf; }

private:
    std::vector<std::uint8_t> FOpenBuf;
};
