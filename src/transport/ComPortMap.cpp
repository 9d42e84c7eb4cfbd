/*
 * Translates between COM numbers and Linux serial device paths through the Ranges table, where
 * each range covers DevicesPerRange numbers counted from its firstCom and is named by its prefix
 * plus an index. DevicePath puts an environment override ahead of the table, and ComNumber inverts
 * the table.
 */
#include "ComPortMap.h"

#include <QFileInfo>

namespace ComPortMap {

QString StandardDevicePath(int comNumber)
{
    for (const Range &range : Ranges) {
        // For COM34, the first range gives index 33, which is out of bounds; the second range
        // gives index 1, which yields "/dev/ttyUSB1".
        const int index = comNumber - range.firstCom;
        if (index >= 0 && index < DevicesPerRange)
            return QString::fromLatin1(range.devicePrefix) + QString::number(index);
    }
    return {};
}

QString DevicePath(int comNumber)
{
    if (comNumber < FirstCom || comNumber > LastCom)
        return {};
    const QByteArray variable = OverridePrefix + QByteArray::number(comNumber);
    const QString override = qEnvironmentVariable(variable.constData());
    if (!override.isEmpty())
        return override;
    return StandardDevicePath(comNumber);
}

int ComNumber(const QString &devicePath)
{
    QString path = devicePath;
    if (const QFileInfo info(devicePath); info.isSymLink())
        path = info.symLinkTarget();
    for (const Range &range : Ranges) {
        const QString prefix = QString::fromLatin1(range.devicePrefix);
        if (!path.startsWith(prefix))
            continue;
        bool ok = false;
        const int index = path.mid(prefix.size()).toInt(&ok);
        // Comparing the number's text with the suffix rejects suffixes that toInt accepts but the
        // table never produces, such as "07" or "+7".
        if (ok && index >= 0 && index < DevicesPerRange && QString::number(index) == path.mid(prefix.size()))
            return range.firstCom + index;
    }
    return 0;
}

} // namespace ComPortMap
