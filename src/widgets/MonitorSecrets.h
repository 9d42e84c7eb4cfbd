#pragma once

#include "link/LineSecretMasker.h"

// The secret bytes of the event messages, for the monitors' maskers.
namespace MonitorSecrets {

TNduSecretRanges EventSecretRanges();

} // namespace MonitorSecrets
