/*
 * Holds the settings file in memory as a list of sections, each a list of lines, and keeps the
 * text of every line as it was read. Load sorts lines into sections, recognising headers and
 * Key=Value lines. Reads go through FindSection and FindValue, which return the first match
 * ignoring case. WriteString changes a value in place or inserts a new key. Content rebuilds the
 * file with unchanged lines exactly as read, and Save writes that content atomically.
 */
#include "SettingsFile.h"

#include "foundation/FileSaving.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSettingsFile, "halvo.transport.settings")

namespace {

bool SameName(const QString &a, const QString &b)
{
    // This one comparison matches both section names and keys.
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// A value holding a line break would end its line and could start a new key.
QString OneLine(QString value)
{
    // For example, "a\r\nb" becomes "a  b".
    value.replace('\r', ' ');
    value.replace('\n', ' ');
    return value;
}

} // namespace

TSettingsFile::TSettingsFile(QString fileName) : m_fileName(std::move(fileName))
{
    // The unnamed section for lines before the first header must exist before Load, because Load
    // appends to m_sections.back().
    m_sections.push_back({});
    Load();
}

void TSettingsFile::Load()
{
    QFile file(m_fileName);
    // A missing file leaves an empty settings file, without a warning; the first Save then creates
    // the file.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcSettingsFile) << "cannot read" << m_fileName << file.errorString();
        return;
    }
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString text = lines[i];
        // Every carriage return before the line feed: one kept would read
        // as the line end after the next save, which would drop it.
        while (text.endsWith('\r'))
            text.chop(1);
        // For example, "a=1\n" splits into "a=1" and "", and that final empty piece is skipped.
        if (i == lines.size() - 1 && text.isEmpty())
            break; // after the last line end
        const QString trimmed = text.trimmed();
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            // The name is trimmed inside the brackets, so "[ USER ]" is found as "USER". A
            // repeated header starts a further section that lookups never reach, because they
            // return the first match.
            m_sections.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), {}});
            continue;
        }
        Line line;
        // Value lines keep their text too, so a key that is never written is saved with its
        // original spacing.
        line.text = text;
        const qsizetype equals = text.indexOf('=');
        // The '=' must come after at least one character. Lines starting with ';' or '#' stay
        // plain text even when they contain '='.
        if (equals > 0 && !trimmed.startsWith(';') && !trimmed.startsWith('#')) {
            line.key = text.left(equals).trimmed();
            line.value = text.mid(equals + 1).trimmed();
            // A key of only spaces trims to empty, so that line stays text.
            line.isValue = !line.key.isEmpty();
        }
        m_sections.back().lines.push_back(line);
    }
}

const TSettingsFile::Section *TSettingsFile::FindSection(const QString &name) const
{
    // Starting after the unnamed section means no lookup reaches the lines before the first
    // header.
    const auto it = std::find_if(m_sections.begin() + 1, m_sections.end(),
                                 [&](const Section &s) { return SameName(s.name, name); });
    return it == m_sections.end() ? nullptr : &*it;
}

TSettingsFile::Section *TSettingsFile::FindSection(const QString &name)
{
    // The non-const lookup reuses the const one, so both always find the same section.
    return const_cast<Section *>(std::as_const(*this).FindSection(name));
}

const TSettingsFile::Line *TSettingsFile::FindValue(const QString &section, const QString &key) const
{
    const Section *s = FindSection(section);
    if (!s)
        return nullptr;
    const auto it = std::find_if(s->lines.begin(), s->lines.end(),
                                 [&](const Line &l) { return l.isValue && SameName(l.key, key); });
    return it == s->lines.end() ? nullptr : &*it;
}

bool TSettingsFile::SectionExists(const QString &section) const
{
    return FindSection(section) != nullptr;
}

bool TSettingsFile::ValueExists(const QString &section, const QString &key) const
{
    return FindValue(section, key) != nullptr;
}

QString TSettingsFile::ReadString(const QString &section, const QString &key,
                                  const QString &defaultValue) const
{
    const Line *line = FindValue(section, key);
    return line ? line->value : defaultValue;
}

int TSettingsFile::ReadInteger(const QString &section, const QString &key, int defaultValue) const
{
    bool ok = false;
    // A missing key reads as empty, and toInt fails on that. So does "12abc", and both give the
    // default.
    const int value = ReadString(section, key, {}).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool TSettingsFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    // For example, "2" reads as true, while "yes" is not a number and gives the default.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TSettingsFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    Section *s = FindSection(section);
    if (!s) {
        // A new section goes at the end of the file under the name as given.
        m_sections.push_back({section, {}});
        s = &m_sections.back();
    }
    const auto it = std::find_if(s->lines.begin(), s->lines.end(),
                                 [&](const Line &l) { return l.isValue && SameName(l.key, key); });
    if (it != s->lines.end()) {
        // The key keeps its stored spelling. Clearing the text makes Content write "key=value" in
        // place of the line as read.
        it->value = OneLine(value);
        it->text.clear();
        return;
    }
    // New keys go after the section's last key, before any trailing blank lines.
    auto last = std::find_if(s->lines.rbegin(), s->lines.rend(),
                             [](const Line &l) { return !l.text.trimmed().isEmpty() || l.isValue; });
    // For example, in lines "a=1", "; note", "", "", the last line that is not blank is "; note",
    // so the key goes after it. In a section with no such line, the key goes first.
    s->lines.insert(last.base(), Line {{}, key, OneLine(value), true});
}

void TSettingsFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TSettingsFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteInteger(section, key, value ? 1 : 0);
}

QByteArray TSettingsFile::Content() const
{
    QString text;
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        const Section &section = m_sections[i];
        if (i > 0) {
            // A blank line between sections, as the file had or as added ones get.
            if (i > 1 && !text.endsWith(QLatin1String("\n\n")))
                text += '\n';
            // The header is written with its trimmed name, so "[ USER ]" is saved as "[USER]".
            text += '[' + section.name + "]\n";
        }
        for (const Line &line : section.lines)
            text += (line.isValue && line.text.isEmpty() ? line.key + '=' + line.value : line.text) + '\n';
    }
    // The text is written as UTF-8 with LF line ends only, so a file read with CR LF is saved with
    // LF.
    return text.toUtf8();
}

bool TSettingsFile::Save() const
{
    QString error;
    // Save is const, so after a failure the copy in memory still holds every change.
    if (!FileSaving::SaveAtomically(m_fileName, Content(), &error)) {
        qCWarning(lcSettingsFile) << "cannot write" << m_fileName << error;
        return false;
    }
    return true;
}
