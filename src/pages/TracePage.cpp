#include "pages/TracePage.h"

#include "foundation/Translation.h"
#include "pages/PageHost.h"
#include "session/EventHandlers.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>

TTracePage::TTracePage(TPageHost &host, QWidget *parent) : TPage(host, QStringLiteral("tsTrace"), parent)
{
    reTrace = new QPlainTextEdit(this);
    reTrace->setObjectName("reTrace");
    reTrace->setReadOnly(true);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(reTrace);

    // The server's command-mode texts are trace lines.
    host.EventHandlers().SetFamily<TCommandModeEventGateway>(QStringLiteral("ProcessCommandModeNdu"),
                                                             TEventHandlers::Unlisted::NotSupported);
    host.EventHandlers().On<TTxtString>(
        this, [this](const TTxtString &text) { AddTraceLine(text.Text.toQString()); });
}

QString TTracePage::Caption() const
{
    return Tr("Trace");
}

void TTracePage::AddTraceLine(const QString &text)
{
    reTrace->appendPlainText(text);
    reTrace->verticalScrollBar()->setValue(reTrace->verticalScrollBar()->maximum());
}

QString TTracePage::Text() const
{
    return reTrace->toPlainText();
}
