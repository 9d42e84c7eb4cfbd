#pragma once

#include "link/CcfpDefaultModeLayer.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// The protocol's master side at its barest, as a floor for the tool's link:
// one thread on a raw pseudo-terminal, each exchange written at once and
// its answer read as soon as it arrives, with the same sequences the link
// sends and the same recognition of the answers. No queues, no other
// threads, no event loop.
class BareMaster
{
public:
    using Kind = TCcfpDefaultModeLayer::ExchangeKind;
    using Result = TCcfpDefaultModeLayer::ExchangeResult;

    explicit BareMaster(const QString &device);
    ~BareMaster();
    BareMaster(const BareMaster &) = delete;
    BareMaster &operator=(const BareMaster &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // Resynchronises the line.
    bool start();
    // Takes and acknowledges what the server holds until it has nothing to
    // send.
    bool drain();
    // Poll, send request, the frame, end of transmission: one NDU sent as
    // the link sends it.
    bool sendNdu(const std::vector<std::uint8_t> &ndu);
    // One poll cycle: polls and acknowledges each frame until the end of
    // transmission, calling onFrame with each NDU's length as it arrives.
    // Returns how many came (0 when the server had nothing), -1 on a fault.
    int pollCycle(const std::function<void(int length)> &onFrame = {});

    // Bytes on the line both ways since the last reset.
    std::uint64_t lineBytes() const { return m_lineBytes; }
    void resetLineBytes() { m_lineBytes = 0; }

private:
    Result exchange(Kind kind, const std::vector<std::uint8_t> &bytes);
    bool write(const std::vector<std::uint8_t> &bytes);

    int m_fd = -1;
    std::uint64_t m_lineBytes = 0;
    std::uint8_t m_headerBit = 0;
    TNduBuffer m_received;
    std::vector<std::uint8_t> m_buffer;
};
