#pragma once

#include <QJsonObject>
#include <QString>

struct TInstallationSummaryData;

// The installation summary written out for halvo-cli info: the system's
// size and identity, each shelf's hardware, software and supply, the
// revision code of its software and the features it switches on.
class TInstallationListing
{
public:
    static QString Text(const TInstallationSummaryData &summary);
    static QJsonObject Json(const TInstallationSummaryData &summary);
};
