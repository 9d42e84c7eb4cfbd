/*
 * Success and failure end any job; cancelled ends only the flash loader.
 */
#include "jobs/JobNotification.h"

namespace JobNotification {

bool IsFinal(int number, int code)
{
    if (code == Success || code == Failure)
        return true;
    return number == WM_FLASH_LOADER && code == FlashCancelled;
}

} // namespace JobNotification
