#pragma once

#include "data/ConfigDocument.h"
#include "foundation/BuildInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// What a support request needs in one archive: the configuration (never
// its secrets), the tool's version, the recent status messages and the
// monitors and traces the session kept.
struct TSupportBundle
{
    TConfigDocument Configuration;
    TBuildInfo Build;
    QStringList Messages;
    // File name in the archive and content, e.g. "monitors/ndu.txt".
    std::vector<std::pair<QString, QByteArray>> Attachments;

    // The entries: configuration.json, version.txt, messages.txt, then the
    // attachments.
    QByteArray ToZip() const;
    // Through a temporary file renamed into place.
    bool Save(const QString &fileName, QString *error) const;
};
