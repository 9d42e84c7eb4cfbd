/*
 * Keeps the user's connection records and reads and writes them as a text file with one line of
 * "KEY=value; " items per record. LoadConnections reads Latin-1 lines, drops blank lines and lines
 * starting with ';', sorts the rest ignoring case, and parses each one, skipping lines that throw.
 * SaveConnections and SortConnections both take their order from SortedUniqueLines, so the saved
 * file and the sorted list hold the same records in the same order. FormatConnectionLine and
 * ParseConnectionLine are static and are meant to round-trip: a line that is parsed and formatted
 * again comes out unchanged.
 */
#include "ConnectionConfig.h"

#include "foundation/FileSaving.h"
#include "foundation/Translation.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcConnectionConfig, "halvo.transport.connections")

namespace {

// Each item is one of these keys, then its value, then ItemEnd. ValueOfKey finds an item by this
// prefix, ignoring case.
constexpr auto KeyName = "NAME=";
constexpr auto KeyType = "CT=";
constexpr auto KeyCom = "COM=";
constexpr auto KeyPbxPrefix = "PBX_PREFIX=";
constexpr auto KeyPhoneNumber = "PHONE_NUMBER=";
constexpr auto KeyExtension = "EXTENSION=";
constexpr auto KeyWaitPause = "WAIT_PAUSE=";
constexpr auto KeyPulseDialing = "PULSE_DIALING=";
constexpr auto KeyIp = "IP=";
constexpr auto KeyPort = "PORT=";

// ParseConnectionLine compares these words after upper-casing, so a file may spell the type in any
// case.
constexpr auto WordNullModemCable = "NULL MODEM CABLE";
constexpr auto WordModem = "MODEM";
constexpr auto WordTelnet = "TELNET";
constexpr auto WordOffline = "OFFLINE";
constexpr auto WordTrue = "TRUE";
constexpr auto WordFalse = "FALSE";

// When reading, ValueOfKey splits on ';' alone and trims each item, so the space is optional.
constexpr auto ItemEnd = "; ";
constexpr auto LineEnd = "\r\n";

// Both the load sort and SortedUniqueLines order by this, so a loaded file and a saved file sort
// the same way.
bool LessIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

QString Item(const char *key, const QString &value)
{
    // For example, Item(KeyCom, "3") gives "COM=3; ".
    return QLatin1String(key) + value + QLatin1String(ItemEnd);
}

// A decimal number within [min, max], or the fallback when the text is not one.
int DecimalOr(const QString &text, int min, int max, int fallback)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // For example, "300" with the range 1..255 returns the fallback, and so does "abc" or an empty
    // text.
    return ok && value >= min && value <= max ? value : fallback;
}

} // namespace

void TConnectionConfig::AddConnection(const TConnectionData &record)
{
    // A name already in use is accepted here as well; UniqueName is the way to get a name that is
    // free.
    m_connections.push_back(record.CutToLimits());
}

TConnectionData TConnectionConfig::GetConnection(int index) const
{
    if (index < 0 || index >= ConnectionCount())
        throw EConnectionConfigError("Number outside of Array");
    return m_connections[static_cast<std::size_t>(index)];
}

int TConnectionConfig::FindName(const QString &name) const
{
    // Only the argument is trimmed, and the match is case sensitive, so "Lab" does not find "lab".
    // When several records match, the first one wins.
    const QString trimmed = name.trimmed();
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [&](const TConnectionData &c) { return c.Name == trimmed; });
    return it == m_connections.end() ? -1 : static_cast<int>(it - m_connections.begin());
}

int TConnectionConfig::IndexOfName(const QString &name) const
{
    const int index = FindName(name);
    if (index < 0)
        throw EConnectionConfigError("Connection not found!");
    return index;
}

void TConnectionConfig::DeleteConnection(int index)
{
    // An index outside the list is ignored rather than thrown.
    if (index >= 0 && index < ConnectionCount())
        m_connections.erase(m_connections.begin() + index);
}

