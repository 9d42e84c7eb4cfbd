// The connection store as it is found on disk: loading never fails on what
// a file holds, keeps every text within its limit, and what is saved loads
// back to the same connections, saved once more to the same file.
#include "FuzzFile.h"
#include "settings/ConnectionConfig.h"

#include <QLoggingCategory>

#include <cstdint>

namespace {

void CheckLimits(const TConnectionData &record)
{
    FUZZ_CHECK(record.Name.size() <= TConnectionData::MaxNameLength);
    FUZZ_CHECK(record.IpAddress.size() <= TConnectionData::MaxIpAddressLength);
    for (const QString *text : {&record.PbxPrefix, &record.PhoneNumber, &record.Extension, &record.WaitPause})
        FUZZ_CHECK(text->size() <= TConnectionData::MaxDialTextLength);
    FUZZ_CHECK(record.ComPort >= 1);
    FUZZ_CHECK(record.ConnectionType <= ConnectionType::Offline);
}

QByteArray SaveAndRead(const TConnectionConfig &config, const QString &file)
{
    FUZZ_CHECK(config.SaveConnections(file));
    return FuzzFolder::read(file);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const FuzzFolder folder;
    const QString input = folder.write(QStringLiteral("input.cc"), data, size);

    TConnectionConfig loaded;
    FUZZ_CHECK(loaded.LoadConnections(input));
    for (int i = 0; i < loaded.ConnectionCount(); ++i) {
        const TConnectionData record = loaded.GetConnection(i);
        CheckLimits(record);
        // A record's line reads back as the same record.
        const QString line = TConnectionConfig::FormatConnectionLine(record);
        const TConnectionData reread = TConnectionConfig::ParseConnectionLine(line);
        FUZZ_CHECK(TConnectionConfig::FormatConnectionLine(reread) == line);
    }

    const QByteArray saved = SaveAndRead(loaded, folder.filePath(QStringLiteral("saved.cc")));
    TConnectionConfig reloaded;
    FUZZ_CHECK(reloaded.LoadConnections(folder.filePath(QStringLiteral("saved.cc"))));
    FUZZ_CHECK(reloaded.ConnectionCount() <= loaded.ConnectionCount());
    // Every connection loaded is in the saved file (identical lines once).
    const QString savedText = QString::fromLatin1(saved);
    for (int i = 0; i < loaded.ConnectionCount(); ++i) {
        const QString line = TConnectionConfig::FormatConnectionLine(loaded.GetConnection(i));
        FUZZ_CHECK(savedText.contains(line + QLatin1String("\r\n"), Qt::CaseInsensitive));
    }
    FUZZ_CHECK(SaveAndRead(reloaded, folder.filePath(QStringLiteral("again.cc"))) == saved);
    return 0;
}
