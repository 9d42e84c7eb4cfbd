/*
 * Tests how TCcfpCommandModeLayer splits each input chunk into text events: a carriage return ends
 * a complete line, line feeds are dropped, and text after the last carriage return is reported as
 * an incomplete piece. Nothing carries over between chunks, an exception from the receiver does
 * not stop later lines, and input with no receiver produces nothing.
 */
#include "link/CcfpCommandModeLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TextCase
{
    const char *name;
    std::vector<std::uint8_t> chunk;
    // Each event as text, then '+' for a complete line or '-' for a piece.
    std::vector<std::string> events;
};

class CommandModeSplitting : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(CommandModeSplitting, SplitsOneChunkIntoLines)
{
    const TextCase &c = GetParam();
    TCcfpCommandModeLayer layer;
    std::vector<std::string> events;
    layer.OnText = [&](TCcfpCommandModeLayer *sender, const QByteArray &text, bool complete) {
        EXPECT_EQ(sender, &layer);
        events.push_back(text.toStdString() + (complete ? "+" : "-"));
    };
    layer.Input(c.chunk);
    EXPECT_EQ(events, c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, CommandModeSplitting,
    ::testing::Values(TextCase {"OkCrLf", {'O', 'K', 0x0D, 0x0A}, {"OK+"}},
                      TextCase {"LineThenPiece", {'A', 'B', 0x0D, 'C', 'D'}, {"AB+", "CD-"}},
                      TextCase {"TwoEmptyLines", {0x0D, 0x0D}, {"+", "+"}},
                      TextCase {"OnlyLineFeeds", {0x0A, 0x0A, 0x0A}, {}},
                      TextCase {"EightBitText", {0xE4, 'x', 0x0A, 'y', 0x0D}, {"\xE4xy+"}},
                      TextCase {"Empty", {}, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CommandModeLayer, KeepsNothingBetweenChunksAndSurvivesAThrowingReceiver)
{
    TCcfpCommandModeLayer layer;
    std::vector<std::string> events;
    layer.OnText = [&](TCcfpCommandModeLayer *, const QByteArray &text, bool complete) {
        events.push_back(text.toStdString() + (complete ? "+" : "-"));
        if (text == "X")
            throw std::runtime_error("receiver failed");
    };
    const std::uint8_t first[] = {'X', 0x0D, 'a', 'b'};
    const std::uint8_t second[] = {'c', 0x0D};
    layer.Input(TByteView(first, 4));
    layer.Input(TByteView(second, 2));
    // "ab" ends the first chunk and is reported as a piece, then "c" starts fresh; the throw on
    // "X" did not stop "ab" from being reported.
    EXPECT_EQ(events, (std::vector<std::string> {"X+", "ab-", "c+"}));

    // Without a receiver nothing happens.
    layer.OnText = nullptr;
    layer.Input(TByteView(first, 4));
}

} // namespace
