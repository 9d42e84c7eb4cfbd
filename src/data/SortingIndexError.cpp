/*
 * Builds the exception with its message translated at construction and kept as a std::string.
 */
#include "data/SortingIndexError.h"

#include "foundation/Translation.h"

ESortingIndexError::ESortingIndexError()
    : EHalvoException(Tr("Sorting index error (not in range)").toStdString())
{
}
