// The settings file as it is found on disk: every value read from it reads
// the same after the file was saved and read again, a saved file saves
// unchanged, and a value written (line breaks and all) cannot add keys or
// sections: it reads back as one line.
#include "FuzzFile.h"
#include "settings/SettingsFile.h"

#include <QLoggingCategory>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using Query = std::pair<QString, QString>; // section, key

// The section and key names the input mentions, and some it does not.
std::vector<Query> QueriesOf(const QString &text)
{
    std::vector<Query> queries {{QString(), QStringLiteral("Key")}, {QStringLiteral("Section"), QString()}};
    QString section;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
            section = trimmed.mid(1, trimmed.size() - 2).trimmed();
        else if (const qsizetype equals = line.indexOf(QLatin1Char('=')); equals >= 0)
            queries.emplace_back(section, line.left(equals).trimmed());
        if (queries.size() > 200)
            break;
    }
    return queries;
}

QByteArray SaveAndRead(const TSettingsFile &settings)
{
    FUZZ_CHECK(settings.Save());
    return FuzzFolder::read(settings.FileName());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

// Input: the file, optionally followed by a NUL and a value to write.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const FuzzFolder folder;
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype split = input.indexOf('\0');
    const QByteArray file = split < 0 ? input : input.left(split);
    const QString value = split < 0 ? QString() : QString::fromUtf8(input.mid(split + 1));

    const QString path
        = folder.write(QStringLiteral("settings.ini"),
                       reinterpret_cast<const std::uint8_t *>(file.constData()), std::size_t(file.size()));
    const TSettingsFile loaded(path);
    const QByteArray saved = SaveAndRead(loaded);
    TSettingsFile reloaded(path);
    for (const auto &[section, key] : QueriesOf(QString::fromUtf8(file))) {
        FUZZ_CHECK(reloaded.SectionExists(section) == loaded.SectionExists(section));
        FUZZ_CHECK(reloaded.ValueExists(section, key) == loaded.ValueExists(section, key));
        FUZZ_CHECK(reloaded.ReadString(section, key, QStringLiteral("\x01"))
                   == loaded.ReadString(section, key, QStringLiteral("\x01")));
    }
    FUZZ_CHECK(SaveAndRead(reloaded) == saved);

    // A value written reads back as itself on one line, and its neighbours
    // are untouched.
    const QString section = QStringLiteral("Fuzz");
    reloaded.WriteString(section, QStringLiteral("Value"), value);
    reloaded.WriteInteger(section, QStringLiteral("After"), 7);
    SaveAndRead(reloaded);
    const TSettingsFile written(path);
    QString expected = value;
    expected.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    FUZZ_CHECK(written.ReadString(section, QStringLiteral("Value"), {}) == expected.trimmed());
    FUZZ_CHECK(written.ReadInteger(section, QStringLiteral("After"), 0) == 7);
    for (const auto &[otherSection, key] : QueriesOf(value)) {
        if (otherSection.compare(section, Qt::CaseInsensitive) != 0)
            FUZZ_CHECK(written.ValueExists(otherSection, key) == loaded.ValueExists(otherSection, key));
    }
    return 0;
}
