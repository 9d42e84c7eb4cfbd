/*
 * Converts between a 32-bit IP address and dotted decimal text, with the first octet in the most
 * significant byte. Parsing splits on dots, converts each part with
 * SharedEventDataGateway::StrToInt, then checks the part count and each range before packing.
 */
#include "IpAddressConversion.h"

#include "events/SharedEventDataGateway.h"
#include "foundation/Translation.h"

#include <vector>

namespace IpAddressConversion {

namespace {

constexpr std::size_t OctetCount = 4;
constexpr int MaxOctet = 255;

[[noreturn]] void NotAnAddress(const std::string &text)
{
    throw EConvertError(Tr("'%1' is not a valid IP address.").arg(QString::fromLatin1(text)).toStdString());
}

} // namespace

std::string IpAddressToStr(std::uint32_t address)
{
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.'
        + std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

std::uint32_t StrToIpAddress(const std::string &text)
{
    if (text.empty())
        return 0;
    std::vector<int> octets;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        // With dot == npos, substr takes the rest of the text, so the last part is read before the
        // loop ends.
        octets.push_back(SharedEventDataGateway::StrToInt(text.substr(start, dot - start)));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // "1.2.3" yields three parts and throws here.
    if (octets.size() != OctetCount)
        throw EConvertError(
            Tr("'%1' is not a valid integer value.").arg(QString::fromLatin1(text)).toStdString());
    std::uint32_t address = 0;
    for (const int octet : octets) {
        // A value that does not fit its byte would wrap into another address.
        if (octet < 0 || octet > MaxOctet)
            NotAnAddress(text);
        address = address << 8 | std::uint32_t(octet);
    }
    return address;
}

} // namespace IpAddressConversion
