/*
 * Joins a message to the unit and function that raised it, with bare carriage returns between
 * lines.
 */
#include "ErrorStd.h"

namespace Error_Std {

std::string ErrorText(const std::string &message, const std::string &unitName,
                      const std::string &functionName)
{
    return message + "\r\rUnit: " + unitName + "\rFunction: " + functionName;
}

} // namespace Error_Std
