#pragma once

#include "foundation/ByteView.h"

#include <QByteArray>

#include <cstdint>
#include <functional>

// Receives the server's bytes while the link is in command mode, where the
// server sends lines of text ended by CR. Each chunk is split on its own: a
// line not yet ended is reported as incomplete and not kept, so a receiver
// that wants whole lines joins the pieces itself.
class TCcfpCommandModeLayer
{
public:
    static constexpr std::uint8_t Cr = 0x0D;
    static constexpr std::uint8_t Lf = 0x0A;

    using TextEvent
        = std::function<void(TCcfpCommandModeLayer *sender, const QByteArray &text, bool lineComplete)>;

    void Input(TByteView bytes);

    TextEvent OnText;

private:
    void fire(const QByteArray &text, bool lineComplete);
};
