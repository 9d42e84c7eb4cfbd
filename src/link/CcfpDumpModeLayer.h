#pragma once

#include <cstdint>

// Receives the server's raw stream while the link is in dump mode. The tool
// does not process that stream: the bytes are discarded.
class TCcfpDumpModeLayer
{
public:
    void Input(const std::uint8_t *bytes, int count)
    {
        (void)bytes;
        (void)count;
    }
};