bool TConnectionConfig::LoadConnections(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcConnectionConfig) << "cannot read" << fileName << file.errorString();
        return false;
    }
    const QByteArray content = file.readAll();
    // A read that fails partway is reported just like a failed open.
    if (file.error() != QFileDevice::NoError) {
        qCWarning(lcConnectionConfig) << "cannot read" << fileName << file.errorString();
        return false;
    }

    QStringList lines;
    // Trimming also removes the CR of a CR LF line end. Latin-1 matches the toLatin1 used by
    // SaveConnections.
    for (const QByteArray &raw : content.split('\n')) {
        const QString line = QString::fromLatin1(raw).trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1Char(';')))
            lines.append(line);
    }
    // The sort is stable, so lines that differ only in case keep their order from the file.
    std::stable_sort(lines.begin(), lines.end(), LessIgnoringCase);

    // The list is cleared only after the read has succeeded, so a failed read leaves the old list
    // in place.
    m_connections.clear();
    for (const QString &line : std::as_const(lines)) {
        try {
            // Identical lines are all loaded here; only SaveConnections and SortConnections
            // collapse them.
            m_connections.push_back(ParseConnectionLine(line));
        } catch (const EConnectionConfigError &e) {
            qCDebug(lcConnectionConfig) << "skipped line" << line << e.what();
        }
    }
    return true;
}

bool TConnectionConfig::SaveConnections(const QString &fileName) const
{
    QByteArray content;
    for (const SortedLine &line : SortedUniqueLines())
        content += line.text.toLatin1() + LineEnd;

    QString error;
    if (!FileSaving::SaveAtomically(fileName, content, &error)) {
        qCWarning(lcConnectionConfig) << "cannot write" << fileName << error;
        return false;
    }
    return true;
}

void TConnectionConfig::SortConnections()
{
    // The records are kept rather than parsed back from their lines: a name
    // holding a key such as "CT=" would otherwise lose the record.
    std::vector<TConnectionData> sorted;
    // Records whose formatted lines are equal ignoring case are dropped here, keeping the earliest
    // one.
    for (const SortedLine &line : SortedUniqueLines()) {
        TConnectionData record = m_connections[line.index];
        // FormatConnectionLine writes the name trimmed, so trimming here makes the record match
        // what a save and a reload would give back.
        record.Name = record.Name.trimmed();
        sorted.push_back(record);
    }
    m_connections = std::move(sorted);
}

std::vector<TConnectionConfig::SortedLine> TConnectionConfig::SortedUniqueLines() const
{
    std::vector<SortedLine> lines;
    const auto less
        = [](const SortedLine &a, const SortedLine &b) { return LessIgnoringCase(a.text, b.text); };
    for (std::size_t i = 0; i < m_connections.size(); ++i) {
        const SortedLine line {FormatConnectionLine(m_connections[i]), i};
        // lower_bound finds the first line that is not less. When that line equals the new one
        // ignoring case, the new record is skipped. For example, records with the names "a" and
        // "A" and type Offline keep only the first.
        const auto at = std::lower_bound(lines.begin(), lines.end(), line, less);
        if (at == lines.end() || QString::compare(at->text, line.text, Qt::CaseInsensitive) != 0)
            lines.insert(at, line);
    }
    return lines;
}

QString TConnectionConfig::UniqueName(const QString &name) const
{
    const QString base = name.trimmed();
    // The first candidate is the name itself, cut to the limit.
    QString candidate = base.left(TConnectionData::MaxNameLength);
    for (int n = 1; FindName(candidate) >= 0; ++n) {
        // The number must survive the cut, or the candidates would repeat.
        const QString suffix = Tr(" (Duplicate Name #%d)").replace(QLatin1String("%d"), QString::number(n));
        // For the untranslated suffix, n=1 gives " (Duplicate Name #1)", which is 20 characters,
        // so a 60-character name is cut to 40 and the suffix appended.
        candidate = base.left(TConnectionData::MaxNameLength - suffix.size()) + suffix;
        // This keeps the result within MaxNameLength whatever the length of the translated suffix.
        candidate = candidate.left(TConnectionData::MaxNameLength);
    }
    return candidate;
}

