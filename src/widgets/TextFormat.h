#pragma once

#include <QString>
#include <QStringList>

// Fills the "%s" and "%d" places of a (translated) format in order. Unlike
// printf, a translation with other or more places cannot read past the
// arguments: missing ones stay empty.
inline QString FormatText(const QString &format, const QStringList &args)
{
    QString result;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == QLatin1Char('%') && i + 1 < format.size()
            && (format[i + 1] == QLatin1Char('s') || format[i + 1] == QLatin1Char('d'))) {
            result += next < args.size() ? args[next] : QString();
            ++next;
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}
