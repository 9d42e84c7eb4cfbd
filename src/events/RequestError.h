#pragma once

#include "foundation/HalvoException.h"

// A request builder refuses arguments the message cannot carry (a text longer
// than its field, a selector out of range) instead of cutting them.
class ERequestError : public EHalvoException
{
public:
    using EHalvoException::EHalvoException;
};
