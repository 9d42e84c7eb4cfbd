/*
 * Writes the configuration without its secrets, a version text, the messages and each attachment
 * into one zip archive in memory. Save writes that archive atomically.
 */
#include "data/SupportBundle.h"

#include "foundation/FileSaving.h"
#include "foundation/StoredZip.h"
#include "foundation/Translation.h"

#include <QSysInfo>

QByteArray TSupportBundle::ToZip() const
{
    TStoredZip zip;
    zip.AddFile(QStringLiteral("configuration.json"), Configuration.WithoutSecrets().ToJson());
    const QString version
        = QStringLiteral("%1 %2\nPart number: %3\nBuilt: %4\nQt: %5\nSystem: %6\n")
              .arg(Build.ProductName, Build.ProductVersion, Build.PartNumber, Build.BuildTime,
                   QString::fromLatin1(qVersion()), QSysInfo::prettyProductName());
    zip.AddFile(QStringLiteral("version.txt"), version.toUtf8());
    // Each message goes on its own line and the file ends with a newline, so an empty list gives a
    // file of one newline.
    zip.AddFile(QStringLiteral("messages.txt"),
                (Messages.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    for (const auto &[name, content] : Attachments)
        zip.AddFile(name, content);
    return zip.ToBytes();
}

bool TSupportBundle::Save(const QString &fileName, QString *error) const
{
    return FileSaving::SaveAtomically(fileName, ToZip(), error);
}
