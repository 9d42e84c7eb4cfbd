#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include <deque>
#include <vector>

// The recent status messages with the time each was shown, oldest first,
// bounded so a long session does not grow it without end. A support bundle
// reads Entries(); the window's history view follows added.
class TStatusHistory : public QObject
{
    Q_OBJECT

public:
    struct Entry
    {
        QDateTime Time;
        QString Text;
        bool operator==(const Entry &) const = default;
    };

    static constexpr int DefaultCapacity = 500;

    explicit TStatusHistory(int capacity = DefaultCapacity, QObject *parent = nullptr);

    // Empty texts (a status bar being cleared) are not kept.
    void Add(const QString &text, const QDateTime &time = QDateTime::currentDateTime());
    void Clear();
    std::vector<Entry> Entries() const { return {m_entries.begin(), m_entries.end()}; }
    int Capacity() const { return m_capacity; }
    // One line per entry, "yyyy-MM-dd hh:mm:ss  text", for the clipboard.
    QString Text() const;
    static QString Line(const Entry &entry);

signals:
    // After the entry was kept; dropped counts the oldest ones that made room.
    void added(const TStatusHistory::Entry &entry, int dropped);
    void cleared();

private:
    const int m_capacity;
    std::deque<Entry> m_entries;
};
