#pragma once

#include <string>

namespace Error_Std {

// The standard layout of error texts: message, two CRs, "Unit: " unit, CR,
// "Function: " function.
std::string ErrorText(const std::string &message, const std::string &unitName,
                      const std::string &functionName);

} // namespace Error_Std
