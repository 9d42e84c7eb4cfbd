/*
 * Looks texts up in gettext catalogues and returns them as QStrings; at start-up it binds both
 * text domains to one locale folder.
 */
#include "Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <clocale>
#include <libintl.h>

QString Tr(const char *text)
{
    return TrDomain(Translation::TextDomain, text);
}

QString TrDomain(const char *domain, const char *text)
{
    return QString::fromUtf8(dgettext(domain, text));
}

namespace Translation {

QString LocaleDir()
{
    const QString fromEnvironment = qEnvironmentVariable("HALVO_LOCALEDIR");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    if (QCoreApplication::instance()) {
        const QString besideProgram
            = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../share/locale");
        // A folder counts only when the de catalogue file for halvo exists in it.
        if (QFileInfo(besideProgram + "/de/LC_MESSAGES/halvo.mo").exists())
            return QDir::cleanPath(besideProgram);
    }
    if (QFileInfo(QStringLiteral(HALVO_BUILD_LOCALEDIR "/de/LC_MESSAGES/halvo.mo")).exists())
        return QStringLiteral(HALVO_BUILD_LOCALEDIR);
    return QStringLiteral(HALVO_INSTALL_LOCALEDIR);
}

void InitTranslation()
{
    // The empty locale name takes the language from the environment. Binding the codeset makes
    // dgettext return UTF-8, which TrDomain decodes with fromUtf8.
    std::setlocale(LC_ALL, "");
    const QByteArray dir = QFile::encodeName(LocaleDir());
    for (const char *domain : {TextDomain, SerialMonitorDomain}) {
        bindtextdomain(domain, dir.constData());
        bind_textdomain_codeset(domain, "UTF-8");
    }
    textdomain(TextDomain);
}

} // namespace Translation