QString TConnectionConfig::FormatConnectionLine(const TConnectionData &record)
{
    // Only the fields of the record's type are written. For example, a Telnet record gives
    // "NAME=Lab; CT=TELNET; IP=...; PORT=23; ".
    QString line = Item(KeyName, record.Name.trimmed());
    switch (record.ConnectionType) {
    case ConnectionType::NullModemCable:
        line += Item(KeyType, WordNullModemCable) + Item(KeyCom, QString::number(record.ComPort));
        break;
    case ConnectionType::Modem:
        line += Item(KeyType, WordModem) + Item(KeyCom, QString::number(record.ComPort))
            + Item(KeyPbxPrefix, record.PbxPrefix) + Item(KeyPhoneNumber, record.PhoneNumber)
            + Item(KeyExtension, record.Extension) + Item(KeyWaitPause, record.WaitPause)
            + Item(KeyPulseDialing, record.PulseDialing ? WordTrue : WordFalse);
        break;
    case ConnectionType::Telnet:
        line += Item(KeyType, WordTelnet) + Item(KeyIp, record.IpAddress)
            + Item(KeyPort, QString::number(record.TcpPort));
        break;
    case ConnectionType::Offline:
        line += Item(KeyType, WordOffline);
        break;
    }
    return line;
}

QString TConnectionConfig::ValueOfKey(const QString &key, const QString &line)
{
    // Only the key an item starts with counts: a name such as "Lab CT=MODEM"
    // found as the type would change the connection each time it is saved
    // and read back.
    for (const QString &item : line.split(QLatin1Char(';'))) {
        const QString text = item.trimmed();
        // The first item whose text starts with the key wins.
        if (text.startsWith(key, Qt::CaseInsensitive))
            return text.mid(key.size()).trimmed();
    }
    return {};
}

TConnectionData TConnectionConfig::ParseConnectionLine(const QString &line)
{
    const auto value = [&](const char *key) { return ValueOfKey(QLatin1String(key), line); };

    TConnectionData record;
    record.Name = value(KeyName);
    // A missing CT item gives an empty text, which falls through to the throw.
    const QString type = value(KeyType).toUpper();
    if (type == QLatin1String(WordNullModemCable))
        record.ConnectionType = ConnectionType::NullModemCable;
    else if (type == QLatin1String(WordModem))
        record.ConnectionType = ConnectionType::Modem;
    else if (type == QLatin1String(WordTelnet))
        record.ConnectionType = ConnectionType::Telnet;
    else if (type == QLatin1String(WordOffline))
        record.ConnectionType = ConnectionType::Offline;
    else
        throw EConnectionConfigError("Unknown Connection");

    if (record.ConnectionType == ConnectionType::NullModemCable
        || record.ConnectionType == ConnectionType::Modem) {
        // Port numbers that do not fit a port byte count as unreadable.
        record.ComPort = static_cast<std::uint8_t>(DecimalOr(value(KeyCom), 1, 255, DefaultComPort));
    }
    if (record.ConnectionType == ConnectionType::Modem) {
        record.PbxPrefix = value(KeyPbxPrefix);
        record.PhoneNumber = value(KeyPhoneNumber);
        record.Extension = value(KeyExtension);
        record.WaitPause = value(KeyWaitPause);
        // Anything other than TRUE, ignoring case, reads as false, and so does a missing item.
        record.PulseDialing = value(KeyPulseDialing).toUpper() == QLatin1String(WordTrue);
    }
    if (record.ConnectionType == ConnectionType::Telnet) {
        record.IpAddress = value(KeyIp);
        // A missing or unreadable PORT gives DefaultTcpPort, 10000.
        record.TcpPort = static_cast<std::uint16_t>(DecimalOr(value(KeyPort), 0, 65535, DefaultTcpPort));
    }
    // A value cut to its limit may end in a space the next read would trim,
    // and the line would change each time it is saved.
    TConnectionData cut = record.CutToLimits();
    for (QString *text :
         {&cut.Name, &cut.PbxPrefix, &cut.PhoneNumber, &cut.Extension, &cut.WaitPause, &cut.IpAddress})
        *text = text->trimmed();
    return cut;
}
