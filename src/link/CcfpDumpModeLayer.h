#pragma once

#include "foundation/ByteView.h"

#include <cstdint>

// Receives the server's raw stream while the link is in dump mode. The tool
// does not process that stream: the bytes are discarded.
class TCcfpDumpModeLayer
{
public:
    void Input(TByteView bytes) { (void)bytes; }
};
