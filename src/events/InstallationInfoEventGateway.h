#pragma once

#include "events/EventFamily.h"
#include "events/InstallationInfoMessages.h"

#include <array>
#include <cstdint>
#include <string>

// The installation info family, event code 0x34: the installer's company
// texts and the e-mail report settings, and the SMTP password, which the
// server never sends back. Builders refuse texts longer than their field
// (ERequestError) rather than cut them: a cut address or password would be
// stored without anyone noticing.
class TInstallationInfoEventGateway : public TEventFamily<0x34, TInstallationInfoMessages>
{
public:
    enum SubEvent : std::uint8_t {
        CompanyInfoReadReqCode = 0x20,
        CompanyInfoWriteReqCode = 0x21,
        EmailInfoReadReqCode = 0x23,
        EmailInfoWriteReqCode = 0x24,
        SmtpPasswordWriteReqCode = 0x26,
    };

    static constexpr std::size_t MaxTextLength = InstallationTextCapacity;
    static constexpr std::uint8_t MaxInterval = 30;

    static constexpr TSecretField SecretFields[] = {
        {SmtpPasswordWriteReqCode, &MessageSecrets::SecretTexts<0, 0, 1>},
    };

    // In wire order (CompanyText).
    using TCompanyInfo = std::array<std::string, CompanyTextCount>;

    struct TEmailInfo
    {
        // Days, 0 (disabled) to MaxInterval.
        std::uint8_t Interval = 0;
        std::uint16_t SmtpPort = 0;
        // In wire order (EmailText).
        std::array<std::string, EmailTextCount> Texts;
    };

    TEventNduPtr CompanyInfoReadReq() const;
    TEventNduPtr CompanyInfoWriteReq(const TCompanyInfo &info) const;
    TEventNduPtr EmailInfoReadReq() const;
    TEventNduPtr EmailInfoWriteReq(const TEmailInfo &info) const;
    TEventNduPtr SmtpPasswordWriteReq(const std::string &password) const;
};
