#pragma once

#include "events/BoundedString.h"
#include "events/MessageList.h"
#include "events/NduReader.h"

#include <array>
#include <cstdint>

// Messages of the installation info family (event code 0x34) that the tool
// decodes. Each text is read with the bounded reader and cut to 50 characters.

// The installer's company texts in wire order.
enum class CompanyText : std::size_t {
    Name,
    Address,
    Zip,
    City,
    State,
    Country,
    ContactPerson,
    DirectPhone,
    DirectEmail,
    CompanyPhone,
    CompanyFax,
    Count
};
constexpr std::size_t CompanyTextCount = std::size_t(CompanyText::Count);

// The e-mail report texts in wire order.
enum class EmailText : std::size_t {
    SmtpAddress,
    SmtpUser,
    ReplyAddress,
    RecipientAddress,
    Cc1Address,
    Cc2Address,
    Cc3Address,
    Count
};
constexpr std::size_t EmailTextCount = std::size_t(EmailText::Count);

constexpr std::size_t InstallationTextCapacity = 50;
using TInstallationText = TBoundedString<InstallationTextCapacity>;

struct TCompanyInfoCfm
{
    static constexpr std::uint8_t SubEventCode = 0x22;
    static constexpr const char *ErrorText = "Exception in CompanyInfoCfm";

    std::array<TInstallationText, CompanyTextCount> Texts;

    const TInstallationText &text(CompanyText which) const { return Texts[std::size_t(which)]; }
    void Decode(TNduReader &reader)
    {
        for (auto &text : Texts)
            text = reader.boundedText();
    }
    bool operator==(const TCompanyInfoCfm &) const = default;
};

struct TEmailInfoCfm
{
    static constexpr std::uint8_t SubEventCode = 0x25;
    static constexpr const char *ErrorText = "Exception in EmailInfoCfm";

    // Days between automatic reports; 0 disables them.
    std::uint8_t Interval = 0;
    std::uint16_t SmtpPort = 0;
    std::array<TInstallationText, EmailTextCount> Texts;

    const TInstallationText &text(EmailText which) const { return Texts[std::size_t(which)]; }
    void Decode(TNduReader &reader)
    {
        Interval = reader.byte();
        SmtpPort = reader.word();
        for (auto &text : Texts)
            text = reader.boundedText();
    }
    bool operator==(const TEmailInfoCfm &) const = default;
};

using TInstallationInfoMessages = TMessageList<TCompanyInfoCfm, TEmailInfoCfm>;
