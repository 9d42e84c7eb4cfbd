#pragma once

#include <cstdint>
#include <string>

// IP addresses as the dialogs show them: the most significant byte of the
// 32-bit value is the first octet of the dotted text.
namespace IpAddressConversion {

std::string IpAddressToStr(std::uint32_t address);
// Empty text gives 0. Throws EConvertError (SharedEventDataGateway.h) unless
// the text is four dot-separated decimal numbers of 0 to 255 each.
std::uint32_t StrToIpAddress(const std::string &text);

} // namespace IpAddressConversion
