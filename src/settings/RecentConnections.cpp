/*
 * Keeps up to Capacity connection names, most recent first. Use, Remove and Rename change only the
 * list in memory. Load and Save map list positions to the keys "1" to "5" in the Section of a
 * TSettingsFile.
 */
#include "settings/RecentConnections.h"

#include "settings/SettingsFile.h"

namespace {

QString Key(int position)
{
    // Position 0 is stored under the key "1".
    return QString::number(position + 1);
}

} // namespace

void TRecentConnections::Use(const QString &name)
{
    // An empty name is ignored, so it never takes a place in the list.
    if (name.isEmpty())
        return;
    // Names in the store are matched ignoring case.
    m_names.removeIf([&](const QString &kept) { return kept.compare(name, Qt::CaseInsensitive) == 0; });
    m_names.prepend(name);
    // For example, when the list already holds 5 names, Use with a new name prepends it, making 6,
    // and the oldest one is dropped.
    while (m_names.size() > Capacity)
        m_names.removeLast();
}

void TRecentConnections::Remove(const QString &name)
{
    m_names.removeIf([&](const QString &kept) { return kept.compare(name, Qt::CaseInsensitive) == 0; });
}

void TRecentConnections::Rename(const QString &oldName, const QString &newName)
{
    // Every entry that matches ignoring case is replaced, and its place is kept.
    for (QString &kept : m_names)
        if (kept.compare(oldName, Qt::CaseInsensitive) == 0)
            kept = newName;
}

void TRecentConnections::Load(const TSettingsFile &settings)
{
    m_names.clear();
    for (int position = 0; position < Capacity; ++position) {
        const QString name = settings.ReadString(QString::fromLatin1(Section), Key(position), QString());
        // Empty slots are skipped, so the gaps close up: names stored under keys 1 and 3 load as
        // positions 0 and 1.
        if (name.isEmpty())
            continue;
        // When a name appears twice ignoring case, the first one, which is the more recent, is
        // kept.
        if (!m_names.contains(name, Qt::CaseInsensitive))
            m_names << name;
    }
}

void TRecentConnections::Save(TSettingsFile &settings) const
{
    // All Capacity keys are written, the unused ones as empty values, so entries left over from a
    // longer earlier list are cleared.
    for (int position = 0; position < Capacity; ++position)
        settings.WriteString(QString::fromLatin1(Section), Key(position),
                             position < m_names.size() ? m_names[position] : QString());
}
