/*
 * Splits each chunk on CR and drops every LF: each ended line goes to OnText as complete, and a
 * trailing piece goes as incomplete. Exceptions from the receiver are logged and discarded.
 */
#include "link/CcfpCommandModeLayer.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCommandMode, "halvo.link.commandmode", QtInfoMsg)

void TCcfpCommandModeLayer::Input(TByteView bytes)
{
    QByteArray line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == Lf)
            continue;
        // Two CRs in a row report an empty complete line.
        if (bytes[i] == Cr) {
            fire(line, true);
            line.clear();
        } else {
            line.append(char(bytes[i]));
        }
    }
    if (!line.isEmpty())
        fire(line, false);
}

void TCcfpCommandModeLayer::fire(const QByteArray &text, bool lineComplete)
{
    if (!OnText)
        return;
    try {
        OnText(this, text, lineComplete);
    } catch (...) {
        qCWarning(lcCommandMode) << "exception from the text receiver discarded";
    }
}
