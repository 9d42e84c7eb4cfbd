#pragma once

#include <QString>
#include <QStringList>

class TSettingsFile;

// The names of the connections used last, most recent first, without
// duplicates, kept in the settings file for the File menu.
class TRecentConnections
{
public:
    static constexpr int Capacity = 5;
    static constexpr const char *Section = "Recent Connections";

    QStringList Names() const { return m_names; }
    // Moves the name to the front; an older entry of it goes.
    void Use(const QString &name);
    void Remove(const QString &name);
    // A connection renamed in the store keeps its place.
    void Rename(const QString &oldName, const QString &newName);

    void Load(const TSettingsFile &settings);
    void Save(TSettingsFile &settings) const;

private:
    QStringList m_names;
};
