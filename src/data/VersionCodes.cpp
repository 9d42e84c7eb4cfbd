/*
 * Reads the revision code out of a server version text and tests it against thresholds.
 * ExtractRevisionCode trims spaces, lower-cases the text and strips the "pcs" prefix. IsAtLeast
 * and IsBelow compare the result, and a text without the prefix passes both of them.
 */
#include "data/VersionCodes.h"

#include <algorithm>
#include <cctype>

namespace VersionCodes {

namespace {

constexpr std::string_view PcsPrefix = "pcs";
constexpr std::size_t CodeLength = 3;
constexpr std::string_view DevelopmentMarker = "trunk";

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return char(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

std::string_view Trimmed(std::string_view text)
{
    // Only spaces are trimmed. An empty or all-space text becomes empty and then fails the prefix
    // test.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Ordinal on unsigned character codes, a proper prefix being smaller.
int Compare(std::string_view a, std::string_view b)
{
    return a.compare(b);
}

} // namespace

std::string ExtractRevisionCode(std::string_view versionText)
{
    const std::string text = LowerCase(Trimmed(versionText));
    if (!std::string_view(text).starts_with(PcsPrefix))
        throw ENotAPcs();
    // substr stops at the end, so "PCS04" yields "04", which is below "04a" as a proper prefix.
    return text.substr(PcsPrefix.size(), CodeLength);
}

bool IsAtLeast(std::string_view versionText, std::string_view threshold)
{
    try {
        return Compare(ExtractRevisionCode(versionText), threshold) >= 0;
    } catch (const ENotAPcs &) {
        return true;
    }
}

bool IsBelow(std::string_view versionText, std::string_view threshold)
{
    try {
        return Compare(ExtractRevisionCode(versionText), threshold) < 0;
    } catch (const ENotAPcs &) {
        return true;
    }
}

bool IsDevelopmentBuild(std::string_view versionText)
{
    // Searches the whole untrimmed text in any letter case, so "Trunk" anywhere counts.
    return LowerCase(versionText).find(DevelopmentMarker) != std::string::npos;
}

} // namespace VersionCodes
