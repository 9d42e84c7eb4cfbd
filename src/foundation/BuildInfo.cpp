#include "BuildInfo.h"

#include <QDateTime>
#include <QStringList>

namespace {

// __DATE__ is "Mmm dd yyyy" with the day padded by a space, __TIME__ "hh:mm:ss".
QString CompileTime()
{
    const QString stamp = QStringLiteral(__DATE__ " " __TIME__).simplified();
    const QDateTime time = QDateTime::fromString(stamp, QStringLiteral("MMM d yyyy HH:mm:ss"));
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : stamp;
}

// A file version has four numbers; the project version may give fewer.
QString FourPartVersion(const QString &version)
{
    QStringList parts = version.split('.');
    while (parts.size() < 4)
        parts << QStringLiteral("0");
    return parts.join('.');
}

} // namespace

TBuildInfo TBuildInfo::Current()
{
    TBuildInfo info;
    info.ProductName = QStringLiteral(HALVO_PRODUCT_NAME);
    info.ProductVersion = QStringLiteral(HALVO_VERSION);
    info.FileVersion = FourPartVersion(info.ProductVersion);
    info.PartNumber = QStringLiteral(HALVO_PART_NUMBER);
    info.BuildTime = CompileTime();
    info.HomePage = QStringLiteral(HALVO_HOME_PAGE);
    return info;
}
