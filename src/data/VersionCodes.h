#pragma once

#include "foundation/HalvoException.h"

#include <string>
#include <string_view>

class ENotAPcs : public EHalvoException
{
public:
    ENotAPcs() : EHalvoException("Not a PCS") { }
};

// Revision codes of the server's software ("PCS04G" is revision 04g) and the
// tests the window switches its functions with. Codes compare ordinally on
// their 8-bit characters, so "04_" lies after 049 and before 04a. A version
// text that is no PCS (a development build) passes every test.
namespace VersionCodes {

// The three characters after "pcs" of the trimmed, lower-cased text (fewer
// when the text is shorter); throws ENotAPcs when it does not start so.
std::string ExtractRevisionCode(std::string_view versionText);
bool IsAtLeast(std::string_view versionText, std::string_view threshold);
bool IsBelow(std::string_view versionText, std::string_view threshold);
bool IsDevelopmentBuild(std::string_view versionText);

} // namespace VersionCodes
