/*
 * Keeps status texts in a deque trimmed from the front to the capacity, and reports each addition
 * and each clearing through signals.
 */
#include "foundation/StatusHistory.h"

#include <algorithm>

// A capacity below 1 becomes 1, so the newest entry is always kept.
TStatusHistory::TStatusHistory(int capacity, QObject *parent)
    : QObject(parent), m_capacity(std::max(1, capacity))
{
}

void TStatusHistory::Add(const QString &text, const QDateTime &time)
{
    if (text.trimmed().isEmpty())
        return;
    Entry entry {time, text};
    m_entries.push_back(entry);
    int dropped = 0;
    // With capacity 500 and 500 kept, one more Add pops one entry and reports dropped as 1.
    while (int(m_entries.size()) > m_capacity) {
        m_entries.pop_front();
        ++dropped;
    }
    emit added(entry, dropped);
}

void TStatusHistory::Clear()
{
    m_entries.clear();
    emit cleared();
}

QString TStatusHistory::Line(const Entry &entry)
{
    return entry.Time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QStringLiteral("  ") + entry.Text;
}

QString TStatusHistory::Text() const
{
    QString text;
    for (const Entry &entry : m_entries)
        text += Line(entry) + QLatin1Char('\n');
    return text;
}
