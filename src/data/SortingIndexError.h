#pragma once

#include "foundation/HalvoException.h"

// A statistics table asked to sort by a grid column it does not have.
class ESortingIndexError : public EHalvoException
{
public:
    ESortingIndexError();
};
