#pragma once

#include "foundation/HalvoException.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <string>

// A wire value that cannot be converted; the text is user-visible.
class EConvertError : public EHalvoException
{
public:
    using EHalvoException::EHalvoException;
};

// SIP configuration keys; on the wire each travels as its key text.
enum TSipKey : std::uint8_t {
    SipAuthPassword,
    SipAuthUsername,
    SipDefaultDomain,
    SipDtmfDuration,
    SipDtmfInfo,
    SipDtmfRtp,
    SipDtmfRtpPayloadType,
    SipLocalPort,
    SipMaxForwards,
    SipMediaCodecs,
    SipMediaPort,
    SipMediaPtime,
    SipMediaSymmetric,
    SipMediaTos,
    SipMwiEnable,
    SipMwiExpire,
    SipMwiSubscribe,
    SipOnHoldTone,
    SipPoundDialsOverlap,
    SipProxyDomain,
    SipProxyDomain2,
    SipProxyDomain3,
    SipProxyDomain4,
    SipProxyPort,
    SipProxyPort2,
    SipProxyPort3,
    SipProxyPort4,
    SipProxyPriority,
    SipProxyPriority2,
    SipProxyPriority3,
    SipProxyPriority4,
    SipProxyWeight,
    SipProxyWeight2,
    SipProxyWeight3,
    SipProxyWeight4,
    SipProxyTransport,
    SipRegistrationExpire,
    SipSendToCurrentRegistrar,
    SipSeparateEndpointPorts,
    SipShowStatusText,
    SipTos,
    SipCallWaiting,
    SipKeyCount
};

// Conversions between wire values shared by several families and their text
// forms. Texts for the user are translated where the value tables say so.
namespace SharedEventDataGateway {

QString MsfReleaseReasonToStr(std::uint8_t reason);
QString UserDataErrorToStr(std::uint8_t error);
QString SmsStatusToStr(std::uint8_t status);
QString PpStatus1ToStr(std::uint8_t status);
QString PpStatus2ToStr(std::uint8_t status);
QString SensorTypeToStr(std::uint8_t type);
QString ExtHwTypeToStr(std::uint8_t type);
QString RfpManagementStatusToStr(std::uint8_t status);
QString SystemModelToStr(std::uint8_t model);

// IP address mode: 1 DHCP, 0 static. DNS mode: 0 static, other automatic.
std::string IpModeToStr(std::uint8_t mode);
std::string DnsModeToStr(std::uint8_t mode);
std::uint8_t StrToIpMode(const std::string &text);
std::uint8_t StrToDnsMode(const std::string &text);

// Throws EConvertError for a key above SipCallWaiting.
std::string SipKeyToStr(TSipKey key);
// Exact, case-sensitive; throws EConvertError for any other text.
TSipKey StrToSipKey(const std::string &text);

// A whole decimal integer; throws EConvertError for anything else.
int StrToInt(const std::string &text);

// "yyyy-MM-dd hh:mm:ss" to a local date-time; throws EConvertError for
// another length, non-numeric fields or an impossible date or time.
QDateTime DateTimeStrToDateTime(const std::string &text);

} // namespace SharedEventDataGateway
