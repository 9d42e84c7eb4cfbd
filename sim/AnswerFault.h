#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// A fault in the way the server answers one kind of request (event,
// sub-event): everything the request's handler sends is held back and then
// dropped, sent late, sent twice or sent as one burst. Applies to every
// matching request, or to the first count of them.
struct AnswerFault
{
    enum class Mode {
        // Nothing goes out.
        Silent,
        // Everything goes out after delayMs.
        Late,
        // Everything goes out, then all of it once more.
        Twice,
        // Everything goes out back to back in one write.
        Burst,
    };

    // Longer than the tool's 6000 ms wait for a confirm.
    static constexpr int DefaultLateMs = 6500;
    static constexpr int EveryRequest = -1;

    std::uint8_t event = 0;
    std::uint8_t subEvent = 0;
    Mode mode = Mode::Silent;
    int delayMs = DefaultLateMs;
    int count = EveryRequest;

    std::uint16_t key() const { return std::uint16_t(event << 8 | subEvent); }

    // "EVENT:SUB:MODE[:N]" with hex codes and MODE one of silent, late,
    // late=MS, twice, burst; N limits the fault to the first N requests.
    static std::optional<AnswerFault> parse(const QString &text, QString *error);
};
