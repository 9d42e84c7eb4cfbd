#include "IpAddressConversion.h"

#include "events/SharedEventDataGateway.h"
#include "foundation/Translation.h"

#include <vector>

namespace IpAddressConversion {

std::string IpAddressToStr(std::uint32_t address)
{
    return std::to_string(address >> 24) + '.' + std::to_string((address >> 16) & 0xFF) + '.'
        + std::to_string((address >> 8) & 0xFF) + '.' + std::to_string(address & 0xFF);
}

std::uint32_t StrToIpAddress(const std::string &text)
{
    if (text.empty())
        return 0;
    std::vector<std::uint32_t> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(std::uint32_t(SharedEventDataGateway::StrToInt(text.substr(start, dot - start))));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    if (parts.size() != 4)
        throw EConvertError(
            Tr("'%1' is not a valid integer value.").arg(QString::fromLatin1(text)).toStdString());
    return (parts[0] << 24) + (parts[1] << 16) + (parts[2] << 8) + (parts[3] % 256);
}

} // namespace IpAddressConversion
