#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The program's ini-style settings file: [Section] headers and Key=Value
// lines, UTF-8, line feeds. Sections and keys are matched ignoring case.
// Booleans are stored as 1 and 0, integers in decimal. The whole file is read
// at construction; writes change the copy in memory until Save, which
// replaces the file atomically. Lines it does not understand (comments,
// keys of other versions) are kept as they are.
class TSettingsFile
{
public:
    explicit TSettingsFile(QString fileName);

    const QString &FileName() const { return m_fileName; }

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // The default when the key is missing or its value is not a decimal number.
    int ReadInteger(const QString &section, const QString &key, int defaultValue) const;
    // Any number other than 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // False when the file cannot be written.
    bool Save() const;

private:
    struct Line
    {
        QString text; // as read, for lines that are not Key=Value
        QString key;
        QString value;
        bool isValue = false;
    };
    struct Section
    {
        QString name;
        std::vector<Line> lines;
    };

    void Load();
    const Section *FindSection(const QString &name) const;
    Section *FindSection(const QString &name);
    const Line *FindValue(const QString &section, const QString &key) const;
    QByteArray Content() const;

    QString m_fileName;
    // The first entry holds the lines before any header and has no name.
    std::vector<Section> m_sections;
};
