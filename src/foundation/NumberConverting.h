#pragma once

#include "HalvoException.h"

#include <cstdint>
#include <string>

class ENumberConvertingError : public EHalvoException
{
public:
    using EHalvoException::EHalvoException;
};

namespace NumberConverting {

int GetBit(unsigned bit, std::uint32_t value);
void SetBit(unsigned bit, std::uint32_t &value, bool clearFirst);
// 42 gives 0x42; 100 and more throw ENumberConvertingError.
std::uint8_t ByteDecToByteBCD(std::uint8_t dec);
// Hexadecimal text without prefix; returns the low 8 bits.
std::uint8_t Hex2Dec(const std::string &text);
std::string ByteToHex(std::uint8_t value);
bool IsHexText(const std::string &text, bool allowBlanks);
bool IsDecimalText(const std::string &text);

} // namespace NumberConverting
