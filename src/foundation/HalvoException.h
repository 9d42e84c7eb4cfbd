#pragma once

#include <stdexcept>
#include <string>

// Root of the named exception classes of the utility modules. Each carries one
// message text, already translated where the text is translatable.
class EHalvoException : public std::runtime_error
{
public:
    explicit EHalvoException(const std::string &message) : std::runtime_error(message) { }
};
