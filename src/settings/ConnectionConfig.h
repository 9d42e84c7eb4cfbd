#pragma once

#include "ConnectionData.h"
#include "foundation/HalvoException.h"

#include <QString>
#include <QStringList>

#include <vector>

class EConnectionConfigError : public EHalvoException
{
public:
    using EHalvoException::EHalvoException;
};

// The user's stored connections and their file: one line per connection of
// "KEY=value; " items, CR LF line ends, 8-bit text.
class TConnectionConfig
{
public:
    static constexpr const char *DefaultFileName = "Communications Configuration.cc";
    static constexpr std::uint8_t DefaultComPort = 1;
    static constexpr std::uint16_t DefaultTcpPort = 10000;

    int ConnectionCount() const { return static_cast<int>(m_connections.size()); }
    void AddConnection(const TConnectionData &record);
    // Throws EConnectionConfigError "Number outside of Array".
    TConnectionData GetConnection(int index) const;
    // Throws EConnectionConfigError "Connection not found!".
    int IndexOfName(const QString &name) const;
    // -1 when no record has the (trimmed) name.
    int FindName(const QString &name) const;
    void DeleteConnection(int index);
    void ClearConnections() { m_connections.clear(); }

    // False when the file cannot be read; the list is then left as it was.
    bool LoadConnections(const QString &fileName);
    // Writes a temporary file and renames it into place, so a failed write
    // leaves the previous file intact. False when anything fails.
    bool SaveConnections(const QString &fileName) const;
    void SortConnections();

    // The name itself, or with " (Duplicate Name #n)" for the first n that
    // no record uses; never longer than a name may be.
    QString UniqueName(const QString &name) const;

    static QString FormatConnectionLine(const TConnectionData &record);
    // Throws EConnectionConfigError "Unknown Connection" for an unknown type.
    static TConnectionData ParseConnectionLine(const QString &line);
    // The value of the first item the key starts (case ignored), trimmed;
    // empty when no item has the key.
    static QString ValueOfKey(const QString &key, const QString &line);

private:
    // Formatted lines sorted ignoring case, identical lines (ignoring case)
    // only once.
    struct SortedLine
    {
        QString text;
        std::size_t index; // of the record in m_connections
    };
    std::vector<SortedLine> SortedUniqueLines() const;

    std::vector<TConnectionData> m_connections;
};
