/*
 * These tests cover TStatusHistory, which keeps status-bar texts with their times, oldest first.
 * Blank texts are skipped. Past its capacity the oldest entry is dropped, and the added signal
 * reports how many went. Text() renders each entry on its own line as the time, two spaces, then
 * the message.
 */
#include "foundation/StatusHistory.h"

#include <gtest/gtest.h>

namespace {

const QDateTime Noon(QDate(2026, 3, 14), QTime(12, 0, 5));

TEST(StatusHistoryTest, KeepsEachTextWithItsTimeOldestFirst)
{
    TStatusHistory history;
    history.Add("Connecting to IP 10.0.0.5:10000 (Telnet)...", Noon);
    history.Add("Password accepted!", Noon.addSecs(2));
    // A status bar being cleared is no message.
    history.Add(QString(), Noon.addSecs(3));
    // Text made only of blanks is skipped just like a null string.
    history.Add("   ", Noon.addSecs(3));

    const std::vector<TStatusHistory::Entry> expected {
        {Noon, "Connecting to IP 10.0.0.5:10000 (Telnet)..."},
        {Noon.addSecs(2), "Password accepted!"},
    };
    EXPECT_EQ(history.Entries(), expected);
    // The seconds from each entry's own time appear in its line, so the two lines end in 05 and
    // 07.
    EXPECT_EQ(history.Text(),
              "2026-03-14 12:00:05  Connecting to IP 10.0.0.5:10000 (Telnet)...\n"
              "2026-03-14 12:00:07  Password accepted!\n");
}

TEST(StatusHistoryTest, DropsTheOldestBeyondItsCapacityAndSaysHowMany)
{
    // The history is built with a capacity of 3 entries.
    TStatusHistory history(3);
    std::vector<int> dropped;
    // added carries the new entry and how many entries that Add dropped.
    QObject::connect(&history, &TStatusHistory::added,
                     [&dropped](const TStatusHistory::Entry &, int count) { dropped.push_back(count); });
    for (int i = 1; i <= 5; ++i)
        history.Add(QString("message %1").arg(i), Noon.addSecs(i));

    const std::vector<TStatusHistory::Entry> entries = history.Entries();
    ASSERT_EQ(entries.size(), 3U);
    // Messages 1 and 2 were dropped, and message 3 keeps the time it was added with.
    EXPECT_EQ(entries.front().Text, "message 3");
    EXPECT_EQ(entries.front().Time, Noon.addSecs(3));
    EXPECT_EQ(entries.back().Text, "message 5");
    // The first three adds fit and drop 0; the fourth and fifth each push out one entry.
    EXPECT_EQ(dropped, (std::vector<int> {0, 0, 0, 1, 1}));

    // Clear empties both the entries and the rendered text.
    history.Clear();
    EXPECT_TRUE(history.Entries().empty());
    EXPECT_TRUE(history.Text().isEmpty());
}

TEST(StatusHistoryTest, StampsTheCurrentTimeByDefault)
{
    TStatusHistory history;
    const QDateTime before = QDateTime::currentDateTime();
    history.Add("Done");
    const QDateTime after = QDateTime::currentDateTime();
    ASSERT_EQ(history.Entries().size(), 1U);
    // No time is passed, so Add stamps the entry with a clock reading between before and after.
    EXPECT_GE(history.Entries().front().Time, before);
    EXPECT_LE(history.Entries().front().Time, after);
}

} // namespace
